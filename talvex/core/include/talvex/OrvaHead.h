#pragma once
// Talvex's wrapper of the ORVA-2000 head: the engine's head wrapper in the
// form Talvex drives it. It samples with its own table of the head's gain
// modes, averages scans with an optional move to the light filter first, moves
// the filter wheel with only the 200 ms pause, and stands in for the demo head
// in demo mode. Everything else (the photometer reading, the cached filter
// position, the serial probe) is the shared wrapper's.
#include "SpecDevices.h"


namespace talvex {

class COrvaHead : public ::COrvaHead {
public:
    explicit COrvaHead(::CSpecEngine* engine);

    // One scan: ORVA_Sample(trigger, p2, p3, time rounded to whole ms) with
    // p2 = 0 for CCD mode 64 and 1 otherwise and p3 from the sensitivity
    // index (0-3; another index fails without a call).
    int Sample(int ccdMode, int mode, int sensIndex, float time, float* data, int trigger, int* saturated) override;
    // The mean of `scans` scans pixel by pixel. With `filter` set, sampling
    // mode 1 without trigger returns 1 at once, and otherwise the wheel first
    // goes to filter 1 (a failed move fails). A failed scan fails.
    int SampleAverage(int ccdMode, int mode, int sensIndex, float time, int scans, float* out, int trigger,
                      int* saturated, int filter);
    int SeleColor(int filter, int home) override;
    int SamplePH(int range, float* value) override;

private:
    ::CSpecEngine* m_pEngine;
};

}  // namespace talvex
