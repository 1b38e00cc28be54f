/*
 * Computes the gain ratios between neighbouring ranges from paired readings and puts an accepted
 * set into the engine. Each ratio travels with a check result, so a caller can tell a zero
 * denominator from a value that is not a positive number. The same check guards the final
 * hand-over to the engine.
 */
#include "calib/RangeRatios.h"

#include <cmath>

#include "SpecEngine.h"
#include "platform/message.h"
#include "platform/textfile.h"

namespace calib {

namespace {
Ratio Divide(double num, double den) {
    if (den == 0) return {0, RatioCheck::ZeroDenominator};
    const float k = float(num / den);
    return {k, CheckRatio(k)};
}
}  // namespace

Ratio InputRatio(float adLo, float zLo, float iLo, float adHi, float zHi, float iHi) {
    if (adLo == zLo) return {1.0f, RatioCheck::Ok};
    // This is (adLo - zLo) / iLo over (adHi - zHi) / iHi, multiplied out to leave one division.
    // Net readings of 1000 at input 1 and 200 at input 2 give 2000 / 200 = 10. An iLo of 0 ends up
    // in the denominator and is reported as such.
    return Divide(double(adLo - zLo) * iHi, double(adHi - zHi) * iLo);
}

Ratio ReadingRatio(float lo, float zLo, float hi, float zHi) { return Divide(double(lo - zLo), double(hi - zHi)); }

// The finite test is needed besides k > 0, because infinity would pass the comparison.
RatioCheck CheckRatio(float k) { return std::isfinite(k) && k > 0 ? RatioCheck::Ok : RatioCheck::NotPositive; }

std::string RatioMessage(int index, RatioCheck check, int english) {
    static const char* const kNames[3] = {"K12", "K23", "K34"};
    const char* name = kNames[index >= 0 && index < 3 ? index : 0];
    if (check == RatioCheck::ZeroDenominator)
        return english ? platform::FormatC("%s: the denominator is 0; the ratio was not taken.", name)
                       : platform::FormatC("%s: 分母为0, 比值无效, 未采用!", name);
    return english ? platform::FormatC("%s: a ratio must be a number above 0; nothing was saved.", name)
                   : platform::FormatC("%s: 比值必须大于0, 未保存!", name);
}

bool ApplyGains(CSpecEngine& e, const float zeros[4], const float k[3], int english) {
    // All three ratios are checked before the first write, so a refused set leaves the engine's
    // zeros and gains untouched.
    for (int i = 0; i < 3; ++i)
        if (const RatioCheck c = CheckRatio(k[i]); c != RatioCheck::Ok) {
            platform::ShowMessage(RatioMessage(i, c, english), platform::MsgButtons::Ok, platform::MsgIcon::Warning);
            return false;
        }
    for (int i = 0; i < 4; ++i) e.m_fZero[i] = std::isfinite(zeros[i]) && zeros[i] > 0 ? zeros[i] : 0.0f;
    e.m_fK12 = k[0];
    e.m_fK23 = k[1];
    e.m_fK34 = k[2];
    return true;
}

}  // namespace calib
