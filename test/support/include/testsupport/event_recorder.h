#pragma once
// Records what the core posts on its event channel while it lives, from any
// thread, and puts the previous sink back when it goes.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "platform/events.h"

namespace testsupport {

class EventRecorder {
public:
    EventRecorder() {
        m_prev = platform::SetEventSink([this](platform::Event e) {
            {
                std::lock_guard<std::mutex> l(m_mutex);
                m_events.push_back(std::move(e));
            }
            m_cv.notify_all();
        });
    }
    ~EventRecorder() { platform::SetEventSink(std::move(m_prev)); }
    EventRecorder(const EventRecorder&) = delete;
    EventRecorder& operator=(const EventRecorder&) = delete;

    std::vector<platform::Event> Events() const {
        std::lock_guard<std::mutex> l(m_mutex);
        return m_events;
    }
    // The events with this message number, in the order they came.
    std::vector<platform::Event> Events(int message) const {
        std::vector<platform::Event> out;
        for (auto& e : Events())
            if (e.message == message) out.push_back(e);
        return out;
    }
    // Waits until `count` events have come; false after `ms` without them.
    bool WaitFor(size_t count, int ms = 5000) {
        std::unique_lock<std::mutex> l(m_mutex);
        return m_cv.wait_for(l, std::chrono::milliseconds(ms), [&] { return m_events.size() >= count; });
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<platform::Event> m_events;
    platform::EventSink m_prev;
};

}  // namespace testsupport
