#pragma once
// Copies a folder tree that other tests may be writing into at the same time
// (the build's program directory): a file that vanishes between listing and
// copying, or a temporary file of another test's atomic save, is left out
// instead of failing the copy. Returns false only when the source cannot be
// listed or a copy of an existing file fails.
#include <filesystem>
#include <string>
#include <system_error>

namespace testsupport {

inline bool CopyTree(const std::filesystem::path& from, const std::filesystem::path& to) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(to, ec);
    if (ec) return false;
    fs::directory_iterator it(from, ec);
    if (ec) return false;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) return false;
        const fs::path src = it->path();
        const std::string name = src.filename().string();
        if (name.find(".tmp") != std::string::npos) continue;
        std::error_code e2;
        const fs::file_status st = fs::symlink_status(src, e2);
        if (e2 || !fs::exists(st)) continue;  // gone since it was listed
        if (fs::is_directory(st)) {
            if (!CopyTree(src, to / name)) return false;
        } else if (fs::is_symlink(st)) {
            fs::copy_symlink(src, to / name, e2);
        } else if (!fs::copy_file(src, to / name, fs::copy_options::overwrite_existing, e2) && fs::exists(src)) {
            return false;
        }
    }
    return true;
}

}  // namespace testsupport
