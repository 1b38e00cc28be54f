/*
 * Connects a measurement series, which runs on a worker inside m_run, with the document, panes and
 * dialogs of the user-interface thread. A start reads the document's settings, copies its results
 * into m_pSaved and hands control to m_run. Results come back through Store, which has the
 * document updated on the user-interface thread, waits for that, then writes the automatic saves
 * from m_pSaved on its own thread. m_mutex and m_cv serve the waiting hand-offs and the timings;
 * m_bClosing ends a wait when the view goes. Static registrations at the top plug the series and
 * the lamp wait into the view and the frame.
 */
#include "MeasureSeries.h"

#include <QPointer>
#include <QTimer>
#include <chrono>

#include "Acquisition.h"
#include "AppGlobals.h"
#include "ExTestBoxDlg.h"
#include "Exports.h"
#include "InputPowerDlg.h"
#include "MeasureRules.h"
#include "FrameExtensions.h"
#include "MainFrame.h"
#include "Page5.h"
#include "Plateau.h"
#include "RunFile.h"
#include "SpecEngine.h"
#include "VesmarDoc.h"
#include "VesmarView.h"
#include "WaitCursor.h"
#include "ui/UiThread.h"

namespace {

// Measured on the steady clock, so a change of the system time during a run does not distort the
// timings.
double MsSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// The document's integration time, for the lamp-stabilisation wait's reading
// on the library's own thread; taken when a test command starts the wait.
std::atomic<float> g_fWaitIntTime{100.0f};

int LampPhotoCallback(int, float* value) { return LampPhotoRead(g_SpecEngine, g_fWaitIntTime, value); }

const CVesmarView::SeriesRegistration kSeries([](CVesmarView& view) { CMeasureSeries::Of(view).StartSeries(); });

// The stabilisation wait reads through the test's photometric function; the
// document's test commands take the time with them into the wait (unless a
// test has put its own wait there). The wait goes with the window.
bool g_bOwnWait = false;
const FrameHookRegistration kPhotoReading(FrameStage::StartupDone, [](CMainFrame& frame) {
    WLS_SetCommPhFunPoint(LampPhotoCallback, 0);
    if (CVesmarDoc::Hooks().waitStableLamp) return;
    g_bOwnWait = true;
    // The QPointer turns null when the frame is destroyed; a call after that skips the document
    // and waits with the time last stored, 100 at first.
    CVesmarDoc::Hooks().waitStableLamp = [window = QPointer<CMainFrame>(&frame)] {
        if (window) g_fWaitIntTime = window->Document().m_fSetIntTime;
        return WLS_StartWait();
    };
});
const FrameHookRegistration kPhotoReadingEnd(FrameStage::BeforeShutdown, [](CMainFrame&) {
    // Takes out only the hook installed above; one that was there before the start-up hook ran
    // stays in place.
    if (!g_bOwnWait) return;
    g_bOwnWait = false;
    CVesmarDoc::Hooks().waitStableLamp = nullptr;
});

}  // namespace

bool RequestSingleTest(CVesmarView& view, MeasureDone done) { return CMeasureSeries::Of(view).RequestSingle(std::move(done)); }

// Made a child of the view, which therefore owns and deletes it.
CMeasureSeries::CMeasureSeries(CVesmarView& view, MeasureClock& clock)
    : QObject(&view), m_view(view), m_run(std::make_unique<CSeriesRun>(g_SpecEngine, *this, clock)) {
    setObjectName("MeasureSeries");
    orva::PrepareUiThread();
}

CMeasureSeries::~CMeasureSeries() {
    {
        // Set under the mutex: a worker that has just tested the flag but is not yet asleep would
        // otherwise miss the wake-up below.
        std::lock_guard<std::mutex> l(m_mutex);
        m_bClosing = true;
    }
    // Must come before the join. A worker held in OnUiAndWait waits for this thread, and this
    // thread would then wait for the worker, so neither could go on.
    m_cv.notify_all();
    m_run->StopAndJoin();
}

CMeasureSeries& CMeasureSeries::Of(CVesmarView& view) {
    // Found by type among the view's direct children, so the view needs no member for it and a
    // second call returns the same object.
    if (auto* series = view.findChild<CMeasureSeries*>(QString(), Qt::FindDirectChildrenOnly)) return *series;
    return *new CMeasureSeries(view);
}

void CMeasureSeries::StartSeries() { Begin(false, nullptr); }

bool CMeasureSeries::RequestSingle(MeasureDone done) {
    // done is passed as a copy, so it can still be called here when Begin refuses. The caller then
    // hears of the refusal twice: done runs with Busy before this returns, and the result is
    // false.
    if (!Begin(true, done)) {
        MeasureOutcome busy;
        busy.kind = MeasureOutcome::Busy;
        if (done) done(busy);
        return false;
    }
    return true;
}

