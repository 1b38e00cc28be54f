/*
 * Alternates between two states: outside a frame a known letter is recorded and answered, and a
 * properly answered 'T' switches to collecting the settings frame, which ends at '/'. Items are
 * recorded before the answer is written, so a program that has its answer can already be checked
 * through Sent.
 */
#include "BallastSim.h"

#include <chrono>
#include <thread>

namespace sim {

// 0-3 power 36.0, 7-9 250, 11-14 voltage 99.5, 16-20 current 430.0 mA,
// 23-27 power 35.80, 29-32 25.0, 33-37 power factor 0.980.
const std::string BallastSim::kReply = "36.0   250 99.5 430.0  35.80 25.00.980";

std::vector<std::string> BallastSim::Sent() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sent;
}

void BallastSim::ClearSent() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sent.clear();
}

int BallastSim::Count(const std::string& item) {
    int n = 0;
    // Sent returns a copy, so the mutex is free again while the items are compared.
    for (const std::string& s : Sent()) n += s == item;
    return n;
}

void BallastSim::Record(const std::string& item) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sent.push_back(item);
}

void BallastSim::OnByte(uint8_t b, Parity) {
    const auto pause = [](int ms) {
        if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    };
    // Tested first because letters inside a frame are data: an 'S' there is no command.
    if (m_inFrame) {
        m_frame += static_cast<char>(b);
        if (b != '/') return;
        m_inFrame = false;
        Record(m_frame);
        // Read once, so a test that changes the reply meanwhile cannot mix two kinds in one
        // answer.
        const Reply r = reply;
        if (r != Reply::Pieces) pause(replyDelayMs);
        switch (r) {
            case Reply::Done: Write(kReply); break;
            case Reply::Failed: Write(std::string("F")); break;
            case Reply::ByHand: Write(std::string("B")); break;
            case Reply::BadCurrent: Write(std::string("P")); break;
            case Reply::Silent: break;
            case Reply::Short: Write(kReply.substr(0, 37)); break;
            case Reply::Pieces:
                Write(kReply.substr(0, 20));
                pause(replyDelayMs);
                Write(kReply.substr(20));
                break;
        }
        return;
    }
    static const std::string kLetters = "TSRANG";
    if (kLetters.find(static_cast<char>(b)) == std::string::npos) return;
    Record(std::string(1, static_cast<char>(b)));
    const Letters l = letters;
    if (l == Letters::Silent) return;
    WriteByte(l == Letters::Complement ? static_cast<uint8_t>(~b) : b);
    // After a wrong answer to 'T' no frame is awaited, and the next byte is again taken as a
    // letter.
    if (l != Letters::Complement) return;
    if (b == 'T') {
        m_inFrame = true;
        m_frame.clear();
    } else if (b == 'G') {
        Write(kReply);
    }
}

}  // namespace sim
