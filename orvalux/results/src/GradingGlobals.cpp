#include "GradingGlobals.h"

// Weak: the shell's globals module defines the real ones.
__attribute__((weak)) int g_bEnglish = 0;
__attribute__((weak)) std::string g_strLevel;
__attribute__((weak)) std::string g_strPathW;
__attribute__((weak)) std::string g_strLEDClassType;
