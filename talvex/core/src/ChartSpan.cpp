/*
 * Picks the stored points a chart window shows and the seconds its axis spans, following the
 * newest points or a cursor.
 */
#include "talvex/ChartSpan.h"

#include <algorithm>

namespace talvex {

ChartSpan ComputeChartSpan(int count, int window, int interval, bool cursorMode, int cursor) {
    ChartSpan s;
    const int w = std::max(window, 2);
    count = std::max(count, 0);
    const int64_t iv = interval;
    // With a window of 10 at 2 s, 5 points leave the axis ending at 20 s; 25 points show 15 to 24
    // over 30-50 s.
    if (!cursorMode) {
        if (count <= w) {
            s.shown = count;
            s.endSec = w * iv;
        } else {
            s.first = count - w;
            s.shown = w;
            s.startSec = s.first * iv;
            s.endSec = count * iv;
        }
        return s;
    }
    const int h = (w - 1) / 2;
    const int c = std::clamp(cursor, 0, std::max(count - 1, 0));
    if (c <= h) {
        s.shown = std::min(w, count);
        s.endSec = w * iv;
        s.cursorSlot = c;
        return s;
    }
    // Cursor 12 in a window of 10 gives h = 4, so point 8 comes first.
    s.first = c - h;
    s.shown = c + h >= count ? count - s.first : w;
    s.startSec = s.first * iv;
    s.endSec = (s.first + int64_t(w)) * iv;
    s.cursorAtCentre = true;
    s.cursorSlot = h;
    return s;
}

}  // namespace talvex
