/*
 * Plays a source that exchanges length-prefixed binary frames between double braces. OnByte
 * gathers a request until its length field is satisfied, stores it and passes it to Answer, which
 * updates the simulated state and picks the reply data; Reply then adds header, escapes, checksum
 * and closing braces. Faults change either the decision in Answer or the framing in Reply.
 * Settings, slots and stored requests are guarded by m_mutex, which is released before a reply is
 * written.
 */
#include "RvzFrameSim.h"

#include <chrono>
#include <cstring>
#include <thread>

namespace sim {
namespace {

constexpr uint8_t kOpen = 0x7B, kClose = 0x7D, kEscape = 0x80, kAck = 0x55;

// Adds the bytes from `from` up to but not including `to`, modulo 256.
uint8_t Sum(const std::vector<uint8_t>& bytes, size_t from, size_t to) {
    unsigned s = 0;
    for (size_t i = from; i < to; ++i) s += bytes[i];
    return static_cast<uint8_t>(s);
}

}  // namespace

RvzFrameSim::RvzFrameSim() {
    // Set before Start, so the first measurement request finds plausible values: 220 * 0.5 * 0.98
    // = 107.8.
    m_measure = {220.0f, 0.5f, 0.98f, 50.0f, 107.8f, 0, 0, 0, 0, 0, 0};
    Start();
}

std::vector<uint8_t> RvzFrameSim::FloatBytes(float v) {
    uint8_t b[4];
    std::memcpy(b, &v, 4);  // the test machines are little-endian, as the source is
    return {b, b + 4};
}

void RvzFrameSim::SetVersion(const std::string& four) {
    std::lock_guard<std::mutex> l(m_mutex);
    m_version = four;
}

void RvzFrameSim::SetMeasurement(const std::array<float, 11>& values) {
    std::lock_guard<std::mutex> l(m_mutex);
    m_measure = values;
}

void RvzFrameSim::SetSlot(int slot, const std::array<uint8_t, kSlotBytes>& bytes) {
    std::lock_guard<std::mutex> l(m_mutex);
    // Slot numbers wrap at three, so 4 means slot 1, matching how Answer treats the slot byte in a
    // request.
    m_slots[static_cast<size_t>(slot % 3)] = bytes;
}

std::array<uint8_t, RvzFrameSim::kSlotBytes> RvzFrameSim::Slot(int slot) const {
    std::lock_guard<std::mutex> l(m_mutex);
    return m_slots[static_cast<size_t>(slot % 3)];
}

// Searches from the newest request back. The offsets skip the 7 header bytes and the 3 closing
// ones (checksum and two braces); OnByte stores only complete frames, so both exist. An empty
// result means no such request or one without data.
std::vector<uint8_t> RvzFrameSim::LastData(uint8_t command) const {
    std::lock_guard<std::mutex> l(m_mutex);
    for (auto it = m_requests.rbegin(); it != m_requests.rend(); ++it)
        if ((*it)[4] == command) return {it->begin() + 7, it->end() - 3};
    return {};
}

std::vector<std::vector<uint8_t>> RvzFrameSim::Requests() const {
    std::lock_guard<std::mutex> l(m_mutex);
    return m_requests;
}

int RvzFrameSim::Count(uint8_t command) const {
    std::lock_guard<std::mutex> l(m_mutex);
    int n = 0;
    for (const auto& r : m_requests) n += r[4] == command;
    return n;
}

void RvzFrameSim::ClearRequests() {
    std::lock_guard<std::mutex> l(m_mutex);
    m_requests.clear();
}

void RvzFrameSim::OnByte(uint8_t b, Parity) {
    // A single brace followed by something else starts the search again, so stray bytes before a
    // frame are skipped.
    if (m_frame.size() < 2 && b != kOpen) {  // wait for "{{"
        m_frame.clear();
        return;
    }
    m_frame.push_back(b);
    if (m_frame.size() < 7) return;
    // The keep-alive's length field reads 1 while no data byte follows.
    size_t n = m_frame[4] == 0x22 ? 0 : (static_cast<size_t>(m_frame[5]) << 8 | m_frame[6]);
    // Length alone decides where a request ends, so braces inside its data need no escape here. A
    // length of 00 05 makes a frame of 7 + 5 + 3 = 15 bytes.
    if (m_frame.size() < 7 + n + 3) return;
    std::vector<uint8_t> frame;
    frame.swap(m_frame);
    if (frame[frame.size() - 1] != kClose || frame[frame.size() - 2] != kClose) return;  // not a frame: dropped
    // A wrong checksum is only counted; the request is still stored and answered.
    if (Sum(frame, 2, 7 + n) != frame[7 + n]) ++m_badChecksums;
    {
        // The lock must end before Answer, which takes the same non-recursive mutex for several
        // commands.
        std::lock_guard<std::mutex> l(m_mutex);
        m_requests.push_back(frame);
    }
    Answer(frame);
}

void RvzFrameSim::Answer(const std::vector<uint8_t>& frame) {
    const uint8_t command = frame[4];
    const std::vector<uint8_t> data(frame.begin() + 7, frame.end() - 3);
    // The delay runs inside OnByte, so no later byte is handled until it is over.
    if (replyDelayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(replyDelayMs.load()));
    if (fault == Fault::Silent) return;
    // A refused command changes nothing.
    const bool refuse = fault == Fault::Refuse;
    // Refusal shows only in commands answered with this byte; version, status, measurement and
    // slot reads reply as usual.
    const std::vector<uint8_t> ack = {refuse ? uint8_t{0xAA} : kAck};
    std::vector<uint8_t> reply;
    switch (command) {
        case 0x11: {
            std::lock_guard<std::mutex> l(m_mutex);
            reply.assign(m_version.begin(), m_version.end());
            break;
        }
        case 0x12: reply = {static_cast<uint8_t>(m_output ? 1 : 0), static_cast<uint8_t>(m_remote ? 1 : 0)}; break;
        case 0x13:
            if (!data.empty() && !refuse) m_remote = data[0] == 1;
            reply = ack;
            break;
        case 0x14:
            // Here 0x00 switches the output on, the reverse of the status reply to 0x12, where 1
            // means on.
            if (!data.empty() && !refuse) m_output = data[0] == 0x00;
            reply = ack;
            break;
        case 0x17: {
            std::lock_guard<std::mutex> l(m_mutex);
            for (float v : m_measure) {
                auto f = FloatBytes(v);
                reply.insert(reply.end(), f.begin(), f.end());
            }
            break;
        }
        case 0x20: {
            std::lock_guard<std::mutex> l(m_mutex);
            // A request without a slot byte reads slot 0.
            const auto& s = m_slots[data.empty() ? 0 : data[0] % 3];
            reply.assign(s.begin(), s.end());
            break;
        }
        case 0x21:
            // Stores only when the slot byte is followed by exactly one full slot, which keeps the
            // copy within bounds.
            if (data.size() == 1 + kSlotBytes && !refuse) {
                std::lock_guard<std::mutex> l(m_mutex);
                std::memcpy(m_slots[data[0] % 3].data(), data.data() + 1, kSlotBytes);
            }
            reply = ack;
            break;
        case 0x22:
        case 0x2B: reply = ack; break;
        default: return;  // unknown commands go unanswered
    }
    Reply(command, std::move(reply));
}

void RvzFrameSim::Reply(uint8_t command, std::vector<uint8_t> data) {
    const Fault f = fault;
    // The data changes before the length field is built, so short and long replies are still
    // consistent frames and only their size is unexpected.
    if (f == Fault::ShortData && !data.empty()) data.pop_back();
    if (f == Fault::LongData) data.push_back(0x00);
    std::vector<uint8_t> out = {kOpen, kOpen, 0x01, 0xEE, static_cast<uint8_t>(f == Fault::WrongCommand ? command + 1 : command),
                                static_cast<uint8_t>(data.size() >> 8), static_cast<uint8_t>(data.size() & 0xFF)};
    if (f == Fault::Unclosed) {
        // 300 zero bytes follow the header, with no checksum or closing braces, so the reader
        // never finds an end.
        out.resize(out.size() + 300, 0x00);
        Write(out);
        return;
    }
    for (uint8_t b : data) {
        out.push_back(b);
        // Each brace in the data is followed by an escape byte that the length field does not
        // count: a single 7D is sent as 7D 80 with length 1.
        if (b == kOpen || b == kClose) out.push_back(kEscape);
    }
    if (f == Fault::LoneBrace) {
        // A closing brace without its escape, followed by an ordinary byte; the checksum covers
        // both, the length neither.
        out.push_back(kClose);
        out.push_back(0x41);
    }
    // The sum starts after the opening braces and includes escapes. The acknowledgement of 0x22
    // sums 01 EE 22 00 01 55 to 0x167, so 0x67 is sent.
    out.push_back(Sum(out, 2, out.size()));
    out.push_back(kClose);
    out.push_back(kClose);
    Write(out);
}

}  // namespace sim
