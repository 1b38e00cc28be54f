#pragma once
// RVZConsole's texts: each written as its (Chinese, English) pair and chosen
// by the program's language flag when it is shown.
#include <string>

#include "rvzconsole/ConsoleGlobals.h"

namespace rvzconsole {

inline std::string Text(const char* zh, const char* en) { return g_bEnglish ? en : zh; }

}  // namespace rvzconsole
