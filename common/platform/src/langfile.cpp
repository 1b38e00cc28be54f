/*
 * Finds the language setting, either from the first line of set.lang or from the locale
 * environment.
 */
#include "platform/langfile.h"

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/appdir.h"
#include "platform/path.h"
#include "platform/textfile.h"

namespace platform {

bool ReadLanguageFile(int* english, const std::string& dir) {
    *english = 0;
    std::vector<std::string> lines;
    const std::string folder = dir.empty() ? ProgramDir() : dir;
    if (!ReadTextLines(ResolvePath(folder + (folder.back() == '/' ? "" : "/") + "set.lang"), lines)) return false;
    int value = 0;
    // An empty file or a first line of another form still counts as read and leaves 0. The sign is
    // dropped: "English:-1" gives 1.
    if (lines.empty() || ScanC(lines[0].c_str(), "English:%d", &value) != 1) return true;
    *english = value == INT_MIN ? INT_MAX : std::abs(value);
    return true;
}

bool SystemLanguageIsChinese() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        // The first non-empty variable decides alone: LC_ALL=en_US hides LANG=zh_CN.
        if (v && *v) return std::string(v).rfind("zh", 0) == 0;
    }
    return false;
}

}  // namespace platform
