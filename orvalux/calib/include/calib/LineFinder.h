#pragma once
// Placing the cursor on an emission line of a raw spectrum: the zoom window
// around the cursor and the refined line position (the highest pixel, or the
// centre of the line's area above a level, to 0.01 pixel).
#include <string>

namespace calib {

// The window of `half` pixels each side of the cursor, its ends held inside
// the n values (from <= to; both 0 when there are none).
void WindowAround(int cursor, int half, int n, int* from, int* to);

struct LinePosition {
    int pixel = 0;          // the highest value in the window (its first pixel; the window's first when none is above 0)
    float position = 0.0f;  // the refined position
};

// Over data[a..b] (held inside the n values): with areaMode 0 the position is
// the highest pixel; otherwise the counts are interpolated at 0.01-pixel steps
// and the position is where the area above `levelPercent` of the peak reaches
// half (the peak pixel when the area never does).
LinePosition FindLine(const float* data, int n, int a, int b, int areaMode, float levelPercent);

// The fitted coefficients for the page, each "%e " (empty when count is 0).
std::string CoefficientText(const double* coef, int count);

}  // namespace calib
