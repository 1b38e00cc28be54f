#pragma once
// When did the lamp become steady, and how long did it take to rise? A pure
// function of the flux and power series, the interval and the judgement
// basis; nothing of it is stored, every redraw computes it afresh.
#include <cstdint>
#include <string>

#include "talvex/JudgeBasis.h"

namespace talvex {

// Largest value of arr[from, to), never below 0.0; ties go to the last index.
// An empty window, or one of only negative values, gives 0.0 and leaves
// outIndex as it was.
float MaxInWindow(const float* arr, int from, int to, int& outIndex);
// Smallest value of arr[from, to); ties go to the last index. An empty window
// gives 0.0 and leaves outIndex as it was.
float MinInWindow(const float* arr, int from, int to, int& outIndex);
// Whether the n points [end - n, end) change by at most tolPercent % of their
// minimum (a minimum at or below 0 counts as 0.0001).
bool IsStableInWindow(int n, const float* arr, int end, int tolPercent);
// The first end e in [n, count) whose window [e - n, e) is stable, or -1.
// Gives what IsStableInWindow would give for each e in turn, in linear time.
int FindStableEnd(int n, const float* arr, int count, int tolPercent);
// The rise point: searched from timeD / interval on, the first point before
// the series' first maximum whose value exceeds percent % of finalValue; 0
// when none does or the maximum lies at the start; count when the start lies
// at or beyond the end. Always true.
bool FindRiseIndex(int& outIndex, const float* arr, float finalValue, int percent, int count, int interval,
                   int timeD);
// "%dh%02dmin%02dsec"; empty for a negative time.
std::string FormatElapsed(int64_t seconds);

struct JudgeResult {
    std::string m_strRiseTime;    // empty when not judged
    std::string m_strSteadyTime;  // "has not been steady" when no steady point; empty in manual mode
    int fluxEnd = -1;             // A: the point right after the first stable flux window
    int powerEnd = -1;            // B: the same for the power
    int risePoint = -1;           // r
    float finalFlux = 0.0f;       // flux[A], or "EndFlux" in manual mode
};

// The judgement of one redraw. count <= 0 (or an interval below 1) judges nothing.
JudgeResult Judge(const float* flux, const float* power, int count, int interval, const JudgeBasis& basis,
                  int english);

}  // namespace talvex
