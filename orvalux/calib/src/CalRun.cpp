/*
 * Drives a calibration run on the engine, either as open-ended measuring until a stop or as a list
 * of range and mode steps, and holds the messages and save reporting around it. RunCalibration
 * sets the integration time through CalAutoTime, then MeasureCalStep measures and hands each
 * record to the CalRunView. The view's methods are called directly on the thread that runs the
 * calibration, while the stop flag may be set from another. Waits go through CalPause, whose
 * installed hook is the state shared between callers and is guarded by a mutex.
 */
#include "calib/CalRun.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <mutex>
#include <thread>

#include "EngineGlobals.h"
#include "SpecEngine.h"
#include "platform/message.h"
#include "platform/textfile.h"

namespace calib {

namespace {

std::mutex& PauseLock() {
    static std::mutex m;
    return m;
}
// Touch the returned reference only while holding PauseLock.
CalPauseFn& InstalledPause() {
    static CalPauseFn pause;
    return pause;
}

void Message(const char* zh, const char* en, platform::MsgIcon icon = platform::MsgIcon::None) {
    platform::ShowMessage2(g_bEnglish, zh, en, platform::MsgButtons::Ok, icon);
}

// The wait cursor of one measurement, ended on every way out.
class ViewWait {
public:
    explicit ViewWait(CalRunView& view) : m_view(view) { m_view.RunWait(true); }
    ~ViewWait() { End(); }
    // May be called early and again from the destructor: m_on lets RunWait(false) go out once.
    void End() {
        if (m_on) m_view.RunWait(false);
        m_on = false;
    }

private:
    CalRunView& m_view;
    bool m_on = true;
};

}  // namespace

// Hands back the previous hook so that a caller can put it back afterwards.
CalPauseFn SetCalPause(CalPauseFn pause) {
    std::lock_guard<std::mutex> l(PauseLock());
    CalPauseFn old = std::move(InstalledPause());
    InstalledPause() = std::move(pause);
    return old;
}

void CalPause(int ms) {
    // The hook is copied under the lock and called after its release, so a long pause blocks
    // nobody and the hook may itself call SetCalPause.
    CalPauseFn pause;
    {
        std::lock_guard<std::mutex> l(PauseLock());
        pause = InstalledPause();
    }
    if (pause)
        pause(ms);
    else if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void PostAutoTimeStatus() { PostStatusText(g_bEnglish ? "Auto Time..." : "自动积分...", 1, kStatusMagenta); }

void PostAutoTimeFailed() { PostStatusText(g_bEnglish ? "Fail[Spectrum]!" : "光谱仪自动积分失败!", 1, kCalRed); }

void PostRangeComplete() {
    PostStatusText(g_bEnglish ? "Complete Calibration!" : "完成定标,请保存!", 1, kCalBlack);
}

void ClearStatus() { PostStatusText("", 0, 0); }

// With fullScale 50001 the top is 50000: a peak of 20000 gives "20000(40%)" and is not red, 14000
// (28%) is red as too weak, and 50000 is red as saturated. A fullScale of 1 or less gives a share
// of 0 instead of a division by zero.
PeakLevel PeakLevelOf(float peak, int fullScale) {
    const double top = double(fullScale) - 1.0;
    const double share = top > 0 ? double(peak) / top : 0.0;
    PeakLevel level;
    level.text = platform::FormatC("%.0f(%.0f%%)", double(peak), 100.0 * share);
    level.red = share < 0.3 || double(peak) >= top;
    return level;
}

// *time is both the starting value and the result. In range 0 with highLowGain, a failure tells
// the view only when g_bOverAtMinTime is set; a success clears that flag and the view's state.
bool CalAutoTime(CSpecEngine& e, float* time, bool highLowGain, CalRunView& view) {
    const int ok = e.AutoIntTime(time, e.m_iAutoLimit, 0, *time);
    if (!ok) {
        if (highLowGain && e.m_iBin == 0 && g_bOverAtMinTime) view.RunHighLowGain(1);
        PostAutoTimeFailed();
        return false;
    }
    if (highLowGain && e.m_iBin == 0) {
        g_bOverAtMinTime = 0;
        view.RunHighLowGain(0);
    }
    return true;
}

int MeasureCalStep(CSpecEngine& e, float time, int average, bool* darkDone, int step, CalRunView& view) {
    ViewWait wait(view);
    if (e.m_iMode == 2) {
        // The wait ends before the message box, which would otherwise stand under a wait cursor
        // until answered.
        wait.End();
        Message("请选择快速测试模式或精确测试模式!", "Please select speediness or Precision!");
        return 0;
    }
    float peak = 0;
    // The dark is requested until one measurement has succeeded; a failure leaves *darkDone as it
    // was.
    if (!e.Measure(time, average, 0, &peak, *darkDone ? 0 : 1, 1, 1)) {
        wait.End();
        Message("采样失败!", "Sample fail!", platform::MsgIcon::Error);
        return 0;
    }
    *darkDone = true;
    const PeakLevel level = PeakLevelOf(peak, e.m_iMaxAD);
    wait.End();
    // An overflow does not fail the step: the notice shows for 800 ms, then the record is still
    // delivered.
    if (e.IsOverflow(0)) {
        view.RunOverflow(true);
        CalPause(800);
        view.RunOverflow(false);
    }
    CSpecData record;
    e.CalcSpectrum(0, &record, 1);
    view.RunMeasured(step, record, level);
    return 1;
}

// False means that `once` failed; a stop gives true, even when set before the first pass. A stop
// during the pause takes effect when the pause ends.
bool RepeatUntilStop(const std::atomic<bool>& stop, int pauseMs, const std::function<bool()>& once) {
    while (!stop) {
        if (!once()) return false;
        CalPause(pauseMs);
    }
    return true;
}

// Ranges run inside modes: binMode 3 with both modes gives ranges 0, 1, 2 in mode 0, then the same
// in mode 1. Records are matched to steps by this order.
std::vector<CalStep> RangeSteps(int binMode, bool bothModes) {
    const int n = std::clamp(binMode, 1, 4);
    std::vector<CalStep> steps;
    for (int mode = 0; mode < (bothModes ? 2 : 1); ++mode)
        for (int bin = 0; bin < n; ++bin) steps.push_back({bin, mode});
    return steps;
}

namespace {

// One step of a run through every range: integration, then four measurements.
bool CalibrateStep(CSpecEngine& e, const CalRunSettings& s, int index, float* time, const std::atomic<bool>& stop,
                   CalRunView& view) {
    // Starts false for each step, so a dark is never carried over to another range, mode or time.
    bool darkDone = false;
    if (s.stepStatus) PostStatusText(s.stepStatus(s.steps[size_t(index)]), 1, kStatusMagenta);
    if (s.autoTime) {
        ViewWait wait(view);
        if (!CalAutoTime(e, time, s.highLowGain, view)) return false;
    }
    CalPause(s.pauseAfterAutoTime);
    view.RunTime(index, *time);
    for (int k = 1; k <= 4; ++k) {
        if (stop) return false;
        if (!MeasureCalStep(e, *time, s.average, &darkDone, index, view)) return false;
        // Counts on across steps: step 0 reports 1 to 4, step 2 reports 9 to 12.
        if (s.progress) view.RunProgress(4 * index + k);
    }
    if (stop) return false;
    CalPause(100);
    PostRangeComplete();
    return true;
}

}  // namespace

// Without steps, a stop ends the run as Done; with steps, a stop seen inside a step returns
// Failed, like a measuring error. `time` passes from step to step, so each automatic integration
// starts from the previous result.
CalRunEnd RunCalibration(CSpecEngine& e, const CalRunSettings& s, const std::atomic<bool>& stop, CalRunView& view) {
    e.m_fStep = 0.1f;
    float time = s.time;
    if (s.steps.empty()) {
        if (s.autoTime) {
            PostAutoTimeStatus();
            ViewWait wait(view);
            if (!CalAutoTime(e, &time, s.highLowGain, view)) return CalRunEnd::NotStarted;
            wait.End();
            view.RunTime(0, time);
        }
        bool darkDone = false;
        const bool ok = RepeatUntilStop(stop, 100, [&] { return MeasureCalStep(e, time, s.average, &darkDone, 0, view) != 0; });
        return ok ? CalRunEnd::Done : CalRunEnd::Failed;
    }
    for (int i = 0; i < int(s.steps.size()); ++i) {
        // Set before the step, because the integration and the measurement read range and mode
        // from the engine. The last step's values stay there afterwards.
        e.m_iBin = s.steps[size_t(i)].bin;
        e.m_iMode = s.steps[size_t(i)].mode;
        if (!CalibrateStep(e, s, i, &time, stop, view)) return CalRunEnd::Failed;
    }
    return CalRunEnd::Done;
}

void ShowRunComplete() { Message("定标完成,请保存!", "Complete Calibration!"); }

bool ConfirmSave() {
    return platform::ShowMessage2(g_bEnglish, "确定保存定标数据?", "Are you sure?", platform::MsgButtons::OkCancel,
                                  platform::MsgIcon::Info) == platform::kIdOk;
}

int CalZero(CSpecEngine& e, float time) {
    if (e.SampleDark(time, 10)) return 1;
    Message("关灯校零失败!", "Communication fail!");
    return 0;
}

bool ShowSaveReport(const SaveReport& report) {
    if (report.Ok()) {
        Message("数据保存成功!", "Save the data succeed!");
        return true;
    }
    std::string zh, en;
    if (!report.failed.empty()) {
        zh += "不能保存文件:\n";
        en += "Can't save file:\n";
        for (const std::string& path : report.failed) {
            zh += path + "\n";
            en += path + "\n";
        }
    }
    if (!report.unmeasured.empty()) {
        if (!zh.empty()) {
            zh += "\n";
            en += "\n";
        }
        zh += "未测量光谱, 未保存:\n";
        en += "Not measured, not saved:\n";
        for (const std::string& path : report.unmeasured) {
            zh += path + "\n";
            en += path + "\n";
        }
    }
    platform::ShowMessage2(g_bEnglish, zh, en, platform::MsgButtons::Ok, platform::MsgIcon::Error);
    return false;
}

// A nonzero result of `write` counts as written. Duplicates are looked for only in the chosen
// list, so a path that succeeds once and fails once stands in both.
void SaveFile(SaveReport& report, const std::string& path, const std::function<int(const std::string&)>& write) {
    std::vector<std::string>& list = write(path) ? report.written : report.failed;
    // A file written for several steps is named once.
    if (std::find(list.begin(), list.end(), path) == list.end()) list.push_back(path);
}

std::string CalNameNow() {
    const std::time_t t = std::time(nullptr);
    std::tm tmv{};
    localtime_r(&t, &tmv);
    char buf[64];
    const size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%d,%H:%M", &tmv);
    return std::string(buf, n);
}

}  // namespace calib
