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
#include "platform/profilekeys.h"
#include "platform/textfile.h"
#include "hlx/Hlx.h"
#include "keithley/Keithley.h"
#include "zj/Zj.h"

namespace {

// The program's own flags unless a caller points elsewhere (tests do).
std::atomic<const std::atomic<bool>*> g_pDemo{&g_bDemo};
// A pointer rather than a copy, so a change of language takes effect at the next message.
std::atomic<const int*> g_pEnglish{&g_bEnglish};

// Zero and negative times return at once, which lets a pause be switched off by setting it to 0.
void Sleep(int ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// The drivers' own port form: RTS enabled, only "COM" names, no pause after the
// handshake, every operation refused after a refused open.
Serial& DriverPort() {
    // One port object, built on first use and shared by the HLX, ZJ and Keithley functions. The
    // control panel has a port of its own.
    static Serial port(Serial::DriverForm());
    return port;
}

// Takes the English text first, while ShowMessage2 expects the Chinese first; keep the swap when
// editing.
void Error(int show, const char* en, const char* zh) {
    if (show) platform::ShowMessage2(StationEnglish(), zh, en, platform::MsgButtons::Ok, platform::MsgIcon::Error);
}

// Guards g_k2420Shell, which is reached only through the set and get functions below.
std::mutex g_k2420Mutex;
K2420ShellSettings g_k2420Shell;

}  // namespace

// The addresses are kept, so both flags must outlive every later call. Null is allowed: it means
// no demo mode, and language value 0.
void StationBindFlags(const std::atomic<bool>* demo, const int* english) {
    g_pDemo = demo;
    g_pEnglish = english;
}

bool StationDemo() {
    // The pointer is loaded once, so the null test and the read use the same flag even if
    // StationBindFlags swaps it in between.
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

// The test is case-sensitive: COM3 passes and com3 is refused. A name shorter than three
// characters simply compares unequal.
int PortOpen(SerialHandle& h, const std::string& port, int baud) {
    if (port.compare(0, 3, "COM") != 0) {
        g_bNotSerialPort = 1;
        // The caller's handle is made invalid too, so an old value cannot pass for an open port.
        h = kInvalidSerialHandle;
        return 0;
    }
    // Cleared before the attempt, so after a failed open of a COM name the other port functions
    // still reach the driver.
    g_bNotSerialPort = 0;
    return DriverPort().Open(h, port, baud);
}

// The flag belongs to the program and not to a handle, so the last name tried decides whether this
// and the functions below do anything.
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
        // The count is set to zero so that the caller does not send bytes that were never filled
        // in.
        count = 0;
        return;
    }
    DriverPort().sStringTo(text, bytes, capacity, count);
}

float PortASCIItof(const char* chars, int count, std::string& text) {
    // The text is left as it was in this case, so a result of 0 does not mean that it was cleared.
    if (g_bNotSerialPort) return 0.0f;
    return DriverPort().ASCIItof(chars, count, text);
}

namespace {

// The drivers' port functions refuse a name that does not begin "COM" before
// anything is opened, and every port function fails until a "COM" name opens.
bool ComName(const std::string& port) {
    // More than a test: it sets the flag that the port functions look at, so it must run before
    // each exchange that starts from a port name.
    g_bNotSerialPort = port.compare(0, 3, "COM") != 0 ? 1 : 0;
    return !g_bNotSerialPort;
}

}  // namespace

// ---------------------------------------------------------------------------
// HLX AC source

std::string HlxSetFrame(int channel, float voltage, float current) { return hlx::EncodeSet(channel, voltage, current); }

