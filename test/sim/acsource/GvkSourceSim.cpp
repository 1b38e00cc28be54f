/*
 * Plays the source's side of each command: the base class delivers a whole frame, OnFrame changes
 * the output state or the stored coefficients under m_stateMutex, then answers. Calibration values
 * pass through the source's own line, while the stored coefficients are only kept and returned and
 * never affect the output. Each path that answers releases the mutex before writing, so a test
 * reading the state does not wait on the terminal.
 */
#include "GvkSourceSim.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace sim {
namespace {

// Shifts rather than copies the bytes out, so the order is high byte first on any host: 50.0f is
// 0x42480000 and goes out as 42 48 00 00.
void PutBe(float v, char* out) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    for (int i = 0; i < 4; ++i) out[i] = static_cast<char>(u >> (24 - 8 * i));
}

}  // namespace

GvkSourceSim::GvkSourceSim(int address) : AcSourceSim(address, 80) {
    for (int g = 0; g < gvk::kGroups; ++g)
        for (int r = 0; r < gvk::kRanges; ++r) m_stored.k[g][r] = 1.0f, m_stored.b[g][r] = 0.0f;
    // Started last, so that the coefficients are filled in before the first command can arrive.
    Start();
}

int GvkSourceSim::GroupOf(float hertz) {
    static const float kHertz[gvk::kGroups] = {50, 250, 350, 400};
    int best = 0;
    // The strict comparison gives a tie to the lower group: 300 Hz lies 50 from both 250 and 350
    // and stays in group 1.
    for (int g = 1; g < gvk::kGroups; ++g)
        if (std::fabs(hertz - kHertz[g]) < std::fabs(hertz - kHertz[best])) best = g;
    return best;
}

bool GvkSourceSim::OutputOn() const {
    std::lock_guard<std::mutex> lock(m_stateMutex);
    return m_on;
}

float GvkSourceSim::OutputVolts() const {
    std::lock_guard<std::mutex> lock(m_stateMutex);
    return m_on ? m_volts : 0.0f;
}

gvk::Coefficients GvkSourceSim::Stored() const {
    std::lock_guard<std::mutex> lock(m_stateMutex);
    return m_stored;
}

void GvkSourceSim::SetStored(const gvk::Coefficients& c) {
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_stored = c;
}

bool GvkSourceSim::Complete(const std::string& frame) const {
    // The download frame carries binary data, which may hold the end byte.
    if (frame[0] == 'W') return frame.size() == 3 + gvk::kBlockBytes;
    // Any other frame ends at the end byte. The caller appends a byte before asking, so the frame
    // is never empty here.
    return static_cast<uint8_t>(frame.back()) == gvk::kEnd;
}

void GvkSourceSim::OnFrame(const std::string& frame) {
    const char letter = frame[0];
    std::unique_lock<std::mutex> lock(m_stateMutex);
    switch (letter) {
        case 'S':
        case 'D': {
            if (frame.size() != 18) return;  // a frame of another shape is no command
            if (letter == 'S' && m_on && fault == Fault::None) {
                lock.unlock();
                Write("S");  // refused while the output is on
                return;
            }
            if (letter == 'D' && refuseDa > 0) {
                --refuseDa;
                lock.unlock();
                // Zero is neither the letter 'D' nor its complement 0xBB, so it cannot pass for an
                // answer.
                Write(std::string(1, '\0'));
                return;
            }
            const int range = frame[2] - '0';
            const float value = std::strtof(frame.substr(4, 5).c_str(), nullptr);
            m_range = range;
            m_hertz = std::strtof(frame.substr(12, 5).c_str(), nullptr);
            if (letter == 'S') {
                m_volts = value;
            } else {
                const int g = GroupOf(m_hertz);
                // Solves DA = volts * K + B for the volts. At 50 Hz in range 0, K is 400 and B is
                // -120, so a DA value of 39880 gives 40000 / 400 = 100 V. A value below B is held
                // at 0 V.
                m_volts = static_cast<float>(std::max(0.0, (value - TrueB(g, range)) / TrueK(g, range)));
            }
            break;
        }
        case 'R': m_on = false, m_volts = 0; break;
        case 'O': m_on = true; break;
        case 'F': m_on = false; break;
        case 'W': {
            m_stored = gvk::DecodeBlock(reinterpret_cast<const uint8_t*>(frame.data()) + 2);
            break;
        }
        case 'E': {
            uint8_t block[gvk::kBlockBytes];
            gvk::EncodeBlock(m_stored, block);
            lock.unlock();
            Ack('E');
            SendReply(std::string(reinterpret_cast<const char*>(block), gvk::kBlockBytes));
            return;
        }
        case 'T': {
            const float volts = m_on ? m_volts : 0.0f;
            // The load acts as 400 ohms: 200 V draws 0.5 A, reported as 98 W with the factor 0.98.
            const float amps = volts / 400.0f;
            // One byte short of the full reading, because the acknowledgement sent first counts as
            // its first byte.
            std::string reply(gvk::kMeasureBytes - 1, ' ');
            PutBe(m_hertz, &reply[3]);
            PutBe(volts, &reply[10]);
            PutBe(amps, &reply[17]);
            PutBe(volts * amps * 0.98f, &reply[24]);
            lock.unlock();
            Ack('T');
            SendReply(reply);
            return;
        }
        case 'A':
            if (frame.size() == 4) {
                lock.unlock();
                // The new address holds from the acknowledgement on.
                if (fault == Fault::None) SetAddress(static_cast<uint8_t>(frame[2]));
                Ack('A');
                return;
            }
            break;
        default: break;  // anything else: acknowledged, nothing changes
    }
    lock.unlock();
    Ack(letter);
}

}  // namespace sim
