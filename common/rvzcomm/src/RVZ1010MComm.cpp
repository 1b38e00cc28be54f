/*
 * Puts an object with form-like members in front of the rvz protocol functions. An operation first
 * asks Simulated whether to answer without the port; otherwise it gathers the members into
 * protocol structures, runs one exchange and reduces the result to 1 or 0. Several operations also
 * pass failures through Refusal, which shows the source's error and may set the device-error flag.
 * Language and time scale are shared by all objects, while the settings, readings and flag belong
 * to each one.
 */
#include "rvzcomm/RVZ1010MComm.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/message.h"
#include "platform/textfile.h"

namespace {

std::atomic<double> g_timeScale{1.0};

void Pause(int ms) {
    // Adding 0.5 rounds to the nearest millisecond, and the result is at least 1: 100 ms at scale
    // 0.25 gives 25, at scale 0.001 it gives 1.
    const int scaled = static_cast<int>(ms * g_timeScale.load() + 0.5);
    std::this_thread::sleep_for(std::chrono::milliseconds(scaled < 1 ? 1 : scaled));
}

const char* Pick(const char* zh, const char* en) { return CRVZ1010MComm::s_bEnglish ? en : zh; }

void Warn(const std::string& text) {
    platform::ShowMessage(text, platform::MsgButtons::Ok, platform::MsgIcon::Warning);
}

}  // namespace

int CRVZ1010MComm::s_bEnglish = 0;

// Zero, negative and NaN scales fall back to 1.0. An object's serial port picks up the new scale
// at its next operation, through Simulated.
void CRVZ1010MComm::SetTimeScale(double scale) { g_timeScale.store(scale > 0 ? scale : 1.0); }

CRVZ1010MComm::CRVZ1010MComm(const SerialOptions& form) : m_serial(form) {}
CRVZ1010MComm::~CRVZ1010MComm() = default;

rvz::Params CRVZ1010MComm::Params() const {
    rvz::Params p;
    p.slot = m_iSettingsM;
    p.freqLow = m_fFrequenceLow;
    p.freqUpper = m_fFrequenceUpper;
    p.freqOut = m_fOutputFrequence;
    p.voltLow = m_fVoltageLow;
    p.voltUpper = m_fVoltageUpper;
    p.voltOut = m_fOutputVoltage;
    p.alarmCurrent = m_fAlarmCurrent;
    p.alarmPower = m_fAlarmPower;
    p.currentEn = m_bCurrentEn;
    p.rangeU = m_iRangeU;
    return p;
}

rvz::ZValues CRVZ1010MComm::ZValues() const { return {m_fOuterIFactor, m_bOuterISample, m_bVoltageEn}; }

rvz::Line CRVZ1010MComm::Line() const { return {m_strPort, m_strAddress, m_nBaud}; }

// More than a query: on the real path it also hands the current time scale to m_serial, so it has
// to run before the exchange. In simulation it waits a scaled 100 ms in place of the transaction.
bool CRVZ1010MComm::Simulated() {
    if (!m_bSimulate) {
        m_serial.SetTimeScale(g_timeScale.load());
        return false;
    }
    Pause(100);
    return true;
}

void CRVZ1010MComm::ShowLineFailure(rvz::Status s) const {
    if (!m_bLineMessages) return;
    if (s == rvz::Status::NoPort) platform::ShowMessage(Pick("打开串口失败！", "Can not open serial port!"));
    if (s == rvz::Status::NoHandshake) platform::ShowMessage(Pick("与仪器地址握手失败！", "Can not read address!"));
}

// Returns 0 in every case, so that callers can return it directly. Statuses other than the two
// refusals pass without a message or a change to the flag.
int CRVZ1010MComm::Refusal(const rvz::Result& r, bool flag) {
    if (r.status == rvz::Status::Refused || r.status == rvz::Status::FrameRefused) {
        if (flag) m_bDeviceError = 1;
        ShowError(r.code);
    }
    return 0;
}

int CRVZ1010MComm::SetParamD() {
    if (Simulated()) return 1;
    m_bDeviceError = 0;
    const rvz::Result r = rvz::SetParamD(m_serial, Line(), Params(), m_nCurrentDigits);
    // FrameRefused shows the error but leaves the flag at 0; only Refused marks it.
    return r.Ok() ? 1 : Refusal(r, r.status == rvz::Status::Refused);
}

int CRVZ1010MComm::SetParamT() {
    if (Simulated()) return 1;
    // The flag is neither cleared nor set here, so HasDeviceError still tells of an earlier
    // operation.
    const rvz::Result r = rvz::SetParamT(m_serial, Line(), Params(), m_nCurrentDigits);
    return r.Ok() ? 1 : Refusal(r, false);
}

int CRVZ1010MComm::StartOutput() {
    if (Simulated()) return 1;
    m_bDeviceError = 0;
    const rvz::Result r = rvz::StartOutput(m_serial, Line());
    return r.Ok() ? 1 : Refusal(r, true);
}

int CRVZ1010MComm::Reset() {
    if (Simulated()) return 1;
    return rvz::Reset(m_serial, Line()).Ok() ? 1 : 0;
}

