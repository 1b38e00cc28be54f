/*
 * Collects the paths of the documents with a given extension and writes the same list to a file in
 * the searched folder. Directories wait in a queue and are worked through in order of arrival,
 * with the entries of one directory sorted by name. The folder passed in has to end in '/',
 * because names are appended to it directly.
 */
#include "formattool/FileSearch.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <strings.h>

#include <platform/codepage.h>
#include <platform/textfile.h>

namespace fs = std::filesystem;

namespace {
bool HasExtension(const std::string& name, const std::string& ext) {
    return name.size() >= ext.size() && strcasecmp(name.c_str() + name.size() - ext.size(), ext.c_str()) == 0;
}
}  // namespace

int ListFiles(const std::string& folder, const std::string& extension, std::vector<std::string>& files,
              bool* listWritten) {
    files.clear();
    platform::TextFileWriter list(folder + kFoundListFile);

    std::deque<std::string> queue{folder};
    while (!queue.empty()) {
        std::vector<fs::directory_entry> entries;
        // An error ends the reading of this directory only; entries already taken are kept and the
        // queue goes on.
        std::error_code ec;
        for (fs::directory_iterator it(queue.front(), ec), end; !ec && it != end; it.increment(ec))
            if (HasExtension(it->path().filename().string(), extension)) entries.push_back(*it);
        // Name order, case ignored, as the folder listings of the documents' home system.
        std::sort(entries.begin(), entries.end(), [](const fs::directory_entry& a, const fs::directory_entry& b) {
            return strcasecmp(a.path().filename().c_str(), b.path().filename().c_str()) < 0;
        });
        for (const fs::directory_entry& e : entries) {
            const std::string path = queue.front() + e.path().filename().string();
            std::error_code ignored;
            if (e.is_directory(ignored)) {
                // Links to directories are not followed, so a link back to a parent cannot keep
                // the search going forever.
                if (!e.is_symlink(ignored)) queue.push_back(path + '/');
                continue;
            }
            files.push_back(path);
            // The list file is in GBK, while the paths handed to the caller stay in UTF-8.
            list.Write(platform::Utf8ToGbk(path) + '\n');
        }
        queue.pop_front();
    }
    // A list file that failed does not change the return value, which tells only whether documents
    // were found.
    const bool written = list.IsOpen() && list.Commit();
    if (listWritten) *listWritten = written;
    return files.empty() ? 0 : 1;
}
