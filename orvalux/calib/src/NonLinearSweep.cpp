/*
 * Samples one pixel band at a falling series of integration times and derives how far the count
 * rate drifts with the signal level. The times come from the settings, each sample is reduced to a
 * band average, and the highest average in a fixed window becomes the reference. The other points
 * are then written as correction factors against the reference's count rate. The raw averages are
 * written first, so they are on file even when no point qualifies as the reference.
 */
#include "calib/NonLinearSweep.h"

#include <cmath>

#include "AppGlobals.h"
#include "SpecEngine.h"
#include "platform/message.h"
#include "platform/textfile.h"

namespace calib {

using platform::FormatC;

namespace {
// Rounded to whole milliseconds the way the time is printed and read back.
float WholeMs(float t) {
    float back = t;
    platform::ScanC(FormatC("%.0f", t).c_str(), "%f", &back);
    return back;
}

bool WriteFile(const std::string& path, const std::string& text) {
    platform::TextFileWriter out(path);
    if (!out.IsOpen()) return false;
    out.Write(text);
    return out.Commit();
}
}  // namespace

// Times run from m_fIntTime2 down to m_fIntTime1, in equal steps for step mode 0 and in equal
// ratios otherwise. An interval of 0 or less gives an empty list in step mode 0.
std::vector<float> SweepTimes(const SweepSettings& s) {
    int n = 0;
    double r = 1.0;
    if (s.m_iStepMode == 0) {
        // The added 1.5 is one for the end point and a half for rounding: 10 to 100 by 10 gives
        // int(10.5) = 10 times.
        if (s.m_fIntervalTime > 0) n = int((s.m_fIntTime2 - s.m_fIntTime1) / s.m_fIntervalTime + 1.5f);
    } else {
        n = 41;
        // 41 times have 40 ratios between them. From 10 to 1000, r is about 1.122, so k = 40 gives
        // 1000 and k = 0 gives 10.
        if (s.m_fIntTime1 > 0) r = std::pow(double(s.m_fIntTime2) / double(s.m_fIntTime1), 1.0 / 40.0);
    }
    std::vector<float> times;
    for (int i = 0; i < n; ++i) {
        const int k = n - 1 - i;
        float t = s.m_iStepMode == 0 ? s.m_fIntTime2 - float(i) * s.m_fIntervalTime
                                     : float(std::pow(r, k) * double(s.m_fIntTime1));
        if (t > 1) t = WholeMs(t);
        // Rounding can drop a time below the lower limit: with m_fIntTime1 at 10.4 the last time
        // rounds to 10 and is raised to 10.4 again.
        if (t < s.m_fIntTime1) t = s.m_fIntTime1;
        times.push_back(t);
    }
    return times;
}

// An empty string means the band is accepted. The order of the ends is tested first, so one lower
// and one upper comparison then cover both pixels.
std::string CheckSweepBand(const SweepSettings& s, int pixNum, int english) {
    if (s.m_iPixSele2 < s.m_iPixSele) return "第1个像素不能比第2个大！";
    if (s.m_iPixSele < 0 || s.m_iPixSele2 >= pixNum)
        return english ? FormatC("The pixel band must lie within 0 to %d!", pixNum - 1)
                       : FormatC("像素范围须在 0 到 %d 之间!", pixNum - 1);
    return {};
}

// Both ends count: 10 to 12 averages three pixels. A band that does not fit the counts gives 0,
// which ModePheText later skips as a point without signal.
float BandAverage(const std::vector<float>& counts, int first, int last) {
    if (first < 0 || last < first || size_t(last) >= counts.size()) return 0.0f;
    double sum = 0;
    for (int i = first; i <= last; ++i) sum += counts[size_t(i)];
    return float(sum / double(last - first + 1));
}

int SweepReference(const std::vector<SweepPoint>& points) {
    int ref = -1;
    for (size_t i = 0; i < points.size(); ++i) {
        const float a = points[i].average;
        // The strict comparison keeps the earlier point on a tie, which in a sweep is the one with
        // the longer time.
        if (a >= 50000.0f && a <= 62000.0f && (ref < 0 || a > points[size_t(ref)].average)) ref = int(i);
    }
    return ref;
}

std::string AdLineText(const std::vector<SweepPoint>& points) {
    std::string t;
    for (const SweepPoint& p : points) t += FormatC("%g\t%g\n", p.time, p.average);
    return t;
}

std::string ModePheText(const std::vector<SweepPoint>& points, int reference) {
    std::string t;
    if (reference < 0 || size_t(reference) >= points.size()) return t;
    const SweepPoint& ref = points[size_t(reference)];
    // A factor is the reference's rate over the point's own. With a reference of 60000 in 100 ms
    // (600 per ms), a point of 29000 in 50 ms (580 per ms) gets 1.0345.
    const double refRate = double(ref.average) / double(ref.time);
    for (const SweepPoint& p : points) {
        // A point without signal has no count rate to bring to the reference's.
        if (!(p.average > 0) || p.average > 62000.0f || !(p.time > 0)) continue;
        t += FormatC("%g %.4f\n", p.average, refRate / (double(p.average) / double(p.time)));
    }
    return t + "-1 -1\n";
}

std::vector<SweepPoint> RunNonLinearitySweep(CSpecEngine& e, const SweepSettings& s, int average, int correct,
                                             const std::atomic<bool>& stop,
                                             const std::function<void(RawSample)>& onSample) {
    std::vector<SweepPoint> points;
    for (float t : SweepTimes(s)) {
        // Stop is looked at between points only. A stopped or failed sweep still goes on to write
        // and return the points it has.
        if (stop) break;
        e.SampleDark(t, average);  // a failed dark reading is followed by the sample all the same
        RawSample sample;
        if (!SampleAndCompute(e, t, average, correct, &sample)) break;
        points.push_back({t, BandAverage(sample.counts, s.m_iPixSele, s.m_iPixSele2)});
        if (onSample) onSample(std::move(sample));
    }
    WriteFile(AppFile("temp_Ad_line.txt"), AdLineText(points));
    const int ref = SweepReference(points);
    if (ref < 0) {
        platform::ShowMessage("没有AD超过50000，不能产生temp_ModePhe.dat文件!");
        return points;
    }
    if (WriteFile(AppFile("cal\\temp_ModePhe.dat"), ModePheText(points, ref)))
        platform::ShowMessage("Cal 目录下已产生文件 temp_ModePhe.dat");
    return points;
}

}  // namespace calib
