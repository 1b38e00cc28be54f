#pragma once
// CGVKComm: GVK_Tune's link to the GVK source. Every command is one whole
// transaction on the port (gvk::Command and friends) with the port and
// address copied in by the dialog that sends it; a failure shows the
// command's own message in the interface language and gives 0.
#include <string>

#include "Serial.h"
#include "gvk/Gvk.h"

class CGVKCalTable;

class CGVKComm {
public:
    CGVKComm();

    int m_bShowMsg = 1;
    std::string m_strPort = "COM1";
    int m_iAddress = 67;
    int m_nBaud = gvk::kBaud;

    int CmdSet(int range, float volts, int choice, float hertz);  // 'S'; "Please press OFF!" when the output is on
    int CmdSetDA(int range, float da, int choice, float hertz);   // 'D'
    int CmdReset();
    int CmdOutputOn();
    int CmdOutputOff();
    int CmdUploadCoefficients(CGVKCalTable& table);  // all 16 numbers, or none
    int CmdDownloadCoefficients(const CGVKCalTable& table);
    int CmdChangeAddress(int address);  // 0 to gvk::kMaxAddress
    int CmdReadMeasure(float* hertz, float* volts, float* amps, float* watts, float* pf);

    Serial& Port() { return m_serial; }

private:
    // 1 for Ok; else the command's message (when shown) and 0.
    int Report(char letter, gvk::Status status) const;
    std::string Address() const { return std::to_string(m_iAddress); }
    Serial m_serial;
};
