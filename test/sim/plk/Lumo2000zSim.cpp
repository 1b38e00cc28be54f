/*
 * Answers 0xC8 under any parity; a short reading is padded with zeros, a long one cut at six
 * characters, before replyLength cuts or extends the reply.
 */
#include "Lumo2000zSim.h"

#include <vector>

namespace sim {

void Lumo2000zSim::OnByte(uint8_t b, Parity) {
    if (b != 0xC8 || silent) return;
    std::vector<uint8_t> r(9, 0);
    r[0] = wrongCode ? 0xC8 : 0x37;
    r[1] = static_cast<uint8_t>(m_state);
    for (size_t i = 0; i < 6 && i < m_reading.size(); ++i) r[2 + i] = static_cast<uint8_t>(m_reading[i]);
    r.resize(static_cast<size_t>(replyLength.load()));
    Write(r);
}

}  // namespace sim
