#pragma once
// CRVZ1010MComm: the link to an RVZ / GVK programmable AC source over its
// letter protocol (rvz/Rvz.h). A program holds one object; its dialogs copy
// their form values into the members and call one operation. Every operation
// is a whole transaction: open the port, address handshake, command and
// reply, close. Operations return 1 on success and 0 on failure.
//
// Errors that the source reports ('E' and a code) are shown at once, through
// the message sink, in the language of s_bEnglish; every other failure is the
// caller's to report. The object has no lock: its callers run one operation
// at a time.
#include <string>

#include "Serial.h"
#include "rvz/Rvz.h"

class CRVZ1010MComm {
public:
    // `form`: the serial-port form of the program (RVZ_Term's leaves RTS as
    // it is and does not pause after the handshake; RVZConsole's raises RTS
    // and pauses 10 ms).
    explicit CRVZ1010MComm(const SerialOptions& form = Serial::SupplyForm());
    virtual ~CRVZ1010MComm();

    // 'D': the whole parameter group into memory slot m_iSettingsM.
    int SetParamD();
    // 'T': output values and alarm values only, while the output runs.
    int SetParamT();
    // 'S': the output on.
    int StartOutput();
    // 'R': the output off ("reset").
    int Reset();
    // 'G': voltage, current, power, power factor and the alarm code.
    int ReadValues();
    // 'M' (enter != 0) puts the source into remote operation, 'E' back to local.
    int SetRemote(int enter);
    // 'Z': external current factor, current sampling, voltage auto-adjustment.
    int SendZValue();
    // 'P' (current != 0) or 'O': `count` calibration coefficients.
    int WriteCoefficients(int current, const float* k, int count);
    // 'A', 'B', 'J', 'F': enter or leave the voltage or current calibration.
    int EnterVoltageCal();
    int ExitVoltageCal();
    int EnterCurrentCal();
    int ExitCurrentCal();
    // 'C' (mode 0, voltage) or 'H' (mode 1, current) and the range index 0..2.
    int SelectCalRange(int mode, int range);
    // 'U' (kind 0), 'I' (1) or 'X' (2) with a standard value; `value` is
    // reformatted in place ("%06.2f" or "%06.3f").
    int SendCalValue(int kind, std::string& value);
    // The alarm text of m_cAlarmCode in the current language; empty for no alarm.
    std::string ShowAlarm();
    void SetSimulation(int on) { m_bSimulate = on; }
    int HasDeviceError() const { return m_bDeviceError; }

    // The parameter group, the 'Z' values and the line as the members hold them.
    rvz::Params Params() const;
    rvz::ZValues ZValues() const;
    rvz::Line Line() const;

    // The message box for an error code received after 'E'.
    static void ShowError(unsigned char code);
    // Removes leading zeros from a reply field ("005.20" -> "5.20", ".5" -> "0.5").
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
    // Digits of the alarm current (in mA) in the frames of 'D' and 'T': 4, or
    // 5 where a source takes alarm currents of 10 A and more.
    int m_nCurrentDigits = 4;
    // Whether SetRemote and WriteCoefficients tell the operator about a port
    // that did not open or an address that was not answered.
    int m_bLineMessages = 1;
    Serial m_serial;
    int m_bSimulate = 0;
    std::string m_strAddress = "27";
    int m_nBaud = 2400;

private:
    // The simulation's answer to every command; false when the port is to be used.
    bool Simulated();
    // The port and address messages of the operations that show them.
    void ShowLineFailure(rvz::Status s) const;
    // Shows the source's error; `flag` also marks it for HasDeviceError.
    int Refusal(const rvz::Result& r, bool flag);
};
