#include "talvex/LanguageFile.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/path.h"
#include "platform/textfile.h"

namespace talvex {
namespace {
const char* const kFile = "set.lang";
}

int ReadLanguageFile() {
    std::vector<std::string> lines;
    if (!platform::ReadTextLines(platform::AppFile(kFile), lines) || lines.empty()) return 0;
    int v = 0;
    if (platform::ScanC(lines[0].c_str(), "English:%d", &v) != 1) return 0;
    return v < 0 ? -v : v;
}

void WriteLanguageFile(int english) {
    platform::TextFileWriter out(platform::AppFile(kFile));
    if (!out.IsOpen()) return;
    out.Printf("English:%d\n", english);
    out.Commit();
}

bool SystemLanguageIsChinese() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        if (v && *v) return std::string(v).rfind("zh", 0) == 0;
    }
    return false;
}

int StartLanguage(int languageFile, bool chineseSystem) { return chineseSystem ? (languageFile ? 1 : 0) : 1; }

}  // namespace talvex
