#pragma once
// The RS-232 spectrometer head ("VRN3000_V3_RS232"): text commands, and one
// 2048-pixel spectrum in a delta-coded stream. The port stays open from Open on.
//
// Command frame: a letter, an optional decimal argument, then LF CR. Replies to
// 'K', 'I', 'A', 'a'/'b' count by their arrival only. The spectrum ('S') comes
// after an 8-byte reply starting 'S': per pixel one byte, 0x80 followed by a
// big-endian 16-bit value, else a signed step on the running value; then two
// trailing bytes.
#include "Serial.h"

#include <string>

class CSerialSpec {
public:
    static constexpr int kPixels = 2048;

    // Read time-outs in ms. The spectrum stream allows, per byte,
    // average x (time + 100) + spectrumBaseMs.
    struct Timing {
        int replyMs = 1000;
        int spectrumBaseMs = 1000;
    };

    CSerialSpec();
    virtual ~CSerialSpec();
    CSerialSpec(const CSerialSpec&) = delete;
    CSerialSpec& operator=(const CSerialSpec&) = delete;

    // Finds the head at 9600, 38400 or 115200, switches it to `baud`, and keeps
    // the port open at that rate in data mode 0. Rates the head cannot take
    // (anything but 9600, 19200, 38400, 115200) are refused.
    int Open(const std::string& port, int baud);
    int SetBaud(int baud);
    int SetIntTime(int time);      // skipped when the head already has this time
    int SetAverage(int count);     // skipped when the head already has this count
    int SetDataMode(int mode);     // 0 or 1
    // `pixels` holds kPixels floats; pixels decoded before a failure stay.
    int ReadSpectrum(int time, int average, float* pixels);
    int Sample(int time, int average, float* pixels);  // up to three attempts

    int Baud() const { return m_iBaud; }
    int IntTime() const { return m_iIntTime; }
    int Average() const { return m_iAverage; }
    bool IsOpen() const { return m_hPort != kInvalidSerialHandle; }

    void SetTiming(const Timing& timing) { m_timing = timing; }
    const Timing& GetTiming() const { return m_timing; }

private:
    int Send(char letter, bool withArg, int arg);
    int Reply(int bytes);
    void ClosePort();

    int m_iBaud = 115200;
    int m_iIntTime = 0;
    int m_iAverage = 0;
    Serial m_Serial{Serial::PlainForm()};
    SerialHandle m_hPort = kInvalidSerialHandle;
    Timing m_timing;
};

// The one link of the program.
extern CSerialSpec g_SerialSpec;
