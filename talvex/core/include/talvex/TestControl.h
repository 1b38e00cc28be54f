#pragma once
// What the view's test control decides without a window: the redraw
// throttle, the abnormal-data filter, the messages that end a run, and the
// queue through which the measurement thread hands its points to the view.
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "talvex/MeasureThread.h"

namespace talvex {

// Whether the point that makes the count c is redrawn: every point up to
// 10000, every third up to 50000, every fifth above.
bool RedrawDue(int c);

// Flux readings that jump by more than 30 % of the previous point are
// replaced by the previous value, at most twice in a row; a third jump in a
// row is taken as real. The first ten points are never touched.
struct AbnormalDataFilter {
    int jumpCount = 0;
    // n: points stored before this one; prev: the flux of point n - 1.
    float Apply(int n, float prev, float flux);
};

// The message of a failed instrument: part 1 names the photometer type,
// otherwise the meter.
std::string FailureMessage(int english, int part, const std::string& photometerType);

// Points and ends of a run, in order, from the measurement thread to the
// view. Push says whether the queue was empty, so the thread wakes the view
// once per batch instead of once per point.
class ProgressQueue {
public:
    bool Push(const TestProgress& p);
    // Up to `max` entries, oldest first.
    std::vector<TestProgress> Take(size_t max);
    bool Empty();
    void Clear();

private:
    std::mutex m_mutex;
    std::deque<TestProgress> m_items;
};

}  // namespace talvex
