#pragma once
// Talvex's side of the language file "set.lang" (the platform reads it): the
// language commands write it, and the language at start follows it on a
// Chinese system only.
namespace talvex {

// Writes "English:%d"; a file that cannot be written is passed over.
void WriteLanguageFile(int english);

// The language file's value, 0 when it is missing.
int ReadLanguageFile();

// The interface language at start: the language file's choice on a Chinese
// system, English on any other.
int StartLanguage(int languageFile, bool chineseSystem);

}  // namespace talvex
