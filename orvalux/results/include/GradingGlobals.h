#pragma once
// Program-wide settings that the grading tables and the run file read.
//
// The interface language and the three grading-file paths belong to the
// shell's globals module; the results library carries weak fallback
// definitions of them so that it (and its tests) link on their own. Once the
// shell's strong definitions are linked in, those take their place.
#include <string>

extern int g_bEnglish;                // 1 English interface, 0 Chinese
extern std::string g_strLevel;        // level table file (".sta")
extern std::string g_strPathW;        // white-light zone file (".WCL")
extern std::string g_strLEDClassType; // parameter class file (".NCL")

// Default grading files of the program directory, relative, as the program names them.
inline constexpr const char* kDefaultLevelFile = "Class\\LED_LEVEL_1.sta";
inline constexpr const char* kDefaultZoneFile = "Class\\White_ANSI.WCL";
inline constexpr const char* kDefaultClassFile = "Class\\New.NCL";
