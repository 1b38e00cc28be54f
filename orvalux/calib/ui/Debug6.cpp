/*
 * Measures the range ratios step by step from one light, each pair of neighbouring ranges reading
 * it in turn. A button calls RunStep, which hands a Step record to the worker; the worker fills it
 * from the head, then posts back to the page's thread, where FinishStep takes over the results and
 * opens the next button. The separate read-out of one range runs on a re-armed timer, and RunStep
 * stops it before the worker starts, so the two do not use the engine together. Save passes the
 * stored zeros and ratios to the engine.
 */
#include "Debug6.h"

#include <QComboBox>
#include <QGridLayout>
#include <QPushButton>

#include <algorithm>
#include <memory>

#include "AppGlobals.h"
#include "PageForm.h"
#include "SpecEngine.h"
#include "calib/HeadService.h"
#include "calib/RangeRatios.h"
#include "platform/message.h"
#include "platform/textfile.h"
#include "ui/UiThread.h"

using calib::Ctl;
using calib::Find;
using calib::SetField;
using calib::Text;
using platform::FormatC;

namespace {

// The names are local to this page, since the lookups start from it: "1187" is the zero of range 2
// here and an input level on page 5.
const calib::CtlSpec kControls[] = {
    {Ctl::Group, "", "校零", "Zero", 0, 0},
    {Ctl::Label, "", "第一档:", "Range 1:", 0, 0},
    {Ctl::ReadOnly, "1303", "", "", 0, 1},
    {Ctl::Label, "", "第二档:", "Range 2:", 1, 0},
    {Ctl::ReadOnly, "1187", "", "", 1, 1},
    {Ctl::Label, "", "第三档:", "Range 3:", 2, 0},
    {Ctl::ReadOnly, "1188", "", "", 2, 1},
    {Ctl::Label, "", "第四档:", "Range 4:", 3, 0},
    {Ctl::ReadOnly, "1189", "", "", 3, 1},
    {Ctl::Button, "1075", "校零", "Zero", 4, 1},
    {Ctl::Group, "", "控制", "Control", 1, 0},
    {Ctl::Label, "", "档位:", "Range:", 0, 0},
    {Ctl::Combo, "1226", "", "", 0, 1},
    {Ctl::Label, "", "AD:", "AD:", 1, 0},
    {Ctl::ReadOnly, "1028", "", "", 1, 1},
    {Ctl::Button, "1229", "采样", "Sample", 1, 2},
    {Ctl::Label, "", "仪器编号:", "Instrument number:", 2, 0},
    {Ctl::Edit, "1074", "", "", 2, 1, 1, 2},
    {Ctl::Group, "", "第一档/第二档", "Range 1 / range 2", 0, 1},
    {Ctl::ReadOnly, "1083", "", "", 0, 0},
    {Ctl::ReadOnly, "1088", "", "", 0, 1},
    {Ctl::ReadOnly, "1082", "", "", 0, 2},
    {Ctl::Button, "1077", "标定", "Calibrate", 0, 3},
    {Ctl::Group, "", "第二档/第三档", "Range 2 / range 3", 1, 1},
    {Ctl::ReadOnly, "1085", "", "", 0, 0},
    {Ctl::ReadOnly, "1089", "", "", 0, 1},
    {Ctl::ReadOnly, "1084", "", "", 0, 2},
    {Ctl::Button, "1079", "标定", "Calibrate", 0, 3},
    {Ctl::Group, "", "第三档/第四档", "Range 3 / range 4", 2, 1},
    {Ctl::ReadOnly, "1087", "", "", 0, 0},
    {Ctl::ReadOnly, "1090", "", "", 0, 1},
    {Ctl::ReadOnly, "1086", "", "", 0, 2},
    {Ctl::Button, "1081", "标定", "Calibrate", 0, 3},
    {Ctl::Group, "", "", "", 2, 0},
    {Ctl::Label, "", "注:先校零再档柆定标", "Note: zero first, then calibrate the ranges", 0, 0},
    {Ctl::Button, "5", "保存数据", "Save data", 1, 0},
};

// Per step: its button; the fields of the pair's readings and ratio.
const char* const kStepButton[5] = {"1075", "1077", "1079", "1081", "5"};
// These three are indexed by pair minus one: pair 2 (ranges 2 and 3) uses index 1, fields "1085",
// "1089" and "1084".
const char* const kLow[3] = {"1083", "1085", "1087"};
const char* const kHigh[3] = {"1088", "1089", "1090"};
const char* const kRatio[3] = {"1082", "1084", "1086"};
const char* const kZero[4] = {"1303", "1187", "1188", "1189"};

// Each reading of a step lets its range settle: four readings thrown away and a second's pause.
constexpr int kSettleReadings = 4;
// The pauses alone make the zero step last about four seconds for its four ranges and a pair about
// two, which is why steps run on the worker.
constexpr int kSettleMs = 1000;

void CommunicationFail() { platform::ShowMessage2(g_bEnglish, "通讯失败!", "Communication Fail!"); }

}  // namespace

