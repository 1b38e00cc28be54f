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

// NaN readings never become a window's extreme in the plain scans: for the
// largest value they count as -inf, for the smallest as +inf.
inline float ForMax(float v) { return v == v ? v : -INFINITY; }
inline float ForMin(float v) { return v == v ? v : INFINITY; }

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
    // Windows [s, s + n) for s = 0 .. count - 1 - n. The series is cut into
    // blocks of n points; a window starting inside block k is the tail of
    // block k (suffix extremes) and the head of block k + 1 (prefix extremes),
    // so every window costs a few comparisons whatever its length. Blocks are
    // prepared one at a time, so an early steady point ends the work early.
    const int lastStart = count - 1 - n;
    std::vector<float> buf(size_t(n) * 4);
    float* sufMax = buf.data();
    float* sufMin = sufMax + n;
    float* preMax = sufMin + n;
    float* preMin = preMax + n;
    for (int block = 0; block <= lastStart; block += n) {
        float mx = -INFINITY, mn = INFINITY;
        for (int i = n - 1; i >= 0; --i) {
            mx = std::max(mx, ForMax(arr[block + i]));
            mn = std::min(mn, ForMin(arr[block + i]));
            sufMax[i] = mx;
            sufMin[i] = mn;
        }
        const int lastInBlock = std::min(block + n - 1, lastStart);
        // The next block's head, as far as the windows of this block reach.
        const int headLen = lastInBlock - block;
        mx = -INFINITY;
        mn = INFINITY;
        for (int j = 0; j < headLen; ++j) {
            mx = std::max(mx, ForMax(arr[block + n + j]));
            mn = std::min(mn, ForMin(arr[block + n + j]));
            preMax[j] = mx;
            preMin[j] = mn;
        }
        for (int s = block; s <= lastInBlock; ++s) {
            const int k = s - block;
            // The plain scan starts its minimum at the window's first value:
            // a NaN there stays the minimum and the window is never stable.
            if (arr[s] != arr[s]) continue;
            float max = k ? std::max(sufMax[k], preMax[k - 1]) : sufMax[0];
            const float min = k ? std::min(sufMin[k], preMin[k - 1]) : sufMin[0];
            if (!(max >= 0.0f)) max = 0.0f;
            if (StableBetween(max, min, tolPercent)) return s + n;
        }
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