int CRVZ1010MComm::ReadValues() {
    if (Simulated()) {
        m_fVoltage = m_fOutputVoltage;
        // The remainder keeps the random part within 0..1 whatever RAND_MAX is, so the current
        // lies between 1.3 and 1.6 and the power factor between 0.7 and 0.9. At 220 V the lowest
        // power is 220 * 1.3 * 0.7 = 200.2. The text members are not updated in simulation.
        m_fCurrent = 1.3f + 0.3f * static_cast<float>(std::rand() % 32768) / 32767.0f;
        m_fPF = 0.7f + 0.2f * static_cast<float>(std::rand() % 32768) / 32767.0f;
        m_fPower = m_fVoltage * m_fCurrent * m_fPF;
        m_cAlarmCode = '0';
        return 1;
    }
    // Read into a local first, so a failed exchange leaves the previous values in the members.
    rvz::Reading reading;
    if (!rvz::ReadValues(m_serial, Line(), reading).Ok()) return 0;
    m_cAlarmCode = reading.alarm;
    m_fVoltage = reading.volts;
    m_fCurrent = reading.amps;
    m_fPower = reading.watts;
    m_fPF = reading.pf;
    m_strVoltage = reading.voltsText;
    m_strCurrent = reading.ampsText;
    m_strPower = reading.wattsText;
    m_strPF = reading.pfText;
    return 1;
}

int CRVZ1010MComm::SetRemote(int enter) {
    if (Simulated()) return 1;
    m_bDeviceError = 0;
    const rvz::Result r = rvz::SetRemote(m_serial, Line(), enter != 0);
    if (r.Ok()) return 1;
    // This and Refusal act on different statuses, so at most one message appears.
    ShowLineFailure(r.status);
    return Refusal(r, true);
}

int CRVZ1010MComm::SendZValue() {
    if (Simulated()) return 1;
    m_bDeviceError = 0;
    const rvz::Result r = rvz::SendZ(m_serial, Line(), ZValues());
    return r.Ok() ? 1 : Refusal(r, r.status == rvz::Status::Refused);
}

int CRVZ1010MComm::WriteCoefficients(int current, const float* k, int count) {
    // Checked before Simulated, so bad arguments fail in simulation too. A negative count would
    // otherwise become a huge size_t in the span; a null k is accepted only with a count of 0.
    if (count < 0 || (count > 0 && !k)) return 0;
    if (Simulated()) return 1;
    const rvz::Result r =
        rvz::WriteCoefficients(m_serial, Line(), current != 0, std::span<const float>(k, static_cast<size_t>(count)));
    if (r.Ok()) return 1;
    ShowLineFailure(r.status);
    return Refusal(r, false);
}

// || binds tighter than ?:, so the whole expression is the condition, and a simulated call never
// reaches the port.
int CRVZ1010MComm::EnterVoltageCal() { return Simulated() || rvz::CalMode(m_serial, Line(), 'A').Ok() ? 1 : 0; }
int CRVZ1010MComm::ExitVoltageCal() { return Simulated() || rvz::CalMode(m_serial, Line(), 'B').Ok() ? 1 : 0; }
int CRVZ1010MComm::EnterCurrentCal() { return Simulated() || rvz::CalMode(m_serial, Line(), 'J').Ok() ? 1 : 0; }
int CRVZ1010MComm::ExitCurrentCal() { return Simulated() || rvz::CalMode(m_serial, Line(), 'F').Ok() ? 1 : 0; }

int CRVZ1010MComm::SelectCalRange(int mode, int range) {
    return Simulated() || rvz::SelectCalRange(m_serial, Line(), mode, range).Ok() ? 1 : 0;
}

int CRVZ1010MComm::SendCalValue(int kind, std::string& value) {
    // In simulation value is left as it came, without the reformatting.
    if (Simulated()) return 1;
    return rvz::SendCalValue(m_serial, Line(), kind, value).Ok() ? 1 : 0;
}

std::string CRVZ1010MComm::ShowAlarm() {
    // Overwrites the '0' that a simulated ReadValues stores, so simulation always yields the
    // overheating text.
    if (m_bSimulate) m_cAlarmCode = '1';
    switch (m_cAlarmCode) {
        case '0': return {};
        case '1': return Pick("系统过热报警[代号:1]!", "System too hot[ID:1]!");
        case '2': return Pick("系统短路报警[代号:2]!", "Short circuit alarm![ID:2]!");
        case '3': return Pick("功率输出超出设定值报警[代号:3]!", "Power is overflow![ID:3]!");
        case '4': return Pick("电流输出超出设定值报警[代号:4]!", "Current is overflow![ID:4]!");
        case '5': return Pick("电压输出超出设定值一定范围报警[代号:5]!", "Voltage is overflow![ID:5]!");
        default:
            // Without the cast, a code of 0x80 or more would be sign-extended where char is
            // signed, and 0xA5 would print as 0xFFFFFFA5.
            return platform::FormatC(Pick("错误代号: 0x%02X", "Error Code: 0x%02X"),
                                     static_cast<unsigned char>(m_cAlarmCode));
    }
}

void CRVZ1010MComm::ShowError(unsigned char code) {
    switch (code) {
        // A code of '0' shows nothing, though Refusal may already have set the flag for it.
        case '0': return;
        case '1': Warn(Pick("仪器处于参数设定状态，请先退出！", "Instrument is in local! please exit first!")); return;
        case '2': Warn(Pick("仪器已经处于启动输出状态！", "Instrument is outputing already!")); return;
        case '3': Warn(Pick("仪器出错，请检查！", "Instrument is error,please check!")); return;
        default: Warn(platform::FormatC("Error Code = 0x%02X", code)); return;
    }
}

void CRVZ1010MComm::TrimZeros(std::string& text) { rvz::TrimZeros(text); }
