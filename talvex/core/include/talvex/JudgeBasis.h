#pragma once
// The rules that decide when a lamp is steady and how long it took to rise.
// The values live in the profile section "Optine2357"; seven of them travel in
// the test file too. Every value that leaves this struct lies in its range:
// loading replaces a value outside it by its default.
#include <string>

namespace platform {
class Profile;
}

namespace talvex {

struct JudgeBasis {
    int m_iUpTimePer = 80;      // "Up Time Per": rise ends above this share of the final flux, %
    int m_bManual = 0;          // "Manual": the final flux is given by hand
    float m_fEndFlux = 1000.0f; // "EndFlux": the hand-given final flux, lm
    int m_iFluxTime = 120;      // "Flux Time": flux stability window, s
    int m_iFluxPer = 1;         // "Flux Per": largest flux change in that window, %
    int m_iPowerTime = 120;     // "Power Time": power stability window, s
    int m_iPowerPer = 1;        // "Power Per": largest power change in that window, %
    int m_iTimeD = 0;           // "Time_D": lamp start delay, s

    void Load(const platform::Profile& profile);
    void Save(platform::Profile& profile) const;
    // True when every value lies in the range the dialog accepts.
    bool InRange() const;

    bool operator==(const JudgeBasis&) const = default;
};

inline constexpr const char* kJudgeSection = "Optine2357";

// The ranges the dialog checks.
struct IntRange {
    int min, max;
};
inline constexpr IntRange kUpTimePerRange{10, 95};
inline constexpr IntRange kWindowRange{10, 3600};
inline constexpr IntRange kPercentRange{1, 99};
inline constexpr float kEndFluxMax = 100000.0f;

}  // namespace talvex
