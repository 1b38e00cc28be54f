// The lamp supplies: HLX AC source, ZJ DC supply, Keithley 2420, and the
// exchanges of the ZJ control panel.
#include "Supplies.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include "AppGlobals.h"
#include "EngineGlobals.h"
#include "platform/message.h"
#include "platform/path.h"
#include "platform/profile.h"
#include "platform/textfile.h"

namespace {

// The program's own flags unless a caller points elsewhere (tests do).
std::atomic<const std::atomic<bool>*> g_pDemo{&g_bDemo};
std::atomic<const int*> g_pEnglish{&g_bEnglish};

void Sleep(int ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// The drivers' own port form: RTS enabled, only "COM" names, no pause after the
// handshake, every operation refused after a refused open.
Serial& DriverPort() {
    static Serial port(Serial::DriverForm());
    return port;
}

void Error(int show, const char* en, const char* zh) {
    if (show) platform::ShowMessage2(StationEnglish(), zh, en, platform::MsgButtons::Ok, platform::MsgIcon::Error);
}

uint8_t Complement(char c) { return static_cast<uint8_t>(~static_cast<uint8_t>(c)); }

std::mutex g_k2420Mutex;
K2420ShellSettings g_k2420Shell;

}  // namespace

void StationBindFlags(const std::atomic<bool>* demo, const int* english) {
    g_pDemo = demo;
    g_pEnglish = english;
}

bool StationDemo() {
    const std::atomic<bool>* p = g_pDemo;
    return p && p->load();
}

int StationEnglish() {
    const int* p = g_pEnglish;
    return p ? *p : 0;
}

// ---------------------------------------------------------------------------
// Port functions

std::atomic<int> g_bNotSerialPort{0};

int PortOpen(SerialHandle& h, const std::string& port, int baud) {
    if (port.compare(0, 3, "COM") != 0) {
        g_bNotSerialPort = 1;
        h = kInvalidSerialHandle;
        return 0;
    }
    g_bNotSerialPort = 0;
    return DriverPort().Open(h, port, baud);
}

int PortClose(SerialHandle& h) { return g_bNotSerialPort ? 0 : DriverPort().Close(h); }

int PortSetReadTime(SerialHandle& h, int interval, int multiplier, int constant) {
    return g_bNotSerialPort ? 0 : DriverPort().SetReadTime(h, interval, multiplier, constant);
}

int PortOutput(SerialHandle& h, const uint8_t* data, int count) {
    return g_bNotSerialPort ? 0 : DriverPort().Output(h, data, count);
}

int PortInput(SerialHandle& h, uint8_t* buffer, int count) {
    return g_bNotSerialPort ? 0 : DriverPort().InputPlain(h, buffer, count);
}

int PortSetDCBParity(SerialHandle& h, uint8_t parity) {
    return g_bNotSerialPort ? 0 : DriverPort().SetDCBParity(h, parity);
}

int PortSetAd(SerialHandle& h, const std::string& address) {
    return g_bNotSerialPort ? 0 : DriverPort().SetAd(h, address);
}

void PortStringTo(const std::string& text, uint8_t* bytes, int capacity, int& count) {
    if (g_bNotSerialPort) {
        count = 0;
        return;
    }
    DriverPort().sStringTo(text, bytes, capacity, count);
}

float PortASCIItof(const char* chars, int count, std::string& text) {
    if (g_bNotSerialPort) return 0.0f;
    return DriverPort().ASCIItof(chars, count, text);
}

namespace {

int SendText(SerialHandle& h, const std::string& text) {
    uint8_t buf[64];
    int n = 0;
    PortStringTo(text, buf, sizeof buf, n);
    return n == static_cast<int>(text.size()) && PortOutput(h, buf, n);
}

}  // namespace

// ---------------------------------------------------------------------------
// HLX AC source

std::string HlxSetFrame(int channel, float voltage, float current) {
    if (channel < 0 || channel > 9) return {};
    // Each value has a five-character field; one that does not fit is refused
    // rather than sent cut (1234.5 V would go out as "1234.").
    std::string v = platform::FormatC("%05.1f", voltage);
    std::string i = platform::FormatC("%05.2f", current);
    if (v.size() != 5 || i.size() != 5) return {};
    std::string frame = "S:";
    frame += static_cast<char>('0' + channel);
    frame += ":" + v + ":0:" + i + "/";
    return frame;
}

namespace {

struct HlxTexts {
    const char *openEn, *openZh, *addrEn, *addrZh, *noReplyEn, *noReplyZh, *wrongEn, *wrongZh;
};

int HlxExchange(const std::string& port, const std::string& command, int readTime, int waitMs, int showMsg,
                const HlxTexts& t) {
    SerialHandle h = kInvalidSerialHandle;
    if (!PortOpen(h, port, 2400)) {
        Error(showMsg, t.openEn, t.openZh);
        return 0;
    }
    if (!PortSetAd(h, "68")) {
        Error(showMsg, t.addrEn, t.addrZh);
        PortClose(h);
        return 0;
    }
    PortSetReadTime(h, readTime, 2, readTime);
    Sleep(waitMs);
    uint8_t reply = 0;
    int ok = SendText(h, command) && PortInput(h, &reply, 1);
    if (!ok) {
        Error(showMsg, t.noReplyEn, t.noReplyZh);
        PortClose(h);
        return 0;
    }
    PortClose(h);
    if (reply != Complement(command[0])) {
        Error(showMsg, t.wrongEn, t.wrongZh);
        return 0;
    }
    return 1;
}

}  // namespace

int HlxSetVI(const std::string& port, int channel, float voltage, float current, int showMsg) {
    if (StationDemo()) return 1;
    static const HlxTexts t{"HLX: Open Serial Port Fail!", "HLX电源控制: 打开串口失败!",
                            "HLX: Comm Fail, Addr.!", "HLX电源控制: 通讯失败, 地址握手失败!",
                            "HLX: Can not read Data!", "HLX电源控制: 没有读取到反码!",
                            "HLX: Setting Error or Outputing...!",
                            "HLX电源控制: 设置失败,可能是设置参数有误,或正在输出!"};
    std::string frame = HlxSetFrame(channel, voltage, current);
    if (frame.empty()) {
        Error(showMsg, t.wrongEn, t.wrongZh);
        return 0;
    }
    return HlxExchange(port, frame, 5000, 80, showMsg, t);
}

int HlxOutputOff(const std::string& port, int showMsg) {
    if (StationDemo()) return 1;
    static const HlxTexts t{"HLX: Can not open serial port!", "HLX电源控制: 打开串口失败!",
                            "HLX: Comm. Fail, Addr.!", "HLX电源控制: 通讯失败, 地址握手失败!",
                            "HLX: Can not read data!", "HLX电源控制: 没有读取到反码!",
                            "HLX: Can not read data!", "HLX电源控制: 读取到反码不正确!"};
    return HlxExchange(port, "F/", 5000, 100, showMsg, t);
}

int HlxOutputOn(const std::string& port, int showMsg) {
    if (StationDemo()) return 1;
    static const HlxTexts t{"HLX: Can not open serial port!", "HLX电源控制: 打开串口失败!",
                            "HLX: Comm. Fail,Addr!", "HLX电源控制: 通讯失败, 地址握手失败!",
                            "HLX: Can not read data!", "HLX电源控制: 没有读取到反码!",
                            "HLX: Read data error!", "HLX电源控制: 读取到反码不正确!"};
    return HlxExchange(port, "O/", 10000, 100, showMsg, t);
}

// ---------------------------------------------------------------------------
// ZJ DC supply

namespace {

// "%.4f" cut to six characters keeps every integer digit as long as the
// decimal point is among the six; otherwise the value does not fit.
bool ZjField(float value, std::string& field) {
    std::string s = platform::FormatC("%.4f", value);
    size_t dot = s.find('.');
    if (dot == std::string::npos || dot > 5) return false;
    field = s.substr(0, 6);
    return true;
}

// The 14-byte reply "vvvvvv:iiiiii." (voltage at 0..5, current at 7..12).
// The numbers are read under the C locale, whatever the user's.
void ParseZjReply(const uint8_t* r, float* v, float* i, std::string* vt, std::string* it) {
    std::string a(reinterpret_cast<const char*>(r), 6), b(reinterpret_cast<const char*>(r) + 7, 6);
    float fv = 0.0f, fi = 0.0f;
    platform::ScanC(a.c_str(), "%f", &fv);
    platform::ScanC(b.c_str(), "%f", &fi);
    if (v) *v = fv;
    if (i) *i = fi;
    if (vt) *vt = a;
    if (it) *it = b;
}

// Opens the port at 2400 baud and addresses the supply; on failure the port
// is closed again and the message shown when asked.
int ZjOpen(SerialHandle& h, const std::string& port, int showMsg) {
    if (!PortOpen(h, port, 2400)) {
        Error(showMsg, "ZJ: Can not open this serial port!", "ZJ电源控制: 打开串口失败!");
        return 0;
    }
    if (!PortSetAd(h, "100")) {
        Error(showMsg, "ZJ: SetAd Error or Com port!", "ZJ电源控制: 地址握手不正确，请确认仪器地址码!");
        PortClose(h);
        return 0;
    }
    return 1;
}

}  // namespace

std::string ZjSetFrame(float voltage, float current) {
    std::string v, i;
    if (!ZjField(voltage, v) || !ZjField(current, i)) return {};
    return ":" + v + ":" + i + "/";
}

int ZjSetVI(const std::string& port, int currentMode, float voltage, float current, int showMsg) {
    const std::string frame = ZjSetFrame(voltage, current);
    if (frame.empty()) {
        Error(showMsg, "ZJ: Set Error,please set again!", "ZJ电源控制: 设定错误,请重新设定!");
        return 1;
    }
    SerialHandle h = kInvalidSerialHandle;
    if (!ZjOpen(h, port, showMsg)) return 1;
    PortSetReadTime(h, 5000, 2, 5000);
    Sleep(100);
    const char mode = currentMode ? 'I' : 'U';
    uint8_t b = 0;
    const uint8_t m = static_cast<uint8_t>(mode);
    if (!PortOutput(h, &m, 1) || !PortInput(h, &b, 1)) {
        Error(showMsg, "ZJ: Can not read byte!", "ZJ电源控制: 没有读取到反码!");
        PortClose(h);
        return 1;
    }
    if (b != Complement(mode)) {
        Error(showMsg, "ZJ: Byte error!", "ZJ电源控制: 读取到反码不正确!");
        PortClose(h);
        return 1;
    }
    SendText(h, frame);
    PortSetReadTime(h, 100, 2, 100);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kZjReplyWindowMs);
    while (std::chrono::steady_clock::now() < deadline) {
        uint8_t r[14] = {};
        if (PortInput(h, r, 14)) {
            PortClose(h);
            return 0;
        }
        if (r[0] == 'F') {
            PortClose(h);
            Error(showMsg, "ZJ: Set Error,please set again!", "ZJ电源控制: 设定错误,请重新设定!");
            return 1;
        }
    }
    // The supply fell silent after the set frame: it may have taken the setting,
    // so reset it before giving up.
    const uint8_t reset = 'R';
    PortOutput(h, &reset, 1);
    PortClose(h);
    Error(showMsg, "ZJ: Can not read byte!", "ZJ电源控制: 没有读取到反码!");
    return 1;
}

