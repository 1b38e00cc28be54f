/*
 * Runs the exchange one byte at a time: a mark-parity byte that equals the address is answered and
 * opens the source for a single frame, which Complete or the size limit ends. The frame is logged
 * under its own mutex before OnFrame is called, so the tests also see commands that a fault leaves
 * unanswered.
 */
#include "AcSourceSim.h"

namespace sim {

void AcSourceSim::OnByte(uint8_t b, Parity p) {
    if (p == Parity::Mark) {
        m_addressed = false;
        m_frame.clear();
        if (b != m_address || fault == Fault::NoAddressReply) return;
        const uint8_t r = static_cast<uint8_t>(~b);
        WriteByte(r);
        m_addressed = true;
        return;
    }
    if (!m_addressed) return;
    if (p != Parity::Space) ++m_wrongParity;
    m_frame += static_cast<char>(b);
    // A frame that never completes is handed on at m_maxFrame bytes, which keeps the buffer
    // bounded.
    if (!Complete(m_frame) && m_frame.size() < m_maxFrame) return;
    const std::string frame = m_frame;
    m_frame.clear();
    m_addressed = false;  // one command a handshake
    {
        std::lock_guard<std::mutex> lock(m_framesMutex);
        m_frames.push_back(frame);
    }
    if (fault == Fault::Silent) return;
    OnFrame(frame);
}

void AcSourceSim::Ack(char letter) {
    // For 'S', 0x53, the normal answer is 0xAC.
    uint8_t r = static_cast<uint8_t>(~static_cast<uint8_t>(letter));
    if (fault == Fault::Echo) r = static_cast<uint8_t>(letter);
    if (fault == Fault::WrongByte) r = 0x00;
    WriteByte(r);
}

void AcSourceSim::SendReply(std::string reply) {
    if (fault == Fault::ShortReply && reply.size() > 5) reply.resize(reply.size() - 5);
    Write(reply);
}

std::vector<std::string> AcSourceSim::Frames() const {
    std::lock_guard<std::mutex> lock(m_framesMutex);
    return m_frames;
}

std::string AcSourceSim::LastFrame() const {
    std::lock_guard<std::mutex> lock(m_framesMutex);
    return m_frames.empty() ? std::string() : m_frames.back();
}

int AcSourceSim::Count(char letter) const {
    std::lock_guard<std::mutex> lock(m_framesMutex);
    int n = 0;
    for (const auto& f : m_frames)
        if (!f.empty() && f[0] == letter) ++n;
    return n;
}

}  // namespace sim
