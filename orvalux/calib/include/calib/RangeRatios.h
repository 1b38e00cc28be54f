#pragma once
// The photometer's range ratios K12, K23 and K34: computed from readings of
// neighbouring ranges, checked, and stored with the four range zeros in the
// engine and in "Cal\FluxK.dat". A ratio must be a finite number above 0: the
// engine divides and multiplies readings by it, so a ratio of 0, one below 0
// or one from a zero denominator is refused and never reaches the engine or
// the file.
#include <string>

class CSpecEngine;

namespace calib {

enum class RatioCheck { Ok, ZeroDenominator, NotPositive };

struct Ratio {
    float k = 0;
    RatioCheck check = RatioCheck::Ok;
};

// From readings at known input levels: (adLo - zLo) iHi / ((adHi - zHi) iLo);
// 1 when the lower range reads its zero.
Ratio InputRatio(float adLo, float zLo, float iLo, float adHi, float zHi, float iHi);
// From one light on both ranges: (lo - zLo) / (hi - zHi).
Ratio ReadingRatio(float lo, float zLo, float hi, float zHi);
// Whether a ratio typed or computed may be stored.
RatioCheck CheckRatio(float k);

// The refusal of ratio `index` (0 K12, 1 K23, 2 K34) in the interface language.
std::string RatioMessage(int index, RatioCheck check, int english);

// Puts the zeros (a zero not above 0 becomes 0) and the ratios into the
// engine. Refuses, telling the operator why and changing nothing, when a
// ratio may not be stored.
bool ApplyGains(CSpecEngine& e, const float zeros[4], const float k[3], int english);

}  // namespace calib
