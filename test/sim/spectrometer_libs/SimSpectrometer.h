#pragma once
// Control side of the stand-in spectrometer and correction libraries. Tests
// open the same library file the engine loads (dlopen returns the one
// instance) and reach these functions by name.
//
// The AS-161 stand-in is a simulated spectrometer: each scan gives, per pixel,
// dark + rate x time counts (rate in counts per ms; light off gives the dark
// alone), cut at 65535. It records every call.
extern "C" {
typedef void (*SimAS161_Reset_t)();
typedef void (*SimAS161_SetScene_t)(const double* ratePerMs, const double* dark, int n);
typedef void (*SimAS161_SetLight_t)(int on);
typedef void (*SimAS161_SetInitResult_t)(int result);
typedef void (*SimAS161_SetNeverReady_t)(int on);
typedef int (*SimAS161_Calls_t)(const char* name);
// Integration times of the measurements started so far (at most max), and how many there were.
typedef int (*SimAS161_Times_t)(int* times, int max);
// Trigger switches in call order (1 on, 0 off), and how many there were.
typedef int (*SimAS161_Triggers_t)(int* states, int max);

typedef void (*SimBwtek_Reset_t)();
typedef int (*SimBwtek_Calls_t)(const char* name);
typedef int (*SimBwtek_LastTestParam_t)();

// Correction stand-ins: number of calls and the pixel count of the last one.
typedef int (*SimCorr_Calls_t)();
typedef int (*SimCorr_LastN_t)();
typedef void (*SimCorr_Reset_t)();
}
