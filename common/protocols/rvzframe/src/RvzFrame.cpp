/*
 * Builds brace-delimited request frames, sends them over a serial port and turns the replies into
 * versions, states, measurements and parameter blocks. The operations go through Exchange, which
 * opens the port, writes one request, checks a fixed-size header and gathers the tail until two
 * closing bytes arrive. The tail then loses its trailer and its escapes, so the length checks that
 * follow count real data bytes. DecodeReply takes the same path over bytes already in memory.
 * Nothing is kept between calls, and a caller's result is written only once the reply has passed
 * its checks.
 */
#include "rvzframe/RvzFrame.h"

#include <cstring>

#include "SerialSession.h"

namespace rvzframe {
namespace {

// What a closed tail holds beside the data: the checksum and "}}".
constexpr size_t kTrailerBytes = 3;

Status Finish(const ReplyTail& tail, std::vector<uint8_t>& data) {
    std::vector<uint8_t> d = tail.Data();
    if (!Unstuff(d)) return Status::LoneBrace;
    data = std::move(d);
    return Status::Ok;
}

// A request answered by the one acknowledgement byte.
Status Acknowledged(Serial& serial, const Port& port, uint8_t command, const std::vector<uint8_t>& request) {
    std::vector<uint8_t> reply;
    Status s = Exchange(serial, port, request, command, reply);
    if (s != Status::Ok) return s;
    // Has to come before reply[0] is read: a tail without data still ends in Ok, with an empty
    // vector.
    if (reply.size() != 1) return Status::BadLength;
    return reply[0] == kAck ? Status::Ok : Status::Refused;
}

// A command answered by exactly `size` data bytes.
Status Sized(Serial& serial, const Port& port, uint8_t command, std::span<const uint8_t> data, size_t size,
             std::vector<uint8_t>& reply, size_t room = kReplyRoom) {
    Status s = Exchange(serial, port, EncodeRequest(command, data, port.address), command, reply, room);
    if (s != Status::Ok) return s;
    // The size is counted after unstuffing, so an escaped brace counts once. Callers depend on
    // this test when they index the reply or view it as a fixed-size block.
    return reply.size() == size ? Status::Ok : Status::BadLength;
}

}  // namespace

const char* StatusName(Status s) {
    switch (s) {
        case Status::Ok: return "Ok";
        case Status::NoPort: return "NoPort";
        case Status::WriteFailed: return "WriteFailed";
        case Status::NoReply: return "NoReply";
        case Status::BadHeader: return "BadHeader";
        case Status::Unclosed: return "Unclosed";
        case Status::LoneBrace: return "LoneBrace";
        case Status::BadLength: return "BadLength";
        case Status::Refused: return "Refused";
    }
    return "?";
}

uint8_t Checksum(std::span<const uint8_t> bytes) {
    unsigned sum = 0;
    for (uint8_t b : bytes) sum += b;
    return static_cast<uint8_t>(sum & 0xFF);
}

std::vector<uint8_t> EncodeRequest(uint8_t command, std::span<const uint8_t> data, Address address) {
    // The length field has two bytes, so longer data is cut at 0xFFFF. The same n limits the copy
    // below, which keeps field and body in step.
    const size_t n = data.size() > 0xFFFF ? 0xFFFF : data.size();
    std::vector<uint8_t> f;
    f.reserve(10 + n);
    f.insert(f.end(), {kOpen, kOpen, address.first, address.second, command, static_cast<uint8_t>(n >> 8),
                       static_cast<uint8_t>(n & 0xFF)});
    f.insert(f.end(), data.begin(), data.begin() + static_cast<std::ptrdiff_t>(n));
    // Sums from the address to the last data byte, leaving out the opening pair. It has to run
    // before the closing bytes are appended, or they would enter the sum.
    f.push_back(Checksum(std::span<const uint8_t>(f).subspan(2)));
    f.push_back(kClose);
    f.push_back(kClose);
    return f;
}

// The length field says 1 although no data byte follows. EncodeRequest writes the size of the data
// it is given, so it cannot produce this frame.
std::vector<uint8_t> EncodeKeepAlive(Address address) {
    std::vector<uint8_t> f = {kOpen, kOpen, address.first, address.second, kKeepAlive, 0x00, 0x01};
    f.push_back(Checksum(std::span<const uint8_t>(f).subspan(2)));
    f.push_back(kClose);
    f.push_back(kClose);
    return f;
}

// A brace counts as data only when kEscape follows it, and that kEscape is dropped: kOpen,
// kEscape, 0x05 becomes kOpen, 0x05. A kEscape without a brace before it passes through as
// ordinary data.
bool Unstuff(std::vector<uint8_t>& data) {
    std::vector<uint8_t> out;
    out.reserve(data.size());
    for (size_t i = 0; i < data.size(); ++i) {
        const uint8_t b = data[i];
        if (b != kOpen && b != kClose) {
            out.push_back(b);
            continue;
        }
        if (i + 1 < data.size() && data[i + 1] == kEscape) {
            out.push_back(b);
            ++i;
            continue;
        }
        return false;  // a lone brace: the data stay as they were
    }
    data = std::move(out);
    return true;
}

ReplyTail::Step ReplyTail::Add(uint8_t b) {
    m_bytes.push_back(b);
    const size_t n = m_bytes.size();
    // The closing pair is tested before the room, so a tail that closes on its last allowed byte
    // is still Closed. With m_room at 10, the tenth byte gives Closed if it completes the pair and
    // Full otherwise.
    if (n >= 2 && m_bytes[n - 1] == kClose && m_bytes[n - 2] == kClose) return Step::Closed;
    return n >= m_room ? Step::Full : Step::More;
}

std::vector<uint8_t> ReplyTail::Data() const {
    // Also keeps the end iterator below from moving before the beginning. Of seven stored bytes,
    // the first four are returned, still stuffed.
    if (m_bytes.size() <= kTrailerBytes) return {};
    return {m_bytes.begin(), m_bytes.end() - kTrailerBytes};
}

// Compares the opening pair and the command at index 4; the other header bytes are not examined.
// The size test stays first because it guards the indexing.
bool HeaderFits(std::span<const uint8_t> header, uint8_t command) {
    return header.size() >= kHeaderBytes && header[0] == kOpen && header[1] == kOpen && header[4] == command;
}

// Input that ends before the closing pair gives NoReply, as a failed read does in Exchange. Bytes
// after the pair are ignored, and data changes only on Ok.
Status DecodeReply(std::span<const uint8_t> reply, uint8_t command, std::vector<uint8_t>& data, size_t room) {
    if (reply.size() < kHeaderBytes) return Status::NoReply;
    if (!HeaderFits(reply.first(kHeaderBytes), command)) return Status::BadHeader;
    ReplyTail tail(room);
    for (size_t i = kHeaderBytes; i < reply.size(); ++i) {
        switch (tail.Add(reply[i])) {
            case ReplyTail::Step::Closed: return Finish(tail, data);
            case ReplyTail::Step::Full: return Status::Unclosed;
            case ReplyTail::Step::More: break;
        }
    }
    return Status::NoReply;
}

void PutFloat(float v, uint8_t* out) {
    uint32_t u = 0;
    std::memcpy(&u, &v, 4);
    for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(u >> (8 * i));
}

float GetFloat(const uint8_t* in) {
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(in[i]) << (8 * i);
    float v = 0;
    std::memcpy(&v, &u, 4);
    return v;
}

std::array<uint8_t, kParameterBytes> EncodeParameterBlock(const ParameterBlock& p) {
    std::array<uint8_t, kParameterBytes> b{};
    // The array order is the wire order: element i lands at offset 4 * i, so outputVoltage,
    // element 2, starts at byte 8. DecodeParameterBlock repeats this order and has to change with
    // it.
    const float floats[8] = {p.voltageUpper,    p.voltageLow,   p.outputVoltage, p.frequenceUpper,
                             p.frequenceLow,    p.outputFrequence, p.alarmCurrent, p.alarmPower};
    for (int i = 0; i < 8; ++i) PutFloat(floats[i], b.data() + 4 * i);
    b[32] = p.currentEn ? 1 : 0;
    b[33] = p.outerUSample ? 0 : 1;  // 1: sampled inside the source
    b[34] = p.voltageEn ? 1 : 0;
    b[35] = p.hamonicEn ? 1 : 0;
    b[36] = static_cast<uint8_t>(p.rangeU & 0xFF);
    return b;
}

ParameterBlock DecodeParameterBlock(std::span<const uint8_t, kParameterBytes> b) {
    ParameterBlock p;
    float* floats[8] = {&p.voltageUpper, &p.voltageLow,      &p.outputVoltage, &p.frequenceUpper,
                        &p.frequenceLow, &p.outputFrequence, &p.alarmCurrent,  &p.alarmPower};
    for (int i = 0; i < 8; ++i) *floats[i] = GetFloat(b.data() + 4 * i);
    p.currentEn = b[32];
    // Inverted to match the encoder: 0 reads as true, any other byte as false.
    p.outerUSample = b[33] == 0;
    p.voltageEn = b[34];
    p.hamonicEn = b[35];
    p.rangeU = b[36];
    return p;
}

std::vector<uint8_t> EncodeOutputSettings(const OutputSettings& s) {
    // Four floats and one range byte. The frequency comes first here, unlike in the parameter
    // block.
    std::vector<uint8_t> d(17);
    PutFloat(s.outputFrequence, d.data());
    PutFloat(s.outputVoltage, d.data() + 4);
    PutFloat(s.alarmCurrent, d.data() + 8);
    PutFloat(s.alarmPower, d.data() + 12);
    d[16] = static_cast<uint8_t>(s.rangeU & 0xFF);
    return d;
}

Status DecodeMeasurement(std::span<const uint8_t> data, Measurement& out) {
    if (data.size() != 4 * kMeasureValues) return Status::BadLength;
    for (size_t i = 0; i < kMeasureValues; ++i) out.values[i] = GetFloat(data.data() + 4 * i);
    return Status::Ok;
}

Status Exchange(Serial& serial, const Port& port, std::span<const uint8_t> request, uint8_t command,
                std::vector<uint8_t>& data, size_t room) {
    SerialSession s(serial);
    if (!s.Open(port.name, port.baud)) return Status::NoPort;
    // A reply starts on an empty line: what an earlier exchange left unread
    // (the rest of a reply that never closed) must not pass for its header.
    serial.Purge(s.Handle());
    s.Timeouts(1000, 1, 1000);
    // The request goes out in one write; a write that does not take it whole has failed.
    if (!serial.OutputBlock(s.Handle(), request.data(), static_cast<int>(request.size()))) return Status::WriteFailed;
    uint8_t header[kHeaderBytes] = {};
    if (!s.Read(header, static_cast<int>(kHeaderBytes))) return Status::NoReply;
    if (!HeaderFits(header, command)) return Status::BadHeader;
    ReplyTail tail(room);
    // The end is found from the closing pair, not from a length field, hence the single-byte
    // reads. The room limit ends the loop when bytes keep coming without a pair, a failed read
    // when they stop.
    for (;;) {
        uint8_t b = 0;
        if (!s.Read(&b, 1)) return Status::NoReply;
        const ReplyTail::Step step = tail.Add(b);
        if (step == ReplyTail::Step::Closed) break;
        if (step == ReplyTail::Step::Full) return Status::Unclosed;
    }
    s.Close();
    return Finish(tail, data);
}

Status ReadVersion(Serial& serial, const Port& port, std::string& version) {
    std::vector<uint8_t> reply;
    Status s = Sized(serial, port, kReadVersion, {}, 4, reply, kVersionReplyRoom);
    if (s == Status::Ok) version.assign(reply.begin(), reply.end());
    return s;
}

Status ReadStatus(Serial& serial, const Port& port, std::array<uint8_t, 2>& state) {
    std::vector<uint8_t> reply;
    Status s = Sized(serial, port, kReadStatus, {}, 2, reply);
    if (s == Status::Ok) state = {reply[0], reply[1]};
    return s;
}

Status SetRemote(Serial& serial, const Port& port, bool enter) {
    const uint8_t d[1] = {static_cast<uint8_t>(enter ? 1 : 0)};
    return Acknowledged(serial, port, kSetRemote, EncodeRequest(kSetRemote, d, port.address));
}

Status SetOutput(Serial& serial, const Port& port, bool on, uint8_t slot) {
    // The opposite sense to SetRemote: 0x00 switches on, 0x01 switches off.
    const uint8_t d[2] = {static_cast<uint8_t>(on ? 0x00 : 0x01), slot};
    return Acknowledged(serial, port, kSetOutput, EncodeRequest(kSetOutput, d, port.address));
}

Status ReadMeasure(Serial& serial, const Port& port, Measurement& out) {
    std::vector<uint8_t> reply;
    Status s = Sized(serial, port, kReadMeasure, {}, 4 * kMeasureValues, reply);
    return s == Status::Ok ? DecodeMeasurement(reply, out) : s;
}

Status ReadSlot(Serial& serial, const Port& port, uint8_t slot, ParameterBlock& out) {
    std::vector<uint8_t> reply;
    const uint8_t d[1] = {slot};
    Status s = Sized(serial, port, kReadSlot, d, kParameterBytes, reply);
    // A fixed-extent span needs exactly this many elements behind the pointer, which Ok from Sized
    // guarantees.
    if (s == Status::Ok) out = DecodeParameterBlock(std::span<const uint8_t, kParameterBytes>(reply.data(), kParameterBytes));
    return s;
}

Status SetParam(Serial& serial, const Port& port, uint8_t slot, const ParameterBlock& p) {
    std::vector<uint8_t> d;
    d.reserve(1 + kParameterBytes);
    // The slot goes ahead of the block and shifts it by one: rangeU, at 36 in the block, is sent
    // at 37.
    d.push_back(slot);
    const auto block = EncodeParameterBlock(p);
    d.insert(d.end(), block.begin(), block.end());
    return Acknowledged(serial, port, kSetParam, EncodeRequest(kSetParam, d, port.address));
}

Status SetParamEx(Serial& serial, const Port& port, const OutputSettings& s) {
    return Acknowledged(serial, port, kSetParamEx, EncodeRequest(kSetParamEx, EncodeOutputSettings(s), port.address));
}

Status KeepAlive(Serial& serial, const Port& port) {
    return Acknowledged(serial, port, kKeepAlive, EncodeKeepAlive(port.address));
}

}  // namespace rvzframe
