/*
 * Loads, saves and range-checks the settings by which a run is judged steady. One table drives all
 * three for the whole numbers, so a new one needs just a row there; the end flux is handled apart
 * because it is stored as text. Load repairs bad values, while InRange merely reports them, which
 * lets the document reader refuse a damaged file.
 */
#include "talvex/JudgeBasis.h"

#include <climits>
#include <cmath>

#include "platform/profile.h"
#include "platform/textfile.h"

namespace talvex {
namespace {

// One table for load, save and the range check of the whole-number values.
struct IntKey {
    const char* key;
    int JudgeBasis::*member;
    IntRange range;
};
constexpr IntKey kIntKeys[] = {
    {"Up Time Per", &JudgeBasis::m_iUpTimePer, kUpTimePerRange},
    {"Flux Time", &JudgeBasis::m_iFluxTime, kWindowRange},
    {"Flux Per", &JudgeBasis::m_iFluxPer, kPercentRange},
    {"Power Time", &JudgeBasis::m_iPowerTime, kWindowRange},
    {"Power Per", &JudgeBasis::m_iPowerPer, kPercentRange},
    {"Manual", &JudgeBasis::m_bManual, {0, 1}},
    {"Time_D", &JudgeBasis::m_iTimeD, {0, INT_MAX}},
};

bool EndFluxInRange(float v) { return v >= 0.0f && v <= kEndFluxMax; }  // false for NaN

}  // namespace

void JudgeBasis::Load(const platform::Profile& profile) {
    const JudgeBasis defaults;
    for (const IntKey& k : kIntKeys) {
        const int v = profile.GetInt(kJudgeSection, k.key, defaults.*k.member);
        // A value out of range falls back to its default rather than to the nearest limit, and the
        // other values are kept.
        this->*k.member = v >= k.range.min && v <= k.range.max ? v : defaults.*k.member;
    }
    // Stored as text; a text that is no number counts as 0.
    const std::string text = profile.GetString(kJudgeSection, "EndFlux", "1000.0");
    double v = 0.0;
    if (platform::ScanC(text.c_str(), "%lf", &v) != 1) v = 0.0;
    // Tested after narrowing to float, since that is the value stored.
    m_fEndFlux = EndFluxInRange(float(v)) ? float(v) : defaults.m_fEndFlux;
}

void JudgeBasis::Save(platform::Profile& profile) const {
    for (const IntKey& k : kIntKeys) profile.WriteInt(kJudgeSection, k.key, this->*k.member);
    // One decimal is kept: 1234.56 comes back as 1234.6.
    profile.WriteString(kJudgeSection, "EndFlux", platform::FormatC("%.1f", double(m_fEndFlux)));
}

bool JudgeBasis::InRange() const {
    for (const IntKey& k : kIntKeys) {
        const int v = this->*k.member;
        if (v < k.range.min || v > k.range.max) return false;
    }
    return EndFluxInRange(m_fEndFlux);
}

}  // namespace talvex
