#include "rvzcomm/RVZ1010MComm.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/message.h"

namespace {

std::atomic<double> g_timeScale{1.0};

int Ms(int ms) {
    if (ms <= 0) return ms;
    int r = static_cast<int>(ms * g_timeScale.load() + 0.5);
    return r < 1 ? 1 : r;
}

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(Ms(ms))); }

const std::string& Pick(const char* zh, const char* en) {
    static thread_local std::string s;
    s = CRVZ1010MComm::s_bEnglish ? en : zh;
    return s;
}

}  // namespace

int CRVZ1010MComm::s_bEnglish = 0;

void CRVZ1010MComm::SetTimeScale(double scale) { g_timeScale.store(scale > 0 ? scale : 1.0); }

CRVZ1010MComm::CRVZ1010MComm() = default;
CRVZ1010MComm::~CRVZ1010MComm() = default;

int CRVZ1010MComm::OpenAndAddress(SerialHandle& h, bool withMessages) {
    m_serial.SetTimeScale(g_timeScale.load());
    if (!m_serial.Open(h, m_strPort, m_nBaud)) {
        if (withMessages) platform::ShowMessage(Pick("打开串口失败！", "Can not open serial port!"));
        return 0;
    }
    // The source's handshake: no pause after the answer (the port's form).
    if (!m_serial.SetAd(h, m_strAddress)) {
        m_serial.Close(h);
        if (withMessages) platform::ShowMessage(Pick("与仪器地址握手失败！", "Can not read address!"));
        return 0;
    }
    return 1;
}

int CRVZ1010MComm::SetRemote(int enter) {
    if (m_bSimulate) {
        Pause(100);
        return 1;
    }
    m_bDeviceError = 0;
    SerialHandle h = kInvalidSerialHandle;
    if (!OpenAndAddress(h, true)) return 0;
    m_serial.SetReadTime(h, 2000, 2, 2000);
    uint8_t letter = enter ? 'M' : 'E';
    uint8_t reply = 0;
    if (!m_serial.Output(h, &letter, 1) || !m_serial.InputPlain(h, &reply, 1)) {
        m_serial.Close(h);
        return 0;
    }
    if (reply == 'E') {
        uint8_t code = 0;
        int gotCode = m_serial.InputPlain(h, &code, 1);
        m_serial.Close(h);
        // The device-error flag tells callers that the source's error has been
        // shown already; without its code nothing was shown, so the caller's
        // own failure message must not be held back.
        if (gotCode) {
            m_bDeviceError = 1;
            ShowError(code);
        }
        return 0;
    }
    Pause(200);
    m_serial.Close(h);
    return 1;
}

int CRVZ1010MComm::ReadValues() {
    if (m_bSimulate) {
        Pause(100);
        m_fVoltage = m_fOutputVoltage;
        m_fCurrent = 1.3f + 0.3f * static_cast<float>(std::rand() % 32768) / 32767.0f;
        m_fPF = 0.7f + 0.2f * static_cast<float>(std::rand() % 32768) / 32767.0f;
        m_fPower = m_fVoltage * m_fCurrent * m_fPF;
        m_cAlarmCode = '0';
        return 1;
    }
    SerialHandle h = kInvalidSerialHandle;
    if (!OpenAndAddress(h, false)) return 0;
    m_serial.SetReadTime(h, 2000, 2, 2000);
    uint8_t letter = 'G';
    uint8_t ack = 0;
    uint8_t reply[25] = {};
    bool ok = m_serial.Output(h, &letter, 1) && m_serial.InputPlain(h, &ack, 1) && ack == static_cast<uint8_t>(~'G') &&
              m_serial.InputPlain(h, reply, 25);
    m_serial.Close(h);
    if (!ok) return 0;
    m_cAlarmCode = static_cast<char>(reply[0]);
    std::string* texts[4] = {&m_strVoltage, &m_strCurrent, &m_strPower, &m_strPF};
    float* values[4] = {&m_fVoltage, &m_fCurrent, &m_fPower, &m_fPF};
    for (int i = 0; i < 4; ++i) {
        float v = m_serial.ASCIItof(reinterpret_cast<const char*>(reply + 2 + 6 * i), 5, *texts[i]);
        TrimZeros(*texts[i]);
        *values[i] = v < 0 ? 0.0f : v;
    }
    return 1;
}

void CRVZ1010MComm::ShowError(unsigned char code) {
    const char* en = nullptr;
    const char* zh = nullptr;
    switch (code) {
        case '0': return;
        case '1': en = "Instrument is in local! please exit first!"; zh = "仪器处于参数设定状态，请先退出！"; break;
        case '2': en = "Instrument is outputing already!"; zh = "仪器已经处于启动输出状态！"; break;
        case '3': en = "Instrument is error,please check!"; zh = "仪器出错，请检查！"; break;
        default: {
            char buf[32];
            std::snprintf(buf, sizeof buf, "Error Code = 0x%02X", code);
            platform::ShowMessage(buf, platform::MsgButtons::Ok, platform::MsgIcon::Warning);
            return;
        }
    }
    platform::ShowMessage(s_bEnglish ? en : zh, platform::MsgButtons::Ok, platform::MsgIcon::Warning);
}

void CRVZ1010MComm::TrimZeros(std::string& text) {
    if (text.empty()) {
        text.assign(1, '0');
        return;
    }
    size_t i = text.find_first_not_of('0');
    if (i == std::string::npos) {
        text.assign(1, '0');
        return;
    }
    if (text[i] == '.') {
        if (i == 0) text.assign(1, '0');
        else text.erase(0, i - 1);  // keep the zero before the point
        return;
    }
    text.erase(0, i);
}
