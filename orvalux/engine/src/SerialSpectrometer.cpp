/*
 * Drives a spectrometer head over a serial port with one-letter commands, some followed by a
 * number. Open finds the rate the head currently listens at, moves it to the wanted one and
 * reopens the port there; Sample then sets time and average, triggers a scan and decodes the
 * pixels. Time and average are remembered so that unchanged settings aren't sent again. With
 * g_bDemo set, the commands report success without touching the port or the caller's pixels.
 */
#include "SerialSpectrometer.h"

#include "EngineGlobals.h"

#include <climits>
#include <cstdio>
#include <vector>

CSerialSpec g_SerialSpec;

namespace {

// The head's codes for the rates it can switch to; -1 for any other rate.
int BaudCode(int baud) {
    switch (baud) {
        case 115200: return 0;
        case 38400: return 1;
        case 19200: return 2;
        case 9600: return 3;
        default: return -1;
    }
}

}  // namespace

CSerialSpec::CSerialSpec() = default;

CSerialSpec::~CSerialSpec() { ClosePort(); }

void CSerialSpec::ClosePort() {
    if (m_hPort != kInvalidSerialHandle) m_Serial.Close(m_hPort);
    m_hPort = kInvalidSerialHandle;
}

// Builds frames such as "K1\n\r", with the line feed before the carriage return.
int CSerialSpec::Send(char letter, bool withArg, int arg) {
    char frame[24];
    int n = withArg ? std::snprintf(frame, sizeof frame, "%c%d\n\r", letter, arg)
                    : std::snprintf(frame, sizeof frame, "%c\n\r", letter);
    return m_Serial.PurgeOutput(m_hPort, reinterpret_cast<const uint8_t*>(frame), n);
}

// Only the arrival of the expected number of bytes is checked; their content is discarded.
int CSerialSpec::Reply(int bytes) {
    std::vector<uint8_t> buf(static_cast<size_t>(bytes));
    m_Serial.SetReadTime(m_hPort, m_timing.replyMs, 2, m_timing.replyMs);
    return m_Serial.InputPlain(m_hPort, buf.data(), bytes);
}

int CSerialSpec::Open(const std::string& port, int baud) {
    if (g_bDemo) return 1;
    if (BaudCode(baud) < 0) return 0;
    // A port held from an earlier Open is let go first, or the exclusive open
    // below could never succeed again.
    ClosePort();
    // Forgetting the remembered settings makes the next SetIntTime and SetAverage really send,
    // since the head may hold other values.
    m_iIntTime = 0;
    m_iAverage = 0;
    // The head may still be at a rate from earlier use, so each candidate is tried until one
    // answers the switch command.
    for (int rate : {9600, 38400, 115200}) {
        if (!m_Serial.OpenPlain(m_hPort, port, rate)) continue;
        const int switched = SetBaud(baud);
        ClosePort();
        if (switched) break;
    }
    if (!m_Serial.OpenPlain(m_hPort, port, baud)) return 0;
    m_Serial.SetDCBParity(m_hPort, kParityNone);
    return SetDataMode(0);
}

int CSerialSpec::SetBaud(int baud) {
    if (g_bDemo) return 1;
    const int code = BaudCode(baud);
    if (code < 0) return 0;  // the head and the port would end up on different rates
    if (!Send('K', true, code) || !Send('K', true, code)) return 0;
    if (!Reply(14)) return 0;
    m_iBaud = baud;
    return 1;
}

int CSerialSpec::SetIntTime(int time) {
    if (g_bDemo) return 1;
    if (time == m_iIntTime) return 1;
    if (!Send('I', true, time) || !Reply(10)) return 0;
    m_iIntTime = time;
    return 1;
}

int CSerialSpec::SetAverage(int count) {
    if (g_bDemo) return 1;
    if (count == m_iAverage) return 1;
    if (!Send('A', true, count) || !Send('A', true, count) || !Reply(11)) return 0;
    m_iAverage = count;
    return 1;
}

int CSerialSpec::SetDataMode(int mode) {
    if (g_bDemo) return 1;
    if (!Send(mode == 0 ? 'b' : 'a', false, 0)) return 0;
    return Reply(10);
}

int CSerialSpec::ReadSpectrum(int time, int average, float* pixels) {
    if (g_bDemo) return 1;
    if (!pixels) return 0;
    if (!SetIntTime(time) || !SetAverage(average)) return 0;
    if (!Send('S', false, 0)) return 0;
    uint8_t head[8] = {};
    m_Serial.SetReadTime(m_hPort, m_timing.replyMs, 2, m_timing.replyMs);
    if (!m_Serial.InputPlain(m_hPort, head, 8) || head[0] != 'S') return 0;

    // The wait grows with the scan: 2 averages at time 500 add 2 * 600 = 1200 to the base. 64-bit
    // arithmetic and the limits below keep the result within int.
    long long t = static_cast<long long>(average) * (static_cast<long long>(time) + 100) + m_timing.spectrumBaseMs;
    if (t < m_timing.spectrumBaseMs) t = m_timing.spectrumBaseMs;
    if (t > INT_MAX / 2) t = INT_MAX / 2;
    const int perByte = static_cast<int>(t);
    m_Serial.SetReadTime(m_hPort, perByte, 2, perByte);

    int value = 0;
    for (int i = 0; i < kPixels; ++i) {
        uint8_t b = 0;
        if (!m_Serial.InputPlain(m_hPort, &b, 1)) return 0;
        // 0x80 announces a full 16-bit value, high byte first; any other byte is a signed
        // difference from the previous pixel. Bytes 80 03 E8 05 FE decode to 1000, 1005, 1003.
        if (b == 0x80) {
            uint8_t w[2] = {};
            if (!m_Serial.InputPlain(m_hPort, w, 2)) return 0;
            value = (w[0] << 8) | w[1];
        } else {
            value += static_cast<int8_t>(b);
        }
        pixels[i] = static_cast<float>(value);
    }
    uint8_t tail[2];
    // Takes the two closing bytes off the line so they aren't mistaken for the next reply; a scan
    // without them still counts.
    m_Serial.InputPlain(m_hPort, tail, 2);
    return 1;
}

// Makes up to three full attempts. A failed one may already have overwritten part of pixels, so
// use them only after a return of 1.
int CSerialSpec::Sample(int time, int average, float* pixels) {
    if (g_bDemo) return 1;
    for (int attempt = 0; attempt < 3; ++attempt)
        if (ReadSpectrum(time, average, pixels)) return 1;
    return 0;
}