bool CMeasureSeries::Begin(bool single, MeasureDone done) {
    CVesmarDoc& doc = m_view.Document();
    MeasureSettings s;
    s.intTime = doc.m_fSetIntTime;
    s.autoTime = doc.m_bAutoTime;
    s.average = doc.m_nAvg;
    s.number = doc.m_strNextNumber;
    s.resultCount = doc.m_List.GetCount();
    m_iListType = doc.m_List.m_iListType;
    // 0 when there is no test box or it is not in use.
    m_iNumberWrap = g_pExTestBox && g_pExTestBox->Box().Use() ? g_pExTestBox->Box().Settings().m_iMaxSNNum : 0;
    if (single) g_bContinuous = 0;
    // Has to stand before m_pSaved is replaced: a running series adds to that list and saves from
    // it on the worker without a lock.
    if (g_bTesting) return false;
    auto saved = std::make_unique<CSpecDataList>();
    saved->m_iListType = doc.m_List.m_iListType;
    saved->m_Option = doc.m_List.m_Option;
    saved->m_WhiteZones = doc.m_List.m_WhiteZones;
    saved->m_LevelTable = doc.m_List.m_LevelTable;
    saved->m_NewLEDClass = doc.m_List.m_NewLEDClass;
    // Reserved up front so that results added during the series do not make the list move its
    // items until kMaxRunResults is reached.
    saved->m_arItems.reserve(size_t(kMaxRunResults));
    for (int i = 0; i < doc.m_List.GetCount(); ++i) saved->Add(doc.m_List.GetAt(i)->m_Data);
    m_pSaved = std::move(saved);

    CSeriesRun::TestEnd onTestEnd;
    if (done) {
        onTestEnd = [this, done](int code, CSingleTest::Outcome outcome, const CSpecData& result) {
            auto o = std::make_shared<MeasureOutcome>();
            // The code outranks the outcome: a code other than 0 gives Failed even with Stored,
            // while code 0 gives Stored or, for the other outcomes, NoResult.
            o->kind = code != 0 ? MeasureOutcome::Failed
                                : (outcome == CSingleTest::Stored ? MeasureOutcome::Stored : MeasureOutcome::NoResult);
            // The callback runs later on the user-interface thread, when the referenced result may
            // be gone, so it gets its own copy.
            if (o->kind == MeasureOutcome::Stored) o->data.Copy(result);
            // Read now rather than in the queued call, before a later message can take the place
            // of the one this failure left.
            if (o->kind == MeasureOutcome::Failed) o->text = CurrentStatusText();
            orva::RunOnUiThread(this, [done, o] { done(*o); });
        };
    }
    return m_run->Start(s, single, std::move(onTestEnd));
}

CMeasureSeries::Timing CMeasureSeries::Timings() const {
    // Returned as a copy under the lock, because both the storing thread and the measurement
    // thread add to these fields.
    std::lock_guard<std::mutex> l(m_mutex);
    return m_timing;
}

bool CMeasureSeries::OnUiAndWait(std::function<void()> fn) {
    // Already on the right thread: queueing fn and then waiting would block the very thread that
    // has to run it.
    if (orva::OnUiThread()) {
        fn();
        return true;
    }
    // Shared rather than a local variable, since closing can release the waiter while the queued
    // function still holds the flag.
    auto done = std::make_shared<bool>(false);
    {
        std::lock_guard<std::mutex> l(m_mutex);
        if (m_bClosing) return false;
    }
    orva::RunOnUiThread(this, [this, fn = std::move(fn), done] {
        // Called without the lock held. The function passed by Store takes m_mutex itself, and a
        // std::mutex locked twice by one thread would hang.
        fn();
        std::lock_guard<std::mutex> l(m_mutex);
        *done = true;
        m_cv.notify_all();
    });
    std::unique_lock<std::mutex> l(m_mutex);
    // The condition also covers a function that finished before the wait began, and wake-ups
    // without cause.
    m_cv.wait(l, [&] { return *done || m_bClosing; });
    return *done;
}

// ---- MeasureHost ----------------------------------------------------------------------

