/*
 * Finds a line's position in pixel data, either at the highest pixel or, in area mode, at the
 * point that halves the area around the peak. WindowAround supplies a pixel window kept inside the
 * data, and CoefficientText formats coefficients for output.
 */
#include "calib/LineFinder.h"

#include <algorithm>
#include <vector>

#include "platform/textfile.h"

namespace calib {

void WindowAround(int cursor, int half, int n, int* from, int* to) {
    if (n <= 0) {
        *from = *to = 0;
        return;
    }
    // The wider type keeps the cursor plus or minus half from overflowing before it is clamped.
    const long long c = cursor;
    *from = int(std::clamp<long long>(c - half, 0, n - 1));
    *to = int(std::clamp<long long>(c + half, 0, n - 1));
}

LinePosition FindLine(const float* data, int n, int a, int b, int areaMode, float levelPercent) {
    LinePosition out;
    if (n <= 0 || !data) return out;
    a = std::clamp(a, 0, n - 1);
    b = std::clamp(b, 0, n - 1);
    if (b < a) std::swap(a, b);
    // Only values above 0 can become the peak; without one, the result is the window's first
    // pixel.
    float peak = 0;
    int k = a;
    for (int i = a; i <= b; ++i)
        if (data[i] > peak) {
            peak = data[i];
            k = i;
        }
    out.pixel = k;
    out.position = float(k);
    if (!areaMode) return out;

    // The counts at 0.01-pixel steps, straight lines between the pixels.
    const int m = 100 * (b - a);
    // Entry j stands for pixel a + j / 100, with one extra entry for the last pixel.
    std::vector<float> f(size_t(m) + 1);
    for (int j = 0; j < m; ++j) {
        const float y0 = data[a + j / 100], y1 = data[a + j / 100 + 1];
        f[size_t(j)] = y0 + (y1 - y0) * float(j % 100) * 0.01f;
    }
    f[size_t(m)] = data[b];

    const int s = 100 * (k - a);
    const float level = peak * levelPercent * 0.01f;
    int left = s, right = s;
    // If the level is above the peak, the span stays a single point and the peak is the result.
    if (f[size_t(s)] >= level) {
        while (left > 0 && f[size_t(left) - 1] >= level) --left;
        while (right < m && f[size_t(right) + 1] >= level) ++right;
    }
    double total = 0;
    for (int j = left; j <= right; ++j) total += f[size_t(j)];
    double run = 0;
    for (int j = left; j <= right; ++j) {
        run += f[size_t(j)];
        // For pixels 4 to 6 with values 0, 10, 0 and a level of 50 percent, the span runs from 4.5
        // to 5.5 and half the total is reached at 5.00.
        if (run >= total * 0.5) {
            out.position = float(a) + 0.01f * float(j);
            return out;
        }
    }
    return out;
}

std::string CoefficientText(const double* coef, int count) {
    std::string t;
    // Each number is followed by a space, the last one too.
    for (int k = 0; k < count; ++k) t += platform::FormatC("%e ", coef[k]);
    return t;
}

}  // namespace calib
