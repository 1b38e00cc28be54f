/*
 * Measures the two curves of a lamp, one over a rising current and one over time, each in a
 * blocking loop that fills a record point by point. Both loops clear the record, report the
 * planned count through onStart, and then for each point take the electrical values, call
 * hooks.measure, append to the record and call onPoint. Time, sleeping, beeping and measuring go
 * through the hooks; SystemHooks does not set measure, so the caller supplies it before Run. A
 * stop request arrives through m_bStop, which the loops poll and SupplyWatch passes on to a supply
 * exchange. The remaining functions load the supply's settings and check a sweep against its
 * ranges.
 */
#include "curves/CurveTests.h"

#include <chrono>
#include <ctime>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <unistd.h>

#include "Acquisition.h"
#include "AppGlobals.h"
#include "EngineGlobals.h"
#include "NumHelpers.h"
#include "SpecDataList.h"
#include "SupplyLib.h"
#include "Supplies.h"
#include "gpibmeter/GpibMeter.h"
#include "platform/message.h"
#include "platform/profile.h"
#include "platform/textfile.h"

using platform::FormatC;

namespace {

constexpr uint32_t kRed = OrvaRGB(255, 0, 0);

const char* Lang(const char* zh, const char* en) { return g_bEnglish ? en : zh; }

// Sets the status text and remembers it for the closing text of a failure.
void Status(std::string& last, const std::string& text, bool red = false) {
    last = text;
    PostStatusText(text, red ? 1 : 0, red ? kRed : 0);
}

// Stops a supply exchange that outlives its bound or the operator's stop:
// while alive it watches both and sets the panel's stop flag.
class SupplyWatch {
public:
    // Both flags are held by reference and must outlive the watch, whose thread starts here and
    // ends in the destructor.
    SupplyWatch(std::atomic<int>& panelStop, const std::atomic<int>& userStop, int boundMs)
        : m_thread([this, &panelStop, &userStop, boundMs] {
              const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
              std::unique_lock<std::mutex> l(m_mutex);
              // The mutex is held except while wait_for sleeps, so m_done and m_expired are
              // touched only under it.
              while (!m_done) {
                  if (userStop || std::chrono::steady_clock::now() >= end) {
                      // The operator's stop wins over a bound that runs out in the same pass, so
                      // it is not reported as a silent supply.
                      m_expired = !userStop;
                      panelStop = 1;
                      return;
                  }
                  // userStop notifies nobody, hence the 10 ms poll; the destructor's notify ends
                  // the wait early.
                  m_cv.wait_for(l, std::chrono::milliseconds(10));
              }
          }) {}
    ~SupplyWatch() {
        {
            // The lock must be released before join, because the thread needs it to come back from
            // wait_for.
            std::lock_guard<std::mutex> l(m_mutex);
            m_done = true;
        }
        m_cv.notify_all();
        m_thread.join();
    }
    bool Expired() {
        std::lock_guard<std::mutex> l(m_mutex);
        return m_expired;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_done = false, m_expired = false;
    std::thread m_thread;  // last: starts once the members above exist
};

}  // namespace

CurveRunHooks SystemHooks() {
    CurveRunHooks h;
    // The steady clock has an arbitrary start, so only differences of these values mean anything;
    // a change of the system time does not disturb them.
    h.tickMs = [] {
        return int64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now().time_since_epoch())
                           .count());
    };
    h.sleep = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    h.beep = [](int ms) { BeepFor(ms); };
    return h;
}

// Counts both ends and rounds to the nearest number of steps: 10 to 50 by 10 gives 4 + 1.5 = 5.5,
// cut to 5. Without the extra half, a quotient a little under 4 would lose a point. The step must
// not be 0.
int SweepPointCount(float first, float last, float step) { return int((last - first) / step + 1.5f); }

// A unitHours of 1 means hours, any other value minutes; the interval is in seconds and must not
// be 0. One minute at 10 s gives 60 / 10 + 1.5 = 7.5, so 7 points from 0 to 60 s.
int RunPointCount(float totalTime, int unitHours, float interval) {
    return int(totalTime * (unitHours == 1 ? 3600.0f : 60.0f) / interval + 1.5f);
}

std::string CurveStartDate() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %I:%M", &tm);
    return buf;
}

std::string CurveEndText(CurveOutcome outcome, const std::string& lastStatus) {
    switch (outcome) {
        case CurveOutcome::Done: return Lang("完成测试,请保存文件!", "OK,please save file!");
        case CurveOutcome::Stopped: return Lang("停止测试!", "Stop test!");
        default: return std::string(Lang("测试失败![", "Test fail![")) + lastStatus + "]";
    }
}

