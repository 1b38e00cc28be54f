#include "platform/atomicfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace platform {

bool WriteFileAtomic(const std::string& path, std::string_view bytes, unsigned mode, bool toDisk) {
    std::string tmp = path + ".tmpXXXXXX";
    int fd = mkstemp(tmp.data());
    if (fd < 0) return false;
    const char* p = bytes.data();
    size_t left = bytes.size();
    bool ok = true;
    while (left > 0) {
        ssize_t w = ::write(fd, p, left);
        if (w < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        p += w;
        left -= size_t(w);
    }
    if (ok && toDisk && ::fsync(fd) != 0) ok = false;
    // mkstemp creates 0600; the caller says what the finished file may be.
    if (ok && ::fchmod(fd, mode_t(mode)) != 0) ok = false;
    if (::close(fd) != 0) ok = false;
    if (ok && !toDisk) ::unlink(path.c_str());
    if (ok && std::rename(tmp.c_str(), path.c_str()) != 0) ok = false;
    if (!ok) ::unlink(tmp.c_str());
    return ok;
}

std::string SetAsideRefusedFile(const std::string& path) {
    for (int n = 1; n < 100; ++n) {
        std::string aside = path + ".refused" + (n > 1 ? std::to_string(n) : std::string());
        // A hard link never replaces an existing name; where the file system
        // has none, a rename to a name that is still free.
        if (::link(path.c_str(), aside.c_str()) == 0) {
            ::unlink(path.c_str());
            return aside;
        }
        if (errno == EEXIST) continue;
        if (::access(aside.c_str(), F_OK) == 0) continue;
        return std::rename(path.c_str(), aside.c_str()) == 0 ? aside : std::string();
    }
    return {};
}

bool ReadWholeFile(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) return false;
    bytes = ss.str();
    return true;
}

}  // namespace platform
