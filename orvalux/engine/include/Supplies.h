#pragma once
// The programmable supplies that switch the lamp under test: the HLX AC source,
// the ZJ DC supply and the Keithley 2420 SourceMeter on its RS-232 port, plus
// the exchanges of the ZJ control panel.
//
// Every call opens its port, runs one exchange and closes the port again. The
// drivers report through their results (ZjSetVI alone reports success as 0) and,
// when asked, through the platform's message sink in the interface language.
#include <atomic>
#include <string>

#include "Serial.h"
#include "keithley/Keithley.h"

// ---- flags shared with the program ---------------------------------------
// The station code (supplies, test box, LED controller, reflectance) reads the
// interface language and the demo flag through these two functions. They read
// the program's g_bDemo and g_bEnglish unless StationBindFlags points them at
// other flags.
void StationBindFlags(const std::atomic<bool>* demo, const int* english);
bool StationDemo();
int StationEnglish();

// ---- port functions of the supply drivers ----------------------------------
// Set by PortOpen when a name does not begin "COM"; while it is set every other
// port function fails at once. Cleared by the next PortOpen of a "COM" name.
extern std::atomic<int> g_bNotSerialPort;

int PortOpen(SerialHandle& h, const std::string& port, int baud);
int PortClose(SerialHandle& h);
int PortSetReadTime(SerialHandle& h, int interval, int multiplier, int constant);
int PortOutput(SerialHandle& h, const uint8_t* data, int count);
int PortInput(SerialHandle& h, uint8_t* buffer, int count);
int PortSetDCBParity(SerialHandle& h, uint8_t parity);
int PortSetAd(SerialHandle& h, const std::string& address);
void PortStringTo(const std::string& text, uint8_t* bytes, int capacity, int& count);
float PortASCIItof(const char* chars, int count, std::string& text);

// ---- HLX AC source (address 68, 2400 baud) ---------------------------------
int HlxSetVI(const std::string& port, int channel, float voltage, float current, int showMsg);  // 1 set
int HlxOutputOn(const std::string& port, int showMsg);   // 1 on
int HlxOutputOff(const std::string& port, int showMsg);  // 1 off
// The 18-byte set frame, or empty when a value does not fit its field.
std::string HlxSetFrame(int channel, float voltage, float current);

// ---- ZJ DC supply (address 100, 2400 baud) ---------------------------------
// 0 = the supply took the setting, 1 = failed. A supply that stops answering
// after the set frame is given up after kZjReplyWindowMs and reset.
int ZjSetVI(const std::string& port, int currentMode, float voltage, float current, int showMsg);
// 1 = reset sent, 0 = the port, the handshake or the send failed.
int ZjOutputOff(const std::string& port, int showMsg);
// The set frame ":vvvvvv:iiiiii/", or empty when a value does not fit its field.
std::string ZjSetFrame(float voltage, float current);
inline constexpr int kZjReplyWindowMs = 5000;

// ---- Keithley 2420 (9600 baud, text lines ended by CR LF) ------------------
// What the lamp settings of the program say about the Keithley: whether it
// sources current, and the set voltage (V) and current (mA). K2420Measure takes
// the value that is not measured from here. The program fills it from its
// power-supply settings.
struct K2420ShellSettings {
    int sourceCurrent = 0;
    float setVoltage = 0.0f;
    float setCurrentmA = 0.0f;
};
void K2420SetShellSettings(const K2420ShellSettings& s);
K2420ShellSettings K2420GetShellSettings();

int K2420Setup(const std::string& port, int sourceCurrent, float voltage, float currentmA);  // 1 configured
int K2420OutputOn(const std::string& port, float* voltageOut, float* currentOut);            // 1 on and read
int K2420OutputOff(const std::string& port);                                                 // 1 sent
int K2420Send(SerialHandle& h, const std::string& command);                                  // 1 written
int K2420CheckError(SerialHandle& h, std::string* errorText);                                // 1 no error
int K2420Measure(SerialHandle& h, float* voltageOut, float* currentOut);                     // 1 read
// Longest reply line accepted from the instrument.
inline constexpr int kK2420MaxReply = keithley::kMaxReply;

// ---- the ZJ control panel's exchanges ---------------------------------------
// The panel talks to the supply through the full serial form, with or without
// the address handshake (communication mode 1 or 0). Messages go to the message
// sink. The dialog owns one of these; the wait box's worker runs SetUI.
class CZJPanel {
public:
    // Reads nothing; see LoadSettings and ReadRange. The port form is the
    // program's own (Orvalux's full form, Talvex's form).
    explicit CZJPanel(const SerialOptions& form = Serial::FullForm());

    // Profile section "ZJ" of the given profile; the ranges from "range.dat" in
    // m_strAppDir (a missing file shows its message and keeps the ranges).
    void LoadSettings(const std::string& profilePath);
    void SaveSettings(const std::string& profilePath) const;
    int ReadRange();

    // Clamps voltage and current into their ranges; 0 when anything was clamped.
    int CheckValue();
    // One spin step: delta <= 0 goes up (as the spin control reports it).
    void SpinVoltage(int delta);
    void SpinCurrent(int delta);
    std::string RangeText() const;  // "U:%.3fV-%.0fV I:%.3fA-%.0fA"

    int ReadUI(const std::string& port, int commMode, const std::string& address, float* voltage, float* current,
               std::string* voltageText, std::string* currentText);
    int ResetSupply(const std::string& port, int commMode, const std::string& address);
    // 0 set, 1 failed, 2 stopped (the stop flag was seen before a read attempt).
    int SetUI(const std::string& port, int commMode, const std::string& address, int regulation, float voltage,
              float current, float* voltageOut, float* currentOut, std::string* voltageText,
              std::string* currentText);

    // Shortens the demo pauses and the reset pause for tests (ms; -1 keeps the real ones).
    void SetPauses(int demoReadMs, int demoSetMs, int resetMs);

    std::string m_strCom = "COM1";
    int m_iTypeZJ = 1;  // 1: every exchange begins with the address handshake
    std::string m_strAddress = "100";
    float m_fVoltage = 1.0f;
    float m_fCurrent = 0.1f;
    int m_iSeleUI = 0;  // 0 constant voltage, 1 constant current
    float m_fVolMin = 0.0f, m_fVolMax = 120.0f;
    float m_fCurMin = 0.0f, m_fCurMax = 10.0f;
    std::string m_strAppDir;      // where range.dat is read, with a trailing '/'
    std::atomic<int> m_bStop{0};  // set by the wait box's cancel

private:
    static std::string HandshakeAddress(int commMode, const std::string& address);
    Serial m_serial;
    int m_iDemoReadMs = 1000, m_iDemoSetMs = 3000, m_iResetMs = 1000;
};
