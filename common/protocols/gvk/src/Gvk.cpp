/*
 * Builds the source's command frames, runs them over the serial port and decodes the answers. Set
 * frames are text put together by Frame from numbers cut by Field, while coefficients and
 * measurements travel as raw floats through PutLe, GetLe and GetBe. An encoder refuses a value by
 * returning an empty frame, which Exchange turns into BadFrame before it touches the port.
 * Command, Upload and ReadMeasure all go through Exchange, which fetches a reply of fixed length,
 * and only afterwards is its first byte checked.
 */
#include "gvk/Gvk.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "SerialSession.h"
#include "platform/textfile.h"

namespace gvk {
namespace {

constexpr size_t kField = 5;

// A field of a set frame: the value formatted and cut to five characters. The
// cut may drop decimals only (400.00 goes as 400.0); a value that would lose
// an integer digit, or a negative one, has no field.
bool Field(const char* format, float value, std::string& out) {
    // "inf" and "nan" are short enough to pass the length test below, so they are refused here.
    if (!std::isfinite(value) || value < 0) return false;
    out = platform::FormatC(format, value);
    const size_t point = out.find('.');
    // The digits before the point must fit: 12345.6 goes as "12345", 123456 is refused.
    if ((point == std::string::npos ? out.size() : point) > kField) return false;
    out.resize(std::min(out.size(), kField));
    return true;
}

// Shared by 'S' and 'D', which differ only in the letter and the format of the value. Range and
// choice are checked first because each is sent as one digit made by adding to '0'. The zero
// padding keeps short values at five characters: 5 V becomes "005.0".
std::string Frame(char letter, int range, const char* format, float value, int choice, float hertz) {
    std::string v, f;
    if (range < 0 || range >= kRanges || choice < 0 || choice > 5 || !Field(format, value, v) ||
        !Field("%05.2f", hertz, f))
        return {};
    std::string frame{letter, ':', static_cast<char>('0' + range), ':'};
    frame += v + ':' + static_cast<char>('0' + choice) + ':' + f;
    frame += static_cast<char>(kEnd);
    return frame;
}

// Shifting the bit pattern fixes the byte order whatever the host's: 1.0 (0x3F800000) is stored as
// 00 00 80 3F.
void PutLe(float v, uint8_t* out) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(u >> (8 * i));
}

// Each byte is widened before the shift, since a promoted int shifted by 24 could run into its
// sign bit.
float GetLe(const uint8_t* in) {
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(in[i]) << (8 * i);
    float v;
    std::memcpy(&v, &u, 4);
    return v;
}

// The measurement reply has the opposite byte order to the coefficient block, so the two readers
// are not interchangeable: 43 5C 00 00 here is 220.0.
float GetBe(const uint8_t* in) {
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u = u << 8 | in[i];
    float v;
    std::memcpy(&v, &u, 4);
    return v;
}

// Cast back to eight bits so that it compares equal to a received byte: 'E' (0x45) gives 0xBA.
uint8_t Complement(char letter) { return static_cast<uint8_t>(~static_cast<uint8_t>(letter)); }

// Open, address, time-outs, frame, the whole reply, close.
Status Exchange(Serial& serial, const std::string& port, const std::string& address, const std::string& frame,
                uint8_t* reply, int n) {
    if (frame.empty()) return Status::BadFrame;
    SerialSession s(serial);
    if (!s.Open(port, kBaud)) return Status::NoPort;
    if (!s.Address(address)) return Status::NoHandshake;
    s.Timeouts(5000, 2, 5000);
    // A failed write and an incomplete reply give the same status.
    if (!s.Write(frame) || !s.Read(reply, n)) return Status::NoReply;
    return Status::Ok;
}

}  // namespace

std::string EncodeSet(int range, float volts, int choice, float hertz) {
    return Frame('S', range, "%05.1f", volts, choice, hertz);
}

std::string EncodeSetDA(int range, float da, int choice, float hertz) {
    // Written as a negated range test so that NaN, which fails every comparison, is refused too.
    if (!(da >= 0 && da <= kMaxDa)) return {};
    return Frame('D', range, "%05.0f", da, choice, hertz);
}

// The braces make a string of these two characters; parentheses would select the
// count-and-character constructor.
std::string EncodeCommand(char letter) { return std::string{letter, static_cast<char>(kEnd)}; }

