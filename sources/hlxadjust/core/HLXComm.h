#pragma once
// CHLXComm: HLX_Adjust's link to the HLX source, on the HLX protocol that the
// engine and SupplyLib speak too. Every command is one whole transaction with
// the port and address copied in by the dialog that sends it; a failure
// shows the command's own message in the interface language and gives 0.
#include <string>

#include "Serial.h"

class CHLXComm {
public:
    CHLXComm();

    int m_bShowMsg = 1;
    std::string m_strPort = "COM1";
    int m_iAddress = 67;

    // 'S'; a source that does not acknowledge (it refuses while its output is
    // on) is told with a message and still counts as done.
    int CmdSet(int range, float volts, float hertz);
    int CmdReset();
    int CmdOutputOn();
    int CmdOutputOff();
    int CmdChangeAddress(int address);  // 0 to 99
    int CmdRead(float* volts, float* hertz, float* amps, float* watts, float* pf);

    Serial& Port() { return m_serial; }

private:
    int Command(char letter, const std::string& frame, int readMs);
    std::string Address() const { return std::to_string(m_iAddress); }
    Serial m_serial;
};
