/*
 * Defines the demonstration flag, atomic so that threads can share it.
 */
#include "EngineGlobals.h"

std::atomic<bool> g_bDemo{false};
