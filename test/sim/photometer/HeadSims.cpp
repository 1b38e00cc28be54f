/*
 * Plays two kinds of photometer head byte by byte and builds the replies a test may want from
 * them. OnByte gathers bytes in m_pending under the mutex until a request or frame is whole,
 * records it for the test, and writes the answer after the lock is released. CommandHeadSim looks
 * its answer up among the replies set by the test, while FrameHeadSim computes one from its range,
 * reading and temperature count.
 */
#include "HeadSims.h"

#include <algorithm>
#include <cstring>

#include "Serial.h"

namespace sim {

const CommandHeadTable& TableOf(CommandHead head) {
    // Static because each CommandHeadSim keeps a reference to its row in m_table for as long as it
    // lives.
    static const CommandHeadTable kTables[] = {
        {CommandHead::Zel50, -1, {{0x98}}},
        {CommandHead::Lumo2000J, -1, {{0xC8}}},
        {CommandHead::Zel80, 125, {{0x7D, 0x06, 0x02}, {0x7D, 0x05}}},
        {CommandHead::Lumo2000F, 47, {{0xBB}, {0xBA}, {0xBC}}},
    };
    for (const auto& t : kTables)
        if (t.head == head) return t;
    return kTables[0];
}

// ---- CommandHeadSim -------------------------------------------------------------------

CommandHeadSim::CommandHeadSim(CommandHead head) : m_table(TableOf(head)) { Start(); }
// Stop comes here so that it runs before the members used by OnByte are destroyed.
CommandHeadSim::~CommandHeadSim() { Stop(); }

void CommandHeadSim::SetReply(const HeadBytes& request, const HeadBytes& reply) {
    std::lock_guard<std::mutex> l(m_mutex);
    m_replies[std::string(request.begin(), request.end())] = reply;
}

std::vector<HeadBytes> CommandHeadSim::Requests() {
    std::lock_guard<std::mutex> l(m_mutex);
    return m_requests;
}

void CommandHeadSim::ClearRequests() {
    std::lock_guard<std::mutex> l(m_mutex);
    m_requests.clear();
}

void CommandHeadSim::OnByte(uint8_t b, Parity p) {
    if (p == Parity::Mark) {
        {
            std::lock_guard<std::mutex> l(m_mutex);
            m_pending.clear();
        }
        // Address 47 (0x2F) is answered with 0xD0. A head with address -1 ignores bytes under
        // mark, apart from dropping a half-received request.
        if (m_table.address >= 0 && b == m_table.address && answerAddress) {
            ++m_handshakes;
            WriteByte(static_cast<uint8_t>(~b));
        }
        return;
    }
    HeadBytes reply;
    {
        std::lock_guard<std::mutex> l(m_mutex);
        m_pending.push_back(b);
        // Drop leading bytes until what is pending begins a request of the table.
        for (;;) {
            bool prefix = false;
            for (const HeadBytes& r : m_table.requests) {
                bool same = r.size() >= m_pending.size();
                for (size_t i = 0; same && i < m_pending.size(); ++i) same = r[i] == m_pending[i];
                prefix = prefix || same;
            }
            // Zel80 receiving 0x7D 0x7D 0x05: the second byte makes {7D,7D}, which begins no
            // request, so the first is dropped and {7D} stays; 0x05 then completes {7D,05}. An
            // empty m_pending counts as a prefix of any request, so the loop ends.
            if (prefix || m_pending.empty()) break;
            m_pending.erase(m_pending.begin());
        }
        // A request is taken as soon as it is whole, so no request of a table may be the beginning
        // of another; the longer one would never be reached.
        for (const HeadBytes& r : m_table.requests)
            if (r == m_pending) {
                // Recorded even when no reply is set, so a test can see requests that stay silent.
                m_requests.push_back(r);
                m_pending.clear();
                auto it = m_replies.find(std::string(r.begin(), r.end()));
                if (it != m_replies.end()) reply = it->second;
                break;
            }
    }
    if (!reply.empty()) Write(reply);
}

// ---- FrameHeadSim ---------------------------------------------------------------------

FrameHeadSim::FrameHeadSim() { Start(); }
FrameHeadSim::~FrameHeadSim() { Stop(); }

void FrameHeadSim::SetReading(std::function<int(int)> reading) {
    std::lock_guard<std::mutex> l(m_mutex);
    m_reading = std::move(reading);
}

std::vector<HeadBytes> FrameHeadSim::Frames() {
    std::lock_guard<std::mutex> l(m_mutex);
    return m_frames;
}

std::vector<int> FrameHeadSim::RangeRequests() {
    std::vector<int> out;
    // The list includes the value 0, which asks for the range without setting it, and frames that
    // Answer rejected.
    for (const HeadBytes& f : Frames())
        if (f[0] == 0x06) out.push_back(f[4]);
    return out;
}

void FrameHeadSim::ClearFrames() {
    std::lock_guard<std::mutex> l(m_mutex);
    m_frames.clear();
}

HeadBytes FrameHeadSim::WithCrc(HeadBytes reply, int from, int n) {
    // The CRC goes out low byte first. For the range reply, from 2 and n 4 cover 00 06 00 and the
    // range, and the 6 bytes become 8.
    const uint16_t crc = Serial::Crc16(reply.data() + from, n);
    reply.push_back(uint8_t(crc & 0xFF));
    reply.push_back(uint8_t(crc >> 8));
    return reply;
}

void FrameHeadSim::OnByte(uint8_t b, Parity p) {
    HeadBytes frame;
    {
        std::lock_guard<std::mutex> l(m_mutex);
        // The driver sends the address under mark parity and switches the
        // line back at once, without a handshake; on a pseudo-terminal this
        // side may read the byte after the switch, so an address byte between
        // frames counts as the address whatever parity it shows.
        if (p == Parity::Mark || (m_pending.empty() && !m_addressed && b == 125)) {
            // Another address under mark deselects the head, and the bytes that follow are ignored
            // until 125 comes again.
            m_addressed = b == 125;
            m_pending.clear();
            return;
        }
        if (!m_addressed) return;
        m_pending.push_back(b);
        if (m_pending.size() < 7) return;
        frame = m_pending;
        m_pending.clear();
        // One address is good for one frame; the next frame needs 125 again.
        m_addressed = false;
        m_frames.push_back(frame);
    }
    Answer(frame);
}

void FrameHeadSim::Answer(const HeadBytes& f) {
    // The CRC covers f[1] to f[4], without the function byte f[0], and arrives low byte first.
    const uint16_t crc = Serial::Crc16(f.data() + 1, 4);
    if (f[5] != (crc & 0xFF) || f[6] != (crc >> 8) || silent) return;
    HeadBytes reply;
    if (f[0] == 0x06 && f[1] == 0x00 && f[2] == 0x06 && f[3] == 0x00) {
        // A value outside 1 to 4 leaves the range alone, and the reply reports the current one.
        if (f[4] >= 1 && f[4] <= 4) range = f[4];
        reply = WithCrc({0x06, 0x04, 0x00, 0x06, 0x00, uint8_t(range.load())}, 2, 4);
    } else if (f[0] == 0x03 && f[1] == 0x00 && f[3] == 0x00 && f[4] == 0x02 && (f[2] == 0x07 || f[2] == 0x02)) {
        int value;
        if (f[2] == 0x07) {
            // The test's reading function runs while m_mutex is held, so it must not call Frames,
            // SetReading or ClearFrames on this head.
            std::lock_guard<std::mutex> l(m_mutex);
            value = m_reading(range);
        } else {
            value = temperatureCount;
        }
        // The default reading 30000 (0x7530) goes out as 0x75 0x30 in bytes 6 and 7; a temperature
        // count goes in bytes 4 and 5 instead.
        const uint8_t hi = uint8_t(value >> 8), lo = uint8_t(value);
        reply = f[2] == 0x07 ? WithCrc({0x03, 0x06, 0x00, 0x00, 0x00, 0x00, hi, lo}, 2, 6)
                             : WithCrc({0x03, 0x06, 0x00, 0x00, hi, lo, 0x00, 0x00}, 2, 6);
    } else {
        return;
    }
    // Inverting the last byte, the high half of the CRC, makes the CRC wrong whatever its value.
    if (badCrc) reply.back() ^= 0xFF;
    Write(reply);
}

// ---- replies --------------------------------------------------------------------------

HeadBytes Zel50Reply(float tad, uint8_t range, float ad) {
    HeadBytes r(9);
    MeterFloat(tad, r.data());
    r[4] = range;
    MeterFloat(ad, r.data() + 5);
    return r;
}

HeadBytes Lumo2000JReply(const char six[6], uint8_t first, uint8_t second) {
    HeadBytes r(8);
    r[0] = first;
    r[1] = second;
    // Copies exactly six characters, so the text needs no terminator.
    std::memcpy(r.data() + 2, six, 6);
    return r;
}

HeadBytes Zel80FluxReply(float ad, uint8_t range, uint8_t first) {
    HeadBytes r(10);
    r[0] = first;
    MeterFloat(12345.0f, r.data() + 1);  // a value the reading does not use
    MeterFloat(ad, r.data() + 5);
    // Range 3 gives 0xA3; a range above 15 would disturb the upper four bits.
    r[9] = uint8_t(0xA0 | range);
    return r;
}

HeadBytes Zel80TempReply(float x, uint8_t first) {
    HeadBytes r(10);
    r[0] = first;
    MeterFloat(x, r.data() + 2);
    return r;
}

HeadBytes Lumo2000FReading(float flux, uint8_t first) {
    uint32_t u;
    std::memcpy(&u, &flux, 4);
    // Highest byte first whatever the host's order: 1.0f (0x3F800000) follows the first byte as 3F
    // 80 00 00.
    return {first, uint8_t(u >> 24), uint8_t(u >> 16), uint8_t(u >> 8), uint8_t(u)};
}

}  // namespace sim
