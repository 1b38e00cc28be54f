#pragma once
// Program-wide settings that the grading tables and the run file read.
//
// The interface language and the three grading-file paths (g_strLevel ".sta",
// g_strPathW ".WCL", g_strLEDClassType ".NCL") live with the application's globals.
#include "AppGlobals.h"

// Default grading files of the program directory, relative, as the program names them.
inline constexpr const char* kDefaultLevelFile = "Class\\LED_LEVEL_1.sta";
inline constexpr const char* kDefaultZoneFile = "Class\\White_ANSI.WCL";
inline constexpr const char* kDefaultClassFile = "Class\\New.NCL";
