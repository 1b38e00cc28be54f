#pragma once
// The dialogs talk to the source off the user-interface thread, one job at a
// time: a job runs on a thread of its own with a stop flag it polls; it hands
// what it wants shown to the window as copies and tells the window when it
// has ended, and the window then joins it. Waits inside a job come from a
// clock that tests replace, so hours of schedule run in seconds. No Qt.
#include <atomic>
#include <cstdint>
#include <ctime>
#include <functional>
#include <mutex>
#include <thread>

namespace rvzterm {

class TermClock {
public:
    virtual ~TermClock() = default;
    virtual int64_t NowMs() = 0;            // a steady millisecond count
    virtual void SleepMs(int ms) = 0;       // lets that many milliseconds pass
    virtual std::time_t WallTime() = 0;     // the local calendar time, for file names
};
// The machine's own clocks.
TermClock& SteadyTermClock();

// Waits `ms` in steps of at most `stepMs`, ending at once when `stop` is set;
// true when it ended by the stop.
bool WaitMs(TermClock& clock, int64_t ms, const std::atomic<bool>& stop, int stepMs = 10);
// Waits until the clock reads `untilMs` the same way.
bool WaitUntil(TermClock& clock, int64_t untilMs, const std::atomic<bool>& stop, int stepMs);

class LinkJobs {
public:
    using Job = std::function<void(const std::atomic<bool>& stop)>;
    LinkJobs() = default;
    ~LinkJobs();  // stops and joins a job that still runs
    LinkJobs(const LinkJobs&) = delete;
    LinkJobs& operator=(const LinkJobs&) = delete;

    // Starts the job on its thread; false (and nothing started) while one runs.
    bool Start(Job job);
    bool Busy() const { return m_busy; }
    // Asks the running job to end.
    void RequestStop() { m_stop = true; }
    bool StopRequested() const { return m_stop; }
    // Waits for the thread of a job that has ended (or is about to). The
    // window calls it when the job has told it it ended, never while the
    // job may still wait for the window.
    void Join();

private:
    std::thread m_thread;
    std::atomic<bool> m_busy{false};
    std::atomic<bool> m_stop{false};
};

}  // namespace rvzterm
