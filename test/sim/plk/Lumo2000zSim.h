#pragma once
// The LUMO2000Z photometer: 0xC8 is answered with 0x37, the measuring state
// and the reading as six characters.
#include <atomic>
#include <string>

#include "PtyDevice.h"

namespace sim {

class Lumo2000zSim : public PtyDevice {
public:
    Lumo2000zSim(int state, std::string reading) : m_state(state), m_reading(std::move(reading)) { Start(); }
    ~Lumo2000zSim() override { Stop(); }
    std::atomic<bool> silent{false};
    std::atomic<bool> wrongCode{false};
    std::atomic<int> replyLength{9};

protected:
    void OnByte(uint8_t b, Parity) override;

private:
    int m_state;
    std::string m_reading;
};

}  // namespace sim
