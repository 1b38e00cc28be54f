#include "talvex/ColorTables.h"

#include <vector>

#include "ColorStandard.h"
#include "NumHelpers.h"

namespace talvex {

int LoadColorStandard(const std::string& directory) {
    g_ColorStandard.m_bPicture1976 = 0;
    return g_ColorStandard.Load(directory);
}

float Photopic(int j) { return j >= 0 && j <= 400 ? g_ColorStandard.m_fYbar1[j] : 0.0f; }

namespace {

// The segment of x0: ascending tables take the first k from 1 to n - 2 with
// x0 <= x[k], descending ones the first with x0 >= x[k]; else n - 1.
template <class T>
int Segment(const T x[], int n, T x0) {
    const bool descending = x[0] > x[1];
    for (int k = 1; k <= n - 2; ++k)
        if (descending ? x0 >= x[k] : x0 <= x[k]) return k;
    return n - 1;
}

template <class T>
bool Linear(const T x[], const T y[], int n, T x0, T* out) {
    if (n < 2) return false;
    const int k = Segment(x, n, x0);
    const T dx = x[k] - x[k - 1];
    if (dx == T(0)) return false;
    *out = y[k - 1] + (x0 - x[k - 1]) / dx * (y[k] - y[k - 1]);
    return true;
}

}  // namespace

bool Interpolate(const float x[], const float y[], int n, float x0, float* out) {
    return Linear(x, y, n, x0, out);
}

bool InterpolateEdge(const double x[], const double y[], int n, double x0, double* out) {
    if (n == 1024 && x0 > x[1023]) {
        // Fitted about the middle of its points: the same cubic as in x
        // itself, without the powers of wavelengths that swamp the equations.
        const double mid = x[1013];
        double px[20], coef[4];
        for (int i = 0; i < 20; ++i) px[i] = x[1003 + i] - mid;
        if (!PolyFit(px, y + 1003, 20, 3, coef)) return false;
        const double t = x0 - mid;
        *out = coef[0] + t * (coef[1] + t * (coef[2] + t * coef[3]));
        return true;
    }
    return Linear(x, y, n, x0, out);
}

bool InterpolateGrid(double start, double step, int n, const double y[], double x0, double* out) {
    if (n < 2) return false;
    std::vector<double> grid(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) grid[size_t(k)] = start + k * step;
    return InterpolateEdge(grid.data(), y, n, x0, out);
}

}  // namespace talvex
