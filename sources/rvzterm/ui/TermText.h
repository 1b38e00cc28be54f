#pragma once
// The text of a (Chinese, English) pair in RVZ_Term's / GVK_Term's language,
// for the windows.
#include <QString>

#include <string>

#include "rvzterm/TermVariant.h"

namespace rvzterm {

inline QString T(const char* zh, const char* en) { return QString::fromUtf8(g_bEnglish ? en : zh); }
inline QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace rvzterm
