/*
 * Encodes slash-ended ASCII frames, sends them to an addressed device over a serial session and
 * checks what comes back. Command and Read each open and address the port through Begin, set their
 * own time-outs, write, read, and close before judging the answer. EncodeSet and
 * EncodeChangeAddress return an empty string for a value they cannot express, and IsAck never
 * accepts an empty frame.
 */
#include "hlx/Hlx.h"

#include <vector>

#include "SerialSession.h"
#include "platform/textfile.h"

namespace hlx {
namespace {

// A five-character field of a set frame, or false when the value needs more.
bool Field(const char* format, float value, std::string& out) {
    out = platform::FormatC(format, value);
    return out.size() == 5;
}

float Number(std::span<const uint8_t> reply, size_t at) {
    std::string ignored;
    return Serial::ASCIItof(reinterpret_cast<const char*>(reply.data() + at), 5, ignored);
}

// Open and address; the session stays open when it worked.
Status Begin(SerialSession& s, const std::string& port, const std::string& address) {
    if (!s.Open(port, kBaud)) return Status::NoPort;
    if (!s.Address(address)) return Status::NoHandshake;
    return Status::Ok;
}

}  // namespace

// Digit 1, 220 V and 1.5 give "S:1:220.0:0:01.50/"; 1000 V would print as six characters, so the
// result is empty.
std::string EncodeSet(int digit, float volts, float second) {
    std::string v, x;
    if (digit < 0 || digit > 9 || !Field("%05.1f", volts, v) || !Field("%05.2f", second, x)) return {};
    return std::string("S:") + static_cast<char>('0' + digit) + ":" + v + ":0:" + x + "/";
}

std::string EncodeCommand(char letter) { return std::string(1, letter) + "/"; }

std::string EncodeChangeAddress(int address) {
    if (address < 0 || address > 99) return {};
    return platform::FormatC("A:%02d/", address);
}

bool IsAck(const std::string& frame, uint8_t reply) {
    // The complement is computed as an int, so it is cut back to one byte before comparing: 'S'
    // (0x53) expects 0xAC.
    return !frame.empty() && reply == static_cast<uint8_t>(~static_cast<uint8_t>(frame[0]));
}

Status DecodeReading(std::span<const uint8_t> reply, Reading& out) {
    if (reply.size() < static_cast<size_t>(kReadingBytes)) return Status::NoReply;
    if (reply[0] != static_cast<uint8_t>(~static_cast<uint8_t>('G'))) return Status::BadReply;
    // Five-character fields start every eight bytes, the last one filling bytes 35 to 39.
    out.volts = Number(reply, 3);
    out.hertz = Number(reply, 11);
    out.amps = Number(reply, 19);
    out.watts = Number(reply, 27);
    out.pf = Number(reply, 35);
    return Status::Ok;
}

Status Command(Serial& serial, const std::string& port, const std::string& address, const std::string& frame,
               int readMs, int pauseMs, uint8_t* reply) {
    SerialSession s(serial);
    if (Status b = Begin(s, port, address); b != Status::Ok) return b;
    s.Timeouts(readMs, 2, readMs);
    s.Pause(pauseMs);
    uint8_t byte = 0;
    if (!s.Write(frame) || !s.Read(&byte, 1)) return Status::NoReply;
    s.Close();
    // The caller gets the byte even when it is not the acknowledgement, but nothing when no byte
    // came.
    if (reply) *reply = byte;
    return IsAck(frame, byte) ? Status::Ok : Status::BadReply;
}

Status Read(Serial& serial, const std::string& port, const std::string& address, Reading& out) {
    SerialSession s(serial);
    if (Status b = Begin(s, port, address); b != Status::Ok) return b;
    s.Timeouts(5000, 2, 5000);
    std::vector<uint8_t> reply(kReadingBytes);
    if (!s.Write(EncodeCommand('G')) || !s.Read(reply.data(), kReadingBytes)) return Status::NoReply;
    s.Close();
    return DecodeReading(reply, out);
}

}  // namespace hlx
