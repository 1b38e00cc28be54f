#pragma once
// The language file "set.lang" in the program directory, shared by the
// programs of the system: one line "English:%d", 1 English, 0 Chinese.
#include <string>

namespace talvex {

// The absolute value of the number in the file; 0 for a missing file.
int ReadLanguageFile();
// Writes the line; a file that cannot be written is passed over.
void WriteLanguageFile(int english);

// Whether the user's system language is Chinese: the first of LC_ALL,
// LC_MESSAGES and LANG that is set names a "zh" locale.
bool SystemLanguageIsChinese();

// The interface language at start: the language file's choice on a Chinese
// system, English on any other.
int StartLanguage(int languageFile, bool chineseSystem);

}  // namespace talvex
