/*
 * Runs one test or a series of them on a worker thread. Start claims the global g_bTesting flag
 * and launches Proc, which waits for the timed intervals, runs CSingleTest, reports each result
 * and then signals anyone in WaitTestDone. g_bStopTest is the shared request to stop; Proc polls
 * it while waiting and after each test. Proc itself releases both flags at the end.
 */
#include "SeriesRun.h"

#include <chrono>

#include "AppGlobals.h"
#include "SpecEngine.h"
#include "platform/textfile.h"

using platform::FormatC;

CSeriesRun::CSeriesRun(CSpecEngine& engine, MeasureHost& host, MeasureClock& clock)
    : m_engine(engine), m_host(host), m_clock(clock), m_test(engine, host, clock) {}

CSeriesRun::~CSeriesRun() { StopAndJoin(); }

bool CSeriesRun::Start(const MeasureSettings& settings, bool single, TestEnd onTestEnd,
                       std::function<void()> onSeriesEnd) {
    int idle = 0;
    // The exchange from 0 to 1 is atomic, so of two simultaneous callers only one gets to start.
    if (!g_bTesting.compare_exchange_strong(idle, 1)) return false;
    // Assigning to a joinable std::thread would terminate the program. Start must not be called
    // from onSeriesEnd: the flag is free by then, but this would make the worker join itself.
    if (m_thread.joinable()) m_thread.join();  // the last series has ended
    g_bStopTest = 0;
    m_thread = std::thread(&CSeriesRun::Proc, this, settings, single, std::move(onTestEnd), std::move(onSeriesEnd));
    return true;
}

void CSeriesRun::StopAndJoin() {
    if (m_thread.joinable()) {
        g_bStopTest = 1;
        m_thread.join();
    }
}

void CSeriesRun::Join() {
    if (m_thread.joinable()) m_thread.join();
}

void CSeriesRun::Signal() {
    std::lock_guard<std::mutex> l(m_mutex);
    m_bDone = true;
    m_cv.notify_all();
}

bool CSeriesRun::WaitTestDone(int timeoutMs) {
    std::unique_lock<std::mutex> l(m_mutex);
    // The predicate catches a signal that came before the wait began; the flag is then consumed,
    // so each signal satisfies one wait.
    if (!m_cv.wait_for(l, std::chrono::milliseconds(timeoutMs), [this] { return m_bDone; })) return false;
    m_bDone = false;
    return true;
}

void CSeriesRun::ResetTestDone() {
    std::lock_guard<std::mutex> l(m_mutex);
    m_bDone = false;
}

void CSeriesRun::Proc(MeasureSettings s, bool single, TestEnd onTestEnd, std::function<void()> onSeriesEnd) {
    // A private copy, so changes to the engine's list do not affect the running series.
    const std::vector<int> times = m_engine.m_arTimeTest;
    const size_t n = times.size();
    size_t i = 0;
    g_bStopTest = 0;
    m_host.IntegrationChanged();
    const auto say = [](const std::string& zh, const std::string& en) { PostStatusText(g_bEnglish ? en : zh, 0, 0); };
    for (;;) {
        const bool timed = !single && g_bContinuous == 0 && m_engine.m_iTimeTest != 0;
        if (timed) {
            if (i >= n) break;
            const std::string text = g_bEnglish ? FormatC("TimeTest Number:%d...", int(i + 1))
                                                : FormatC("正在进行定时测试 第%d次...", int(i + 1));
            PostStatusText(text, 0, 0);
            // The entries are minutes counted from the start of the series, so the pauses are
            // differences: 5, 15, 30 gives waits of 5, 10 and 15 minutes, or 300000, 600000 and
            // 900000 ms.
            const int64_t pause = int64_t(i == 0 ? times[0] : times[i] - times[i - 1]) * 60000;
            m_host.SetTimedWait(true);
            const int64_t start = m_clock.NowMs();
            while (!g_bStopTest && m_clock.NowMs() - start < pause) {
                m_clock.SleepMs(100);
                PostStatusText(text + FormatC("%.1fs", double(m_clock.NowMs() - start) * 0.001), 0, 0);
            }
        }
        if (g_bStopTest) {
            say("取消测试!", "Cancel!");
            m_host.SetTimedWait(false);
            break;
        }
        m_host.SetTimedWait(false);
        g_bStopTest = 0;
        if (timed) ++i;
        m_nTestResult = 0;
        const int r = m_test.TestSingle(s);
        m_nTestResult = r == 1 ? 0 : 1;
        if (onTestEnd) onTestEnd(m_nTestResult, m_test.LastOutcome(), m_test.LastResult());
        // Signalled after the callback, so a waiter wakes only when the result has been handed
        // over.
        Signal();
        // Only a result of 1 lets the series go on; an overflow also returns 1, so it does not end
        // a series.
        if (r != 1) break;
        m_clock.SleepMs(10);
        say("完成!", "Complete!");
        if (single || (g_bContinuous == 0 && m_engine.m_iTimeTest == 0)) break;
        if (g_bStopTest) {
            say("取消测试!", "Cancel!");
            break;
        }
    }
    g_bStopTest = 0;
    // Released before onSeriesEnd, so the callback already sees the program as idle.
    g_bTesting = 0;
    m_host.IntegrationChanged();
    if (onSeriesEnd) onSeriesEnd();
}
