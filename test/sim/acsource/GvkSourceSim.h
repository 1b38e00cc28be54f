#pragma once
// A GVK source on its service protocol (frames end with 0xFF). Its output
// follows a known straight line per frequency group and range: a 'D' frame
// with DA value d drives the output to (d - B) / K volts, so a calibration
// against it must find K and B. 'S' sets the volts directly and is refused
// (answered 'S') while the output is on; 'T' reads the output back; 'E' and
// 'W' move the stored coefficient block.
#include "AcSourceSim.h"
#include "gvk/Gvk.h"

namespace sim {

class GvkSourceSim : public AcSourceSim {
public:
    explicit GvkSourceSim(int address = 67);
    ~GvkSourceSim() override { Stop(); }

    // The source's own line, DA = volts * K + B, of a group and range.
    static double TrueK(int group, int range) { return (range == 0 ? 400.0 : 200.0) * (1.0 + 0.01 * group); }
    static double TrueB(int group, int range) { return -120.0 + 15.0 * group + 7.0 * range; }
    // The group of a frequency: 50, 250, 350 or 400 Hz (the nearest).
    static int GroupOf(float hertz);

    bool OutputOn() const;
    float OutputVolts() const;  // 0 while the output is off
    gvk::Coefficients Stored() const;
    void SetStored(const gvk::Coefficients& c);
    // The next n 'D' frames are answered by a wrong byte.
    std::atomic<int> refuseDa{0};

protected:
    bool Complete(const std::string& frame) const override;
    void OnFrame(const std::string& frame) override;

private:
    bool m_on = false;
    int m_range = 1;
    float m_hertz = 50, m_volts = 0;
    gvk::Coefficients m_stored{};
};

}  // namespace sim
