#include "talvex/Judgement.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/message.h"
#include "platform/textfile.h"

namespace talvex {
namespace {

// A minimum at or below zero is measured against this, so an all-zero window
// changes by 100 % and is never stable.
constexpr float kMinFloor = 0.0001f;

bool StableBetween(float max, float min, int tolPercent) {
    if (min <= 0.0f) min = kMinFloor;
    const double change = std::fabs((double(max) - double(min)) / double(min));
    return tolPercent * 0.01 >= change;
}

// Indices of a sliding window, kept so that arr[front] is the window's extreme
// by `better`. Values that compare false with everything (NaN) never enter,
// as the plain scans never take them.
class MonotonicQueue {
public:
    explicit MonotonicQueue(int capacity) : m_buf(size_t(capacity) + 1) {}
    template <class Better>
    void Push(const float* arr, int i, Better better) {
        if (std::isnan(arr[i])) return;
        while (m_size > 0 && !better(arr[Back()], arr[i])) PopBack();
        m_buf[(m_head + m_size) % m_buf.size()] = i;
        ++m_size;
    }
    void DropBefore(int first) {
        while (m_size > 0 && m_buf[m_head] < first) {
            m_head = (m_head + 1) % m_buf.size();
            --m_size;
        }
    }
    bool Empty() const { return m_size == 0; }
    int Front() const { return m_buf[m_head]; }

private:
    int Back() const { return m_buf[(m_head + m_size - 1) % m_buf.size()]; }
    void PopBack() { --m_size; }
    std::vector<int> m_buf;
    size_t m_head = 0, m_size = 0;
};

}  // namespace

float MaxInWindow(const float* arr, int from, int to, int& outIndex) {
    float max = 0.0f;
    for (int i = from; i < to; ++i) {
        if (arr[i] >= max) {
            max = arr[i];
            outIndex = i;
        }
    }
    return max;
}

float MinInWindow(const float* arr, int from, int to, int& outIndex) {
    if (from >= to) return 0.0f;
    float min = arr[from];
    outIndex = from;
    for (int i = from; i < to; ++i) {
        if (arr[i] <= min) {
            min = arr[i];
            outIndex = i;
        }
    }
    return min;
}

bool IsStableInWindow(int n, const float* arr, int end, int tolPercent) {
    if (n <= 0 || end - n < 0) return false;
    int at = 0;
    const float max = MaxInWindow(arr, end - n, end, at);
    const float min = MinInWindow(arr, end - n, end, at);
    return StableBetween(max, min, tolPercent);
}

int FindStableEnd(int n, const float* arr, int count, int tolPercent) {
    if (n <= 0 || n >= count) return -1;
    // Ties do not matter here: only the extreme values decide.
    const auto larger = [](float kept, float added) { return kept > added; };
    const auto smaller = [](float kept, float added) { return kept < added; };
    MonotonicQueue maxq(n), minq(n);
    for (int i = 0; i < n; ++i) {
        maxq.Push(arr, i, larger);
        minq.Push(arr, i, smaller);
    }
    for (int e = n; e < count; ++e) {
        const int first = e - n;
        // The plain scan starts its minimum at the window's first value: a NaN
        // there stays the minimum and the window is never stable.
        if (!std::isnan(arr[first])) {
            float max = maxq.Empty() ? 0.0f : arr[maxq.Front()];
            if (!(max >= 0.0f)) max = 0.0f;
            if (StableBetween(max, arr[minq.Front()], tolPercent)) return e;
        }
        maxq.Push(arr, e, larger);
        minq.Push(arr, e, smaller);
        maxq.DropBefore(first + 1);
        minq.DropBefore(first + 1);
    }
    return -1;
}

bool FindRiseIndex(int& outIndex, const float* arr, float finalValue, int percent, int count, int interval,
                   int timeD) {
    const int start = interval > 0 ? std::max(timeD, 0) / interval : 0;
    if (start >= count) {
        outIndex = count;
        return true;
    }
    int m = start;
    for (int i = start + 1; i < count; ++i)
        if (arr[i] > arr[m]) m = i;
    outIndex = 0;
    if (m == start) return true;
    const double threshold = percent * double(finalValue) * 0.01;
    for (int i = start; i < m; ++i) {
        if (arr[i] > threshold) {
            outIndex = i;
            break;
        }
    }
    return true;
}

std::string FormatElapsed(int64_t seconds) {
    if (seconds < 0) return {};
    const double s = double(seconds);
    const double h = std::floor(s * (1.0 / 3600));
    const double min = std::floor(std::fmod(s, 3600) * (1.0 / 60));
    const int sec = int(std::fmod(s, 60));
    return platform::FormatC("%.0fh%02dmin%02dsec", h, int(min), sec);
}

JudgeResult Judge(const float* flux, const float* power, int count, int interval, const JudgeBasis& basis,
                  int english) {
    JudgeResult r;
    if (count <= 0 || interval < 1) return r;
    if (basis.m_bManual) {
        FindRiseIndex(r.risePoint, flux, basis.m_fEndFlux, basis.m_iUpTimePer, count, interval, basis.m_iTimeD);
        r.finalFlux = basis.m_fEndFlux;
        r.m_strRiseTime = FormatElapsed(int64_t(interval) * r.risePoint);
        return r;
    }
    const int nF = basis.m_iFluxTime / interval + 1;
    const int nP = basis.m_iPowerTime / interval + 1;
    r.fluxEnd = FindStableEnd(nF, flux, count, basis.m_iFluxPer);
    // Without a steady flux the power search would change nothing.
    if (r.fluxEnd >= 0) r.powerEnd = FindStableEnd(nP, power, count, basis.m_iPowerPer);
    if (r.fluxEnd < 0 || r.powerEnd < 0) {
        r.m_strSteadyTime = platform::Pick(english, "尚未稳定", "has not been steady");
        return r;
    }
    r.m_strSteadyTime = FormatElapsed(int64_t(interval) * std::max(r.fluxEnd, r.powerEnd));
    r.finalFlux = flux[r.fluxEnd];
    FindRiseIndex(r.risePoint, flux, r.finalFlux, basis.m_iUpTimePer, count, interval, basis.m_iTimeD);
    r.m_strRiseTime = FormatElapsed(int64_t(interval) * r.risePoint);
    return r;
}

}  // namespace talvex
