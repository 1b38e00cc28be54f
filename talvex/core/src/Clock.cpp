/*
 * Supplies the time and the sleeping used for waits, through one replaceable clock that falls back
 * to the system's steady clock.
 */
#include "talvex/Clock.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace talvex {
namespace {

class SteadyClock : public Clock {
public:
    int64_t NowMs() override {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    void Sleep(int ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

// Not owned: a clock that is set must outlive its use here. Null means the system clock.
std::atomic<Clock*> g_clock{nullptr};

}  // namespace

Clock& SystemClock() {
    static SteadyClock clock;
    return clock;
}

// Returns the system clock instead of null, so the result can be passed back later to restore the
// former state.
Clock* SetClock(Clock* clock) {
    Clock* prev = g_clock.exchange(clock);
    return prev ? prev : &SystemClock();
}

Clock& CurrentClock() {
    Clock* c = g_clock.load();
    return c ? *c : SystemClock();
}

int64_t ManualClock::NowMs() { return m_now.load(); }
void ManualClock::Sleep(int ms) {
    if (ms > 0) m_now += ms;
}
int64_t ManualClock::Slept() const { return m_now.load(); }

}  // namespace talvex
