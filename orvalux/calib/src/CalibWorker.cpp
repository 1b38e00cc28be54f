/*
 * Runs one body at a time on its own thread; a finished run still blocks Start until Join has been
 * called.
 */
#include "calib/CalibWorker.h"

namespace calib {

CCalibWorker::~CCalibWorker() {
    RequestStop();
    Join();
}

bool CCalibWorker::Start(Body body) {
    if (m_thread.joinable() || !body) return false;
    m_stop = false;
    m_thread = std::thread([this, body = std::move(body)] { body(m_stop); });
    return true;
}

void CCalibWorker::Join() {
    if (m_thread.joinable()) m_thread.join();
}

}  // namespace calib
