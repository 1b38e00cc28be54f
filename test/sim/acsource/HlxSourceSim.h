#pragma once
// An HLX source on its protocol (frames end with '/'): 'S' sets range, volts
// and frequency and is refused (answered 'S') while the output is on; 'O'
// and 'R' switch the output on and off; 'G' reads voltage, frequency,
// current, power and power factor as text. As a reference meter its voltage
// may follow another source.
#include <functional>

#include "AcSourceSim.h"

namespace sim {

class HlxSourceSim : public AcSourceSim {
public:
    explicit HlxSourceSim(int address = 101);
    ~HlxSourceSim() override { Stop(); }

    bool OutputOn() const;
    // The volts the 'G' reading reports come from this function when set
    // (a meter watching another source's output), else from the setting
    // while the output is on.
    void FollowVolts(std::function<float()> volts);
    // Resets answered before the source falls silent on 'R' (-1: all).
    std::atomic<int> resetsToAnswer{-1};

protected:
    bool Complete(const std::string& frame) const override;
    void OnFrame(const std::string& frame) override;

private:
    bool m_on = false;
    float m_volts = 0, m_hertz = 50;
    std::function<float()> m_follow;
};

}  // namespace sim
