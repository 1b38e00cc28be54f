/*
 * Runs the letter protocol of an AC source, one whole transaction per exchange function. Values
 * are checked and encoded before the port opens, so a BadValue result means nothing was sent. A
 * session is then opened and addressed, the letter goes out, its answer is judged, and a frame or
 * raw data may follow. Most exchanges share BeginStandard and Letter, while those with a looser or
 * different answer read it themselves. The session object is local to each exchange, so it ends on
 * every return.
 */
#include "rvz/Rvz.h"

#include <cmath>
#include <cstring>

#include "SerialSession.h"
#include "platform/textfile.h"

namespace rvz {
namespace {

constexpr int kReadMs = 2000;

// Right for 0 to 9 only; callers check the range first.
char Digit(int v) { return static_cast<char>('0' + v); }
bool IsDigitValue(int v) { return v >= 0 && v <= 9; }

Status Begin(SerialSession& s, const Line& line) {
    if (!s.Open(line.port, line.baud)) return Status::NoPort;
    if (!s.Address(line.address)) return Status::NoHandshake;
    return Status::Ok;
}

// Opens, addresses and sets the read time-outs of most letters.
Status BeginStandard(SerialSession& s, const Line& line) {
    Status b = Begin(s, line);
    // The time-outs are set after the handshake, so they govern the letter's answer and what
    // follows.
    if (b == Status::Ok) s.Timeouts(kReadMs, 2, kReadMs);
    return b;
}

// The error code that follows an 'E'.
Result CodeAfterE(SerialSession& s, Status refusedAs) {
    uint8_t code = 0;
    // A refusal whose code never arrives is reported as NoReply, since there would be no code to
    // hand on.
    if (!s.Read(&code, 1)) return {Status::NoReply};
    return {refusedAs, code};
}

// Sends the letter and reads its answer: the complement goes on; an 'E' with
// its code is a refusal where the letter can be refused.
Result Letter(SerialSession& s, char letter, bool refusable) {
    uint8_t b = 0;
    if (!s.WriteByte(static_cast<uint8_t>(letter)) || !s.Read(&b, 1)) return {Status::NoReply};
    // For 'D' (0x44) the acknowledgement is 0xBB. Where refusable is false, an 'E' ends as
    // BadReply and its code is not read.
    if (b == Ack(letter)) return {};
    if (refusable && b == 'E') return CodeAfterE(s, Status::Refused);
    return {Status::BadReply};
}

// The three-byte answer to a frame or to 'S': "OK" and one more byte, or 'E',
// the error code and one more byte (a refusal stands without that byte).
Result FinalOk(SerialSession& s, Status refusedAs) {
    uint8_t r[3] = {};
    if (!s.Read(&r[0], 1) || !s.Read(&r[1], 1)) return {Status::NoReply};
    // The third byte is read separately and its absence is judged only after the 'E' test: 'E', 3
    // and a time-out is still a refusal with code 3, while "OK" without a third byte is NoReply.
    const bool whole = s.Read(&r[2], 1);
    if (r[0] == 'E') return {refusedAs, r[1]};
    if (!whole) return {Status::NoReply};
    return r[0] == 'O' && r[1] == 'K' ? Result{} : Result{Status::BadReply};
}

// A letter with a parameter frame and the "OK" answer.
Result FramedCommand(Serial& serial, const Line& line, char letter, bool refusable, const std::string& frame) {
    // An empty frame is how the encoders report a value that does not fit, so it stops here before
    // the port is touched.
    if (frame.empty()) return {Status::BadValue};
    SerialSession s(serial);
    if (Status b = BeginStandard(s, line); b != Status::Ok) return {b};
    if (Result a = Letter(s, letter, refusable); !a.Ok()) return a;
    s.Timeouts(kReadMs, 2, kReadMs);
    if (!s.Write(frame)) return {Status::NoReply};
    return FinalOk(s, Status::FrameRefused);
}

// A letter answered by its complement and nothing more.
Result PlainLetter(Serial& serial, const Line& line, char letter) {
    SerialSession s(serial);
    if (Status b = BeginStandard(s, line); b != Status::Ok) return {b};
    return Letter(s, letter, false);
}

}  // namespace

// Formats first and then measures the text, so rounding is taken into account. An alarm current of
// 12.5 A x 1000 gives "12500", refused with 4 digits and accepted with 5. The width is four for
// any digits other than 5, and out is written only on success.
bool Field(float value, float scale, int digits, std::string& out) {
    const float scaled = value * scale;
    // Testing the product also catches a finite value that overflows when scaled.
    if (!std::isfinite(scaled)) return false;
    const std::string s = platform::FormatC(digits == 5 ? "%05.0f" : "%04.0f", static_cast<double>(scaled));
    // A small negative such as -0.4 after scaling prints as "-000", which has a fitting length, so
    // the sign is looked for as well.
    if (s.find('-') != std::string::npos || static_cast<int>(s.size()) > digits) return false;
    out = s;
    return true;
}

std::string EncodeParamD(const Params& p, int currentDigits) {
    if (p.slot < 1 || p.slot > 3 || !IsDigitValue(p.rangeU)) return {};
    // Wire order puts the upper limit before the lower one, unlike the order of the fields in
    // Params.
    const float values[] = {p.freqUpper, p.freqLow, p.freqOut, p.voltUpper, p.voltLow, p.voltOut};
    // Slots 1 to 3 travel as '0' to '2'.
    std::string frame(1, Digit(p.slot - 1));
    std::string f;
    for (float v : values) {
        if (!Field(v, 10.0f, 4, f)) return {};
        frame += ":" + f;
    }
    if (!Field(p.alarmCurrent, 1000.0f, currentDigits, f)) return {};
    frame += ":" + f;
    if (!Field(p.alarmPower, 1.0f, 4, f)) return {};
    frame += ":" + f;
    // Any non-zero currentEn is sent as '1', whereas rangeU goes out as its own digit.
    frame += std::string(":") + (p.currentEn ? '1' : '0') + ":" + Digit(p.rangeU) + "/";
    return frame;
}

std::string EncodeParamT(const Params& p, int currentDigits) {
    if (!IsDigitValue(p.rangeU)) return {};
    std::string freq, volt, curr, pow;
    // One field that does not fit empties the whole frame, so no partial set of values can be
    // sent.
    if (!Field(p.freqOut, 10.0f, 4, freq) || !Field(p.voltOut, 10.0f, 4, volt) ||
        !Field(p.alarmCurrent, 1000.0f, currentDigits, curr) || !Field(p.alarmPower, 1.0f, 4, pow))
        return {};
    return freq + ":" + volt + ":" + curr + ":" + pow + ":" + Digit(p.rangeU) + "/";
}

std::string EncodeZ(const ZValues& z) {
    if (!IsDigitValue(z.outerISample) || !IsDigitValue(z.voltageEn) || !std::isfinite(z.outerIFactor)) return {};
    const std::string s = platform::FormatC("%05.2f", static_cast<double>(z.outerIFactor));
    // Five characters with the point third: 0.00 to 99.99 and nothing else.
    if (s.size() != 5 || s[2] != '.' || s[0] == '-') return {};
    return s.substr(0, 2) + s.substr(3, 2) + ":" + Digit(z.outerISample) + ":" + Digit(z.voltageEn) + "/";
}

bool FormatCalValue(int kind, std::string& text) {
    // This check also keeps kind a valid index for the letter table in SendCalValue.
    if (kind < kCalVoltage || kind > kCalExternal) return false;
    double v = 0;
    if (platform::ScanC(text.c_str(), "%lf", &v) != 1) v = 0;  // a text that is no number counts as 0
    if (!std::isfinite(v)) return false;
    const std::string s = platform::FormatC(kind == kCalVoltage ? "%06.2f" : "%06.3f", v);
    const size_t dot = s.find('.');
    // The point must be among the six characters sent. 12345.6 prints as "12345.60" with its point
    // at index 5 and passes; 123456 has it at index 6 and is refused.
    if (dot == std::string::npos || dot > 5) return false;
    text = s;
    return true;
}

// Extra decimals are cut, not rounded: "1234.50" is sent as "1234.5/".
std::string EncodeCalValue(const std::string& formatted) { return formatted.substr(0, 6) + "/"; }

std::vector<uint8_t> EncodeCoefficients(std::span<const float> k) {
    std::vector<uint8_t> out;
    out.reserve(k.size() * 4);
    for (float v : k) {
        uint32_t u = 0;
        std::memcpy(&u, &v, 4);
        // Shifting the bit pattern gives the same byte order on any host: 1.0 (0x3F800000) becomes
        // 00 00 80 3F.
        for (int b = 0; b < 4; ++b) out.push_back(static_cast<uint8_t>(u >> (8 * b)));
    }
    return out;
}

void TrimZeros(std::string& text) {
    // Only zeros at the front are dropped, so "100" stays whole and a text starting with a sign is
    // unchanged.
    const size_t i = text.find_first_not_of('0');
    std::string out(1, '0');
    // A fraction keeps (or gets) the zero before its point.
    if (i != std::string::npos) {
        if (text[i] != '.') out.clear();
        out.append(text, i, std::string::npos);
    }
    text.swap(out);
}

Status DecodeReading(std::span<const uint8_t> reply, Reading& out) {
    if (reply.size() < static_cast<size_t>(kReadingBytes)) return Status::NoReply;
    out.alarm = static_cast<char>(reply[0]);
    std::string* texts[4] = {&out.voltsText, &out.ampsText, &out.wattsText, &out.pfText};
    float* values[4] = {&out.volts, &out.amps, &out.watts, &out.pf};
    for (int i = 0; i < 4; ++i) {
        // Fields start six bytes apart, and the last one, at 20, ends exactly with the 25-byte
        // reply. A negative value is stored as 0 while its text keeps the sign.
        const float v = Serial::ASCIItof(reinterpret_cast<const char*>(reply.data() + 2 + 6 * i), 5, *texts[i]);
        TrimZeros(*texts[i]);
        *values[i] = v < 0 || !std::isfinite(v) ? 0.0f : v;
    }
    return Status::Ok;
}

Result SetParamD(Serial& serial, const Line& line, const Params& p, int currentDigits) {
    return FramedCommand(serial, line, 'D', true, EncodeParamD(p, currentDigits));
}

Result SetParamT(Serial& serial, const Line& line, const Params& p, int currentDigits) {
    // 'T' is sent as not refusable, so an 'E' in answer to the letter gives BadReply here, unlike
    // 'D' and 'Z'.
    return FramedCommand(serial, line, 'T', false, EncodeParamT(p, currentDigits));
}

Result SendZ(Serial& serial, const Line& line, const ZValues& z) {
    return FramedCommand(serial, line, 'Z', true, EncodeZ(z));
}

Result StartOutput(Serial& serial, const Line& line) {
    SerialSession s(serial);
    if (Status b = BeginStandard(s, line); b != Status::Ok) return {b};
    if (!s.WriteByte('S')) return {Status::NoReply};
    s.Timeouts(kReadMs, 2, kReadMs);
    // 'S' has no separate complement to wait for; its first answer is already the three-byte one,
    // so Letter is not used.
    return FinalOk(s, Status::Refused);
}

Result Reset(Serial& serial, const Line& line) { return PlainLetter(serial, line, 'R'); }

Result ReadValues(Serial& serial, const Line& line, Reading& out) {
    SerialSession s(serial);
    if (Status b = BeginStandard(s, line); b != Status::Ok) return {b};
    if (Result a = Letter(s, 'G', false); !a.Ok()) return a;
    uint8_t reply[kReadingBytes] = {};
    if (!s.Read(reply, kReadingBytes)) return {Status::NoReply};
    // The port is released before decoding, which needs only the local buffer.
    s.Close();
    return {DecodeReading(reply, out)};
}

Result SetRemote(Serial& serial, const Line& line, bool enter) {
    SerialSession s(serial);
    if (Status b = BeginStandard(s, line); b != Status::Ok) return {b};
    uint8_t b = 0;
    if (!s.WriteByte(enter ? 'M' : 'E') || !s.Read(&b, 1)) return {Status::NoReply};
    // The complement is not demanded here. Even when the letter sent is 'E', its complement would
    // be 0xBA, so an 'E' coming back is distinct from it.
    if (b == 'E') return CodeAfterE(s, Status::Refused);
    s.Pause(200);
    return {};
}

Result WriteCoefficients(Serial& serial, const Line& line, bool current, std::span<const float> k) {
    SerialSession s(serial);
    if (Status b = BeginStandard(s, line); b != Status::Ok) return {b};
    uint8_t b = 0;
    if (!s.WriteByte(current ? 'P' : 'O') || !s.Read(&b, 1)) return {Status::NoReply};
    // The source takes the coefficients after any other answer; a refusal
    // means it is in no state to store them.
    if (b == 'E') return CodeAfterE(s, Status::Refused);
    const std::vector<uint8_t> data = EncodeCoefficients(k);
    // The coefficients go out without a count or end mark, and no answer is read afterwards: Ok
    // means only that they were written.
    if (!s.Write(data.data(), static_cast<int>(data.size()))) return {Status::NoReply};
    s.Pause(200);
    return {};
}

Result CalMode(Serial& serial, const Line& line, char letter) {
    // Rejecting other letters before opening keeps this function from starting an unrelated
    // command such as 'R'.
    if (letter != 'A' && letter != 'B' && letter != 'J' && letter != 'F') return {Status::BadValue};
    return PlainLetter(serial, line, letter);
}

Result SelectCalRange(Serial& serial, const Line& line, int mode, int range) {
    if ((mode != 0 && mode != 1) || range < 0 || range > 2) return {Status::BadValue};
    SerialSession s(serial);
    if (!s.Open(line.port, line.baud)) return {Status::NoPort};
    s.Timeouts(kReadMs, 2, kReadMs);
    if (!s.Address(line.address)) return {Status::NoHandshake};
    if (!s.WriteByte(mode == 0 ? 'C' : 'H')) return {Status::NoReply};
    s.Timeouts(kReadMs, 2, kReadMs);
    uint8_t b = 0;
    if (!s.Read(&b, 1)) return {Status::NoReply};
    // Either letter's complement is taken, whichever was sent.
    if (b != Ack('C') && b != Ack('H')) return {Status::BadReply};
    // The range is a raw byte, so 2 goes out as 0x02 and not as the character '2'. No answer to it
    // is awaited.
    if (!s.WriteByte(static_cast<uint8_t>(range))) return {Status::NoReply};
    return {};
}

Result SendCalValue(Serial& serial, const Line& line, int kind, std::string& text) {
    // The caller's text is rewritten before the port opens and stays so if a later step fails.
    // With kind 0, "220" becomes "220.00", and 'U' is followed by "220.00/".
    if (!FormatCalValue(kind, text)) return {Status::BadValue};
    static constexpr char kLetters[] = {'U', 'I', 'X'};
    SerialSession s(serial);
    if (!s.Open(line.port, line.baud)) return {Status::NoPort};
    s.Timeouts(kReadMs, 2, kReadMs);
    // The answer is read under the handshake's time-outs.
    if (!s.Address(line.address)) return {Status::NoHandshake};
    uint8_t b = 0;
    if (!s.WriteByte(static_cast<uint8_t>(kLetters[kind])) || !s.Read(&b, 1)) return {Status::NoReply};
    if (b != Ack('U') && b != Ack('I') && b != Ack('X')) return {Status::BadReply};
    if (!s.Write(EncodeCalValue(text))) return {Status::NoReply};
    uint8_t ignored[7] = {};
    // The result is dropped on purpose: Ok is returned even when fewer than seven bytes arrive.
    s.Read(ignored, 7);
    return {};
}

}  // namespace rvz
