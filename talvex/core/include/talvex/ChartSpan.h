#pragma once
// Which points the curve chart shows and how its time labels read: the newest
// window of W points in normal mode, a window around the cursor in cursor mode.
#include <cstdint>

namespace talvex {

struct ChartSpan {
    int first = 0;           // index of the first point shown
    int shown = 0;           // number of points shown; the k-th lies at slot k of W
    int64_t startSec = 0;    // time under the left frame edge
    int64_t endSec = 0;      // time under the right frame edge
    bool cursorAtCentre = false;  // cursor mode: the cursor line stands at the middle
    int cursorSlot = 0;      // cursor mode, cursor not centred: its slot
};

// count points at interval seconds, W points across the plot (at least 2).
// cursor is clamped to the points that exist.
ChartSpan ComputeChartSpan(int count, int window, int interval, bool cursorMode, int cursor);

// x of slot k across a plot from left to right with W slots.
inline int SlotX(int left, int right, int k, int window) {
    return left + int(double(right - left) * k / (window - 1));
}

}  // namespace talvex
