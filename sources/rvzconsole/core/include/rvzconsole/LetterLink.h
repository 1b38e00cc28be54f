#pragma once
// RVZConsole's link to a source on the letter protocol (kinds 0 and 1): the
// operations the main view uses. Each is one whole transaction and returns 1
// on success, 0 on failure; an error the source reports ('E' and a code) is
// shown by the link itself.
#include <atomic>
#include <string>

#include "rvzcomm/RVZ1010MComm.h"
#include "rvzconsole/LinkLock.h"
#include "rvzconsole/Parameter.h"

namespace rvzconsole {

// The last 'G' reading: voltage, current, power and power factor (negative
// values read as 0) and the alarm code.
struct LetterReading {
    float voltage = 0, current = 0, power = 0, pf = 0;
    char alarm = 0;
};

class ILetterLink {
public:
    virtual ~ILetterLink() = default;
    virtual void SetPort(const std::string& port) = 0;
    virtual void SetFiveDigits(bool on) = 0;  // the alarm current as five digits
    virtual int SetParamD(const Parameter& p) = 0;   // 'D': the whole set into slot p.m_iSettingsM (0..2)
    virtual int SetParamT(const Parameter& p) = 0;   // 'T': output and alarm values while the output runs
    virtual int SendZValue(const Parameter& p) = 0;  // 'Z': external current factor and switches
    virtual int StartOutput() = 0;                   // 'S'
    virtual int Reset() = 0;                         // 'R'
    virtual int ReadValues(LetterReading& out) = 0;  // 'G'
    virtual int SetRemote(int enter) = 0;            // 'M' (enter) / 'E'
};

// The program's letter link: the letter protocol's link with RVZConsole's
// differences. It speaks on the port chosen at login (address "27", 2400
// baud) with RTS raised and a 10 ms pause after the handshake; one command
// at a time runs on it, and a command that finds the link busy waits for it
// at most 2.1 s and then fails without touching the port. A port that does
// not open, or an address that is not answered, is the caller's to report.
// With five digits (the RVZ1020) the alarm current goes out as "%05.0f" mA.
class CLetterLink final : public ILetterLink {
public:
    CLetterLink();

    void SetPort(const std::string& port) override;
    void SetFiveDigits(bool on) override;
    void SetBusyWait(int ms) { m_busyWaitMs = ms; }  // test hook

    int SetParamD(const Parameter& p) override;
    int SetParamT(const Parameter& p) override;
    int SendZValue(const Parameter& p) override;
    int StartOutput() override;
    int Reset() override;
    int ReadValues(LetterReading& out) override;
    int SetRemote(int enter) override;

private:
    // Runs one command under the link's lock; 0 when the lock did not come in time.
    template <class F>
    int Locked(F&& command) {
        LinkLock::Hold hold(m_busy, m_busyWaitMs.load());
        return hold ? command(m_comm) : 0;
    }
    // The record's values into the link's members (slot index 0..2 is M1..M3).
    void Take(const Parameter& p);

    LinkLock m_busy;
    std::atomic<int> m_busyWaitMs{2100};
    CRVZ1010MComm m_comm{Serial::ConsoleForm()};  // under m_busy
};

// The program's letter link, alive for the whole process.
extern CLetterLink g_LetterLink;

}  // namespace rvzconsole
