#pragma once
// Talvex's process-wide state: the interface language and the program
// directory (the shared application globals, so the engine's and the
// supplies' messages follow Talvex's language), the run state that the view
// writes and the measurement thread, the photometer and the dialogs read, and
// the series store. The series are plain arrays indexed by test point; the
// document's count says how many entries are valid, nothing clears them.
#include <atomic>

#include "AppGlobals.h"  // g_bEnglish, g_strAppPath

// Room of every series, in points.
inline constexpr int MAX_POINTS = 360000;

// Run state, shared between the user-interface thread and the workers.
extern std::atomic<int> g_bTestRun;          // a test run is active
extern std::atomic<int> g_bFirstSample;      // set at test start, cleared by the first sample
extern std::atomic<int> g_bFirstSpectral;    // set at test start: the spectral method searches its time
extern std::atomic<int> g_bPhotometerOn;     // the run reads the photometer
extern std::atomic<int> g_bMeterOn;          // the run reads the power meter
extern std::atomic<int> g_bLumoUsb;          // LUMO-2000F and ORVA-2000 over USB
extern std::atomic<int> g_bSupplyLampCtrl;   // the ZJ supply switches the lamp on
extern std::atomic<int> g_bBallastMeter;     // the meter is the BT2401 ballast
extern std::atomic<int> g_bBallastLampOn;    // the ballast lit the lamp
extern std::atomic<int> g_nInterval;         // s between points
extern std::atomic<int> g_nTotalMinutes;     // length of a run
extern std::atomic<int> g_nPhRange;          // ORVA-2000 photometer: 0 automatic, 1-4 fixed range 0-3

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
