#pragma once
// The text of a (Chinese, English) pair in Talvex's interface language, chosen
// when it is shown.
#include <QString>

#include "talvex/TalvexGlobals.h"

namespace talvex {

inline QString T(const char* zh, const char* en) { return QString::fromUtf8(g_bEnglish ? en : zh); }

}  // namespace talvex
