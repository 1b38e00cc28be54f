#pragma once
// Mode-coefficient calibration: one steady lamp measured in the
// high-sensitivity range (0) and the low-sensitivity range (1), each at its
// own automatic integration time, and the two signal spectra stored point by
// point in "CAL\Att_K.dat" for the engine's high/low-gain function.
#include <string>
#include <vector>

#include "SpecData.h"
#include "calib/CalRun.h"

class CSpecEngine;

namespace calib {

inline constexpr int kModeKMaxPoints = 10001;

// One complete pass: both times and both signal spectra, and the range-1
// measurement with its peak level. A pass is taken over whole or not at all.
struct ModeKPass {
    float time[2] = {100.0f, 100.0f};  // ms, range 0 and range 1
    std::vector<float> ad0, ad1;       // signal per point of the record grid
    CSpecData spec;                    // the range-1 measurement
    PeakLevel peak;
};

// Measures a pass, each range's automatic integration starting from
// `startTime`; leaves the engine in range 1, mode 0, without the attenuator.
// 1 with *out filled; 0 after the failure's message (*out untouched).
int MeasureModes(CSpecEngine& e, const float startTime[2], CalRunView& view, ModeKPass* out);

// "CAL\Att_K.dat" of a pass: "%d %.0f %.0f" with the point count and the two
// times, then "%.1f %.1f" per point. 1 written, 0 not.
int WriteAttK(const std::string& path, const ModeKPass& pass);

}  // namespace calib
