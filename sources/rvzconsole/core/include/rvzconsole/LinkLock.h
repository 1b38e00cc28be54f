#pragma once
// The lock of one link to a source: one exchange at a time; an exchange that
// finds the link busy waits for it a bounded time and then gives up.
// (A flag under a mutex and a condition variable, which every thread checker
// follows, rather than a timed mutex.)
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace rvzconsole {

class LinkLock {
public:
    // True when the link is now this caller's; false after `ms` of waiting.
    bool TryLockFor(int ms) {
        std::unique_lock<std::mutex> l(m_mutex);
        if (!m_free.wait_for(l, std::chrono::milliseconds(ms > 0 ? ms : 0), [this] { return !m_busy; })) return false;
        m_busy = true;
        return true;
    }
    void Unlock() {
        {
            std::lock_guard<std::mutex> l(m_mutex);
            m_busy = false;
        }
        m_free.notify_one();
    }

    // Holds the link for a scope, when it came in time.
    class Hold {
    public:
        Hold(LinkLock& lock, int ms) : m_lock(lock), m_held(lock.TryLockFor(ms)) {}
        ~Hold() {
            if (m_held) m_lock.Unlock();
        }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        explicit operator bool() const { return m_held; }

    private:
        LinkLock& m_lock;
        bool m_held;
    };

private:
    std::mutex m_mutex;
    std::condition_variable m_free;
    bool m_busy = false;
};

}  // namespace rvzconsole
