#include "HlxPulse.h"

#include <chrono>

#include "HLXComm.h"

HlxPulse::HlxPulse(CHLXComm& comm, View view, Sleep sleep) : m_comm(comm), m_view(std::move(view)) {
    SetSleep(std::move(sleep));
}

HlxPulse::~HlxPulse() {
    Stop();
    Join();
}

void HlxPulse::SetSleep(Sleep sleep) {
    m_sleep = sleep ? std::move(sleep) : [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
}

bool HlxPulse::Start(int onMs, int offMs) {
    if (m_bRunning) return false;
    Join();
    m_bStop = 0;
    m_bRunning = true;
    m_thread = std::thread([this, onMs, offMs] { Run(onMs, offMs); });
    return true;
}

void HlxPulse::Join() {
    if (m_thread.joinable()) m_thread.join();
}

bool HlxPulse::Wait(int ms) {
    // Up to five seconds in one go; longer waits in steps of 100 ms, each
    // followed by a look at the stop flag.
    if (ms <= 5000) {
        m_sleep(ms);
        return true;
    }
    for (int i = 0; i < ms / 100; ++i) {
        m_sleep(100);
        if (m_bStop) return false;
    }
    return true;
}

int HlxPulse::Run(int onMs, int offMs) {
    int cycles = 0;
    while (!m_bStop) {
        m_comm.CmdSet(1, 220.0f, 50.0f);
        if (!m_comm.CmdOutputOn()) break;
        // From here the output is on: every way out switches it off.
        if (!Wait(onMs) || m_bStop) {
            m_comm.CmdReset();
            break;
        }
        if (!m_comm.CmdReset()) break;
        if (!Wait(offMs) || m_bStop) break;
        ++cycles;
        if (m_view.cycles) m_view.cycles(cycles);
    }
    m_bRunning = false;
    if (m_view.finished) m_view.finished();
    return cycles;
}
