#pragma once
// Talvex's time for every timed wait (pauses between meter readings, the
// lamp-on check, the warm-up's pauses, the measurement thread): a monotonic
// clock that tests replace, so minutes of waiting run in no time. The clock is
// process-wide; install a test clock before any thread that waits starts.
#include <atomic>
#include <cstdint>

namespace talvex {

class Clock {
public:
    virtual ~Clock() = default;
    virtual int64_t NowMs() = 0;   // monotonic milliseconds
    virtual void Sleep(int ms) = 0;
};

// The steady clock of the system.
Clock& SystemClock();
// Installs a clock (null: the system clock again); returns the previous one.
Clock* SetClock(Clock* clock);
Clock& CurrentClock();

inline int64_t NowMs() { return CurrentClock().NowMs(); }
inline void Pause(int ms) {
    if (ms > 0) CurrentClock().Sleep(ms);
}

// A clock that only moves when slept on: Sleep advances it at once. Safe to
// use from several threads.
class ManualClock : public Clock {
public:
    int64_t NowMs() override;
    void Sleep(int ms) override;
    int64_t Slept() const;  // total ms slept so far

private:
    std::atomic_int64_t m_now{0};
};

// Installs a clock for its lifetime and puts the previous one back.
class ClockScope {
public:
    explicit ClockScope(Clock* clock) : m_previous(SetClock(clock)) {}
    ~ClockScope() { SetClock(m_previous); }
    ClockScope(const ClockScope&) = delete;
    ClockScope& operator=(const ClockScope&) = delete;

private:
    Clock* m_previous;
};

}  // namespace talvex
