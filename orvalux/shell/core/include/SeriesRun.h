#pragma once
// The measurement series: one single test, a continuous series or a timed
// series (the engine's timed list, in minutes from the start), run on a
// worker thread of its own, one single test after another. It keeps the
// series flags (g_bTesting, g_bStopTest), posts the status lines, marks the
// end of every test with a result code and an auto-reset event, and tells the
// program (MeasureHost) when the integration settings may have changed.
//
// A stop request ends the series before the next test, never in the middle of
// one; the preheat and the timed pause honour it at once.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "SingleTest.h"

class CSeriesRun {
public:
    // The end of one test, on the measurement thread: its result code (0 done,
    // 1 failed), what it left and its result when it stored one.
    using TestEnd = std::function<void(int code, CSingleTest::Outcome outcome, const CSpecData& result)>;

    CSeriesRun(CSpecEngine& engine, MeasureHost& host, MeasureClock& clock = MeasureClock::System());
    ~CSeriesRun();  // asks the series to stop and waits for it
    CSeriesRun(const CSeriesRun&) = delete;
    CSeriesRun& operator=(const CSeriesRun&) = delete;

    // Starts a series with the document's settings (a copy); false while one
    // runs. g_bTesting is set before this returns. `onTestEnd` runs at the end
    // of every test, `onSeriesEnd` once when the series is over (both on the
    // measurement thread, after g_bTesting went back to 0 for the latter).
    // `single`: one untimed test whatever the series flags say.
    bool Start(const MeasureSettings& settings, bool single = false, TestEnd onTestEnd = nullptr,
               std::function<void()> onSeriesEnd = nullptr);
    // Asks the running series to stop and waits for its thread.
    void StopAndJoin();
    // Waits for the thread of a series that ends by itself.
    void Join();

    // The completion event: auto-reset, signalled at the end of every test.
    bool WaitTestDone(int timeoutMs);
    void ResetTestDone();
    int TestResult() const { return m_nTestResult; }

    CSingleTest& Test() { return m_test; }

private:
    void Proc(MeasureSettings s, bool single, TestEnd onTestEnd, std::function<void()> onSeriesEnd);
    void Signal();

    CSpecEngine& m_engine;
    MeasureHost& m_host;
    MeasureClock& m_clock;
    CSingleTest m_test;
    std::thread m_thread;
    std::atomic<int> m_nTestResult{0};
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_bDone = false;  // the event, under m_mutex
};
