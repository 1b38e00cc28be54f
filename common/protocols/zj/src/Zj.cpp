/*
 * Runs the supply's letter protocol as whole transactions on a serial port. Each exchange opens
 * the port, does the address handshake if there is an address, then sends a letter; reading and
 * setting also check that its answer is the bitwise complement. Setting formats its frame before
 * it touches the port and afterwards polls for the reading. Early returns leave the port to the
 * local session object.
 */
#include "zj/Zj.h"

#include <chrono>

#include "SerialSession.h"
#include "platform/textfile.h"

namespace zj {
namespace {

constexpr uint8_t kReadAck = static_cast<uint8_t>(~static_cast<uint8_t>('G'));

// "%.4f" cut to six characters keeps every integer digit as long as the
// decimal point is among the six; otherwise the value does not fit.
bool Field(float value, std::string& field) {
    // The cut does not round: 12.3456 becomes "12.345". 12345 gives "12345.", with the point at
    // index 5, while 123456 has it at 6 and is rejected. Infinity and NaN print without a point
    // and fail too.
    const std::string s = platform::FormatC("%.4f", value);
    const size_t dot = s.find('.');
    if (dot == std::string::npos || dot > 5) return false;
    field = s.substr(0, 6);
    return true;
}

Status Begin(SerialSession& s, const std::string& port, const std::string& address) {
    if (!s.Open(port, kBaud)) return Status::NoPort;
    if (!address.empty() && !s.Address(address)) return Status::NoHandshake;
    return Status::Ok;
}

// Writes a letter and reads its one-byte answer, which must be `ack`.
Status Letter(SerialSession& s, uint8_t letter, uint8_t ack) {
    uint8_t b = 0;
    if (!s.WriteByte(letter) || !s.Read(&b, 1)) return Status::NoReply;
    return b == ack ? Status::Ok : Status::BadReply;
}

}  // namespace

std::string EncodeSet(float volts, float amps) {
    std::string v, i;
    if (!Field(volts, v) || !Field(amps, i)) return {};
    return ":" + v + ":" + i + "/";
}

Status DecodeReading(std::span<const uint8_t> reply, Reading& out) {
    // Only the length is checked; the separators at 6 and 13 are skipped without being compared.
    if (reply.size() < static_cast<size_t>(kReadingBytes)) return Status::ShortReply;
    const char* r = reinterpret_cast<const char*>(reply.data());
    out.volts = Serial::ASCIItof(r, 6, out.voltsText);
    out.amps = Serial::ASCIItof(r + 7, 6, out.ampsText);
    return Status::Ok;
}

Status Read(Serial& serial, const std::string& port, const std::string& address, Reading& out) {
    SerialSession s(serial);
    if (Status b = Begin(s, port, address); b != Status::Ok) return b;
    s.Timeouts(5000, 2, 5000);
    if (Status a = Letter(s, 'G', kReadAck); a != Status::Ok) return a;
    uint8_t r[kReadingBytes] = {};
    if (!s.Read(r, kReadingBytes)) return Status::ShortReply;
    s.Close();
    return DecodeReading(r, out);
}

Status Reset(Serial& serial, const std::string& port, const std::string& address) {
    SerialSession s(serial);
    if (Status b = Begin(s, port, address); b != Status::Ok) return b;
    return s.WriteByte('R') ? Status::Ok : Status::NoReply;
}

Status Set(Serial& serial, const std::string& port, const std::string& address, bool currentMode, float volts,
           float amps, const SetForm& form, Reading* out) {
    const std::string frame = EncodeSet(volts, amps);
    if (frame.empty()) return Status::BadValue;
    SerialSession s(serial);
    if (Status b = Begin(s, port, address); b != Status::Ok) return b;
    s.Timeouts(5000, 2, 5000);
    s.Pause(form.pauseMs);
    const uint8_t mode = currentMode ? 'I' : 'U';
    // The cast cuts the int that ~ yields back to one byte: 'U' is 0x55 and expects 0xAA, 'I' is
    // 0x49 and expects 0xB6.
    if (Status a = Letter(s, mode, static_cast<uint8_t>(~mode)); a != Status::Ok) return a;
    s.Write(frame);
    s.Timeouts(form.pollMs, 2, form.pollMs);
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(form.windowMs);
    // The deadline is looked at between attempts, so the last read may run past it.
    while (form.windowMs <= 0 || Clock::now() < deadline) {
        // Leaves without sending 'R'; only the silent ending below does that.
        if (form.stop && *form.stop) return Status::Stopped;
        uint8_t r[kReadingBytes] = {};
        if (s.Read(r, kReadingBytes)) {
            s.Close();
            if (out) DecodeReading(r, *out);
            return Status::Ok;
        }
        // Relies on a failed Read leaving the bytes it received in r. The buffer is zeroed for
        // each attempt, so an 'F' here belongs to this one.
        if (r[0] == 'F') return Status::Refused;
    }
    // The supply fell silent after the set frame: it may have taken the
    // setting, so reset it before giving up.
    s.WriteByte('R');
    return Status::Silent;
}

}  // namespace zj