int ZjOutputOff(const std::string& port, int showMsg) {
    SerialHandle h = kInvalidSerialHandle;
    if (!ZjOpen(h, port, showMsg)) return 0;
    const uint8_t reset = 'R';
    int ok = PortOutput(h, &reset, 1);
    PortClose(h);
    Sleep(1000);
    return ok ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Keithley 2420

void K2420SetShellSettings(const K2420ShellSettings& s) {
    std::lock_guard<std::mutex> lock(g_k2420Mutex);
    g_k2420Shell = s;
}

K2420ShellSettings K2420GetShellSettings() {
    std::lock_guard<std::mutex> lock(g_k2420Mutex);
    return g_k2420Shell;
}

namespace {

int K2420Open(SerialHandle& h, const std::string& port) {
    if (PortOpen(h, port, 9600)) return 1;
    platform::ShowMessage2(StationEnglish(), "打开串口失败!", "Open Serial Port!", platform::MsgButtons::Ok,
                           platform::MsgIcon::Error);
    return 0;
}

// Reads one reply line up to `end` (the last character of the line end); the
// text before the line end goes to `text`. 0 when a byte is missing or the
// line grows past kK2420MaxReply.
int K2420ReadLine(SerialHandle& h, const char* lineEnd, std::string& text) {
    const size_t endLen = std::strlen(lineEnd);
    std::string got;
    while (got.size() < static_cast<size_t>(kK2420MaxReply)) {
        uint8_t c = 0;
        if (!PortInput(h, &c, 1)) return 0;
        // The measurement reply is read up to its CR only; its LF may still be
        // waiting from the previous exchange.
        if (got.empty() && c == '\n') continue;
        got += static_cast<char>(c);
        if (got.size() >= endLen && got.compare(got.size() - endLen, endLen, lineEnd) == 0) {
            text = got.substr(0, got.size() - endLen);
            return 1;
        }
    }
    return 0;
}

}  // namespace

int K2420Send(SerialHandle& h, const std::string& command) {
    char buf[1000];
    std::snprintf(buf, sizeof buf, "%s", command.c_str());
    return PortOutput(h, reinterpret_cast<const uint8_t*>(buf), static_cast<int>(std::strlen(buf)));
}

int K2420Setup(const std::string& port, int sourceCurrent, float voltage, float currentmA) {
    SerialHandle h = kInvalidSerialHandle;
    if (!K2420Open(h, port)) return 0;
    PortSetReadTime(h, 2000, 2, 2000);
    const double amps = currentmA * 0.001;
    int ok = 1;
    auto send = [&](const std::string& s) { ok = K2420Send(h, s) && ok; };
    if (sourceCurrent) {
        send("*RST\r\n");
        send(":SOUR:FUNC CURR\r\n");
        send(":SOUR:CURR:MODE FIXED\r\n");
        send(":SOUR:CURR:RANG:AUTO ON\r\n");
        send(":SOUR:CURR:LEV " + platform::FormatC("%e\r\n", amps));
        send(":SENS:FUNC 'VOLT'\r\n");
        send(":SENS:VOLT:RANG:AUTO ON\r\n");
        send(":SENS:VOLT:PROT " + platform::FormatC("%e\r\n", static_cast<double>(voltage)));
        send(":FORM:ELEM VOLT\r\n");
    } else {
        send("*RST\r\n");
        send(":SOUR:FUNC VOLT\r\n");
        send(":SOUR:VOLT:MODE FIXED\r\n");
        send(":SOUR:VOLT:RANG:AUTO ON\r\n");
        // The level keeps its decimals: 3.6 V must not become 4 V.
        send(":SOUR:VOLT:LEV " + platform::FormatC("%e\r\n", static_cast<double>(voltage)));
        send(":SOUR:FUNC VOLT\r\n");
        send(":SENS:CURR:PROT " + platform::FormatC("%e\r\n", amps));
        send(":SENS:FUNC 'CURR'\r\n");
        send(":SENS:CURR:RANG:AUTO ON\r\n");
        send(":FORM:ELEM CURR\r\n");
    }
    PortClose(h);
    return ok;
}

int K2420CheckError(SerialHandle& h, std::string* errorText) {
    if (!K2420Send(h, ":SYST:ERR?\r\n")) return 0;
    PortSetReadTime(h, 2000, 2, 2000);
    std::string line;
    if (!K2420ReadLine(h, "\r\n", line)) return 0;
    Sleep(100);
    if (!line.empty() && line[0] == '0') return 1;
    if (errorText) *errorText = line;
    return 0;
}

int K2420Measure(SerialHandle& h, float* voltageOut, float* currentOut) {
    if (!K2420Send(h, ":MEAS?\r\n")) return 0;
    PortSetReadTime(h, 2000, 2, 2000);
    std::string line;
    if (!K2420ReadLine(h, "\r", line)) return 0;
    float value = 0.0f;
    if (platform::ScanC(line.c_str(), "%f", &value) != 1) return 0;
    const K2420ShellSettings s = K2420GetShellSettings();
    if (s.sourceCurrent) {
        if (voltageOut) *voltageOut = value;
        if (currentOut) *currentOut = static_cast<float>(s.setCurrentmA * 0.001);
    } else {
        if (currentOut) *currentOut = value;
        if (voltageOut) *voltageOut = s.setVoltage;
    }
    return 1;
}

int K2420OutputOn(const std::string& port, float* voltageOut, float* currentOut) {
    SerialHandle h = kInvalidSerialHandle;
    if (!K2420Open(h, port)) return 0;
    PortSetReadTime(h, 5000, 2, 5000);
    int sent = K2420Send(h, ":TRIG:COUN 1\r\n") && K2420Send(h, ":TRIG:OUTP SENS\r\n") &&
               K2420Send(h, "TRIG:DELay 0.003\r\n") && K2420Send(h, ":OUTP ON\r\n");
    std::string error;
    if (!sent || !K2420CheckError(h, &error) || !K2420Measure(h, voltageOut, currentOut)) {
        // The output may be on: switch it off before reporting the failure.
        PortSetReadTime(h, 1000, 2, 1000);
        K2420Send(h, ":OUTP OFF\r\n");
        PortClose(h);
        return 0;
    }
    PortClose(h);
    return 1;
}

int K2420OutputOff(const std::string& port) {
    SerialHandle h = kInvalidSerialHandle;
    if (!K2420Open(h, port)) return 0;
    PortSetReadTime(h, 1000, 2, 1000);
    int ok = K2420Send(h, ":OUTP OFF\r\n");
    PortClose(h);
    return ok;
}

// ---------------------------------------------------------------------------
// The ZJ control panel

CZJPanel::CZJPanel() : m_serial(Serial::FullForm()) {}

void CZJPanel::SetPauses(int demoReadMs, int demoSetMs, int resetMs) {
    if (demoReadMs >= 0) m_iDemoReadMs = demoReadMs;
    if (demoSetMs >= 0) m_iDemoSetMs = demoSetMs;
    if (resetMs >= 0) m_iResetMs = resetMs;
}

void CZJPanel::LoadSettings(const std::string& profilePath) {
    platform::Profile p(profilePath);
    m_strCom = p.GetString("ZJ", "COM", "COM1");
    m_iTypeZJ = p.GetInt("ZJ", "TypeZJ", 1);
    m_fVoltage = static_cast<float>(p.GetFloat("ZJ", "SetVol", 1.0));
    m_fCurrent = static_cast<float>(p.GetFloat("ZJ", "SetCurr", 0.1));
    m_iSeleUI = p.GetInt("ZJ", "SeleUI", 0);
}

void CZJPanel::SaveSettings(const std::string& profilePath) const {
    platform::Profile p(profilePath);
    p.WriteString("ZJ", "COM", m_strCom);
    p.WriteFloat("ZJ", "SetVol", m_fVoltage, "%f");
    p.WriteFloat("ZJ", "SetCurr", m_fCurrent, "%f");
    p.WriteInt("ZJ", "SeleUI", m_iSeleUI);
    p.WriteInt("ZJ", "TypeZJ", m_iTypeZJ);
}

int CZJPanel::ReadRange() {
    platform::TextFileReader f(platform::ResolvePath(m_strAppDir + "range.dat"));
    float u1 = 0, u2 = 0, i1 = 0, i2 = 0;
    if (!f.IsOpen()) {
        platform::ShowMessage2(StationEnglish(), "未找到相应rang.dat文件!", "Can not fild rang.dat file!",
                               platform::MsgButtons::Ok, platform::MsgIcon::Error);
        return 0;
    }
    // Both lines must read whole; a damaged file keeps the previous ranges.
    if (f.ScanLine("U RANGE:%f %f", &u1, &u2) != 2 || f.ScanLine("I RANGE:%f %f", &i1, &i2) != 2 || u1 > u2 ||
        i1 > i2)
        return 0;
    m_fVolMin = u1;
    m_fVolMax = u2;
    m_fCurMin = i1;
    m_fCurMax = i2;
    return 1;
}

std::string CZJPanel::RangeText() const {
    return platform::FormatC("U:%.3fV-%.0fV I:%.3fA-%.0fA", m_fVolMin, m_fVolMax, m_fCurMin, m_fCurMax);
}

int CZJPanel::CheckValue() {
    int ok = 1;
    auto clamp = [&ok](float& v, float lo, float hi) {
        if (v < lo) v = lo, ok = 0;
        else if (v > hi) v = hi, ok = 0;
    };
    clamp(m_fVoltage, m_fVolMin, m_fVolMax);
    clamp(m_fCurrent, m_fCurMin, m_fCurMax);
    return ok;
}

namespace {

void Spin(float& v, int delta, float step, float lo, float hi) {
    if (delta <= 0) {
        v += step;
        if (v >= hi) v = hi;
    } else {
        v -= step;
        if (!(v > lo)) v = lo;
    }
}

}  // namespace

void CZJPanel::SpinVoltage(int delta) { Spin(m_fVoltage, delta, 1.0f, m_fVolMin, m_fVolMax); }
void CZJPanel::SpinCurrent(int delta) { Spin(m_fCurrent, delta, 0.1f, m_fCurMin, m_fCurMax); }

int CZJPanel::OpenAndAddress(SerialHandle& h, const std::string& port, int commMode, const std::string& address) {
    const int en = StationEnglish();
    if (!m_serial.Open(h, port, 2400)) {
        platform::ShowMessage2(en, "打开串口失败!", "Can not open this serial port!", platform::MsgButtons::Ok,
                               platform::MsgIcon::Error);
        return 0;
    }
    if (commMode == 1 && !m_serial.SetAd(h, address)) {
        platform::ShowMessage2(en, "地址握手不正确，请确认仪器地址码!", "SetAd Error or Com port!",
                               platform::MsgButtons::Ok, platform::MsgIcon::Error);
        m_serial.Close(h);
        return 0;
    }
    return 1;
}

int CZJPanel::ReadUI(const std::string& port, int commMode, const std::string& address, float* voltage,
                     float* current, std::string* voltageText, std::string* currentText) {
    if (StationDemo()) {
        Sleep(m_iDemoReadMs);
        *voltage = 3.0f, *current = 1.0f, *voltageText = "3.0", *currentText = "1.0";
        return 1;
    }
    SerialHandle h = kInvalidSerialHandle;
    if (!OpenAndAddress(h, port, commMode, address)) return 0;
    const int en = StationEnglish();
    m_serial.SetReadTime(h, 5000, 2, 5000);
    const uint8_t g = 'G';
    uint8_t b = 0;
    if (!m_serial.Output(h, &g, 1) || !m_serial.Input(h, &b, 1)) {
        platform::ShowMessage2(en, "没有读取到反码!", "Can not read byte!", platform::MsgButtons::Ok,
                               platform::MsgIcon::Error);
        m_serial.Close(h);
        return 0;
    }
    if (b != 0xB8) {
        platform::ShowMessage2(en, "读取到反码不正确!", "byte error!", platform::MsgButtons::Ok,
                               platform::MsgIcon::Error);
        m_serial.Close(h);
        return 0;
    }
    uint8_t r[14] = {};
    if (!m_serial.Input(h, r, 14)) {
        platform::ShowMessage2(en, "没有读取到指定个数!", "Can not read all data!", platform::MsgButtons::Ok,
                               platform::MsgIcon::Error);
        m_serial.Close(h);
        return 0;
    }
    ParseZjReply(r, voltage, current, voltageText, currentText);
    m_serial.Close(h);
    return 1;
}

int CZJPanel::ResetSupply(const std::string& port, int commMode, const std::string& address) {
    if (StationDemo()) {
        Sleep(m_iResetMs);
        return 1;
    }
    SerialHandle h = kInvalidSerialHandle;
    if (!OpenAndAddress(h, port, commMode, address)) return 0;
    const uint8_t reset = 'R';
    int ok = m_serial.Output(h, &reset, 1);
    m_serial.Close(h);
    Sleep(m_iResetMs);
    return ok;
}

int CZJPanel::SetUI(const std::string& port, int commMode, const std::string& address, int regulation,
                    float voltage, float current, float* voltageOut, float* currentOut, std::string* voltageText,
                    std::string* currentText) {
    const int en = StationEnglish();
    if (StationDemo()) {
        // The demo pause still honours a cancel.
        for (int waited = 0; waited < m_iDemoSetMs; waited += 10) {
            if (m_bStop) return 2;
            Sleep(10);
        }
        *voltageOut = 3.0f, *currentOut = 1.0f, *voltageText = "3.0", *currentText = "1.0";
        return 0;
    }
    const std::string frame = ZjSetFrame(voltage, current);
    if (frame.empty()) {
        platform::ShowMessage2(en, "设定错误,请重新设定!", "Set Error,please set again!", platform::MsgButtons::Ok,
                               platform::MsgIcon::Error);
        return 1;
    }
    SerialHandle h = kInvalidSerialHandle;
    if (!OpenAndAddress(h, port, commMode, address)) return 1;
    m_serial.SetReadTime(h, 5000, 2, 5000);
    const char mode = regulation ? 'I' : 'U';
    const uint8_t m = static_cast<uint8_t>(mode);
    uint8_t b = 0;
    if (!m_serial.Output(h, &m, 1) || !m_serial.Input(h, &b, 1)) {
        platform::ShowMessage2(en, "没有读取到反码!", "Can not read byte!", platform::MsgButtons::Ok,
                               platform::MsgIcon::Error);
        m_serial.Close(h);
        return 1;
    }
    if (b != Complement(mode)) {
        platform::ShowMessage2(en, "读取到反码不正确!", "byte error!", platform::MsgButtons::Ok,
                               platform::MsgIcon::Error);
        m_serial.Close(h);
        return 1;
    }
    m_serial.Output(h, reinterpret_cast<const uint8_t*>(frame.data()), static_cast<int>(frame.size()));
    m_serial.SetReadTime(h, 50, 2, 50);
    // The operator's cancel ends the wait; the wait box then resets the supply.
    for (;;) {
        if (m_bStop) {
            m_serial.Close(h);
            return 2;
        }
        uint8_t r[14] = {};
        if (m_serial.Input(h, r, 14)) {
            ParseZjReply(r, voltageOut, currentOut, voltageText, currentText);
            m_serial.Close(h);
            return 0;
        }
        if (r[0] == 'F') {
            m_serial.Close(h);
            platform::ShowMessage2(en, "设定错误,请重新设定!", "Set Error,please set again!",
                                   platform::MsgButtons::Ok, platform::MsgIcon::Error);
            return 1;
        }
    }
}