void CMeasureSeries::Store(const CSpecData& data, const MeasureSettings& after, bool saveTemp, bool exportXls,
                           bool refresh) {
    // Shared with the queued function, which may outlive the caller's reference when closing cuts
    // the wait short.
    auto copy = std::make_shared<CSpecData>();
    copy->Copy(data);
    const auto w0 = std::chrono::steady_clock::now();
    const bool stored = OnUiAndWait([this, copy, after, refresh] {
        const auto t0 = std::chrono::steady_clock::now();
        CVesmarDoc& doc = m_view.Document();
        doc.m_fSetIntTime = after.intTime;
        doc.m_strNextNumber = after.number;
        m_view.StoreResult(*copy);
        doc.SetModifiedFlag();
        // Deferred by a timer so that the drawing falls outside the hand-off: the worker is
        // released first, and storeMs does not include the panes.
        if (refresh) QTimer::singleShot(10, this, [this] { RefreshPanes(); });
        const double ms = MsSince(t0);
        std::lock_guard<std::mutex> l(m_mutex);
        ++m_timing.stores;
        m_timing.storeMs += ms;
        m_timing.longestStoreMs = std::max(m_timing.longestStoreMs, ms);
    });
    {
        std::lock_guard<std::mutex> l(m_mutex);
        // Counts the queueing as well as the store. If the user-interface thread is busy for 5 ms
        // and the store takes 3 ms, waitMs grows by about 8 and storeMs by 3.
        m_timing.waitMs += MsSince(w0);
    }
    // A result that did not reach the document is not added to the saved copy either, which keeps
    // the two lists alike.
    if (!stored || !m_pSaved) return;
    // The saves, here on the measurement thread, of the run as just stored.
    const auto s0 = std::chrono::steady_clock::now();
    // Added before the saves so that the files include this result.
    m_pSaved->Add(data);
    if (saveTemp) SaveTempRunFile(*m_pSaved);
    if (exportXls) ExportAutoSaveXls(*m_pSaved);
    const double saveMs = MsSince(s0);
    // Locked only for the sum, not during the writing, so Timings does not wait for the disk.
    std::lock_guard<std::mutex> l(m_mutex);
    m_timing.saveMs += saveMs;
}

void CMeasureSeries::SettingsChanged(const MeasureSettings& s) {
    // Only the number is taken along, as the call is queued and s may be gone when it runs. The
    // worker does not wait for it.
    const float t = s.intTime;
    orva::RunOnUiThread(this, [this, t] {
        m_view.Document().m_fSetIntTime = t;
        m_view.Frame().UpdateIntegrationBar(0);
    });
}

void CMeasureSeries::IntegrationChanged() {
    // The timer is started from the user-interface thread because a single-shot timer needs the
    // event loop of the thread that starts it.
    orva::RunOnUiThread(this, [this] {
        QTimer::singleShot(10, this, [this] {
            for (int item = 0; item < 3; ++item) m_view.Frame().UpdateIntegrationBar(item);
        });
    });
}

void CMeasureSeries::MarkModified() {
    orva::RunOnUiThread(this, [this] { m_view.Document().SetModifiedFlag(); });
}

void CMeasureSeries::SetTimedWait(bool on) {
    orva::RunOnUiThread(this, [this, on] { m_view.Document().m_bTimedWait = on ? 1 : 0; });
}

void CMeasureSeries::BeginWait() { BeginWaitCursor(); }

void CMeasureSeries::EndWait() { EndWaitCursor(); }

void CMeasureSeries::AskElectrical(float& u, float& i, float& p, float& pf) {
    float values[4] = {u, i, p, pf};
    // The caller's values are the dialog's starting values. The result of exec is not looked at:
    // whatever the fields hold afterwards is taken back.
    OnUiAndWait([this, &values] {
        CInputPowerDlg dlg(&m_view);
        dlg.m_fU = values[0];
        dlg.m_fI = values[1];
        dlg.m_fP = values[2];
        dlg.m_fPF = values[3];
        dlg.exec();
        values[0] = dlg.m_fU;
        values[1] = dlg.m_fI;
        values[2] = dlg.m_fP;
        values[3] = dlg.m_fPF;
    });
    u = values[0];
    i = values[1];
    p = values[2];
    pf = values[3];
}

void CMeasureSeries::Beep(int ms) { BeepFor(ms); }

// ---- the pane refresh ------------------------------------------------------------------

void CMeasureSeries::RefreshPanes() {
    CVesmarDoc& doc = m_view.Document();
    if (g_bTesting && doc.m_bAutoTime) m_view.Frame().UpdateIntegrationBar(0);
    doc.UpdateAllViews();
    const CSpecData& cur = doc.m_CurItem.m_Data;
    if (cur.m_bSpecValid && g_pExTestBox && g_pExTestBox->Box().Use() == 1) {
        uint32_t colour = 0;
        const std::string grade = doc.m_List.m_NewLEDClass.Classify(cur, doc.m_List.m_iListType, colour);
        // Sends 1 for a pass and 0 for a fail, by the same rule as the grade pane, so box and pane
        // agree on a grade.
        g_pExTestBox->Box().SetTestResult(CPage5::IsFailGrade(grade) ? 0 : 1);
    }
}
