/*
 * Defines the switches and the measured series that the program shares. The switches are atomic
 * because a run can be stopped while a sample is still waiting on g_bTestRun.
 */
#include "talvex/TalvexGlobals.h"

std::atomic<int> g_bTestRun{0};
std::atomic<int> g_bFirstSample{0};
std::atomic<int> g_bFirstSpectral{0};
std::atomic<int> g_bPhotometerOn{1};
std::atomic<int> g_bMeterOn{1};
std::atomic<int> g_bLumoUsb{0};
std::atomic<int> g_bSupplyLampCtrl{0};
std::atomic<int> g_bBallastMeter{0};
std::atomic<int> g_bBallastLampOn{0};
std::atomic<int> g_nInterval{2};
std::atomic<int> g_nTotalMinutes{60};
std::atomic<int> g_nPhRange{0};

// Each series has room for MAX_POINTS samples, and its elements are not atomic.
float g_fFlux[MAX_POINTS];
float g_fPower[MAX_POINTS];
float g_fTemperature[MAX_POINTS];
float g_fVoltage[MAX_POINTS];
float g_fCurrent[MAX_POINTS];