// Returns 0 on failure, which ends the timed run. Demo mode answers with fixed values and touches
// no meter.
int ReadCurveMeter(const std::string& type, const std::string& port, float* U, float* I, float* P) {
    *U = *I = *P = 0;
    if (g_bDemo) {
        *I = 0.02f, *U = 100.0f, *P = 100.0f;
        return 1;
    }
    if (gpibmeter::IsGpibType(type)) return gpibmeter::ReadGpibMeter(type, U, I, P);
    int kind = 1;
    float pf = 0, x1 = 0, x2 = 0, x3 = 0, x4 = 0;
    // SupplyLib_GetPower signals success with 0, the reverse of this function's result.
    return SupplyLib_GetPower(port, type, kind, *U, *I, *P, pf, x1, x2, x3, x4, nullptr, 0) == 0 ? 1 : 0;
}

// ---------------------------------------------------------------- the sweep

CurveRunEnd CCurrVsLSweep::Run(CCurrVsLData& record) {
    record.Clear();
    const int n = SweepPointCount(m_fCurr1, m_fCurr2, m_fInterval);
    if (onStart) onStart(n);
    CZJPanel panel;
    panel.SetPauses(-1, -1, m_iResetPauseMs);
    CurveOutcome out = CurveOutcome::Done;
    std::string last;
    float c = m_fCurr1;
    CSpecDataItem item;
    for (int k = 0; k < n; ++k) {
        if (m_bStop) {
            out = CurveOutcome::Stopped;
            break;
        }
        Status(last, FormatC(Lang("ZJ 点灯 %s mA...", "ZJ ON %s mA..."), FormatSignificant(c, 4).c_str()));
        float v = 0, i = 0;
        std::string vt, it;
        int set;
        bool expired;
        {
            // Cleared for each point, since the watch may have raised it just as the previous
            // exchange finished.
            panel.m_bStop = 0;
            SupplyWatch watch(panel.m_bStop, m_bStop, kSupplyAnswerMs);
            // The sweep counts in mA and the panel takes A, so 20 mA is passed as 0.02.
            set = panel.SetUI(m_strPort, m_iCommMode, m_strAddress, 1, m_fSetVol, c / 1000.0f, &v, &i, &vt, &it);
            expired = watch.Expired();
        }
        // The result 2 is the operator's stop only while the bound has not run out; otherwise it
        // goes on to the failure below, with its message.
        if (set == 2 && !expired) {
            out = CurveOutcome::Stopped;
            break;
        }
        if (set != 0) {
            if (expired)
                platform::ShowMessage(Lang("ZJ电源无响应!", "The ZJ supply does not answer!"), platform::MsgButtons::Ok,
                                      platform::MsgIcon::Error);
            out = CurveOutcome::Failed;
            break;
        }
        Status(last, FormatC(Lang("延时 %.1f s...", "Delay %.1f s..."), m_fDelay));
        // Longer delays are slept in 10 ms slices so that a stop takes effect quickly; a delay up
        // to 1 s is slept in one piece.
        if (m_fDelay > 1) {
            const int64_t t0 = hooks.tickMs();
            while (hooks.tickMs() - t0 < int64_t(m_fDelay * 1000) && !m_bStop) hooks.sleep(10);
            if (m_bStop) {
                out = CurveOutcome::Stopped;
                break;
            }
        } else {
            hooks.sleep(int(m_fDelay * 1000 + 0.5f));
        }
        // Overwrites the values SetUI gave, so the record holds the voltage and current read after
        // the delay.
        if (panel.ReadUI(m_strPort, m_iCommMode, m_strAddress, &v, &i, &vt, &it) == 0) {
            out = CurveOutcome::Failed;
            break;
        }
        const float current = g_bDemo ? c : i * 1000.0f;
        Status(last, Lang("测试光谱[TestSpec]...", "TestSepc..."));
        if (!hooks.measure(item)) {
            out = CurveOutcome::Failed;
            break;
        }
        const CSpecData& r = item.m_Data;
        record.AddPoint(current, v, r.m_fPh, r.m_fx, r.m_fy, r.m_fu, r.m_fv, r.m_fCCT, r.m_fPeakAD);
        if (onPoint) onPoint(record, k);
        // The loop counts points and does not compare c with m_fCurr2, so rounding errors gathered
        // in c cannot add or drop one.
        c += m_fInterval;
    }
    // Whatever ended the sweep, the lamp is switched off.
    panel.ResetSupply(m_strPort, m_iCommMode, m_strAddress);
    // Only beep is tested for being empty; the other hooks are called directly.
    if (hooks.beep) hooks.beep(500);
    CurveRunEnd end{out, CurveEndText(out, last)};
    PostStatusText(end.text, 0, 0);
    return end;
}

