/*
 * Drives the letter-protocol device through one communication object that keeps its settings
 * between commands. The parameter commands first copy a Parameter into that object with Take and
 * then send, both inside a single Locked call, so another thread's command cannot replace the
 * values in between. Start, reset and remote commands pass no Parameter.
 */
#include "rvzconsole/LetterLink.h"

namespace rvzconsole {

CLetterLink g_LetterLink;

CLetterLink::CLetterLink() {
    m_comm.m_strPort = "COM1";
    m_comm.m_strAddress = "27";
    m_comm.m_nBaud = 2400;
    m_comm.m_bLineMessages = 0;
}

// Settings wait for a running command without limit: they come from the
// program's start, before the threads run, or from tests.
void CLetterLink::SetPort(const std::string& port) {
    LinkLock::Hold hold(m_busy, 1 << 30);
    m_comm.m_strPort = port;
}

void CLetterLink::SetFiveDigits(bool on) {
    LinkLock::Hold hold(m_busy, 1 << 30);
    // Stays in force for later commands until it is set again.
    m_comm.m_nCurrentDigits = on ? 5 : 4;
}

// Call this only from inside Locked, since it overwrites the shared m_comm field by field.
// m_bHamonicEn and m_bOuterUSample are not passed on.
void CLetterLink::Take(const Parameter& p) {
    // The form counts from 0 and this protocol object from 1, so index 0 is sent as 1 and index 2
    // as 3.
    m_comm.m_iSettingsM = p.m_iSettingsM + 1;
    m_comm.m_fFrequenceLow = p.m_fFrequenceLow;
    m_comm.m_fFrequenceUpper = p.m_fFrequenceUpper;
    m_comm.m_fOutputFrequence = p.m_fOutputFrequence;
    m_comm.m_fVoltageLow = p.m_fVoltageLow;
    m_comm.m_fVoltageUpper = p.m_fVoltageUpper;
    m_comm.m_fOutputVoltage = p.m_fOutputVoltage;
    m_comm.m_fAlarmCurrent = p.m_fAlarmCurrent;
    m_comm.m_fAlarmPower = p.m_fAlarmPower;
    m_comm.m_bCurrentEn = p.m_bCurrentEn;
    m_comm.m_iRangeU = p.m_iRangeU;
    m_comm.m_fOuterIFactor = p.m_fOuterIFactor;
    m_comm.m_bOuterISample = p.m_bOuterISample ? 1 : 0;
    m_comm.m_bVoltageEn = p.m_bVoltageEn;
}

int CLetterLink::SetParamD(const Parameter& p) {
    return Locked([&](CRVZ1010MComm& c) {
        Take(p);
        return c.SetParamD();
    });
}

int CLetterLink::SetParamT(const Parameter& p) {
    return Locked([&](CRVZ1010MComm& c) {
        Take(p);
        return c.SetParamT();
    });
}

int CLetterLink::SendZValue(const Parameter& p) {
    return Locked([&](CRVZ1010MComm& c) {
        Take(p);
        return c.SendZValue();
    });
}

int CLetterLink::StartOutput() {
    return Locked([](CRVZ1010MComm& c) { return c.StartOutput(); });
}

int CLetterLink::Reset() {
    return Locked([](CRVZ1010MComm& c) { return c.Reset(); });
}

int CLetterLink::SetRemote(int enter) {
    return Locked([enter](CRVZ1010MComm& c) { return c.SetRemote(enter); });
}

int CLetterLink::ReadValues(LetterReading& out) {
    return Locked([&out](CRVZ1010MComm& c) {
        // On failure out keeps its earlier values; on success the five results are copied while
        // the lock is still held.
        if (!c.ReadValues()) return 0;
        out = {c.m_fVoltage, c.m_fCurrent, c.m_fPower, c.m_fPF, c.m_cAlarmCode};
        return 1;
    });
}

}  // namespace rvzconsole