namespace {

// One English and Chinese pair for each way an exchange can fail, since the three HLX commands
// word their messages differently.
struct HlxTexts {
    const char *openEn, *openZh, *addrEn, *addrZh, *noReplyEn, *noReplyZh, *wrongEn, *wrongZh;
};

// Turns the driver's status into 1 for success or 0 with a message. A refused name never reaches
// the driver and is reported like a port that did not open.
int HlxExchange(const std::string& port, const std::string& frame, int readTime, int waitMs, int showMsg,
                const HlxTexts& t) {
    const hlx::Status st =
        ComName(port) ? hlx::Command(DriverPort(), port, "68", frame, readTime, waitMs) : hlx::Status::NoPort;
    switch (st) {
    case hlx::Status::Ok: return 1;
    case hlx::Status::NoPort: Error(showMsg, t.openEn, t.openZh); break;
    case hlx::Status::NoHandshake: Error(showMsg, t.addrEn, t.addrZh); break;
    case hlx::Status::NoReply: Error(showMsg, t.noReplyEn, t.noReplyZh); break;
    case hlx::Status::BadReply: Error(showMsg, t.wrongEn, t.wrongZh); break;
    }
    return 0;
}

}  // namespace

// Returns 1 on success, and also in demo mode, where no port is touched.
int HlxSetVI(const std::string& port, int channel, float voltage, float current, int showMsg) {
    if (StationDemo()) return 1;
    static const HlxTexts t{"HLX: Open Serial Port Fail!", "HLX电源控制: 打开串口失败!",
                            "HLX: Comm Fail, Addr.!", "HLX电源控制: 通讯失败, 地址握手失败!",
                            "HLX: Can not read Data!", "HLX电源控制: 没有读取到反码!",
                            "HLX: Setting Error or Outputing...!",
                            "HLX电源控制: 设置失败,可能是设置参数有误,或正在输出!"};
    const std::string frame = HlxSetFrame(channel, voltage, current);
    // An empty frame means that the values could not be encoded; this is reported as a setting
    // error before the port is opened.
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
    return HlxExchange(port, hlx::EncodeCommand('F'), 5000, 100, showMsg, t);
}

int HlxOutputOn(const std::string& port, int showMsg) {
    if (StationDemo()) return 1;
    static const HlxTexts t{"HLX: Can not open serial port!", "HLX电源控制: 打开串口失败!",
                            "HLX: Comm. Fail,Addr!", "HLX电源控制: 通讯失败, 地址握手失败!",
                            "HLX: Can not read data!", "HLX电源控制: 没有读取到反码!",
                            "HLX: Read data error!", "HLX电源控制: 读取到反码不正确!"};
    // Switching on is given 10000 as its read time, twice that of the other two commands.
    return HlxExchange(port, hlx::EncodeCommand('O'), 10000, 100, showMsg, t);
}

// ---------------------------------------------------------------------------
// ZJ DC supply

std::string ZjSetFrame(float voltage, float current) { return zj::EncodeSet(voltage, current); }

namespace {

// The driver's messages of a failed exchange (the caller's flag permitting).
void ZjError(int showMsg, zj::Status st) {
    // A value that could not be encoded and one the supply refused share a text, because the
    // operator's remedy is the same. Statuses without a case of their own are reported as a
    // missing reply.
    switch (st) {
    case zj::Status::NoPort: Error(showMsg, "ZJ: Can not open this serial port!", "ZJ电源控制: 打开串口失败!"); break;
    case zj::Status::NoHandshake:
        Error(showMsg, "ZJ: SetAd Error or Com port!", "ZJ电源控制: 地址握手不正确，请确认仪器地址码!");
        break;
    case zj::Status::BadValue:
    case zj::Status::Refused: Error(showMsg, "ZJ: Set Error,please set again!", "ZJ电源控制: 设定错误,请重新设定!"); break;
    case zj::Status::BadReply: Error(showMsg, "ZJ: Byte error!", "ZJ电源控制: 读取到反码不正确!"); break;
    default: Error(showMsg, "ZJ: Can not read byte!", "ZJ电源控制: 没有读取到反码!"); break;
    }
}

}  // namespace

// Returns 0 for success and 1 for failure, the reverse of ZjOutputOff and the HLX functions.
int ZjSetVI(const std::string& port, int currentMode, float voltage, float current, int showMsg) {
    // Starts as a bad value, so when the frame cannot be encoded the port stays closed and the
    // setting error is shown.
    zj::Status st = zj::Status::BadValue;
    if (!ZjSetFrame(voltage, current).empty())
        st = ComName(port) ? zj::Set(DriverPort(), port, zj::kAddress, currentMode != 0, voltage, current,
                                     {100, 100, kZjReplyWindowMs, nullptr})
                           : zj::Status::NoPort;
    if (st == zj::Status::Ok) return 0;
    ZjError(showMsg, st);
    return 1;
}

