#pragma once
// The demonstration spectrometer: the device the engine drives in demo mode
// (g_bDemo), in place of whichever device the type text names, behind the same
// interface. It touches nothing and answers with the fixed or synthetic values
// of demo mode, so each engine operation keeps one path.
//
// Standing in for the head it is a head whose scan, wheel, photometer, probe,
// temperature sensor and cooler are synthetic; the head's multi-filter
// sampling, its segments and status texts run unchanged on the synthetic scans.
#include "SpecDevices.h"

class CDemoSpec : public COrvaHead {
public:
    explicit CDemoSpec(CSpecEngine* engine) : COrvaHead(engine) {}

    // The device it stands in for: the head, or one of the two fast spectrometers.
    void StandIn(bool head) { m_bHead = head; }

    // 1024 pixels for the head, 2048 for the others; full scale 65536.
    int Open(int* pixels, int* fullScale) override;
    // The head's sampling on synthetic scans; the others answer 1 and leave the data.
    int Sample(const SampleRequest& request, float* data, int* saturated) override;
    // A synthetic scan: pixel i of n is time x 1000 x sin(0.3 pi i / (n - 1)) + 10000, at most 65535.
    int Sample(int ccdMode, int mode, int sensIndex, float time, float* data, int trigger, int* saturated) override;
    int SeleColor(int position, int home) override { return 1; }
    int SamplePH(int range, float* value) override;             // 0
    int TestTemperature(int sensorType, int count, float* temperature, int* ad) override { return 1; }
    int SetCool(int on) override { return 1; }
    int ProbeSerial(float* value) override;                     // 100 to 300 after 500 ms

private:
    bool m_bHead = true;
};
