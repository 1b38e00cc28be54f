#pragma once
// Raw samples of the service pages: one sample with its processed counts per
// pixel and its record on the 0.1 nm grid, the continuous sampling series, and
// the checks shown beside the raw chart (line widths, stray-light level).
//
// A sample leaves the measuring thread as a copy (RawSample): the counts, the
// wavelength of every pixel as the scale stood at that sample, and the record.
// The windows compute their checks and draw from these copies, so nothing
// that shows a sample reads the engine while a worker measures.
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "SpecData.h"

class CSpecEngine;

namespace calib {

struct RawSample {
    std::vector<float> counts;    // per pixel: dark subtracted, linearised, stray-light corrected when asked
    std::vector<double> pixelWL;  // nm of each pixel, parallel to counts
    CSpecData spec;               // the counts on the record grid
};

// Wavelengths of the engine's first n pixels.
std::vector<double> PixelWavelengths(const CSpecEngine& e, int n);

// One sample at `time` ms averaged over `average` scans, the engine's
// stray-light switch set from `correct` first; the precise modes sample behind
// every filter. A failed sample shows "Sample fail!" itself; 1/0.
int SampleAndCompute(CSpecEngine& e, float time, int average, int correct, RawSample* out);

// The continuous series: samples until `stop` is set or a sample fails,
// telling its progress on the status line; `onSample` receives each sample.
void RunSamplingSeries(CSpecEngine& e, float time, int average, int correct, const std::atomic<bool>& stop,
                       const std::function<void(RawSample)>& onSample);

// The mercury-line widths "%.1f " at 404.66, 435.88 and 546.07 nm; empty
// without a spectrum. A line outside the spectrum reads 0.0.
std::string MercuryLinesText(const CSpecData& spec);
// The width of the line at `wl` nm, "%.1fnm".
std::string LineWidthText(const CSpecData& spec, float wl);
// The stray-light level "%.3E": the mean of the counts below 450 nm (type 0,
// an A source) or below the peak's wavelength minus 150 nm (type 1, an LED),
// over the peak count; empty when the peak is not above 0.
std::string StrayLightText(const std::vector<float>& counts, const std::vector<double>& pixelWL, int type);

}  // namespace calib
