#pragma once
// Talvex's process-wide state: the interface language, the run flag and the
// series store. The series are plain arrays indexed by test point; the
// document's count says how many entries are valid, nothing clears them.
#include <atomic>

// Room of every series, in points.
inline constexpr int MAX_POINTS = 360000;

extern int g_bEnglish;               // 1 English, 0 Chinese
extern std::atomic<int> g_bTestRun;  // a test run is active

extern float g_fFlux[MAX_POINTS];         // lm
extern float g_fPower[MAX_POINTS];        // W
extern float g_fTemperature[MAX_POINTS];  // degC
extern float g_fVoltage[MAX_POINTS];      // V
extern float g_fCurrent[MAX_POINTS];      // A

namespace talvex {

// The program's profile: the registry key of the application wizard and the
// application title.
inline constexpr const char* kProfileKey = "Local AppWizard-Generated Applications";
inline constexpr const char* kAppTitle = "Talvex";

}  // namespace talvex
