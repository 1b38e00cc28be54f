#pragma once
// Flux and illuminance calibration of the photometer head against a standard
// lamp: the zeros of the four ranges, the calibration reading with its
// automatic range, the range normalisation, the factor and its refusals, and
// the settings and files of the two calibration windows.
//
// A reading at range R less the zero of R is brought to range 1 with the range
// ratios: range 0 divided by K12, range 2 times K23, range 3 times K23 x K34.
// The factor turns that normalised value into lm (or lx).
#include <string>

class CSpecEngine;

namespace platform {
class Profile;
}

namespace calib {

// The entry of the engine's three-entry photometric calibration that a
// photometric type calibrates: 0 spectral flux, 1 flux, 2 illuminance (any
// type outside them takes the nearest).
int FluxEntry(int type);

// d at `range` brought to range 1.
float NormaliseToRange1(float d, int range, float k12, float k23, float k34);

// The four zeros: ten readings of each range, averaged. False (and nothing
// changed) when a reading fails.
bool ZeroRanges(CSpecEngine& e, float zero[4]);

// The reading a calibration takes, with the automatic range: starting at the
// current range, one reading thrown away, `settleMs` of pause, then the mean
// of two; above 52000 one range up and below 4000 one down, each after 20 ms;
// a step past the last or the first range ends in one plain reading there.
// False when a reading fails, and when the light keeps the range changing
// (a source that flickers across a range limit): the reading is never taken
// then and the calibration ends as a failed communication. The current range
// follows the steps.
bool CalibrationReading(CSpecEngine& e, int settleMs, float* ad, int* range);

enum class FactorCheck { Ok, WeakSignal };
struct FluxFactor {
    float k = 0;
    FactorCheck check = FactorCheck::Ok;
};

// The factor of the flux calibration window from a head reading: an AD of 0
// or below, a reading below its zero, or range ratios that make the
// normalised value 0 or below are refused as too weak a signal; a reading
// equal to its zero gives 1.0.
FluxFactor HeadFactor(float standard, float ad, float zero, int range, float k12, float k23, float k34);
// From the serial probe's raw reading (no zero, no ratios); 0 or below refused.
FluxFactor ProbeFactor(float standard, float ad);
// The factor of the multi-group window: a reading less than 100 above its zero
// (or an AD of 0 or below) is refused.
FluxFactor GroupFactor(float standard, float ad, float zero, int range, float k12, float k23, float k34);

// "CAL\FluxK.dat" as the multi-group window writes it: the four zeros and the
// three ratios, seven lines. False when it cannot be written.
bool WriteGroupGainFile(const std::string& path, const float zero[4], float k12, float k23, float k34);

// The time text of a list entry, now: "%Y-%m-%d,%I:%M".
std::string EntryTimeNow();

// Section "FLUX CAL": the standard value as the operator typed it.
struct FluxCalSettings {
    std::string m_strSta = "1000";
    void Load(const platform::Profile& p);
    bool Save(platform::Profile& p) const;
};

// Section "Cal  Flux" of the multi-group window.
struct FluxGroupSettings {
    std::string m_strName;
    float m_fCurr = 0.5f;   // A
    float m_fFlux = 100.0f;  // lm
    void Load(const platform::Profile& p);
    bool Save(platform::Profile& p) const;
};

}  // namespace calib
