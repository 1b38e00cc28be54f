/*
 * Answers the text protocol: OnFrame updates volts, frequency and the output switch under
 * m_stateMutex, then acknowledges with the mutex released. A reading is built from that state, or
 * from the followed function when one is set. Frames of the wrong length for 'S' and 'A' get no
 * answer.
 */
#include "HlxSourceSim.h"

#include <cstdlib>

#include "hlx/Hlx.h"

namespace sim {

HlxSourceSim::HlxSourceSim(int address) : AcSourceSim(address, 64) { Start(); }

bool HlxSourceSim::OutputOn() const {
    std::lock_guard<std::mutex> lock(m_stateMutex);
    return m_on;
}

void HlxSourceSim::FollowVolts(std::function<float()> volts) {
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_follow = std::move(volts);
}

bool HlxSourceSim::Complete(const std::string& frame) const { return frame.back() == '/'; }

void HlxSourceSim::OnFrame(const std::string& frame) {
    const char letter = frame[0];
    std::unique_lock<std::mutex> lock(m_stateMutex);
    switch (letter) {
        case 'S':
            if (frame.size() != 18) return;
            if (m_on && fault == Fault::None) {
                lock.unlock();
                Write("S");  // refused while the output is on
                return;
            }
            m_volts = std::strtof(frame.substr(4, 5).c_str(), nullptr);
            m_hertz = std::strtof(frame.substr(12, 5).c_str(), nullptr);
            break;
        case 'O': m_on = true; break;
        case 'F': m_on = false; break;
        case 'R':
            // A count of 2 answers two resets and then ignores the rest, leaving the output as it
            // was; -1 is never counted down.
            if (resetsToAnswer == 0) return;
            if (resetsToAnswer > 0) --resetsToAnswer;
            m_on = false;
            break;
        case 'A':
            if (frame.size() != 5) return;
            lock.unlock();
            // The new address holds from the acknowledgement on.
            if (fault == Fault::None) SetAddress(std::atoi(frame.substr(2, 2).c_str()));
            Ack('A');
            return;
        case 'G': {
            // The followed function runs with m_stateMutex held, so it must not call this source's
            // own OutputOn, which would lock the same mutex again.
            const float volts = m_follow ? m_follow() : (m_on ? m_volts : 0.0f);
            const float amps = volts / 400.0f;
            std::string reply(hlx::kReadingBytes - 1, ' ');
            // Positions count from 0 over the whole answer, acknowledgement included, hence the
            // minus one. Cutting to five characters keeps a long number from shifting the fields
            // after it.
            auto put = [&reply](size_t at, const std::string& field) { reply.replace(at - 1, 5, field.substr(0, 5)); };
            // Fewer decimals from 100 V on keep the field at five characters: 99.50, but 230.0.
            put(3, Fixed(volts, 5, volts < 100 ? 2 : 1, '0'));
            put(11, Fixed(m_hertz, 5, 2, '0'));
            put(19, Fixed(amps, 5, 3, '0'));
            put(27, Fixed(volts * amps * 0.98, 5, 1, '0'));
            put(35, Fixed(volts > 0 ? 0.98 : 0.0, 5, 3, '0'));
            lock.unlock();
            Ack('G');
            SendReply(reply);
            return;
        }
        default: break;
    }
    lock.unlock();
    Ack(letter);
}

}  // namespace sim
