#pragma once
// One Talvex per user session: the first instance holds a lock on a file in
// the runtime directory for as long as it lives; the lock goes with the
// process, so a crashed instance never blocks the next start.
#include <string>

namespace talvex {

class SingleInstance {
public:
    // Takes the lock on `lockPath` (empty: the default lock file).
    explicit SingleInstance(const std::string& lockPath = {});
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // False when another process holds the lock. A lock file that cannot be
    // made at all does not keep the program from starting.
    bool IsFirst() const { return !m_bOtherRunning; }

    // $XDG_RUNTIME_DIR/Talvex.lock, or /tmp/talvex-<uid>/Talvex.lock in a
    // folder only the user can open.
    static std::string DefaultLockPath();

private:
    int m_fd = -1;
    bool m_bOtherRunning = false;
};

}  // namespace talvex
