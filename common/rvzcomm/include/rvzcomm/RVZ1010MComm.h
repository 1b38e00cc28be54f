#pragma once
// CRVZ1010MComm: the link to an RVZ / GVK programmable AC source over its
// letter protocol. Every operation is a whole transaction: open the port,
// address handshake, command and reply, close.
//
// This holds the reading side of the link (remote control and the 'G'
// reading); the parameter, output and calibration commands join it with the
// source control programs.
#include <string>

#include "Serial.h"

class CRVZ1010MComm {
public:
    CRVZ1010MComm();
    virtual ~CRVZ1010MComm();

    // 'M' (enter != 0) puts the source into remote operation, 'E' back to local.
    int SetRemote(int enter);
    // 'G': voltage, current, power, power factor and the alarm code.
    int ReadValues();

    // The message box for an error code received after 'E'.
    static void ShowError(unsigned char code);
    // Removes leading zeros from a reply field ("005.20" -> "5.20", "000.50" -> "0.50").
    static void TrimZeros(std::string& text);

    // The program-wide interface language of the link's messages (nonzero English).
    static int s_bEnglish;
    // Test hook: scales the link's time-outs and pauses (1.0 = the source's timing).
    static void SetTimeScale(double scale);

    int m_iSettingsM = 1;
    float m_fFrequenceLow = 45.0f;
    float m_fFrequenceUpper = 65.0f;
    float m_fOutputFrequence = 50.0f;
    float m_fVoltageLow = 0.0f;
    float m_fVoltageUpper = 250.0f;
    float m_fOutputVoltage = 220.0f;
    float m_fAlarmCurrent = 2.0f;
    float m_fAlarmPower = 500.0f;
    int m_bCurrentEn = 1;
    int m_iRangeU = 1;
    float m_fOuterIFactor = 0.0f;
    int m_bOuterISample = 0;
    int m_bVoltageEn = 0;
    char m_cAlarmCode = 0;
    float m_fVoltage = 0.0f, m_fCurrent = 0.0f, m_fPower = 0.0f, m_fPF = 0.0f;
    std::string m_strVoltage, m_strCurrent, m_strPower, m_strPF;
    std::string m_strPort = "COM1";
    int m_bOtherModel = 0;
    int m_bDeviceError = 0;
    Serial m_serial{Serial::SupplyForm()};
    int m_bSimulate = 0;
    std::string m_strAddress = "27";
    int m_nBaud = 2400;

private:
    // Opens the port and addresses the source; on failure the port is closed.
    int OpenAndAddress(SerialHandle& h, bool withMessages);
};
