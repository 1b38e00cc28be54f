#pragma once
// The measurement thread of a run: one reading set per test point at the
// interval of the photometer object, for the whole test time, each handed to
// the view as a copy. The thread never touches the series or a window; it
// reads g_bTestRun, g_bPhotometerOn, g_bMeterOn, g_nInterval and
// g_nTotalMinutes, and clears g_bFirstSample at its end. Its time comes from
// the process-wide clock (64-bit milliseconds, so no run length wraps it).
#include <functional>

namespace talvex {

class CPhotometer;

// What the thread hands to the view. progress/detail keep the meaning of the
// program's progress message: (1, 0) a point, (1, 1) the run is complete,
// (0, 1) the photometer failed, (0, 2) the meter failed. The readings are the
// photometer object's latest ones at the moment of posting.
inline constexpr int WM_TEST_PROGRESS = 0x1400;
struct TestProgress {
    int progress = 0;
    int detail = 0;
    float flux = 0, temperature = 0, power = 0, voltage = 0, current = 0;
};
using ProgressPost = std::function<void(const TestProgress&)>;

// The two readings of a point; null ones take the photometer's own
// (SampleRetry, ReadMeter). Tests put stand-ins here.
struct MeasureReaders {
    std::function<int(float* flux, float* temperature)> sample;
    std::function<int(float* power, float* voltage, float* current)> meter;
};

// Runs a whole test on the calling thread; returns 0 on every path. Every end
// of the run, a failure or a stop included, closes the photometer's link.
int MeasureThread(CPhotometer* ph, const ProgressPost& post, const MeasureReaders& readers = {});

// Up to five samples for a reading with a positive flux, which is scaled by
// lmK; a last sample that read but gave no positive flux records 0 lm
// (unscaled). 1 with a reading, 0 when the last sample failed.
int SampleRetryWith(const std::function<int(float*, float*)>& sample, float lmK, float* flux, float* temperature);

}  // namespace talvex
