/*
 * Runs the calibration passes on a worker thread and reports through the view's callbacks. Start
 * launches Run, which for each point sets the DA value, switches the output on, waits, reads the
 * voltage and collects the pair for FitLine. Stop only raises m_bStop; Run and Wait look at it
 * between steps, so a command already under way is finished first. Whether a run completes, fails
 * or is stopped, it goes through the same closing steps: reset, message, cleared running flag,
 * finished callback.
 */
#include "GvkAutoCal.h"

#include <AppGlobals.h>
#include <NumHelpers.h>
#include <SupplyLib.h>

#include <chrono>
#include <cmath>

#include "GVKComm.h"
#include "platform/message.h"
#include "platform/textfile.h"

namespace {

// Returns false in every case, so that the caller can show the message and record the failure in
// one statement: r.failed = !Fail(...) sets it to true.
bool Fail(const char* zh, const char* en) {
    platform::ShowMessage2(g_bEnglish, zh, en, platform::MsgButtons::Ok, platform::MsgIcon::Error);
    return false;
}

// The least-squares line through the points, volts as x and DA as y; false
// unless at least two voltages differ.
bool FitLine(const std::vector<AutoCalPoint>& points, float* k, float* b) {
    std::vector<double> x, y;
    for (const AutoCalPoint& p : points) x.push_back(p.volts), y.push_back(p.da);
    bool distinct = false;
    // With no points the loop does not run, so x.front() is not touched and distinct stays false.
    // Equal voltages are refused because they do not determine a slope.
    for (double v : x) distinct = distinct || v != x.front();
    double coef[2] = {0, 0};
    if (!distinct || !PolyFit(x.data(), y.data(), static_cast<int>(x.size()), 1, coef)) return false;
    // Keeps a pair that is infinite or not a number from being handed on; coef[0] is the constant
    // term and coef[1] the slope.
    if (!std::isfinite(coef[0]) || !std::isfinite(coef[1])) return false;
    *k = static_cast<float>(coef[1]);
    *b = static_cast<float>(coef[0]);
    return true;
}

}  // namespace

GvkAutoCal::GvkAutoCal(CGVKComm& comm, AutoCalView view, Sleep sleep) : m_comm(comm), m_view(std::move(view)) {
    SetSleep(std::move(sleep));
}

void GvkAutoCal::SetSleep(Sleep sleep) {
    m_sleep = sleep ? std::move(sleep) : [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
}

// The thread works on this object's members, so it has to end before they are destroyed.
GvkAutoCal::~GvkAutoCal() {
    Stop();
    Join();
}

bool GvkAutoCal::Start(AutoCalSetup setup) {
    if (m_bRunning) return false;
    // A finished run leaves its thread joinable, and assigning a new thread over a joinable one
    // would end the program. The stop flag is cleared only after this, so an earlier Stop does not
    // end the new run.
    Join();
    m_bStop = 0;
    // Set before the thread exists, so that a second Start is refused even if Run has not begun
    // yet.
    m_bRunning = true;
    m_thread = std::thread([this, setup = std::move(setup)] { Run(setup); });
    return true;
}

void GvkAutoCal::Join() {
    if (m_thread.joinable()) m_thread.join();
}

// Wait(250) sleeps 100, 100 and 50 ms; a stop is noticed after the step in progress, and with the
// flag already set there is no sleep at all.
void GvkAutoCal::Wait(int ms) {
    // In short steps, so that a stop does not wait out a long delay.
    while (ms > 0 && !m_bStop) {
        const int step = ms < 100 ? ms : 100;
        m_sleep(step);
        ms -= step;
    }
}

void GvkAutoCal::Status(const std::string& text) const {
    if (m_view.status) m_view.status(text);
}

// Gives 1 with the voltage, or 0 with *volts left alone. The source's own meter is asked once; the
// reference meter gets up to three attempts, 500 ms apart, and counts as read when
// SupplyLib_GetPower returns 0.
int GvkAutoCal::ReadMeterAndSource(const AutoCalSetup& s, float* volts) {
    if (s.m_bUseSelf) {
        float hz, a, w, pf;
        return m_comm.CmdReadMeasure(&hz, volts, &a, &w, &pf);
    }
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (attempt > 0) Wait(500);
        int kind = 1;
        float u = 0, i = 0, p = 0, pf = 0, x1 = 0, x2 = 0, x3 = 0, x4 = 0;
        if (SupplyLib_GetPower(s.m_strPowCom, s.m_strPowType, kind, u, i, p, pf, x1, x2, x3, x4, nullptr, 0) == 0) {
            *volts = u;
            return 1;
        }
    }
    return 0;
}

// Compares readings about a second apart until two neighbours agree, and gives their mean. Also
// returns 1 on a stop, with a voltage that need not be steady, so the caller has to look at
// m_bStop before using it.
int GvkAutoCal::WaitMeterStable(const AutoCalSetup& s, float* volts) {
    float a = 0, b = 0;
    if (!ReadMeterAndSource(s, &a)) return 0;
    for (;;) {
        Wait(1000);
        if (!ReadMeterAndSource(s, &b)) return 0;
        const float mean = (a + b) / 2;
        // Two readings below 3 V are accepted without the ratio, which would divide by zero at 0
        // V. Otherwise they may differ by 1% of their mean: 100 and 100.8 pass (0.8 / 100.4 =
        // 0.008), 100 and 102 do not (2 / 101 = 0.0198).
        if ((a < 3 && b < 3) || m_bStop || std::fabs(b - a) / mean <= 0.01f) {
            *volts = mean;
            return 1;
        }
        Wait(1000);
        if (!ReadMeterAndSource(s, &a)) return 0;
    }
}