// Shared between the two threads, but never at the same moment: the worker writes it while the
// step runs, and the page reads it after joining the worker.
struct CDebug6::Step {
    int pair = 0;
    bool ok = false;
    int zeros = 0;  // zeros taken (the zero step)
    // Filled with the page's zeros at the start. The zero step overwrites them range by range; a
    // pair step uses them for its correction without touching the page's members.
    float zero[4] = {0, 0, 0, 0};
    float low = 0, high = 0;
    calib::Ratio ratio;
};

CDebug6::CDebug6(CSpecEngine& engine, QWidget* parent)
    : CPropertyPage(Text("调试<六>", "Debug<6>"), parent), m_engine(engine) {
    setObjectName(QStringLiteral("CDebug6"));
    Build();
    ShowMembers();
    // Sets the opening state of the buttons: with m_iNextStep at 0, step 0 (Zero) is enabled and
    // steps 1 to 4 are not.
    SetBusy(false);
}

CDebug6::~CDebug6() {
    // The sheet does not close while a step runs; this only guards a page destroyed some other way.
    m_worker.RequestStop();
    // The worker's body uses the page and the engine, so it must have ended before the members go.
    // The body does not look at the stop flag, so this waits until its readings are through.
    m_worker.Join();
}

void CDebug6::Build() {
    auto* grid = new QGridLayout(this);
    calib::BuildControls(this, grid, kControls);
    Find<QComboBox>(this, "1226")->addItems({"01", "02", "03", "04"});
    // The step number doubles as the pair number for RunStep and is captured by value. Save, the
    // fifth button, measures nothing and gets its own handler.
    for (int step = 0; step < 4; ++step)
        connect(Find<QPushButton>(this, kStepButton[step]), &QPushButton::clicked, this,
                [this, step] { RunStep(step); });
    connect(Find<QPushButton>(this, "5"), &QPushButton::clicked, this, &CDebug6::OnSaveData);
    connect(Find<QPushButton>(this, "1229"), &QPushButton::clicked, this, &CDebug6::OnSample);
    // Single-shot, so the next reading is scheduled after the last one has finished and timeouts
    // can't pile up behind a slow head.
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &CDebug6::OnTimer);
}

void CDebug6::ShowMembers() {
    for (int i = 0; i < 4; ++i) SetField(this, kZero[i], FormatC("%g", m_fRangeZero[i]));
    for (int i = 0; i < 3; ++i) {
        SetField(this, kLow[i], FormatC("%g", m_fLowAD[i]));
        SetField(this, kHigh[i], FormatC("%g", m_fHighAD[i]));
        SetField(this, kRatio[i], FormatC("%g", m_fRatio[i]));
    }
}

// Sets every command from two facts, whether a step runs and how far the sequence has come. With
// m_iNextStep at 2 and no step running, Zero, pair 1 and pair 2 are enabled, pair 3 and Save are
// not.
void CDebug6::SetBusy(bool busy) {
    // The zero step is always offered; each later one once the step before it succeeded.
    for (int step = 0; step < 5; ++step) calib::Enable(this, kStepButton[step], !busy && step <= m_iNextStep);
    // Sample and the range list are closed during a step because a read-out would use the engine
    // beside the worker.
    calib::Enable(this, "1229", !busy);
    calib::Enable(this, "1226", !busy);
}

bool CDebug6::OnKillActive() {
    StopReadOut();
    return true;
}

