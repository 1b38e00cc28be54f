/*
 * Lets one running copy hold an exclusive lock on a file for as long as its SingleInstance object
 * lives. The constructor tries the lock without waiting and keeps the descriptor on success; the
 * destructor closes it, which releases the lock.
 */
#include "talvex/SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace talvex {

std::string SingleInstance::DefaultLockPath() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime) return std::string(runtime) + "/Talvex.lock";
    const std::string dir = "/tmp/talvex-" + std::to_string(getuid());
    mkdir(dir.c_str(), 0700);
    // A folder that another user made (or a link) is not ours to use.
    struct stat st;
    if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) return {};
    return dir + "/Talvex.lock";
}

SingleInstance::SingleInstance(const std::string& lockPath) {
    const std::string path = lockPath.empty() ? DefaultLockPath() : lockPath;
    if (path.empty()) return;
    // O_CLOEXEC keeps a program started from here from inheriting the descriptor and holding the
    // lock after this one exits.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Other lock errors do not count as a second copy.
        m_bOtherRunning = errno == EWOULDBLOCK;
        close(fd);
        return;
    }
    m_fd = fd;
}

SingleInstance::~SingleInstance() {
    if (m_fd >= 0) close(m_fd);
}

}  // namespace talvex
