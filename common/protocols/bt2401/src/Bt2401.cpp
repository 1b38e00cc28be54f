/*
 * Formats the ballast's settings, runs its serial transactions and reads its text reply. Command,
 * Exchange and Read each put a SerialSession on the caller's Serial and start with Letter; the
 * latter two go on only when the complement came back. Exchange encodes its settings before the
 * port is opened and gathers the reply byte by byte, while Read takes all 38 characters in one
 * read and passes them to DecodeReading.
 */
#include "bt2401/Bt2401.h"

#include <cmath>

#include "SerialSession.h"
#include "platform/textfile.h"

namespace bt2401 {
namespace {

// The text of a value cut to `width` characters, as long as its whole-number
// part fits; false otherwise.
bool Fit(const char* fmt, float value, size_t width, std::string& out) {
    // "inf" and "nan" have three characters and no point, so the width test below would let them
    // through.
    if (!std::isfinite(value)) return false;
    const std::string s = platform::FormatC(fmt, double(value));
    const size_t dot = s.find('.');
    // Judged on the rounded text: 999.6 under "%.0f" becomes "1000" and is refused at width 3,
    // while 1234.5 under "%.1f" at width 5 goes out as "1234.". A minus sign counts towards the
    // width.
    if ((dot == std::string::npos ? s.size() : dot) > width) return false;
    out = s.substr(0, width);
    return true;
}

// Writes a letter and reads its one-byte answer, which must be its complement.
Status Letter(SerialSession& s, uint8_t letter) {
    uint8_t b = 0;
    if (!s.WriteByte(letter) || !s.Read(&b, 1)) return Status::NoAnswer;
    // ~ works on an int, so without the cast back to eight bits the comparison could never match;
    // 'T' (0x54) expects 0xAB.
    return b == static_cast<uint8_t>(~letter) ? Status::Ok : Status::BadAnswer;
}

}  // namespace

std::string EncodeSettings(const Settings& s, Field* bad) {
    struct Part {
        Field field;
        const char* fmt;
        float value;
        size_t width;
    };
    const Part parts[] = {
        {Field::Power, "%3.0f", s.power, 3},       {Field::RatedCurrent, "%.3f", s.ratedCurrent, 5},
        {Field::Frequency, "%.1f", s.frequency, 4}, {Field::OpenVoltage, "%.0f", s.openVoltage, 3},
        {Field::LampCurrent, "%.1f", s.lampCurrent, 5},
    };
    std::string frame;
    for (const Part& p : parts) {
        std::string text;
        if (!Fit(p.fmt, p.value, p.width, text)) {
            if (bad) *bad = p.field;
            return {};
        }
        frame += ":" + text;
    }
    if (bad) *bad = Field::None;
    return frame + "/";
}

Status ReplyFailure(uint8_t first) {
    switch (first) {
        case 'F': return Status::Failed;
        case 'B': return Status::ByHand;
        case 'P': return Status::BadCurrent;
        default: return Status::Ok;
    }
}

Status DecodeReading(std::span<const uint8_t> reply, float v[7]) {
    if (reply.size() < static_cast<size_t>(kReplyBytes)) return Status::NoAnswer;
    // Both bounds are inclusive: 7 to 9 is three characters.
    const auto text = [&](int a, int b) {
        std::string ignored;
        return Serial::ASCIItof(reinterpret_cast<const char*>(reply.data() + a), b - a + 1, ignored);
    };
    v[4] = text(0, 3);
    v[0] = text(7, 9);
    v[1] = text(11, 14);
    v[2] = text(16, 20);
    v[3] = text(23, 27);
    v[6] = text(29, 32);
    v[5] = text(33, 37);
    return Status::Ok;
}

Status Command(Serial& serial, const std::string& port, uint8_t letter, int timeoutMs) {
    SerialSession s(serial);
    if (!s.Open(port, kBaud)) return Status::NoPort;
    s.Timeouts(timeoutMs, 2, timeoutMs);
    return Letter(s, letter);
}

Status Exchange(Serial& serial, const std::string& port, const Settings& settings, const std::atomic<int>* stop) {
    const std::string frame = EncodeSettings(settings);
    if (frame.empty()) return Status::BadValue;
    SerialSession s(serial);
    if (!s.Open(port, kBaud)) return Status::NoPort;
    s.Timeouts(5000, 2, 5000);
    if (Status a = Letter(s, 'T'); a != Status::Ok) return a;
    if (!s.Write(frame)) return Status::NoAnswer;
    s.Timeouts(2000, 2, 2000);
    uint8_t reply[kReplyBytes] = {};
    int got = 0;
    for (;;) {
        // With a null stop, only the reply can end this loop. Returning here sends the ballast
        // nothing more.
        if (stop && *stop) return Status::Stopped;
        if (s.Read(&reply[got], 1)) {
            // A reply that comes in pieces is gathered, not thrown away.
            if (++got < kReplyBytes) continue;
            return ReplyFailure(reply[0]);
        }
        // A failure letter is acted on only when the bytes pause, so a short failure report ends
        // at the first time-out; after any other first character the wait goes on.
        if (got > 0) {
            if (Status f = ReplyFailure(reply[0]); f != Status::Ok) return f;
        }
    }
}

Status Read(Serial& serial, const std::string& port, float v[7]) {
    SerialSession s(serial);
    if (!s.Open(port, kBaud)) return Status::NoPort;
    s.Timeouts(5000, 2, 5000);
    if (Status a = Letter(s, 'G'); a != Status::Ok) return a;
    uint8_t r[kReplyBytes] = {};
    if (!s.Read(r, kReplyBytes)) return Status::NoAnswer;
    s.Close();
    return DecodeReading(r, v);
}

}  // namespace bt2401
