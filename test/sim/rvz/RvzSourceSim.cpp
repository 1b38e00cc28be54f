#include "RvzSourceSim.h"

namespace sim {

RvzSourceSim::RvzSourceSim(int address) : m_address(address) {
    SetReading("220.5", "0.250", "55.12", "0.925");
    Start();
}

void RvzSourceSim::SetReading(const std::string& u, const std::string& i, const std::string& p, const std::string& pf,
                              char alarm) {
    auto five = [](std::string s) {
        s.resize(5, ' ');
        return s;
    };
    std::lock_guard<std::mutex> lock(m_readingMutex);
    m_reply = std::string(1, alarm) + ":" + five(u) + ":" + five(i) + ":" + five(p) + ":" + five(pf);
}

void RvzSourceSim::OnByte(uint8_t b, Parity p) {
    if (p == Parity::Mark) {
        m_addressed = false;
        if (b != m_address || fault == Fault::NoAddressReply || fault == Fault::Silent) return;
        uint8_t r = static_cast<uint8_t>(~b);
        Write(&r, 1);
        m_addressed = true;
        return;
    }
    if (!m_addressed) return;
    if (p != Parity::Space) ++m_wrongParity;
    m_addressed = false;  // one command per handshake
    if (b == 'M') ++m_remote;
    if (b == 'E') ++m_local;
    if (b == 'G') ++m_readings;
    if (fault == Fault::Silent) return;
    if (b == 'M' || b == 'E') {
        if (fault == Fault::Refuse || fault == Fault::RefuseNoCode) {
            uint8_t r[2] = {'E', refuseCode};
            Write(r, fault == Fault::Refuse ? 2 : 1);
        } else {
            uint8_t r = static_cast<uint8_t>(~b);
            Write(&r, 1);
        }
    } else if (b == 'G') {
        uint8_t ack = fault == Fault::WrongAck ? 'G' : static_cast<uint8_t>(~'G');
        Write(&ack, 1);
        if (fault == Fault::WrongAck) return;
        std::string reply;
        {
            std::lock_guard<std::mutex> lock(m_readingMutex);
            reply = m_reply;
        }
        if (fault == Fault::ShortReading) reply.resize(20);
        Write(reply.data(), reply.size());
    }
}

}  // namespace sim
