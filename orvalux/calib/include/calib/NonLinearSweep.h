#pragma once
// The automatic non-linearity sweep: with a steady source in front of the
// head, the integration time steps from the longest to the shortest value; at
// each step a dark reading and a sample, and the mean count over a pixel band.
// The sweep writes the raw curve ("temp_Ad_line.txt") and a level-linearity
// table in the form of the engine's linearity tables ("cal\temp_ModePhe.dat").
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "calib/RawSampling.h"

class CSpecEngine;

namespace calib {

struct SweepSettings {
    int m_iPixSele = 1;           // first pixel of the band
    int m_iPixSele2 = 2;          // last pixel of the band
    float m_fIntTime1 = 5.0f;     // shortest time, ms
    float m_fIntTime2 = 100.0f;   // longest time, ms
    float m_fIntervalTime = 10.0f;  // step of equal spacing, ms
    int m_iStepMode = 1;          // 0 equal steps, 1 geometric steps
};

struct SweepPoint {
    float time = 0;     // ms
    float average = 0;  // mean count over the band
};

// The integration times in measuring order, each rounded to whole
// milliseconds above 1 ms and never below the shortest time.
std::vector<float> SweepTimes(const SweepSettings& s);

// Why the band cannot be swept ("" when it can): reversed, or outside the
// detector's `pixNum` pixels. In the interface language where the program
// has both.
std::string CheckSweepBand(const SweepSettings& s, int pixNum, int english);

// The mean of counts[first..last]; 0 for a band outside the counts.
float BandAverage(const std::vector<float>& counts, int first, int last);

// The reference point: the largest average from 50000 to 62000 counts, the
// first of equal ones; -1 when none.
int SweepReference(const std::vector<SweepPoint>& points);

// "temp_Ad_line.txt": "%g\t%g" of time and average per point.
std::string AdLineText(const std::vector<SweepPoint>& points);
// "cal\temp_ModePhe.dat": "%g %.4f" of average and linearity factor for every
// point from above 0 to 62000 counts, then "-1 -1". The factor brings the
// point's count rate to the reference's.
std::string ModePheText(const std::vector<SweepPoint>& points, int reference);

// The sweep on the calling (worker) thread: dark and sample at every time
// until the last, a stop request or a failed sample; then both files and the
// operator messages. `onSample` receives each sample. Returns the points measured.
std::vector<SweepPoint> RunNonLinearitySweep(CSpecEngine& e, const SweepSettings& s, int average, int correct,
                                             const std::atomic<bool>& stop,
                                             const std::function<void(RawSample)>& onSample);

}  // namespace calib
