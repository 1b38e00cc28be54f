/*
 * Keeps the English flag as one line of set.lang and combines it with the system language into the
 * language to start in.
 */
#include "talvex/LanguageFile.h"

#include "platform/langfile.h"
#include "platform/path.h"
#include "platform/textfile.h"

namespace talvex {

void WriteLanguageFile(int english) {
    platform::TextFileWriter out(platform::AppFile("set.lang"));
    if (!out.IsOpen()) return;
    out.Printf("English:%d\n", english);
    out.Commit();
}

int ReadLanguageFile() {
    int english = 0;
    platform::ReadLanguageFile(&english);
    return english;
}

// On a system that is not Chinese the file's flag is ignored and the result is 1.
int StartLanguage(int languageFile, bool chineseSystem) { return chineseSystem ? (languageFile ? 1 : 0) : 1; }

}  // namespace talvex
