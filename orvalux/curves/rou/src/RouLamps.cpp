// Standard-lamp files.
#include "RouLamps.h"

#include <algorithm>
#include <cctype>
#include <deque>
#include <filesystem>

#include "platform/textfile.h"

namespace fs = std::filesystem;

// Finds the lamp files below the program folder and turns their paths into display names.
// LoadLampList walks the folders breadth first, names each match through LampNameFromPath, and
// writes the same names to a list file as it goes. The name function expects forward slashes and
// an appDir ending in one; otherwise the folder prefix is not removed.
std::string LampNameFromPath(const std::string& appDir, const std::string& path) {
    std::string name = path;
    const std::string folder = appDir + "Ref/Lamp/";
    if (name.rfind(folder, 0) == 0) name.erase(0, folder.size());
    for (size_t at; (at = name.find(".lamp")) != std::string::npos;) name.erase(at, 5);
    return name;
}

std::vector<std::string> LoadLampList(const std::string& appDir) {
    std::vector<std::string> names;
    const fs::path folder = fs::path(appDir) / "Ref" / "Lamp";
    std::error_code ec;
    // A missing folder, or one that is itself a link, gives an empty list and no list file.
    if (!fs::is_directory(fs::symlink_status(folder, ec))) return names;
    platform::TextFileWriter list((folder / "Temp.dat").string());
    std::deque<fs::path> queue{folder};
    while (!queue.empty()) {
        std::vector<fs::directory_entry> entries;
        // An error ends this folder's listing, but the entries already read are still used.
        for (fs::directory_iterator it(queue.front(), ec), end; !ec && it != end; it.increment(ec))
            entries.push_back(*it);
        queue.pop_front();
        // Directory order is unspecified; sorting keeps positions repeatable, which matters
        // because the settings store a lamp as an index.
        std::sort(entries.begin(), entries.end());
        for (const fs::directory_entry& e : entries) {
            const fs::file_status st = e.symlink_status(ec);
            if (fs::is_symlink(st)) continue;
            if (fs::is_directory(st)) {
                // Queued at the back, so files of this level are listed before those of deeper
                // ones.
                queue.push_back(e.path());
                continue;
            }
            std::string ext = e.path().extension().string();
            // Upper-casing makes the extension test ignore case.
            for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            if (ext != ".LAMP") continue;
            const std::string name = LampNameFromPath(appDir, e.path().generic_string());
            names.push_back(name);
            if (list.IsOpen()) list.Write(name + "\n");
        }
    }
    if (list.IsOpen()) list.Commit();
    return names;
}
