/*
 * Two queues under one mutex, one per end, carry messages between threads: Send appends to the
 * queue of the end that is to hear the message, and Receive takes from the front of the caller's
 * own.
 */
#include "SimLine.h"

#include <chrono>

namespace faxsim {

void SimLine::Send(int to, LineMsg m) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_q[to & 1].push_back(std::move(m));
    }
    m_cv.notify_all();
}

bool SimLine::Receive(int at, LineMsg& m, int ms) {
    std::unique_lock<std::mutex> lock(m_mutex);
    auto& q = m_q[at & 1];
    // The predicate also catches a message queued before the wait began; on a time-out m stays as
    // it was.
    if (!m_cv.wait_for(lock, std::chrono::milliseconds(ms), [&] { return !q.empty(); })) return false;
    m = std::move(q.front());
    q.pop_front();
    return true;
}

bool SimLine::Peek(int at, LineMsg::Kind& kind) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto& q = m_q[at & 1];
    if (q.empty()) return false;
    kind = q.front().kind;
    return true;
}

void SimLine::PushFront(int at, LineMsg m) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_q[at & 1].push_front(std::move(m));
    }
    m_cv.notify_all();
}

void SimLine::Clear(int at) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_q[at & 1].clear();
}

}  // namespace faxsim