// ---------------------------------------------------------------- the timed run

CurveRunEnd CCurrVsTRun::Run(CCurrVsTData& record) {
    record.Clear();
    // The record keeps hours whatever the unit: 90 minutes become 1.5.
    record.m_fTotalHours = m_iTolType == 1 ? m_fTolTime : m_fTolTime / 60.0f;
    record.m_fTimeStep = m_fInterval;
    const int n = RunPointCount(m_fTolTime, m_iTolType, m_fInterval);
    if (onStart) onStart(n);
    CurveOutcome out = CurveOutcome::Done;
    std::string last;
    CSpecDataItem item;
    // Taken before the first measurement, so the time spent measuring counts as part of the
    // interval.
    int64_t ref = hooks.tickMs();
    const int64_t intervalMs = int64_t(m_fInterval * 1000);
    for (int k = 0;; ++k) {
        if (m_bStop) {
            out = CurveOutcome::Stopped;
            break;
        }
        float U = 0, I = 0, P = 0;
        // Without a power meter the three electrical values go into the record as 0.
        if (m_bHavePower && !ReadCurveMeter(m_strPowType, m_strPowCom, &U, &I, &P)) {
            Status(last, Lang("采样电参数失败...", "Fail..."), true);
            out = CurveOutcome::Failed;
            break;
        }
        Status(last, Lang("测试光谱[TestSpec]...", "TestSepc..."));
        if (!hooks.measure(item)) {
            out = CurveOutcome::Failed;
            break;
        }
        const CSpecData& r = item.m_Data;
        record.AddPoint(I, U, P, r.m_fPh, r.m_fx, r.m_fy, r.m_fu, r.m_fv, r.m_fCCT, r.m_fPeakAD);
        if (onPoint) onPoint(record, k);
        // Tested after the point, so at least one point is attempted unless stopped, and no
        // interval is waited after the last.
        if (k + 1 >= n) break;
        // The next point is due one interval after the last due time; the
        // wait gives up after as many 10 ms steps.
        for (int64_t steps = 0; steps < intervalMs; ++steps) {
            // When measuring took longer than the interval, this holds at once and the next point
            // follows without a sleep.
            if (hooks.tickMs() - ref >= intervalMs) {
                ref = hooks.tickMs();
                break;
            }
            hooks.sleep(10);
        }
    }
    if (hooks.beep) hooks.beep(500);
    CurveRunEnd end{out, CurveEndText(out, last)};
    PostStatusText(end.text, 0, 0);
    return end;
}

// ---------------------------------------------------------------- the supply's settings

ZjSupplySettings LoadZjSupplySettings() {
    CZJPanel panel;
    panel.LoadSettings(OpenAppProfile().Path());
    panel.m_strAppDir = g_strAppPath;
    // The range file is optional here: its absence is told where the supply is set up.
    if (!AppFile("range.dat").empty() && access(AppFile("range.dat").c_str(), R_OK) == 0) panel.ReadRange();
    ZjSupplySettings s;
    s.port = panel.m_strCom, s.commMode = panel.m_iTypeZJ, s.address = panel.m_strAddress;
    s.umin = panel.m_fVolMin, s.umax = panel.m_fVolMax, s.imin = panel.m_fCurMin, s.imax = panel.m_fCurMax;
    return s;
}

// An empty result means the settings fit, limits included. Currents come in mA and the supply's
// limits are in A, so 350 mA is compared as 0.35. Testing both ends of the sweep covers the
// currents between them.
std::string CheckSupplyRange(float curr1, float curr2, float setVol, const ZjSupplySettings& s) {
    auto in = [](float v, float lo, float hi) { return v >= lo && v <= hi; };
    if (in(curr1 / 1000.0f, s.imin, s.imax) && in(curr2 / 1000.0f, s.imin, s.imax) && in(setVol, s.umin, s.umax))
        return {};
    return std::string(Lang("电压或电流设置超范围,请重新设置!", "Voltage or Current Set Error!")) +
           FormatC("[%.0fV-%.0fV , %.0fA-%.0fA]", s.umin, s.umax, s.imin, s.imax);
}
