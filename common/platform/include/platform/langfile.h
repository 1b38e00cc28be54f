#pragma once
// The interface language shared by the programs of the system: the language
// file "set.lang" in the program directory holds one line "English:%d"
// (nonzero English, 0 Chinese), and the user's locale stands for the system's
// default language.
#include <string>

namespace platform {

// Reads "set.lang" of the program directory (or of `dir` when given): the
// absolute value of the number goes to *english. False, and *english 0, when
// the file is missing; a file without the line reads as 0.
bool ReadLanguageFile(int* english, const std::string& dir = {});

// True when the user's locale (LC_ALL, else LC_MESSAGES, else LANG) is Chinese.
bool SystemLanguageIsChinese();

}  // namespace platform
