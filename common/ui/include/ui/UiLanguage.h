#pragma once
// The interface language of the shared controls. Each program binds its own
// language flag (g_bEnglish) once at start; the controls read it when they
// show a text, so a text follows the flag at the moment it is drawn.
#include <QString>

namespace orva {

// `english` points at the program's flag (nonzero = English) and must outlive
// every control; null unbinds (Chinese).
void BindUiLanguage(const int* english);
int UiEnglish();
// The text of a (Chinese, English) pair in the bound language.
inline QString UiText(const char* zh, const char* en) { return QString::fromUtf8(UiEnglish() ? en : zh); }

}  // namespace orva
