/*
 * Runs jobs one at a time on their own thread and provides the waits that a stop flag cuts short.
 * A job sees only the stop flag; m_busy falls after the job has returned, and the thread is joined
 * later.
 */
#include "rvzterm/LinkJobs.h"

#include <algorithm>
#include <chrono>

namespace rvzterm {
namespace {

class SteadyClock : public TermClock {
public:
    int64_t NowMs() override {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
    void SleepMs(int ms) override {
        if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
    std::time_t WallTime() override { return std::time(nullptr); }
};

}  // namespace

TermClock& SteadyTermClock() {
    static SteadyClock clock;
    return clock;
}

// The time left is taken from the clock each round, so long sleeps do not add up: 25 ms in steps
// of 10 sleeps 10, 10 and 5.
bool WaitUntil(TermClock& clock, int64_t untilMs, const std::atomic<bool>& stop, int stepMs) {
    for (;;) {
        if (stop) return true;
        const int64_t left = untilMs - clock.NowMs();
        if (left <= 0) return false;
        clock.SleepMs(static_cast<int>(std::min<int64_t>(left, stepMs)));
    }
}

bool WaitMs(TermClock& clock, int64_t ms, const std::atomic<bool>& stop, int stepMs) {
    return WaitUntil(clock, clock.NowMs() + ms, stop, stepMs);
}

LinkJobs::~LinkJobs() {
    m_stop = true;
    Join();
}

bool LinkJobs::Start(Job job) {
    if (m_busy) return false;
    Join();  // the thread of the job before, which has ended
    m_stop = false;
    // Set before the thread exists; otherwise a quick job could clear it first and leave it true
    // for good.
    m_busy = true;
    m_thread = std::thread([this, job = std::move(job)] {
        job(m_stop);
        m_busy = false;
    });
    return true;
}

void LinkJobs::Join() {
    if (m_thread.joinable()) m_thread.join();
}

}  // namespace rvzterm
