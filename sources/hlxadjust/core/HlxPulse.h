#pragma once
// The pulsed-output test: the source is set to 220 V, 50 Hz and switched on
// for the on time and off (by reset) for the off time, cycle after cycle,
// until it is stopped or a command fails. A stop or a failure that finds the
// output on switches it off before the run ends.
//
// The run owns no widget: the cycle count leaves its thread through the
// view's callbacks. Waits come from an injectable sleep.
#include <atomic>
#include <functional>
#include <thread>

class CHLXComm;

class HlxPulse {
public:
    struct View {
        std::function<void(int)> cycles;  // after each whole cycle
        std::function<void()> finished;   // the run has ended
    };
    using Sleep = std::function<void(int ms)>;

    HlxPulse(CHLXComm& comm, View view, Sleep sleep = {});
    ~HlxPulse();  // stops and joins

    bool Start(int onMs, int offMs);  // false while a run is going
    void Stop() { m_bStop = 1; }
    void Join();
    bool Running() const { return m_bRunning; }
    void SetSleep(Sleep sleep);

    // The run itself on the calling thread; the cycles completed.
    int Run(int onMs, int offMs);

private:
    bool Wait(int ms);  // false when a stop came during a long wait
    CHLXComm& m_comm;
    View m_view;
    Sleep m_sleep;
    std::atomic<int> m_bStop{0};
    std::atomic<bool> m_bRunning{false};
    std::thread m_thread;
};