std::string EncodeChangeAddress(int address) {
    if (address < 0 || address > kMaxAddress) return {};
    // Address 0 is a real byte of the frame, kept because the string is built from a character
    // list and not from a terminated text.
    return std::string{'A', ':', static_cast<char>(address), static_cast<char>(kEnd)};
}

std::string EncodeDownload(const Coefficients& c) {
    uint8_t block[kBlockBytes];
    EncodeBlock(c, block);
    std::string frame{'W', ':'};
    // The length is given because the floats may contain zero bytes.
    frame.append(reinterpret_cast<const char*>(block), kBlockBytes);
    frame += static_cast<char>(kEnd);
    return frame;
}

void EncodeBlock(const Coefficients& c, uint8_t out[kBlockBytes]) {
    for (int g = 0; g < kGroups; ++g)
        for (int r = 0; r < kRanges; ++r) {
            // Eight bytes for each group and range pair: group 2, range 1 starts at 8 * 5 = 40,
            // with k at 40 and b at 44. DecodeBlock must use the same offsets.
            uint8_t* at = out + 8 * (2 * g + r);
            PutLe(c.k[g][r], at);
            PutLe(c.b[g][r], at + 4);
        }
}

Coefficients DecodeBlock(const uint8_t in[kBlockBytes]) {
    Coefficients c{};
    for (int g = 0; g < kGroups; ++g)
        for (int r = 0; r < kRanges; ++r) {
            const uint8_t* at = in + 8 * (2 * g + r);
            c.k[g][r] = GetLe(at);
            c.b[g][r] = GetLe(at + 4);
        }
    return c;
}

// Without the empty test, frame[0] would be '\0' and a 0xFF reply would count as its
// acknowledgement.
bool IsAck(const std::string& frame, uint8_t reply) { return !frame.empty() && reply == Complement(frame[0]); }

Status DecodeUpload(std::span<const uint8_t> reply, Coefficients& out) {
    if (reply.size() < static_cast<size_t>(kUploadBytes)) return Status::NoReply;
    if (reply[0] != Complement('E')) return Status::BadReply;
    out = DecodeBlock(reply.data() + 1);
    return Status::Ok;
}

Status DecodeMeasure(std::span<const uint8_t> reply, Measure& out) {
    if (reply.size() < static_cast<size_t>(kMeasureBytes)) return Status::NoReply;
    if (reply[0] != Complement('T')) return Status::BadReply;
    Measure m;
    m.hertz = GetBe(reply.data() + 4);
    m.volts = GetBe(reply.data() + 11);
    m.amps = GetBe(reply.data() + 18);
    m.watts = GetBe(reply.data() + 25);
    // Zero volts or amps give a power factor of 0 instead of a division by zero; 330 W at 220 V
    // and 2 A gives 0.75.
    m.pf = m.volts > 0 && m.amps > 0 ? m.watts / (m.volts * m.amps) : 0.0f;
    out = m;
    return Status::Ok;
}

Status Command(Serial& serial, const std::string& port, const std::string& address, const std::string& frame) {
    uint8_t byte = 0;
    if (Status st = Exchange(serial, port, address, frame, &byte, 1); st != Status::Ok) return st;
    if (IsAck(frame, byte)) return Status::Ok;
    // frame[0] exists here, as Exchange has already turned back an empty frame. An echoed letter
    // means OutputOn for 'S' alone; a 'D' answered by 'D' is a BadReply.
    return frame[0] == 'S' && byte == 'S' ? Status::OutputOn : Status::BadReply;
}

Status Upload(Serial& serial, const std::string& port, const std::string& address, Coefficients& out) {
    std::vector<uint8_t> reply(kUploadBytes);
    if (Status st = Exchange(serial, port, address, EncodeCommand('E'), reply.data(), kUploadBytes); st != Status::Ok)
        return st;
    return DecodeUpload(reply, out);
}

Status ReadMeasure(Serial& serial, const std::string& port, const std::string& address, Measure& out) {
    std::vector<uint8_t> reply(kMeasureBytes);
    if (Status st = Exchange(serial, port, address, EncodeCommand('T'), reply.data(), kMeasureBytes);
        st != Status::Ok)
        return st;
    return DecodeMeasure(reply, out);
}

}  // namespace gvk