void CDebug6::RunStep(int pair) {
    if (Busy()) return;
    StopReadOut();
    // Held by a shared pointer because this function returns at once; the captures keep the record
    // alive until FinishStep is done with it.
    auto step = std::make_shared<Step>();
    step->pair = pair;
    std::copy(m_fRangeZero, m_fRangeZero + 4, step->zero);
    SetBusy(true);
    emit BusyChanged(true);
    m_worker.Start([this, step](const std::atomic<bool>&) {
        if (step->pair == 0) {
            // The count goes up after a successful reading and the break skips it. If the third
            // range fails, zeros is 2 and the step is not ok.
            for (int r = 0; r < 4; ++r, ++step->zeros)
                if (!calib::ReadRange(m_engine, r, kSettleReadings, kSettleMs, &step->zero[r])) break;
            step->ok = step->zeros == 4;
        } else {
            const int lo = step->pair - 1, hi = step->pair;
            // The upper range is not read when the lower one failed.
            step->ok = calib::ReadRange(m_engine, lo, kSettleReadings, kSettleMs, &step->low) &&
                       calib::ReadRange(m_engine, hi, kSettleReadings, kSettleMs, &step->high);
            // Example: low 1010 with zero 10 and high 110 with zero 10 give 1000 / 100 = 10. The
            // light must stay the same between the two readings, since no input level enters the
            // ratio.
            if (step->ok) step->ratio = calib::ReadingRatio(step->low, step->zero[lo], step->high, step->zero[hi]);
        }
        // Widgets may be touched on the UI thread alone, so the result is handed over there. The
        // join comes first, so the worker has ended before FinishStep lets the operator start
        // another step.
        orva::RunOnUiThread(this, [this, step] {
            m_worker.Join();
            FinishStep(*step);
        });
    });
}

// Takes over as much of a step as was measured, then sets the buttons, tells listeners the page is
// free and shows a message last, so a box left open doesn't hold the busy state.
void CDebug6::FinishStep(const Step& step) {
    if (step.pair == 0) {
        // After a failed zero step the zeros read before the failure are kept; with zeros at 2,
        // ranges 3 and 4 keep their old values.
        std::copy(step.zero, step.zero + step.zeros, m_fRangeZero);
    } else if (step.ok) {
        m_fLowAD[step.pair - 1] = step.low;
        m_fHighAD[step.pair - 1] = step.high;
    }
    // A pair can be read without trouble and still give an unusable ratio. Its readings are then
    // shown, while the old ratio and the next step stay as they were.
    const bool ratioOk = step.pair == 0 || step.ratio.check == calib::RatioCheck::Ok;
    if (step.ok && step.pair > 0 && ratioOk) m_fRatio[step.pair - 1] = step.ratio.k;
    // The maximum keeps later steps open when an earlier one is repeated: pair 1 done again with
    // the sequence at 4 gives max(4, 2) = 4.
    if (step.ok && ratioOk) m_iNextStep = std::max(m_iNextStep, step.pair + 1);
    ShowMembers();
    SetBusy(false);
    emit BusyChanged(false);
    if (!step.ok)
        CommunicationFail();
    else if (!ratioOk)
        platform::ShowMessage(calib::RatioMessage(step.pair - 1, step.ratio.check, g_bEnglish),
                              platform::MsgButtons::Ok, platform::MsgIcon::Warning);
}

void CDebug6::StopReadOut() {
    m_bAdSampling = false;
    m_timer.stop();
    SetField(this, "1229", Text("采样", "Sample"));
}

// Starts or stops the read-out. The range is taken at a press, so a new choice in the list during
// a read-out has no effect on the running timer. A first reading that fails leaves the read-out
// off.
void CDebug6::OnSample() {
    m_iRange = std::max(Find<QComboBox>(this, "1226")->currentIndex(), 0);
    if (m_bAdSampling) {
        StopReadOut();
        return;
    }
    float mean = 0;
    if (!calib::ReadRange(m_engine, m_iRange, 1, 0, &mean)) {
        CommunicationFail();
        return;
    }
    SetField(this, "1028", FormatC("%.2f", mean));
    SetField(this, "1229", Text("停止", "Stop"));
    m_bAdSampling = true;
    // The second reading follows almost at once; from then on OnTimer waits 500 ms after each.
    m_timer.start(1);
}

void CDebug6::OnTimer() {
    if (!m_bAdSampling) return;
    float mean = 0;
    int ok;
    {
        // The inner block ends the wait cursor's life before a failure message can appear.
        calib::WaitCursor wait;
        ok = calib::ReadRange(m_engine, m_iRange, 1, 0, &mean);
    }
    if (!ok) {
        StopReadOut();
        CommunicationFail();
        return;
    }
    SetField(this, "1028", FormatC("%.2f", mean));
    m_timer.start(500);
}

void CDebug6::OnSaveData() {
    // The zeros and ratios must not be handed on while a step that may replace them is running.
    if (Busy()) return;
    if (!calib::ApplyGains(m_engine, m_fRangeZero, m_fRatio, g_bEnglish)) return;
    m_engine.WriteGainCal();
}
