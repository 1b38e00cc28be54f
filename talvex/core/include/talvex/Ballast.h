#pragma once
// What the ballast dialogs keep and do besides the driver: the lamp settings
// remembered in the profile section "Test", the check of those settings that
// the test start runs without the dialog, and the warm-up worker's steps.
#include <atomic>

#include "talvex/LampSupply.h"

namespace platform {
class Profile;
}

namespace talvex {

inline constexpr const char* kBallastSection = "Test";
// The open-circuit voltage every lamp-on starts from, V.
inline constexpr float kOpenVoltage = 600.0f;

struct BallastSettings {
    int m_iLamp = 0;         // "Lamp": index of the lamp type
    int m_iPower = 0;        // "Power": index of the rated power within the type
    float m_fCurr = 350.0f;  // "Curr": lamp current, mA
    float m_fFreq = 25.0f;   // "Freq": kHz
    int m_iAutoAdd = 0;      // "AutoAdd": kept as it was read

    void Load(const platform::Profile& p);
    void Save(platform::Profile& p) const;
};

// An index held within a list of `count` entries: below the first it is the
// first, beyond the last the last (0 for an empty list).
int HoldIndex(int index, int count);

// The lamp-type entry the remembered indexes choose (held within the tables),
// or null when the driver knows no lamp type.
const LampEntry* ChosenEntry(const CLampSupply& supply, const BallastSettings& s);

// The test start's check of the remembered settings: the chosen entry's rated
// power and current, the frequency, the open-circuit voltage and the lamp
// current go through CheckLimits. 0 when refused, or (after the lamp-type
// file's message) when no lamp type is known.
int CheckRememberedSettings(CLampSupply& supply, const BallastSettings& s);

// The warm-up worker: the exchange with its retries, a pause, and the stop
// command whenever the lamp did not come on or the user cancelled (a cancel is
// final: the result is then never 0). Returns the exchange's code.
int BallastWarmup(CLampSupply& supply, const std::atomic<bool>& cancelled);

}  // namespace talvex
