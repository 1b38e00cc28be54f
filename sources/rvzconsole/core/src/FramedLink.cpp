/*
 * Runs framed-protocol exchanges over one shared serial link and converts between the console's
 * Parameter and the protocol's ParameterBlock. The free functions hand a lambda to the link's
 * Locked, which supplies the serial object and port settings for the rvzframe call, and they
 * return what Locked returns. Port settings and the time scale are changed under a hold on m_busy.
 * Callers may pass their own CFramedLink in place of the global one.
 */
#include "rvzconsole/FramedLink.h"

namespace rvzconsole {

CFramedLink g_FramedLink;

CFramedLink::CFramedLink() {
    m_port.name = "COM1";
    m_port.baud = rvzframe::kBaud;
}

// Settings wait for a running exchange without limit: they come from the
// user-interface thread before the threads start, or from tests.
void CFramedLink::SetPort(const std::string& port, int baud) {
    // Name and baud change under one hold, so another holder of m_busy cannot see the new name
    // with the old rate.
    LinkLock::Hold hold(m_busy, 1 << 30);
    m_port.name = port;
    m_port.baud = baud;
}

std::string CFramedLink::PortName() {
    LinkLock::Hold hold(m_busy, 1 << 30);
    // The returned string is built before the hold is released, so a SetPort on another thread
    // cannot change it halfway through.
    return m_port.name;
}

void CFramedLink::SetTimeScale(double scale) {
    LinkLock::Hold hold(m_busy, 1 << 30);
    m_serial.SetTimeScale(scale);
}

// The block has no place for the preset index, m_bOuterISample or m_fOuterIFactor; the index
// travels separately as the slot number. A field added here needs its counterpart in FromBlock.
rvzframe::ParameterBlock ToBlock(const Parameter& p) {
    rvzframe::ParameterBlock b;
    b.voltageUpper = p.m_fVoltageUpper;
    b.voltageLow = p.m_fVoltageLow;
    b.outputVoltage = p.m_fOutputVoltage;
    b.frequenceUpper = p.m_fFrequenceUpper;
    b.frequenceLow = p.m_fFrequenceLow;
    b.outputFrequence = p.m_fOutputFrequence;
    b.alarmCurrent = p.m_fAlarmCurrent;
    b.alarmPower = p.m_fAlarmPower;
    b.currentEn = p.m_bCurrentEn;
    b.outerUSample = p.m_bOuterUSample;
    b.voltageEn = p.m_bVoltageEn;
    b.hamonicEn = p.m_bHamonicEn;
    b.rangeU = p.m_iRangeU;
    return b;
}

// Writes only the fields the block carries, so m_iSettingsM, m_bOuterISample and m_fOuterIFactor
// keep whatever the caller had in p.
void FromBlock(const rvzframe::ParameterBlock& b, Parameter& p) {
    p.m_fVoltageUpper = b.voltageUpper;
    p.m_fVoltageLow = b.voltageLow;
    p.m_fOutputVoltage = b.outputVoltage;
    p.m_fFrequenceUpper = b.frequenceUpper;
    p.m_fFrequenceLow = b.frequenceLow;
    p.m_fOutputFrequence = b.outputFrequence;
    p.m_fAlarmCurrent = b.alarmCurrent;
    p.m_fAlarmPower = b.alarmPower;
    p.m_bCurrentEn = b.currentEn;
    p.m_bOuterUSample = b.outerUSample;
    p.m_bVoltageEn = b.voltageEn;
    p.m_bHamonicEn = b.hamonicEn;
    p.m_iRangeU = b.rangeU;
}

int FramedReadVersion(std::string& version, CFramedLink& link) {
    return link.Locked([&](Serial& s, const rvzframe::Port& port) { return rvzframe::ReadVersion(s, port, version); });
}

int FramedReadStatus(std::array<uint8_t, 2>& state, CFramedLink& link) {
    return link.Locked([&](Serial& s, const rvzframe::Port& port) { return rvzframe::ReadStatus(s, port, state); });
}

int FramedSetRemote(int enter, CFramedLink& link) {
    return link.Locked([&](Serial& s, const rvzframe::Port& port) { return rvzframe::SetRemote(s, port, enter != 0); });
}

int FramedSetOutput(int on, uint8_t slot, CFramedLink& link) {
    return link.Locked(
        [&](Serial& s, const rvzframe::Port& port) { return rvzframe::SetOutput(s, port, on != 0, slot); });
}

int FramedReadMeasure(rvzframe::Measurement& out, CFramedLink& link) {
    return link.Locked([&](Serial& s, const rvzframe::Port& port) { return rvzframe::ReadMeasure(s, port, out); });
}

int FramedReadSlot(uint8_t slot, Parameter& p, CFramedLink& link) {
    rvzframe::ParameterBlock b;
    const int ok =
        link.Locked([&](Serial& s, const rvzframe::Port& port) { return rvzframe::ReadSlot(s, port, slot, b); });
    // The reply is gathered in a local block and copied only on success, so a failed read leaves
    // the caller's Parameter as it was.
    if (ok) FromBlock(b, p);
    return ok;
}

int FramedSetParam(const Parameter& p, CFramedLink& link) {
    // The zero-based index is sent as it stands, unlike the letter link, which adds one. Only the
    // low byte survives: 2 stays 2, but 256 becomes 0.
    const uint8_t slot = static_cast<uint8_t>(p.m_iSettingsM & 0xFF);
    return link.Locked(
        [&](Serial& s, const rvzframe::Port& port) { return rvzframe::SetParam(s, port, slot, ToBlock(p)); });
}

int FramedSetParamEx(const Parameter& p, CFramedLink& link) {
    // Filled by position, so the order must follow the members of OutputSettings. Neither the
    // upper and lower limits nor a slot number is part of this message.
    const rvzframe::OutputSettings o{p.m_fOutputFrequence, p.m_fOutputVoltage, p.m_fAlarmCurrent, p.m_fAlarmPower,
                                     p.m_iRangeU};
    return link.Locked([&](Serial& s, const rvzframe::Port& port) { return rvzframe::SetParamEx(s, port, o); });
}

int FramedKeepAlive(CFramedLink& link) {
    return link.Locked([&](Serial& s, const rvzframe::Port& port) { return rvzframe::KeepAlive(s, port); });
}

}  // namespace rvzconsole
