#include "platform/path.h"

#include "platform/appdir.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <string_view>
#include <vector>

namespace platform {
namespace {

bool Exists(const std::string& p) {
    struct stat st;
    return ::lstat(p.c_str(), &st) == 0;
}

bool IsDir(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

// The entry of dir that matches name without regard to case, or "" when none.
// Several matches (only possible when a folder was made by hand) resolve to the
// smallest name, so the choice is the same every time.
std::string FindIgnoringCase(const std::string& dir, const std::string& name) {
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return {};
    std::string best;
    while (dirent* e = ::readdir(d)) {
        std::string_view n(e->d_name);
        if (SameIgnoringCase(n, name) && (best.empty() || n < best)) best = n;
    }
    ::closedir(d);
    return best;
}

std::vector<std::string> Split(const std::string& p) {
    std::vector<std::string> parts;
    std::string cur;
    for (char c : p) {
        if (c == '/') {
            if (!cur.empty()) parts.push_back(std::move(cur));
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) parts.push_back(std::move(cur));
    return parts;
}

std::string Join(const std::string& base, const std::string& name) {
    if (base.empty()) return name;
    if (base.back() == '/') return base + name;
    return base + '/' + name;
}

// Appends the components of rel (already '/'-separated) to base, matching each
// existing one without regard to case. Once a component is missing, the rest
// keeps the spelling given: nothing can exist below it.
std::string ResolveUnder(std::string base, const std::string& rel) {
    bool trailingSlash = !rel.empty() && rel.back() == '/';
    bool found = true;
    for (const std::string& part : Split(rel)) {
        if (part == "." ) continue;
        std::string candidate = Join(base, part);
        if (found && part != ".." && !Exists(candidate)) {
            std::string match = IsDir(base.empty() ? "." : base) ? FindIgnoringCase(base, part) : std::string();
            if (!match.empty()) {
                candidate = Join(base, match);
            } else {
                found = false;
            }
        }
        base = std::move(candidate);
    }
    if (trailingSlash && !base.empty() && base.back() != '/') base += '/';
    return base;
}

std::string Slashes(std::string p) {
    for (char& c : p)
        if (c == '\\') c = '/';
    return p;
}

}  // namespace

std::string ResolvePath(const std::string& path) {
    std::string p = Slashes(path);
    if (p.empty()) return p;
    if (p[0] == '/') return ResolveUnder("/", p.substr(1));
    return ResolveUnder({}, p);
}

std::string AppFile(const std::string& relative) {
    std::string rel = Slashes(relative);
    if (!rel.empty() && rel[0] == '/') return ResolveUnder("/", rel.substr(1));
    // The program directory itself is taken as it is; only the part below it is matched.
    return ResolveUnder(ProgramDir(), rel);
}

bool MakeParentDirs(const std::string& resolvedPath) {
    // Resolve again, so a caller that passes an unresolved path still never makes
    // a second folder that differs only in case.
    std::string p = ResolvePath(resolvedPath);
    auto slash = p.find_last_of('/');
    if (slash == std::string::npos || slash == 0) return true;
    std::string parent = p.substr(0, slash);
    std::string built = parent[0] == '/' ? "/" : "";
    for (const std::string& part : Split(parent)) {
        built = Join(built, part);
        if (::mkdir(built.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    return IsDir(parent);
}

}  // namespace platform
