// The serial heads read within one reading: ZEL-50 and LUMO-2000J/Z on
// RS-232, ZEL-50(PLUS) and ZEL-80 on RS-485 with the address handshake, and
// ZEL-700 and ZEL-50/80_V1 with CRC frames on the head port.
#include <algorithm>
#include <cmath>

#include "SerialSession.h"
#include "platform/message.h"
#include "talvex/Clock.h"
#include "talvex/Photometer.h"
#include "talvex/TalvexGlobals.h"

namespace talvex {
namespace {

void TellPortFailed(const std::string& port) {
    platform::ShowMessage2(g_bEnglish, "打开串口" + port + "失败!", "Can not open port " + port + "!",
                           platform::MsgButtons::Ok, platform::MsgIcon::Info);
}

// One command byte and its reply of fixed length on an RS-232 head at 2400
// baud; a port that cannot be opened is told.
bool AskRs232Head(Serial& serial, const std::string& port, int timeout, uint8_t command, uint8_t* reply, int n) {
    SerialSession s(serial);
    if (!s.Open(port, 2400)) {
        TellPortFailed(port);
        return false;
    }
    return s.Timeouts(timeout, 1, timeout) && s.WriteByte(command) && s.Read(reply, n);
}

// Cuts to one decimal toward zero: 12.37 becomes 12.3.
float Truncate01(double v) { return float(std::trunc(v * 10.0) * 0.1); }

// How often the automatic ranging of a reading may change the range: enough
// to cross all four ranges twice, so a head whose readings disagree with its
// ranges cannot hold the reading for ever.
constexpr int kMaxRangeSteps = 8;

}  // namespace

// Reads the calibration files again on every call, so a changed file counts from the next reading.
// One command then brings both values: the temperature count from byte 0, the range in byte 4 and
// the flux count from byte 5.
int CPhotometer::SampleZEL50(float* flux, float* temperature) {
    float a = 0.0f, b = 0.0f, e = 0.0f;
    if (!ReadZel50Files(&a, &b, &e)) return 0;
    uint8_t r[9] = {};
    if (!AskRs232Head(m_serial, m_strLmCom, 1500, 0x98, r, 9)) return 0;
    const float tad = Serial::btof196(r);
    const int range = r[4];
    const float ad = Serial::btof196(r + 5);
    float t = 0.0f;
    if (m_bOldZel50) {
        if (e == 0.0f) return 0;
        t = (tad - b) / e + a;
    } else if (!InterpolateChecked(m_fTempR, m_fTempT, m_nTempCount, tad * 0.019536f + 100.0f - m_fTempOffset, &t)) {
        return 0;
    }
    double f;
    // Unlike RangeValue, the factors here multiply: 500 above the zero in range 3, with K1 and K2
    // of 0.1, gives 5. A range outside 2 to 4 is taken as 1.
    switch (range) {
        case 2: f = (double(ad) - m_fZ[1]) * m_fK1; break;
        case 3: f = (double(ad) - m_fZ[2]) * m_fK1 * m_fK2; break;
        case 4: f = (double(ad) - m_fZ[3]) * m_fK3 * m_fK1 * m_fK2; break;
        default: f = double(ad) - m_fZ[0]; break;
    }
    const float value = Truncate01(f * m_fKF);
    // Both values are checked before either is written, so a failed reading changes neither
    // output.
    if (!std::isfinite(value) || !std::isfinite(t)) return 0;
    *flux = value;
    *temperature = t;
    return 1;
}

int CPhotometer::SampleLUMO2000(float* flux) {
    uint8_t r[8] = {};
    if (!AskRs232Head(m_serial, m_strLmCom, 2000, 0xC8, r, 8)) return 0;
    if (r[0] != 0x37 || (r[1] & 0x0F) != 0) return 0;
    // Six characters: digits and at most one decimal point. Anything else is
    // no reading.
    double value = 0.0;
    // Stays -1 until the point is seen, then counts the digits after it. "012.34" gives 1234 with
    // 2 decimals, divided twice by ten to 12.34; without a point the division loop does not run.
    int decimals = -1;
    for (int i = 2; i < 8; ++i) {
        const char c = char(r[i]);
        if (c == '.') {
            if (decimals >= 0) return 0;
            decimals = 0;
        } else if (c >= '0' && c <= '9') {
            value = value * 10.0 + (c - '0');
            if (decimals >= 0) ++decimals;
        } else {
            return 0;
        }
    }
    for (int i = 0; i < decimals; ++i) value /= 10.0;
    *flux = float(value);
    return 1;
}

// Asks for flux and temperature in two sessions, each with its own address handshake. If the
// second fails the flux is dropped too, so the outputs belong to one complete reading.
int CPhotometer::SampleZEL80(float* flux, float* temperature) {
    float value = 0.0f;
    {
        SerialSession s(m_serial);
        uint8_t r[10] = {};
        static const uint8_t kFlux[3] = {0x7D, 0x06, 0x02};
        if (!s.Open(m_strLmCom, 4800) || !s.Address("125") || !s.Timeouts(10000, 1, 10000) || !s.Write(kFlux, 3) ||
            !s.Read(r, 10) || r[0] != 0xF9)
            return 0;
        const float ad = Truncate01(Serial::btof196(r + 5));
        // The range is the low half of the last byte: 0x93 means range 3.
        value = std::fabs(m_RefA.Convert(ad, r[9] & 0x0F)) * m_RefA.F;
    }
    float t = 0.0f;
    {
        SerialSession s(m_serial);
        uint8_t r[10] = {};
        static const uint8_t kTemp[2] = {0x7D, 0x05};
        if (!s.Open(m_strLmCom, 4800) || !s.Address("125") || !s.Timeouts(10000, 1, 10000) || !s.Write(kTemp, 2) ||
            !s.Read(r, 10) || r[0] != 0xFA)
            return 0;
        const double x = Serial::btof196(r + 2);
        // A count of 1000 gives exactly 1000 ohms, which the Pt1000 table turns into 0 degrees. At
        // 33767.5 the divisor is 0, hence the finite check that follows.
        const double ohm = -1000.0 * (x + 32767.5 - 1000.0) / (x - 32767.5 - 1000.0);
        if (!std::isfinite(ohm)) return 0;
        t = std::clamp(Pt1000Temperature(float(ohm)), 0.0f, 150.0f);
    }
    if (!std::isfinite(value)) return 0;
    *flux = value;
    *temperature = t;
    return 1;
}

int CPhotometer::OpenPort() {
    // A handle kept from an earlier reading is closed before the port is opened again.
    if (m_hPort != kInvalidSerialHandle) m_serial.Close(m_hPort);
    return m_serial.Open(m_hPort, m_strLmCom, 4800) == 1 ? 1 : 0;
}

int CPhotometer::ClosePort() {
    if (m_hPort != kInvalidSerialHandle) m_serial.Close(m_hPort);
    return 1;
}

// Needs m_hPort open and leaves it open on failure too, so the callers close it. The first request
// byte is sent but not covered by the CRC, which is taken over the other four and follows them low
// byte first.
int CPhotometer::ExchangeFrame(const std::string& address, const uint8_t request[5], int timeout, int replyLen,
                               uint8_t* reply, int checkFrom, int checkLen, int pauseMs) {
    m_serial.SendAd(m_hPort, address);
    const uint16_t crc = Serial::Crc16(request + 1, 4);
    const uint8_t frame[7] = {request[0], request[1], request[2], request[3], request[4], uint8_t(crc & 0xFF),
                              uint8_t(crc >> 8)};
    if (!m_serial.Output(m_hPort, frame, 7)) return 0;
    Pause(pauseMs);
    if (!m_serial.SetReadTime(m_hPort, timeout, 1, timeout) || !m_serial.Input(m_hPort, reply, replyLen)) return 0;
    // The two CRC bytes follow the checked part of the reply: with checkFrom 2 and checkLen 4 they
    // are bytes 6 and 7, so replyLen must be at least checkFrom + checkLen + 2.
    const uint16_t got = Serial::Crc16(reply + checkFrom, checkLen);
    return reply[checkFrom + checkLen] == (got & 0xFF) && reply[checkFrom + checkLen + 1] == (got >> 8) ? 1 : 0;
}

// On success the port stays open for the exchanges that follow in SampleZEL700; on failure it is
// already closed. The range is taken from the head's reply, not from the value sent.
int CPhotometer::ReadZEL700Frame(const std::string& address, int value, int* range) {
    if (!OpenPort()) return 0;
    const uint8_t request[5] = {0x06, 0x00, 0x06, 0x00, uint8_t(value)};
    uint8_t r[8] = {};
    if (!ExchangeFrame(address, request, 2000, 8, r, 2, 4)) {
        ClosePort();
        return 0;
    }
    *range = r[5];
    Pause(100);
    return 1;
}

// Follows two straight lines through the three calibration points, meeting at m_nAD2. With R1 =
// 1.0 at 0 and R2 = 1.2 at 2000, a count of 1000 gives 1.1 * 1000 = 1100 ohms. Two equal counts
// would divide by zero and return 0 with ok false.
float CPhotometer::ConvertZEL700(int n, bool* ok) const {
    if (ok) *ok = false;
    double ohm;
    if (n <= m_nAD2) {
        if (m_nAD2 == m_nAD1) return 0.0f;
        ohm = ((double(n) - m_nAD1) * (m_fR2 - m_fR1) / (m_nAD2 - m_nAD1) + m_fR1) * 1000.0;
    } else {
        if (m_nAD3 == m_nAD2) return 0.0f;
        ohm = ((double(n) - m_nAD2) * (m_fR3 - m_fR2) / (m_nAD3 - m_nAD2) + m_fR2) * 1000.0;
    }
    if (ok) *ok = std::isfinite(ohm);
    return Pt1000Temperature(float(ohm));
}

// Range, flux and temperature are read through one opening of the port, and every return after
// ReadZEL700Frame has succeeded closes it.
int CPhotometer::SampleZEL700(float* flux, float* temperature) {
    int range = 0;
    if (!ReadZEL700Frame("125", 0, &range)) return 0;
    uint8_t r[10] = {};
    static const uint8_t kFlux[5] = {0x03, 0x00, 0x07, 0x00, 0x02};
    if (!ExchangeFrame("125", kFlux, 10000, 10, r, 2, 6)) {
        ClosePort();
        return 0;
    }
    // High byte first: 0x12, 0x34 is 4660.
    const float ad = float(r[6] * 256 + r[7]);
    const float value = std::fabs(m_RefA.Convert(ad, range)) * m_RefA.F;
    Pause(20);
    static const uint8_t kTemp[5] = {0x03, 0x00, 0x02, 0x00, 0x02};
    // The head converts the temperature before it answers.
    if (!ExchangeFrame("125", kTemp, 5000, 10, r, 2, 6, 100)) {
        ClosePort();
        return 0;
    }
    bool ok = false;
    const float t = std::clamp(ConvertZEL700(r[4] * 256 + r[5], &ok), 0.0f, 150.0f);
    ClosePort();
    // The clamp would pass an infinite resistance off as a temperature within 0 to 150, so ok has
    // to reject it here.
    if (!ok || !std::isfinite(value)) return 0;
    Pause(500);
    *flux = value;
    *temperature = t;
    return 1;
}

// Ranges automatically: sets a range, reads the count, and goes one range down above 60000 or one
// up below 3000. A count of 1500 in range 2 leads to a second reading in range 3. It starts from
// the range of the last reading, which saves steps while the light stays similar.
int CPhotometer::ReadZEL50V1Frame(int* ad) {
    *ad = 0;
    if (!OpenPort()) return 0;
    int r = m_nV1Range;
    for (int step = 0;; ++step) {
        const uint8_t set[5] = {0x06, 0x00, 0x06, 0x00, uint8_t(r)};
        uint8_t reply[10] = {};
        if (!ExchangeFrame("125", set, 2000, 8, reply, 2, 4)) {
            ClosePort();
            return 0;
        }
        const int headRange = reply[5];
        Pause(100);
        static const uint8_t kRead[5] = {0x03, 0x00, 0x07, 0x00, 0x02};
        if (!ExchangeFrame("125", kRead, 10000, 10, reply, 2, 6)) {
            ClosePort();
            return 0;
        }
        *ad = reply[6] * 256 + reply[7];
        // Stored together with the count, before any exit from the loop, because SampleZEL50V1
        // converts the count with this range.
        m_nV1Range = headRange;
        // Steps 0 to 8 allow nine readings and eight changes; after that the last count stands,
        // even outside the limits.
        if (step >= kMaxRangeSteps) break;
        if (*ad > 60000) {
            r = headRange - 1;
            // There is no range below 1, so the high count is kept as the result; range 4 does the
            // same for a low one.
            if (r < 1) {
                m_nV1Range = 1;
                break;
            }
        } else if (*ad < 3000) {
            r = headRange + 1;
            if (r > 4) {
                m_nV1Range = 4;
                break;
            }
        } else {
            break;
        }
    }
    ClosePort();
    return 1;
}

float CPhotometer::ConvertZEL50V1(float ad, int range) const {
    // The range comes from the head's reply and may be any byte; outside 1 to 4 the result is 0.
    if (range < 1 || range > 4) return 0.0f;
    const float v = m_RefB.Convert(ad, range);
    return v < 0.0f ? 0.0f : v;
}

int CPhotometer::SampleZEL50V1(float* flux) {
    int ad = 0;
    // Must run before the conversion, since it also updates m_nV1Range.
    if (!ReadZEL50V1Frame(&ad)) return 0;
    const float value = ConvertZEL50V1(float(ad), m_nV1Range) * m_RefB.F;
    if (!std::isfinite(value)) return 0;
    *flux = value < 0.0f ? 0.0f : value;
    return 1;
}

}  // namespace talvex
