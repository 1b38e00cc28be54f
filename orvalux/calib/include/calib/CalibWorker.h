#pragma once
// The worker thread of a service page or calibration window. Its body runs on
// a thread of its own, polls the stop flag between measurements and hands
// what it produces to the window as copies; it never touches a widget.
//
// The window starts the body, asks it to stop, and joins it once the body has
// told the window that it is done (its last act). Joining earlier, on a thread
// that the body may be waiting for (a message box answered on the
// user-interface thread), would hang both; the destructor joins only as a
// last resort, after asking the body to stop.
#include <atomic>
#include <functional>
#include <thread>

namespace calib {

class CCalibWorker {
public:
    using Body = std::function<void(const std::atomic<bool>& stop)>;

    CCalibWorker() = default;
    ~CCalibWorker();
    CCalibWorker(const CCalibWorker&) = delete;
    CCalibWorker& operator=(const CCalibWorker&) = delete;

    // Runs the body on a new thread with the stop flag cleared; false while an
    // earlier body has not been joined.
    bool Start(Body body);
    void RequestStop() { m_stop = true; }
    bool StopRequested() const { return m_stop; }
    // Started and not yet joined.
    bool Running() const { return m_thread.joinable(); }
    void Join();

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

}  // namespace calib
