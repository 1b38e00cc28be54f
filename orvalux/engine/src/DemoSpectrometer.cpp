/*
 * Produces made-up spectra: Sample draws a rising sine curve on a base of 10000 that grows with
 * time and is capped at 65535, while the request form of Sample goes to COrvaHead when m_bHead is
 * set.
 */
#include "DemoSpectrometer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>

#include "SpecEngine.h"

int CDemoSpec::Open(int* pixels, int* fullScale) {
    *pixels = m_bHead ? (m_nPixNum = 1024) : 2048;
    *fullScale = 65536;
    return 1;
}

int CDemoSpec::Sample(const SampleRequest& request, float* data, int* saturated) {
    return m_bHead ? COrvaHead::Sample(request, data, saturated) : 1;
}

int CDemoSpec::Sample(int, int, int, float time, float* data, int, int*) {
    const int n = std::clamp(m_nPixNum, 0, kMaxPix);
    for (int i = 0; i < n; ++i) {
        // With time 10 the curve climbs from 10000 at the first pixel to about 18090 at the last;
        // the inner max avoids dividing by zero for one pixel.
        const double v = time * 1000.0 * std::sin(0.3 * M_PI * i / std::max(n - 1, 1)) + 10000.0;
        data[i] = float(std::min(v, 65535.0));
    }
    return 1;
}

int CDemoSpec::SamplePH(int, float* value) {
    *value = 0;
    return 1;
}

int CDemoSpec::ProbeSerial(float* value) {
    DeviceSleep(500);
    std::srand(unsigned(std::time(nullptr)));
    *value = float(100.0 + (std::rand() % 32768) * 0.006103702);
    return 1;
}
