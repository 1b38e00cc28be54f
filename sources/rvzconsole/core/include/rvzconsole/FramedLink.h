#pragma once
// RVZConsole's link to a source on the framed protocol: one port, one lock.
// Every operation is one whole exchange (open, request, reply, close) and
// returns 1 on success, 0 on failure; none shows a message. An operation that
// finds another exchange of the link running waits for it at most 5 s, then
// fails without touching the port. The user-interface thread and both worker
// threads call these operations.
#include <array>
#include <atomic>
#include <cstdint>
#include <string>

#include "Serial.h"
#include "rvzconsole/LinkLock.h"
#include "rvzconsole/Parameter.h"
#include "rvzframe/RvzFrame.h"

namespace rvzconsole {

class CFramedLink {
public:
    CFramedLink();

    // The port and baud rate (set once the main view knows the login's port).
    void SetPort(const std::string& port, int baud);
    std::string PortName();
    // Test hooks: how long an operation waits for a busy link, and the time
    // scale of the port's time-outs.
    void SetBusyWait(int ms) { m_busyWaitMs = ms; }
    void SetTimeScale(double scale);

    // Runs one exchange under the link's lock; 0 when the lock did not come in time.
    template <class F>
    int Locked(F&& exchange) {
        LinkLock::Hold hold(m_busy, m_busyWaitMs.load());
        if (!hold) return 0;
        return exchange(m_serial, m_port) == rvzframe::Status::Ok ? 1 : 0;
    }

private:
    LinkLock m_busy;
    Serial m_serial{Serial::ConsoleForm()};
    rvzframe::Port m_port;  // under m_busy
    std::atomic<int> m_busyWaitMs{5000};
};

// The program's framed link, alive for the whole process.
extern CFramedLink g_FramedLink;

// The operations of the framed protocol on a link (the program's by default).
int FramedReadVersion(std::string& version, CFramedLink& link = g_FramedLink);      // 4 characters
int FramedReadStatus(std::array<uint8_t, 2>& state, CFramedLink& link = g_FramedLink);  // [0]: 1 running
int FramedSetRemote(int enter, CFramedLink& link = g_FramedLink);
int FramedSetOutput(int on, uint8_t slot, CFramedLink& link = g_FramedLink);
int FramedReadMeasure(rvzframe::Measurement& out, CFramedLink& link = g_FramedLink);
// Reads a memory slot into the thirteen fields its block holds; the external
// current factor and sampling switch, and the slot index, stay as they were.
int FramedReadSlot(uint8_t slot, Parameter& p, CFramedLink& link = g_FramedLink);
// The whole set into the slot m_iSettingsM (while the output is stopped).
int FramedSetParam(const Parameter& p, CFramedLink& link = g_FramedLink);
// Output frequency and voltage, alarm current and power, range (while it runs).
int FramedSetParamEx(const Parameter& p, CFramedLink& link = g_FramedLink);
int FramedKeepAlive(CFramedLink& link = g_FramedLink);

// The parameter block of a parameter set, and the set with a block's values.
rvzframe::ParameterBlock ToBlock(const Parameter& p);
void FromBlock(const rvzframe::ParameterBlock& b, Parameter& p);

}  // namespace rvzconsole
