/*
 * Turns light readings into calibration factors by dividing a standard value by the measured
 * signal. ZeroRanges collects the offset of each range and CalibrationReading finds a range that
 * suits the light. HeadFactor and GroupFactor then subtract the offset, bring the signal to the
 * scale of range index 1 and divide. The range chosen is kept in g_iPhRange, so the next reading
 * starts from it.
 */
#include "calib/FluxCal.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "SpecDevices.h"
#include "SpecEngine.h"
#include "platform/profilekeys.h"
#include "platform/textfile.h"

namespace calib {

namespace {

using KS = platform::ProfileKey<FluxCalSettings>;
const KS kStaKeys[] = {{"STA", &FluxCalSettings::m_strSta}};

using KG = platform::ProfileKey<FluxGroupSettings>;
const KG kGroupKeys[] = {
    {"Name", &FluxGroupSettings::m_strName},
    {"Curr", &FluxGroupSettings::m_fCurr, "%f"},
    {"Flux", &FluxGroupSettings::m_fFlux, "%f"},
};

constexpr float kRangeUp = 52000.0f;
constexpr float kRangeDown = 4000.0f;
constexpr int kRangeStepMs = 20;
constexpr int kZeroReadings = 10;
constexpr float kGroupMinSignal = 100.0f;

// The factor is 0 here, so callers must test the check value before using it.
FluxFactor Weak() { return {0.0f, FactorCheck::WeakSignal}; }

}  // namespace

int FluxEntry(int type) { return std::clamp(type, 0, 2); }

// Range index 1 is the common scale. With k23 = 10 and k34 = 10, a signal of 5 on index 3 becomes
// 500; with k12 = 10, a signal of 50 on index 0 becomes 5.
float NormaliseToRange1(float d, int range, float k12, float k23, float k34) {
    switch (range) {
    case 0: return d / k12;
    case 2: return d * k23;
    case 3: return d * k23 * k34;
    default: return d;
    }
}

bool ZeroRanges(CSpecEngine& e, float zero[4]) {
    float mean[4] = {0, 0, 0, 0};
    for (int r = 0; r < 4; ++r) {
        float sum = 0;
        for (int i = 0; i < kZeroReadings; ++i) {
            float v = 0;
            if (!e.SamplePhRange(r, &v)) return false;
            sum += v;
        }
        // The 0.1 is one over kZeroReadings, so the two must change together.
        mean[r] = sum * 0.1f;
    }
    // Copied only after all four ranges were read, so a failed sample leaves the caller's offsets
    // as they were.
    std::copy(mean, mean + 4, zero);
    return true;
}

bool CalibrationReading(CSpecEngine& e, int settleMs, float* ad, int* range) {
    int r = std::clamp(g_iPhRange, 0, 3);
    for (int changes = 0;; ++changes) {
        float v = 0;
        e.SamplePhRange(r, &v);  // lets the range settle; its result is not used
        if (settleMs > 0) DeviceSleep(settleMs);
        float a = 0, b = 0;
        if (!e.SamplePhRange(r, &a) || !e.SamplePhRange(r, &b)) return false;
        const float mean = (a + b) * 0.5f;
        // A mean of 60000 moves up one index and a mean of 3000 moves down one; from 4000 to 52000
        // the reading is accepted.
        if (mean > kRangeUp)
            ++r;
        else if (mean < kRangeDown)
            --r;
        else {
            *ad = mean;
            *range = r;
            return true;
        }
        // A light that sends the range back and forth never gives a reading.
        if (changes >= kPhAutoRangeMaxSteps) return false;
        DeviceSleep(kRangeStepMs);
        // Stepping to index 3, or past either end, stops the search. One sample is taken there and
        // returned without testing the thresholds, because no further step is wanted.
        if (r < 0 || r >= 3) {
            r = std::clamp(r, 0, 3);
            g_iPhRange = r;
            if (!e.SamplePhRange(r, &v)) return false;
            *ad = v;
            *range = r;
            return true;
        }
        g_iPhRange = r;
    }
}

// Example on range index 0: standard 500, reading 1100, zero 100 and k12 = 10 give 1000 / 10 =
// 100, so the factor is 5.
FluxFactor HeadFactor(float standard, float ad, float zero, int range, float k12, float k23, float k34) {
    if (!(ad > 0)) return Weak();
    const float d = ad - zero;
    // A reading equal to its zero gives the neutral factor 1. This test must stay ahead of the
    // next one, which would report it as weak.
    if (d == 0) return {1.0f, FactorCheck::Ok};
    if (!(d > 0)) return Weak();
    const float n = NormaliseToRange1(d, range, k12, k23, k34);
    if (!(n > 0) || !std::isfinite(n)) return Weak();
    return {standard / n, FactorCheck::Ok};
}

FluxFactor ProbeFactor(float standard, float ad) {
    if (!(ad > 0)) return Weak();
    return {standard / ad, FactorCheck::Ok};
}

FluxFactor GroupFactor(float standard, float ad, float zero, int range, float k12, float k23, float k34) {
    const float d = ad - zero;
    // Unlike HeadFactor, this needs at least 100 counts above the zero. The negated comparisons
    // also turn away NaN.
    if (!(ad > 0) || !(d >= kGroupMinSignal)) return Weak();
    const float n = NormaliseToRange1(d, range, k12, k23, k34);
    if (!(n > 0) || !std::isfinite(n)) return Weak();
    return {standard / n, FactorCheck::Ok};
}

bool WriteGroupGainFile(const std::string& path, const float zero[4], float k12, float k23, float k34) {
    platform::TextFileWriter out(path);
    if (!out.IsOpen()) return false;
    // Labels count from one: Zero1 holds the offset of range index 0.
    for (int i = 0; i < 4; ++i) out.Printf("Zero%d:%10.6f\n", i + 1, zero[i]);
    out.Printf("K12:%10.6f\nK23:%10.6f\nK34:%10.6f\n", k12, k23, k34);
    return out.Commit();
}

std::string EntryTimeNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[64];
    return std::strftime(text, sizeof text, "%Y-%m-%d,%I:%M", &local) ? std::string(text) : std::string();
}

void FluxCalSettings::Load(const platform::Profile& p) {
    platform::LoadKeys<FluxCalSettings>(p, "FLUX CAL", kStaKeys, *this, FluxCalSettings{});
}
bool FluxCalSettings::Save(platform::Profile& p) const {
    return platform::SaveKeys<FluxCalSettings>(p, "FLUX CAL", kStaKeys, *this);
}
void FluxGroupSettings::Load(const platform::Profile& p) {
    platform::LoadKeys<FluxGroupSettings>(p, "Cal  Flux", kGroupKeys, *this, FluxGroupSettings{});
}
bool FluxGroupSettings::Save(platform::Profile& p) const {
    return platform::SaveKeys<FluxGroupSettings>(p, "Cal  Flux", kGroupKeys, *this);
}

}  // namespace calib
