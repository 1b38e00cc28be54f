/*
 * Gives the calibration windows their common machinery: building the controls, zeroing, one-off
 * readings, a repeating check and an orderly exit. Measurements go through RunJob, which runs a
 * body on the worker and its completion on the UI thread. Zeroing and calibration set the busy
 * state and close the commands meanwhile; a check reading leaves them open, so a command can
 * interrupt it. StopCheck makes that possible by waiting for the reading and voiding its
 * completion, and commands that need the photometer to themselves call it first. Derived windows
 * supply the fields and texts through virtual functions.
 */
#include "FluxCalWindow.h"

#include <QApplication>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <array>
#include <memory>

#include "AppGlobals.h"
#include "NumHelpers.h"
#include "SpecDevices.h"
#include "SpecEngine.h"
#include "ZJPowerDlg.h"
#include "platform/message.h"
#include "platform/profile.h"
#include "platform/textfile.h"
#include "ui/UiThread.h"

using calib::Find;
using calib::SetField;
using calib::Text;
using platform::FormatC;

namespace calib {
// One set of hooks for the whole program, created on first use. Build looks at selfKSet once, so
// it has to be set before a window is built for its button to be enabled.
FluxWindowHooks& FluxWindows() {
    static FluxWindowHooks hooks;
    return hooks;
}
}  // namespace calib

namespace {
// The commands that reach the photometer or the engine's factors.
const char* const kCommands[] = {"1206", "1068", "1077", "1067", "3", "1039", "1098", "1189", "2", "1018"};
}  // namespace

// Build is not called here: the control table comes from the derived class, whose constructor
// calls it.
CFluxCalWindow::CFluxCalWindow(CSpecEngine& engine, QWidget* parent) : QDialog(parent), m_engine(engine) {
    orva::PrepareUiThread();
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &CFluxCalWindow::OnTimer);
}

CFluxCalWindow::~CFluxCalWindow() {
    // The window does not close while a job runs; this guards one destroyed another way.
    m_timer.stop();
    m_worker.RequestStop();
    // The job's body works through this object, so the thread must have ended before the members
    // are destroyed.
    m_worker.Join();
}

// Builds the derived window's table and connects the commands handled here. The buttons are looked
// up and tested, so a table may leave out any of the three.
void CFluxCalWindow::Build(std::span<const calib::CtlSpec> controls) {
    auto* grid = new QGridLayout(this);
    calib::BuildControls(this, grid, controls);
    // The framework's OK, hidden and default: Enter presses nothing.
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    ok->hide();
    // Qt makes a dialog's buttons auto-default, and a focused one would then answer Enter in place
    // of the hidden OK. Turning it off also covers the buttons just built from the table, so this
    // must follow BuildControls.
    for (QPushButton* b : findChildren<QPushButton*>()) b->setAutoDefault(false);
    if (auto* check = Find<QPushButton>(this, "1039")) connect(check, &QPushButton::clicked, this, &CFluxCalWindow::OnCheck);
    if (auto* exit = Find<QPushButton>(this, "2")) connect(exit, &QPushButton::clicked, this, &CFluxCalWindow::reject);
    if (auto* self = Find<QPushButton>(this, "1189")) {
        connect(self, &QPushButton::clicked, this, &CFluxCalWindow::MeasureSelfK);
        self->setEnabled(bool(calib::FluxWindows().selfKSet));
    }
}

void CFluxCalWindow::Inform(const std::string& text, const std::string& caption, bool error) {
    platform::ShowMessage(
        platform::Message{text, caption, platform::MsgButtons::Ok, error ? platform::MsgIcon::Error : platform::MsgIcon::Info});
}

// Reads a field without a message. A missing field or one without a number gives back the value
// passed in, so the caller can store the result unconditionally.
float CFluxCalWindow::QuietFloat(const char* id, float keep) const {
    float v = 0;
    const QLineEdit* e = Find<QLineEdit>(this, id);
    return e && platform::ScanC(e->text().toStdString().c_str(), "%f", &v) == 1 ? v : keep;
}

