/*
 * Runs the head's side of the dialogue on its own thread: wake on the address byte, answer it,
 * take a 7-byte frame, reply, and go back to sleep. Every exchange therefore needs a new address
 * byte. Tests steer it through atomics and read its counters while it runs; the frame list and the
 * word function are shared under m_mutex.
 */
#include "HeadSim.h"

#include <chrono>

namespace sim {

HeadSim::HeadSim() { m_thread = std::thread([this] { Run(); }); }

HeadSim::~HeadSim() {
    // The loop looks at m_stop between exchanges, so the join may wait for a frame read or a data
    // delay to finish.
    m_stop = true;
    m_thread.join();
}

void HeadSim::SetWord(std::function<uint16_t(int)> word) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_word = std::move(word);
}

std::vector<std::vector<uint8_t>> HeadSim::Frames() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_frames;
}

namespace {
bool Zeros(const std::vector<uint8_t>& f, size_t from) {
    for (size_t i = from; i < f.size(); ++i)
        if (f[i]) return false;
    return true;
}
bool RangeCode(uint8_t c) { return c == 1 || c == 2 || c == 4 || c == 8; }
}  // namespace

void HeadSim::Run() {
    while (!m_stop) {
        int b = m_pty.ReadByte(10);
        if (b < 0) continue;
        if (b != 0x36) continue;  // not our address: the head stays asleep
        ++m_wakeups;
        if (!m_pty.MarkParity()) {
            ++m_badParity;
            continue;
        }
        // One copy serves the whole exchange, so a mode changed midway applies from the next
        // wake-up.
        const Mode md = mode;
        if (md == Mode::Silent) continue;
        // 0xC9 is the bitwise complement of 0x36; EchoAddress sends the address back unchanged.
        uint8_t ans = md == Mode::EchoAddress ? 0x36 : 0xC9;
        m_pty.Write(&ans, 1);
        std::vector<uint8_t> f = m_pty.Read(7, 500);
        // A frame not complete in time is dropped without being recorded or counted as unknown.
        if (f.size() != 7) continue;
        // Counted but still answered: the address needs mark parity, the frame after it none.
        if (!m_pty.NoParity()) ++m_framesUnderParity;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_frames.push_back(f);
        }
        auto reply = [&](char letter, bool withWord, uint16_t w) {
            std::vector<uint8_t> r = {static_cast<uint8_t>(md == Mode::WrongLetter ? 'X' : letter)};
            if (withWord) {
                r.push_back(static_cast<uint8_t>(w));
                r.push_back(static_cast<uint8_t>(w >> 8));
            }
            m_pty.Write(r);
        };
        // The bytes a command does not use must be zero; otherwise the frame falls through to the
        // unknown count and gets no reply.
        if (f[0] == 0xB2 && (f[1] == 0x80 || f[1] == 0) && Zeros(f, 2)) reply('M', false, 0);
        else if (f[0] == 0xB8 && Zeros(f, 2)) reply('G', true, tempValue);
        else if (f[0] == 0xB9 && RangeCode(f[1]) && Zeros(f, 2)) reply('F', true, photoValue);
        else if (f[0] == 0xB1 && ((f[1] >= 1 && f[1] <= 200 && f[2] == 'Q') || (f[1] == 0x10 && f[2] == 'U')) && Zeros(f, 3))
            reply('N', false, 0);
        else if ((f[0] == 0xB5 || f[0] == 0xB7 || f[0] == 0xB4) && f[1] == 0x14 && f[2] == 0x04) {
            m_pty.Write(&f[0], 1);  // echo
            if (noBlock) continue;
            std::function<uint16_t(int)> word;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                // Copied so that the lock is not held during the 1044 calls, which leaves the
                // test's function free to call SetWord or Frames.
                word = m_word;
            }
            std::vector<uint8_t> block;
            for (int i = 0; i < 1044; ++i) {
                uint16_t w = word(i);
                // Low byte first: the default first word 777 is 0x0309 and goes out as 09 03.
                block.push_back(static_cast<uint8_t>(w));
                block.push_back(static_cast<uint8_t>(w >> 8));
            }
            const int stall = stallAfter;
            // The full block is 2088 bytes; a stall at or beyond that changes nothing, and 0 sends
            // no data after the echo.
            if (stall >= 0 && static_cast<size_t>(stall) < block.size()) block.resize(static_cast<size_t>(stall));
            std::this_thread::sleep_for(std::chrono::milliseconds(dataDelayMs.load()));
            m_pty.Write(block);
        } else {
            ++m_unknown;
        }
    }
}

}  // namespace sim
