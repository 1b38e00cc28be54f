#pragma once
// Virtual milliseconds for the wait's worker: sleeping advances them at once,
// so a wait of hours runs in no time; a stop request ends a sleep at once.
#include <atomic>
#include <cstdint>

#include "WaitCore.h"

class FakeClock : public plateau::WaitClock {
public:
    explicit FakeClock(int64_t start = 1000000) : m_now(start) {}
    int64_t NowMs() override { return m_now; }
    bool Sleep(int ms, plateau::StopSignal& stop) override {
        if (stop.Requested()) return true;
        m_now += ms;
        return stop.Requested();
    }
    std::atomic<int64_t> m_now;
};
