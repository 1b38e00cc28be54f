#include <sys/stat.h>
#include <sys/un.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "measpipe/MeasPipe.h"
#include "measpipe/MeasPipeListener.h"
#include "platform/profile.h"

namespace measpipe {

namespace {
// Leaves room in a socket address (108 bytes) for a long runtime folder.
constexpr std::size_t kMaxNameLength = 64;
}  // namespace

bool IsValidPipeName(std::string_view name) {
    if (name.empty() || name.size() > kMaxNameLength || name == "." || name == "..") {
        return false;
    }
    for (char c : name) {
        if (c == '/' || c == '\0' || static_cast<unsigned char>(c) < 0x20) {
            return false;
        }
    }
    return true;
}

std::string PipeNameFromProfile(const platform::Profile& profile) {
    std::string name = profile.GetString(kProfileSection, kProfileKey, "");
    return IsValidPipeName(name) ? name : std::string(kPipeName);
}

std::string PipeDirectory() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] != '\0') {
        std::string dir = runtime;
        while (dir.size() > 1 && dir.back() == '/') {
            dir.pop_back();
        }
        return dir + "/pipe";
    }
    return "/tmp/pipe-" + std::to_string(static_cast<unsigned long>(geteuid()));
}

std::string PipePath(std::string_view name) {
    return PipeDirectory() + "/" + std::string(name.empty() ? std::string_view(kPipeName) : name);
}

bool PreparePipeDirectory(const std::string& dir, std::string& error) {
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        error = "cannot create " + dir + ": " + std::strerror(errno);
        return false;
    }
    // Opened without following a link, so the checks and the mode change hit
    // the folder itself; in a shared /tmp another user may have put a link or
    // a folder of theirs under our name.
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot open " + dir + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    bool ok = fstat(fd, &st) == 0;
    if (!ok) {
        error = "cannot read " + dir + ": " + std::strerror(errno);
    } else if (st.st_uid != geteuid()) {
        error = dir + " belongs to another user";
        ok = false;
    } else if ((st.st_mode & 077) != 0 && fchmod(fd, 0700) != 0) {
        error = "cannot close " + dir + " to other users: " + std::strerror(errno);
        ok = false;
    }
    close(fd);
    return ok;
}

}  // namespace measpipe