// Returns 1 when the reset was confirmed. Only a port or handshake failure shows a message.
int ZjOutputOff(const std::string& port, int showMsg) {
    const zj::Status st = ComName(port) ? zj::Reset(DriverPort(), port, zj::kAddress) : zj::Status::NoPort;
    if (st == zj::Status::NoPort || st == zj::Status::NoHandshake) {
        ZjError(showMsg, st);
        return 0;
    }
    // Once the supply has been addressed, the pause is kept even if its reply was bad, and that
    // failure is reported through the result alone.
    Sleep(1000);
    return st == zj::Status::Ok ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Keithley 2420

void K2420SetShellSettings(const K2420ShellSettings& s) {
    // The whole structure is replaced under the lock, so a reader on another thread never sees a
    // new mode with old set values.
    std::lock_guard<std::mutex> lock(g_k2420Mutex);
    g_k2420Shell = s;
}

K2420ShellSettings K2420GetShellSettings() {
    std::lock_guard<std::mutex> lock(g_k2420Mutex);
    return g_k2420Shell;
}

namespace {

// The Keithley's one message: its port did not open.
int K2420Opened(keithley::Status st) {
    // Returns 1 for every status but a closed port, so it does not prove success; callers test for
    // Ok as well.
    if (st != keithley::Status::NoPort) return 1;
    platform::ShowMessage2(StationEnglish(), "打开串口失败!", "Open Serial Port!", platform::MsgButtons::Ok,
                           platform::MsgIcon::Error);
    return 0;
}

// The measured value as the two outputs: the other one is the shell's set value.
void K2420Outputs(float value, float* voltageOut, float* currentOut) {
    // Works on one copy, so the mode and the set value belong together. Either output may be null.
    const K2420ShellSettings s = K2420GetShellSettings();
    if (s.sourceCurrent) {
        if (voltageOut) *voltageOut = value;
        // The shell holds milliamperes and the output is in amperes: 350 becomes 0.35.
        if (currentOut) *currentOut = static_cast<float>(s.setCurrentmA * 0.001);
    } else {
        if (currentOut) *currentOut = value;
        if (voltageOut) *voltageOut = s.setVoltage;
    }
}

}  // namespace

// Works on a handle the caller has opened, unlike the setup and output functions, which take a
// port name.
int K2420Send(SerialHandle& h, const std::string& command) {
    return !g_bNotSerialPort && keithley::Send(DriverPort(), h, command) ? 1 : 0;
}

int K2420Setup(const std::string& port, int sourceCurrent, float voltage, float currentmA) {
    const keithley::Status st = ComName(port) ? keithley::Setup(DriverPort(), port, sourceCurrent != 0, voltage, currentmA)
                                              : keithley::Status::NoPort;
    // K2420Opened comes first so that its message appears; the second test catches the failures
    // that stay silent.
    return K2420Opened(st) && st == keithley::Status::Ok ? 1 : 0;
}

int K2420CheckError(SerialHandle& h, std::string* errorText) {
    if (g_bNotSerialPort) return 0;
    return keithley::CheckError(DriverPort(), h, errorText) == keithley::Status::Ok ? 1 : 0;
}

// On failure both outputs keep their values, so check the result before using them.
int K2420Measure(SerialHandle& h, float* voltageOut, float* currentOut) {
    float value = 0.0f;
    if (g_bNotSerialPort || keithley::Measure(DriverPort(), h, value) != keithley::Status::Ok) return 0;
    K2420Outputs(value, voltageOut, currentOut);
    return 1;
}

// Switches on and reads back in one exchange; the reading is then split into voltage and current
// as in K2420Measure.
int K2420OutputOn(const std::string& port, float* voltageOut, float* currentOut) {
    float value = 0.0f;
    const keithley::Status st =
        ComName(port) ? keithley::OutputOn(DriverPort(), port, value) : keithley::Status::NoPort;
    if (!K2420Opened(st) || st != keithley::Status::Ok) return 0;
    K2420Outputs(value, voltageOut, currentOut);
    return 1;
}

int K2420OutputOff(const std::string& port) {
    const keithley::Status st = ComName(port) ? keithley::OutputOff(DriverPort(), port) : keithley::Status::NoPort;
    return K2420Opened(st) && st == keithley::Status::Ok ? 1 : 0;
}

// ---------------------------------------------------------------------------
// The ZJ control panel

CZJPanel::CZJPanel(const SerialOptions& form) : m_serial(form) {}

// A negative argument keeps the present pause, and 0 removes it.
void CZJPanel::SetPauses(int demoReadMs, int demoSetMs, int resetMs) {
    if (demoReadMs >= 0) m_iDemoReadMs = demoReadMs;
    if (demoSetMs >= 0) m_iDemoSetMs = demoSetMs;
    if (resetMs >= 0) m_iResetMs = resetMs;
}

namespace {
// The panel's profile keys, for loading and saving alike (saved in this order).
const platform::ProfileKey<CZJPanel> kZjKeys[] = {
    {"COM", &CZJPanel::m_strCom},       {"SetVol", &CZJPanel::m_fVoltage, "%f"}, {"SetCurr", &CZJPanel::m_fCurrent, "%f"},
    {"SeleUI", &CZJPanel::m_iSeleUI}, {"TypeZJ", &CZJPanel::m_iTypeZJ},
};
}  // namespace

void CZJPanel::LoadSettings(const std::string& profilePath) {
    // A freshly built panel supplies the default of each key, so defaults are kept in one place,
    // the class itself.
    const CZJPanel defaults;
    platform::LoadKeys<CZJPanel>(platform::Profile(profilePath), "ZJ", kZjKeys, *this, defaults);
}

void CZJPanel::SaveSettings(const std::string& profilePath) const {
    platform::Profile p(profilePath);
    platform::SaveKeys<CZJPanel>(p, "ZJ", kZjKeys, *this);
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
    // Minimums show three decimals and maximums none, for example U:0.500V-300V I:0.010A-5A.
    return platform::FormatC("U:%.3fV-%.0fV I:%.3fA-%.0fA", m_fVolMin, m_fVolMax, m_fCurMin, m_fCurMax);
}

// Returns 0 when a value had to be moved, although it is then already corrected: 350 V with a
// maximum of 300 becomes 300 and gives 0.
int CZJPanel::CheckValue() {
    int ok = 1;
    auto clamp = [&ok](float& v, float lo, float hi) {
        if (v < lo) v = lo, ok = 0;
        else if (v > hi) v = hi, ok = 0;
    };
    // Both values are treated even when the first was out of range, so a single call leaves
    // voltage and current within limits.
    clamp(m_fVoltage, m_fVolMin, m_fVolMax);
    clamp(m_fCurrent, m_fCurMin, m_fCurMax);
    return ok;
}

namespace {

void Spin(float& v, int delta, float step, float lo, float hi) {
    // A delta of zero or less raises the value and a positive one lowers it; its size does not
    // matter. At 299.5 with a maximum of 300, a step of 1 ends at 300.
    if (delta <= 0) {
        v += step;
        if (v >= hi) v = hi;
    } else {
        v -= step;
        // Written as a negation so that a value that is not a number also goes to the lower limit.
        if (!(v > lo)) v = lo;
    }
}

}  // namespace

// One click moves the voltage by 1 V and the current by 0.1 A, within the ranges from ReadRange.
void CZJPanel::SpinVoltage(int delta) { Spin(m_fVoltage, delta, 1.0f, m_fVolMin, m_fVolMax); }
void CZJPanel::SpinCurrent(int delta) { Spin(m_fCurrent, delta, 0.1f, m_fCurMin, m_fCurMax); }

namespace {

// The panel's message of a failed exchange.
void PanelError(zj::Status st) {
    // These texts serve each status without a case below.
    const char *zh = "没有读取到反码!", *en = "Can not read byte!";
    switch (st) {
    case zj::Status::NoPort: zh = "打开串口失败!", en = "Can not open this serial port!"; break;
    case zj::Status::NoHandshake: zh = "地址握手不正确，请确认仪器地址码!", en = "SetAd Error or Com port!"; break;
    case zj::Status::BadReply: zh = "读取到反码不正确!", en = "byte error!"; break;
    case zj::Status::ShortReply: zh = "没有读取到指定个数!", en = "Can not read all data!"; break;
    case zj::Status::BadValue:
    case zj::Status::Refused: zh = "设定错误,请重新设定!", en = "Set Error,please set again!"; break;
    default: break;
    }
    platform::ShowMessage2(StationEnglish(), zh, en, platform::MsgButtons::Ok, platform::MsgIcon::Error);
}

void Give(const zj::Reading& r, float* voltage, float* current, std::string* voltageText, std::string* currentText) {
    // A null output is skipped, so a caller may ask for only some of the values.
    if (voltage) *voltage = r.volts;
    if (current) *current = r.amps;
    if (voltageText) *voltageText = r.voltsText;
    if (currentText) *currentText = r.ampsText;
}

}  // namespace

// Communication mode 1 begins every exchange with the address handshake.
std::string CZJPanel::HandshakeAddress(int commMode, const std::string& address) {
    return commMode == 1 ? address : std::string();
}

int CZJPanel::ReadUI(const std::string& port, int commMode, const std::string& address, float* voltage,
                     float* current, std::string* voltageText, std::string* currentText) {
    if (StationDemo()) {
        Sleep(m_iDemoReadMs);
        *voltage = 3.0f, *current = 1.0f, *voltageText = "3.0", *currentText = "1.0";
        return 1;
    }
    zj::Reading r;
    // Uses the panel's own port object, so its line settings are those given to the constructor.
    const zj::Status st = zj::Read(m_serial, port, HandshakeAddress(commMode, address), r);
    if (st != zj::Status::Ok) {
        PanelError(st);
        return 0;
    }
    Give(r, voltage, current, voltageText, currentText);
    return 1;
}

// Returns 1 when the reset was confirmed. A supply that could not be reached gives a message and
// no wait.
int CZJPanel::ResetSupply(const std::string& port, int commMode, const std::string& address) {
    if (StationDemo()) {
        Sleep(m_iResetMs);
        return 1;
    }
    const zj::Status st = zj::Reset(m_serial, port, HandshakeAddress(commMode, address));
    if (st == zj::Status::NoPort || st == zj::Status::NoHandshake) {
        PanelError(st);
        return 0;
    }
    // Waits even after a bad reply, which then shows only in the result.
    Sleep(m_iResetMs);
    return st == zj::Status::Ok ? 1 : 0;
}

// Returns 0 when set, 1 after a failure with a message, and 2 when the operator cancelled, so a
// test for non-zero does not separate the last two.
int CZJPanel::SetUI(const std::string& port, int commMode, const std::string& address, int regulation,
                    float voltage, float current, float* voltageOut, float* currentOut, std::string* voltageText,
                    std::string* currentText) {
    if (StationDemo()) {
        // The demo pause still honours a cancel.
        for (int waited = 0; waited < m_iDemoSetMs; waited += 10) {
            // The flag is looked at before each 10 ms slice, so a cancel takes effect within about
            // one slice; a pause of 500 ms has 50 such checks.
            if (m_bStop) return 2;
            Sleep(10);
        }
        *voltageOut = 3.0f, *currentOut = 1.0f, *voltageText = "3.0", *currentText = "1.0";
        return 0;
    }
    // The operator's cancel ends the wait; the wait box then resets the supply.
    zj::Reading r;
    // The stop flag goes by address so that a cancel set during the exchange can be seen; ZjSetVI
    // passes null there and has no cancel.
    const zj::Status st = zj::Set(m_serial, port, HandshakeAddress(commMode, address), regulation != 0, voltage,
                                  current, {0, 50, 0, &m_bStop}, &r);
    if (st == zj::Status::Ok) {
        Give(r, voltageOut, currentOut, voltageText, currentText);
        return 0;
    }
    // No message here, since the operator asked for the stop.
    if (st == zj::Status::Stopped) return 2;
    PanelError(st);
    return 1;
}
