/*
 * Keeps the program's folder as a path ending in '/', taken from the running executable unless
 * SetProgramDir() supplies one.
 */
#include "platform/appdir.h"

#include <unistd.h>

#include <climits>
#include <mutex>

namespace platform {
namespace {
std::string& Dir() {
    static std::string dir;
    return dir;
}
std::once_flag g_once;

std::string ExeDir() {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "./";
    std::string p(buf, size_t(n));
    auto slash = p.rfind('/');
    return slash == std::string::npos ? std::string("./") : p.substr(0, slash + 1);
}
}  // namespace

const std::string& ProgramDir() {
    std::call_once(g_once, [] {
        if (Dir().empty()) Dir() = ExeDir();
    });
    return Dir();
}

void SetProgramDir(const std::string& dir) {
    // Spends the flag, so a lookup already running finishes before the assignment below and none
    // starts after it.
    std::call_once(g_once, [] {});
    Dir() = dir;
    if (Dir().empty() || Dir().back() != '/') Dir() += '/';
}

}  // namespace platform
