/*
 * Reads spectra from the ORVA head, singly or averaged, and moves its colour filter. While g_bDemo
 * is set, calls go to the engine's demo object; otherwise Sample uses the bus functions and the
 * filter and photometer calls go to the base class.
 */
#include "talvex/OrvaHead.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "SpecEngine.h"

namespace talvex {

COrvaHead::COrvaHead(::CSpecEngine* engine) : ::COrvaHead(engine), m_pEngine(engine) { m_iMovePauseMs = 0; }

int COrvaHead::Sample(int ccdMode, int mode, int sensIndex, float time, float* data, int trigger, int* saturated) {
    if (sensIndex < 0 || sensIndex > 3) return 0;
    if (g_bDemo) return m_pEngine->m_Demo.Sample(ccdMode, mode, sensIndex, time, data, trigger, saturated);
    // The head's gain mode of each sensitivity index: CCD mode 64, then the others.
    static const int kGainMode[2][4] = {{3, 1, 2, 2}, {3, 1, 0, 2}};
    const OrvaBusApi& bus = OrvaBus();
    if (!bus.Sample) return 0;
    const bool ccd64 = ccdMode == 64;
    // The clamp comes before the rounding so that the milliseconds fit an int; 12.6 becomes 13.
    const int ms = int(std::lround(std::clamp(double(time), 0.0, 1e9)));
    return bus.Sample(trigger, ccd64 ? 0 : 1, kGainMode[ccd64 ? 0 : 1][sensIndex], ms, data, saturated);
}

int COrvaHead::SampleAverage(int ccdMode, int mode, int sensIndex, float time, int scans, float* out, int trigger,
                             int* saturated, int filter) {
    if (filter) {
        // This case reports success without a scan and leaves out as it was.
        if (mode == 1 && trigger == 0) return 1;
        if (!SeleColor(1, 0)) return 0;
    }
    const int n = std::clamp(m_nPixNum, 0, kMaxPix);
    const int count = std::max(scans, 1);
    // Sample is not told the pixel count, so scan has room for kMaxPix even when fewer are summed.
    // The sums stay apart from out, which is written only after every scan has succeeded.
    std::vector<float> sum(size_t(n), 0.0f), scan(size_t(kMaxPix), 0.0f);
    for (int s = 0; s < count; ++s) {
        if (!Sample(ccdMode, mode, sensIndex, time, scan.data(), trigger, saturated)) return 0;
        for (int i = 0; i < n; ++i) sum[size_t(i)] += scan[size_t(i)];
    }
    for (int i = 0; i < n; ++i) out[i] = sum[size_t(i)] / float(count);
    return 1;
}

int COrvaHead::SeleColor(int filter, int home) {
    if (g_bDemo) return m_pEngine->m_Demo.SeleColor(filter, home);
    return ::COrvaHead::SeleColor(filter, home);
}

int COrvaHead::SamplePH(int range, float* value) {
    if (g_bDemo) return m_pEngine->m_Demo.SamplePH(range, value);
    return ::COrvaHead::SamplePH(range, value);
}

}  // namespace talvex