// With busy set, the completion has to call SetBusy(false) itself; nothing here does it. The
// captured functions own what the job needs, since the caller has returned long before they run. A
// job must not be started while another is running, which the callers ensure through m_bBusy,
// m_bReading and StopCheck.
void CFluxCalWindow::RunJob(std::function<void()> body, std::function<void()> done, bool busy) {
    // The number is changed and compared on the UI thread alone, so it needs no lock.
    const int job = ++m_iJob;
    if (busy) SetBusy(true);
    m_worker.Start([this, job, body = std::move(body), done = std::move(done)](const std::atomic<bool>&) {
        body();
        orva::RunOnUiThread(this, [this, job, done] {
            // Example: a check reading is job 7. StopCheck waits for it and raises the number to
            // 8, and the next command starts job 9. When the completion of 7 comes up in the queue
            // it finds another number and returns, so it neither joins the newer job nor shows an
            // old value.
            if (job != m_iJob) return;  // a check reading that was waited for and dropped
            m_worker.Join();
            done();
        });
    });
}

void CFluxCalWindow::SetBusy(bool busy) {
    // Repeated calls must do nothing: a second true would record the commands as disabled and push
    // a second cursor on Qt's override stack, leaving both wrong after one false.
    if (busy == m_bBusy) return;
    m_bBusy = busy;
    // The commands wait while a job runs, then come back as they were.
    if (busy) {
        m_wasEnabled.clear();
        for (const char* id : kCommands)
            if (QWidget* w = Find<QWidget>(this, id)) {
                // The state is noted before the button is disabled. A Save button that was closed
                // before the job is closed again after it.
                m_wasEnabled.emplace_back(w, w->isEnabled());
                w->setEnabled(false);
            }
    } else {
        for (const auto& [w, on] : m_wasEnabled) w->setEnabled(on);
        m_wasEnabled.clear();
    }
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

// Leaves no reading running and none to come. The flag and the timer go first, so nothing new
// starts; then a reading under way is waited for. Harmless when no check is on.
void CFluxCalWindow::StopCheck() {
    m_bChecking = false;
    m_timer.stop();
    if (m_bReading) {
        // A reading takes a moment and never waits for this thread.
        m_worker.Join();
        // The joined reading may already have queued its completion, which the new number makes
        // void. That completion would have cleared m_bReading, so it is cleared here instead.
        ++m_iJob;
        m_bReading = false;
    }
    SetField(this, "1039", CheckText());
}

void CFluxCalWindow::Zero(bool groupFile) {
    if (m_bBusy || !ReadFields()) return;
    StopCheck();
    // Results live in shared storage because the worker writes them after this function has
    // returned and the completion reads them later still.
    auto zero = std::make_shared<std::array<float, 4>>();
    auto ok = std::make_shared<bool>(false);
    RunJob([this, zero, ok] { *ok = calib::ZeroRanges(m_engine, zero->data()); },
           [this, zero, ok, groupFile] {
               SetBusy(false);
               // The engine's zeros are replaced after all ranges were read; a failure leaves the
               // old set whole.
               if (!*ok) {
                   platform::ShowMessage2(g_bEnglish, "通讯失败!", "Communication Fail!");
                   return;
               }
               const auto& z = *zero;
               Inform(g_bEnglish ? "Adjusting Zero Succeed,Please Turn on Lamp,After Lamp Stable,go to Calibrate!"
                                 : "校零成功,请开灯,等灯稳定以后,再进行标定!",
                      FormatC("REF1:%.1f,REF2:%.1f,REF3:%.1f,REF4:%.1f", z[0], z[1], z[2], z[3]));
               std::copy(z.begin(), z.end(), m_engine.m_fZero);
               // Both ways save the new zeros along with the engine's present ratios. The group
               // form is handed its values directly instead of going through the engine's writer.
               if (!groupFile) {
                   m_engine.WriteGainCal();
               } else if (!calib::WriteGroupGainFile(AppFile("CAL\\FluxK.dat"), z.data(), m_engine.m_fK12,
                                                     m_engine.m_fK23, m_engine.m_fK34)) {
                   platform::ShowMessage2(g_bEnglish, "保存失败!", "Save fail!");
               }
           },
           true);
}

// Takes one reading for a calibration with the commands closed. The completion is called after a
// failure too, once the message is closed, so it must test ok before using the values.
void CFluxCalWindow::CalibrationReading(int settleMs, bool probe, std::function<void(const Reading&)> done) {
    StopCheck();
    auto r = std::make_shared<Reading>();
    RunJob(
        [this, r, settleMs, probe] {
            // A probe is sampled on the range already in use, which is reported back unchanged.
            // Otherwise the reading function chooses the range and returns it with the value.
            if (probe) {
                r->range = g_iPhRange;
                r->ok = m_engine.SamplePhRange(g_iPhRange, &r->ad) != 0;
            } else {
                r->ok = calib::CalibrationReading(m_engine, settleMs, &r->ad, &r->range);
            }
        },
        [this, r, done = std::move(done)] {
            SetBusy(false);
            if (!r->ok) platform::ShowMessage2(g_bEnglish, "通讯失败!", "Communication fail!");
            done(*r);
        },
        true);
}

// One button starts and stops the check. OnCheckPressed is called for both kinds of press, before
// the state changes.
void CFluxCalWindow::OnCheck() {
    if (m_bBusy) return;
    OnCheckPressed();
    if (m_bChecking) {
        StopCheck();
        return;
    }
    m_bChecking = true;
    SetField(this, "1039", Text("停止检验", "Stop"));
    CheckReading(true);
}

void CFluxCalWindow::OnTimer() {
    // A timeout may arrive after a check was stopped or while a job runs. The conditions keep it
    // from starting a second job on the same worker.
    if (m_bChecking && !m_bReading && !m_bBusy) CheckReading(false);
}

// Takes one reading and schedules the next from its completion, so readings never overlap.
// BeforeCheckReading runs first, on the UI thread, so the factors are in the engine before the
// worker uses them.
void CFluxCalWindow::CheckReading(bool first) {
    BeforeCheckReading();
    auto value = std::make_shared<float>(0.0f);
    auto ok = std::make_shared<bool>(false);
    // Set before the job starts, because StopCheck relies on it to know there is a reading to wait
    // for.
    m_bReading = true;
    RunJob(
        [this, value, ok] {
            float ad = 0;
            *ok = m_engine.SamplePhAutoRange(&ad, value.get()) != 0;
        },
        [this, value, ok, first] {
            m_bReading = false;
            // A failed reading leaves the last good value on display.
            if (*ok) SetField(this, CheckField(), FormatSignificant(*value, 5));
            if (!m_bChecking) return;
            if (first && !*ok) {
                // A check that cannot read at all does not start; later failures do not stop it.
                m_bChecking = false;
                SetField(this, "1039", CheckText());
                return;
            }
            // After the first reading the next follows at once; later ones wait 500 ms from the
            // end of the one before, so a slow reading stretches the interval.
            m_timer.start(first ? 1 : 500);
        },
        false);
}

void CFluxCalWindow::OpenSupply(float presetCurrent, bool preset) {
    if (m_bBusy) return;
    // The dialog runs its own event loop, in which the check's timer would go on firing. The check
    // is not resumed afterwards.
    StopCheck();
    CZJPowerDlg dlg(OpenAppProfile().Path(), g_strAppPath, this);
    if (preset) {
        // Value and text are set together, so the panel starts with the same current it shows.
        // Without a preset the dialog keeps its own.
        dlg.Panel().m_fCurrent = presetCurrent;
        dlg.CurrentEdit()->setText(QString::fromStdString(FormatC("%.3f", presetCurrent)));
    }
    dlg.exec();
}

void CFluxCalWindow::MeasureSelfK() {
    const auto& open = calib::FluxWindows().selfKSet;
    if (m_bBusy || !open) return;
    // The result is ignored here: with an unreadable field the measurement still starts, from the
    // last good coefficient, and ShowFields then rewrites the text.
    ReadFields();
    m_fSelfK = open(this, m_fSelfK);
    // The engine gets the coefficient right away, without waiting for a save.
    m_engine.m_fModeFluxK2 = m_fSelfK;
    ShowFields();
}

// Qt sends the Exit button, Escape and the title bar's close through here, so none of them can
// skip the steps. The check stops before OnExit, which changes engine factors that a reading would
// be using.
void CFluxCalWindow::reject() {
    if (m_bBusy) return;  // a zero or a calibration finishes first
    StopCheck();
    OnExit();
    QDialog::reject();
}
