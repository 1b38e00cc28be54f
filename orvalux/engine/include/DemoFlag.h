#pragma once
// Demonstration mode: no device is touched and synthetic data are returned.
// The flag lives with the device drivers; until their header is present this
// declares it here (and src/DemoFlag.cpp defines it).
#if __has_include("EngineGlobals.h")
#include "EngineGlobals.h"
#else
#include <atomic>
extern std::atomic<bool> g_bDemo;
#endif