// A run that was neither stopped nor failed can still count as not completed, when a pass gave no
// line and stored is below kPasses.
std::string GvkAutoCal::ClosingMessage(const AutoCalResult& r) const {
    std::string text;
    if (r.stored == kPasses && !r.failed && !r.stopped)
        text = g_bEnglish ? "OK!" : "完成定标,请注意保存数据!";
    else
        text = g_bEnglish ? platform::FormatC("Calibration not completed: %d of %d coefficient pairs stored!", r.stored,
                                              kPasses)
                          : platform::FormatC("定标未完成: 已存储 %d/%d 组系数,请注意保存数据!", r.stored, kPasses);
    if (!r.reset)
        text += g_bEnglish ? "\nThe source was not reset, please switch its output off!"
                           : "\n电源复位失败,请关断输出!";
    return text;
}

AutoCalResult GvkAutoCal::Run(const AutoCalSetup& s) {
    AutoCalResult r;
    if (m_view.progress) m_view.progress(0);
    // Limits the list to the slots of m_held, which is indexed by the same j. With an empty list
    // the passes read nothing and store no pair.
    const int n = static_cast<int>(std::min<size_t>(s.m_da.size(), m_held.size()));
    for (int g = 0; g < 4 && !m_bStop && !r.failed; ++g) {
        for (int range = 0; range < 2 && !m_bStop && !r.failed; ++range) {
            std::vector<AutoCalPoint> pass;
            float previous = -10;
            for (int j = 0; j < n && !m_bStop && !r.failed; ++j) {
                const float da = s.m_da[j];
                // Once per pass, before the first command with the new range and frequency; the
                // later points change the DA value without switching off first.
                if (j == 0 && !m_comm.CmdOutputOff()) {
                    r.failed = !Fail("通讯失败! [Out_OFF]", "Fail! [Out_OFF]");
                    break;
                }
                bool set = false;
                for (int attempt = 0; attempt < 3 && !set && !m_bStop; ++attempt) {
                    Status(platform::FormatC("DA_OUT = %.0f", da));
                    set = m_comm.CmdSetDA(range, da, 0, kHertz[g]) == 1;
                }
                // Tested before set, so that a stop between the attempts is not reported as a
                // failed command.
                if (m_bStop) break;
                if (!set) {
                    r.failed = !Fail("通讯失败! [Set_DA]", "Fail! [Set_DA]");
                    break;
                }
                if (!m_comm.CmdOutputOn()) {
                    r.failed = !Fail("通讯失败! [Out_ON]", "Fail! [Out_ON]");
                    break;
                }
                Wait(s.m_iDelay);
                Status(platform::FormatC(g_bEnglish ? "Powermeter,DA_OUT=%.0f [PN=%d] %.1fV Pre=%.1fV"
                                                    : "通讯功率计,DA_OUT=%.0f [PN=%d] %.1fV Pre=%.1fV",
                                         da, 1, m_held[j], previous));
                if (m_bStop) break;
                float volts = 0;
                const int read = s.m_bCheckPower ? WaitMeterStable(s, &volts) : ReadMeterAndSource(s, &volts);
                if (!read) {
                    r.failed = !Fail("通讯失败! [CommPowerMeter]", "Comm.Fail! [CommPowerMeter]");
                    break;
                }
                // A stop inside the stable-reading wait leaves the point unread.
                if (m_bStop) break;
                // Outlives the pass: the next pass shows this voltage in the status line as the
                // one point j held before, while previous is that of the point before it in the
                // same pass.
                m_held[j] = volts;
                previous = volts;
                pass.push_back({da, volts});
                if (m_view.points) m_view.points(pass);
            }
            // Only a pass that read every point of the list gives a pair.
            if (m_bStop || r.failed) break;
            float k = 0, b = 0;
            // A pass without a usable line is skipped, not treated as a failure; the progress
            // still advances and the next pass starts.
            if (FitLine(pass, &k, &b)) {
                ++r.stored;
                if (m_view.pair) m_view.pair(range, g, k, b);
            }
            // Counts finished passes: group 0, range 0 gives 1, and group 3, range 1 gives 8, the
            // value of kPasses.
            if (m_view.progress) m_view.progress(2 * g + range + 1);
        }
    }
    r.stopped = m_bStop != 0;
    // Reached after a stop or a failure as well, so the source is told to reset however the passes
    // ended; ClosingMessage adds a warning when that fails.
    r.reset = m_comm.CmdReset() == 1;
    m_result = r;
    const std::string closing = ClosingMessage(r);
    platform::ShowMessage2(g_bEnglish, closing, closing, platform::MsgButtons::Ok, platform::MsgIcon::Info);
    Status("");
    if (m_view.progress) m_view.progress(0);
    // Cleared before finished is called, so a handler that asks Running() gets false. Until
    // ShowMessage2 above has returned, Start still refuses.
    m_bRunning = false;
    if (m_view.finished) m_view.finished(closing);
    return r;
}
