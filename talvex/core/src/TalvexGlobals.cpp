#include "talvex/TalvexGlobals.h"

int g_bEnglish = 0;
std::atomic<int> g_bTestRun{0};

float g_fFlux[MAX_POINTS];
float g_fPower[MAX_POINTS];
float g_fTemperature[MAX_POINTS];
float g_fVoltage[MAX_POINTS];
float g_fCurrent[MAX_POINTS];
