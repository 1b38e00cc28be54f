/*
 * Supports a running test with four independent helpers: thinning redraws, filtering flux jumps,
 * wording a communication failure and queuing progress records. Only the filter and the queue keep
 * state. Each queue method holds the same mutex for its whole body, so calls from different
 * threads do not interleave.
 */
#include "talvex/TestControl.h"

#include <algorithm>
#include <cmath>

namespace talvex {

bool RedrawDue(int c) {
    // Long tests redraw less often: 10001 is skipped, 10002 divides by 3 and is drawn.
    if (c > 50000) return c % 5 == 0;
    if (c > 10000) return c % 3 == 0;
    return true;
}

float AbnormalDataFilter::Apply(int n, float prev, float flux) {
    if (n < 10) return flux;
    if (std::fabs(prev - flux) <= std::fabs(prev * 0.3f)) {
        jumpCount = 0;
        return flux;
    }
    // At most two jumps in a row are held back. With prev at 100, a reading of 140 exceeds the 30%
    // band, returns 100 twice, then passes the third time.
    if (jumpCount < 2) {
        ++jumpCount;
        return prev;
    }
    return flux;
}

std::string FailureMessage(int english, int part, const std::string& photometerType) {
    if (english) {
        const std::string what = part == 1 ? photometerType : "Powermeter(Powermeter 2400bps)";
        return what +
               " Communication Failure! Please check:\n1.the communication cable,\n2.the mainframe,\n3.the "
               "communication port.";
    }
    const std::string what = part == 1 ? photometerType : "功率计(波特率2400bps)";
    return "与" + what + "通讯失败!请检查:\n\na.通讯串口连接是否正确\nb.仪器是否开机";
}

bool ProgressQueue::Push(const TestProgress& p) {
    std::lock_guard<std::mutex> l(m_mutex);
    const bool wasEmpty = m_items.empty();
    m_items.push_back(p);
    return wasEmpty;
}

std::vector<TestProgress> ProgressQueue::Take(size_t max) {
    std::lock_guard<std::mutex> l(m_mutex);
    const size_t n = std::min(max, m_items.size());
    std::vector<TestProgress> out(m_items.begin(), m_items.begin() + long(n));
    m_items.erase(m_items.begin(), m_items.begin() + long(n));
    return out;
}

bool ProgressQueue::Empty() {
    std::lock_guard<std::mutex> l(m_mutex);
    return m_items.empty();
}

void ProgressQueue::Clear() {
    std::lock_guard<std::mutex> l(m_mutex);
    m_items.clear();
}

}  // namespace talvex
