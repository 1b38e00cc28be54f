/*
 * Plays an AC source that is addressed under mark parity and then takes one command letter per
 * handshake. OnByte sorts the bytes: an address byte resets the exchange, the byte after a
 * matching one goes to OnLetter, and later ones go to OnData until the next address. Every answer
 * passes through Reply, which can hold it back or pace it. The exchange state belongs to the
 * device thread, while the command list and the reading are shared with tests under m_stateMutex.
 */
#include "RvzSourceSim.h"

#include <chrono>
#include <cstring>
#include <thread>

namespace sim {
namespace {

double NowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

uint8_t Complement(char letter) { return static_cast<uint8_t>(~static_cast<uint8_t>(letter)); }

bool HasFrame(char letter) {
    return letter == 'D' || letter == 'T' || letter == 'Z' || letter == 'U' || letter == 'I' || letter == 'X';
}

}  // namespace

RvzSourceSim::RvzSourceSim(int address) : m_address(address), m_start(NowMs()) {
    // The reading must exist before Start, because a 'G' can be answered as soon as the thread
    // runs.
    SetReading("220.5", "0.250", "55.12", "0.925");
    Start();
}

void RvzSourceSim::SetReading(const std::string& u, const std::string& i, const std::string& p, const std::string& pf,
                              char alarm) {
    // Each field is padded or cut to five characters, so the reply is always 1 + 4 * (1 + 5) = 25
    // bytes: the defaults give "0:220.5:0.250:55.12:0.925".
    auto five = [](std::string s) {
        s.resize(5, ' ');
        return s;
    };
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_reply = std::string(1, alarm) + ":" + five(u) + ":" + five(i) + ":" + five(p) + ":" + five(pf);
}

std::vector<RvzSourceSim::Command> RvzSourceSim::Commands() const {
    std::lock_guard<std::mutex> lock(m_stateMutex);
    return m_commands;
}

std::string RvzSourceSim::Letters() const {
    std::string s;
    for (const Command& c : Commands()) s += c.letter;
    return s;
}

void RvzSourceSim::ClearCommands() {
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_commands.clear();
}

void RvzSourceSim::HoldReplies(bool hold) {
    {
        std::lock_guard<std::mutex> lock(m_holdMutex);
        m_hold = hold;
    }
    m_holdCv.notify_all();
}

void RvzSourceSim::Reply(const void* data, size_t n) {
    {
        std::unique_lock<std::mutex> lock(m_holdMutex);
        // Waiting here blocks the device thread, so further bytes from the program stay queued and
        // unlogged. After ten seconds the reply leaves even if still held.
        if (m_hold) {
            m_holding = true;
            m_holdCv.wait_for(lock, std::chrono::seconds(10), [this] { return !m_hold; });
            m_holding = false;
        }
    }
    // Each byte is sent after its own line time: at 9600 baud 10,000,000 / 9600 gives 1041
    // microseconds. A rate of 0 sends the block at once.
    const int rate = baud;
    if (rate <= 0) {
        Write(data, n);
        return;
    }
    // One start bit, eight data bits, one stop bit.
    const auto perByte = std::chrono::microseconds(10'000'000 / rate);
    const uint8_t* d = static_cast<const uint8_t*>(data);
    for (size_t k = 0; k < n; ++k) {
        std::this_thread::sleep_for(perByte);
        Write(d + k, 1);
    }
}

bool RvzSourceSim::Refuses(char letter) const {
    const char only = refuseOnly;
    return only == 0 || only == letter;
}

// Measures quiet from the last byte OnByte took, not from the last reply, so a true result does
// not mean that a held or paced answer has gone out.
bool RvzSourceSim::WaitIdle(int quietMs) const {
    const double until = NowMs() + 2000;
    while (NowMs() - m_lastByte < quietMs) {
        if (NowMs() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

void RvzSourceSim::OnByte(uint8_t b, Parity p) {
    m_lastByte = NowMs();
    if (p == Parity::Mark) {
        // Any address byte, even another device's, ends the current command; without a match the
        // bytes that follow are neither recorded nor answered. Address 27 (0x1B) is answered with
        // 0xE4.
        m_addressed = false;
        m_letter = 0;
        if (b != m_address || fault == Fault::NoAddressReply || fault == Fault::Silent) return;
        const uint8_t r = static_cast<uint8_t>(~b);
        Reply(&r, 1);
        m_addressed = true;
        return;
    }
    if (p != Parity::Space) ++m_wrongParity;
    if (m_addressed) {
        m_addressed = false;  // one command per handshake
        OnLetter(static_cast<char>(b));
    } else if (m_letter) {
        OnData(b);
    }
}

void RvzSourceSim::OnLetter(char letter) {
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        // Recorded before any fault applies, so tests also see refused and unanswered commands.
        m_commands.push_back({letter, {}, NowMs() - m_start});
    }
    m_letter = letter;
    m_frameDone = false;
    m_data.clear();
    if (letter == 'M') ++m_remote;
    if (letter == 'E') ++m_local;
    if (letter == 'G') ++m_readings;
    const Fault f = fault;
    // Silent already blocks the handshake, so this matters only when the fault is set between the
    // address and the letter.
    if (f == Fault::Silent) return;

    const bool refusable = std::strchr("DSMEZPO", letter) != nullptr;
    if (refusable && (f == Fault::Refuse || f == Fault::RefuseNoCode) && Refuses(letter)) {
        const uint8_t r[2] = {'E', refuseCode};
        Reply(r, f == Fault::Refuse ? 2 : 1);
        // Forgetting the letter makes OnData skip whatever the program still sends for the refused
        // command.
        m_letter = 0;
        return;
    }
    const uint8_t ack = f == Fault::WrongAck ? static_cast<uint8_t>(letter) : Complement(letter);
    switch (letter) {
        case 'S':
            m_outputOn = true;
            Reply("OK\r");
            break;
        case 'M':
        case 'E':
            m_inRemote = letter == 'M';
            Reply(&ack, 1);
            break;
        case 'R':
            m_outputOn = false;
            Reply(&ack, 1);
            break;
        case 'G': {
            Reply(&ack, 1);
            // A wrong acknowledgement ends the exchange, with no reading behind it.
            if (f == Fault::WrongAck) break;
            std::string reply;
            {
                // The reply is copied so that the lock is not kept while Reply waits or paces,
                // which would block SetReading and Commands.
                std::lock_guard<std::mutex> lock(m_stateMutex);
                reply = m_reply;
            }
            if (f == Fault::ShortReading) reply.resize(20);
            Reply(reply);
            break;
        }
        default:
            // Letters with data ('D' 'T' 'Z' 'U' 'I' 'X' 'C' 'H' 'P' 'O') and
            // the calibration modes are acknowledged alike; unknown letters are not.
            if (std::strchr("DTZUIXCHPOABJF", letter)) Reply(&ack, 1);
            break;
    }
}

void RvzSourceSim::OnData(uint8_t b) {
    m_data += static_cast<char>(b);
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        // The list may be empty if a test cleared it in the middle of a command.
        if (!m_commands.empty()) m_commands.back().data = m_data;
    }
    // Only the first '/' of a framed command triggers an answer; later bytes are still recorded.
    // Letters without a frame just collect their data.
    if (!HasFrame(m_letter) || m_frameDone || b != '/') return;
    m_frameDone = true;
    if (fault == Fault::Silent) return;
    if (m_letter == 'U' || m_letter == 'I' || m_letter == 'X') {
        Reply(m_data);  // seven bytes back: the value as taken
        return;
    }
    if (fault == Fault::RefuseFrame && Refuses(m_letter)) {
        const uint8_t r[3] = {'E', refuseCode, '\r'};
        Reply(r, 3);
        return;
    }
    Reply("OK\r");
}

}  // namespace sim
