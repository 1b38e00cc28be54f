// Dominant wavelength and purity: the spectral locus point nearest to the line
// from the white point through the colour.
#include <algorithm>
#include <cmath>

#include "ColorCalculator.h"

void CColorCalculator::CalcDominant(double x, double y, double& ld, double& purity) const {
    const Tables& t = *m_t;
    double wx = 0.333333, wy = 0.333333;
    if (float(x) == float(wx) && float(y) == float(wy)) wx -= 0.0001;

    // The line through W and C; distances are perpendicular to it: |k lx - ly + b|
    // divided by the norm of (k, -1). The walks compare the undivided distances and
    // divide only where a point may be nearer than the best so far: division by
    // one positive number never reverses the order of two values, so a point that
    // is not nearer undivided is not nearer divided either.
    const bool vertical = (x == wx);
    const bool horizontal = !vertical && (y == wy);
    const double k = vertical ? 0 : (y - wy) / (x - wx);
    const double b = wy - k * wx;
    const double norm = std::sqrt(k * k + 1);
    const bool divide = !vertical && !horizontal;
    // The undivided distance as |A lx + B ly + C|: |lx - wx| for a vertical line,
    // |ly - wy| for a horizontal one, |k lx - ly + b| otherwise, to the last bit.
    const double A = vertical ? 1 : horizontal ? 0 : k;
    const double B = vertical ? 0 : horizontal ? 1 : -1;
    const double C = vertical ? -wx : horizontal ? -wy : b;
    const double sx = wx - x, sy = wy - y;
    const float* LX = t.locusX;
    const float* LY = t.locusY;
    double best = 100, bestRaw = INFINITY;
    int bestIdx = -1;
    // True when locus point i is a candidate nearer than the best so far; it becomes the best.
    auto nearer = [&](int i) {
        const double lx = LX[i], ly = LY[i];
        const double raw = std::fabs(A * lx + B * ly + C);
        if (!(raw < bestRaw)) return false;
        if (!((wx - lx) * sx >= 0 && (wy - ly) * sy >= 0)) return false;  // not on C's side of W
        const double d = divide ? raw / norm : raw;
        if (!(d < best)) return false;
        best = d;
        bestRaw = raw;
        bestIdx = i;
        return true;
    };

    ld = 0;
    for (int i = 0; i < kLocus; i += 500)
        if (nearer(i)) ld = 380 + 5 * (i / 500);
    if (bestIdx < 0) {  // no locus point on C's side of W
        purity = 0;
        return;
    }
    // Fine pass. Walking the range in order and taking each candidate strictly
    // nearer than the best so far ends on the first candidate of the least divided
    // distance, when that is less than the coarse best (else nothing is taken).
    // The least divided distance is the least undivided one divided, so one walk
    // finds that and a second its first candidate, dividing only where the
    // undivided distance is within rounding of the least.
    //
    // Neighbouring locus points differ by at most m_locusStepX in x and
    // m_locusStepY in y, so the undivided distance changes by at most L from one
    // to the next, and E bounds its rounding: a point at distance r shows that the
    // next (r - E - limit) / L points are farther than limit, and both walks step
    // over them.
    const int from = std::max(bestIdx - 500, 0), to = std::min(bestIdx + 500, kLocus - 1);
    const double L = (std::fabs(A) * m_locusStepX + std::fabs(B) * m_locusStepY) * (1 + 1e-9);
    const double E = 1e-13 * ((std::fabs(A) + std::fabs(B)) * m_locusMax + std::fabs(C));
    auto farther = [&](double raw, double limit) {
        const double q = (raw - E - limit) / L * (1 - 1e-9);
        return q >= 1 ? int(std::min(q, 1e6)) : 0;  // also 0 for NaN
    };
    auto rawAt = [&](int i, bool& candidate) {
        const double lx = LX[i], ly = LY[i];
        candidate = (wx - lx) * sx >= 0 && (wy - ly) * sy >= 0;
        return std::fabs(A * lx + B * ly + C);
    };
    double minRaw = bestRaw;
    for (int i = from; i <= to; ++i) {
        bool candidate;
        const double raw = rawAt(i, candidate);
        if (candidate && raw < minRaw) minRaw = raw;
        i += farther(raw, minRaw);
    }
    const double least = divide ? minRaw / norm : minRaw;
    if (least < best) {
        // Beyond this no undivided distance divides to the least (the second
        // term for quotients that would fall below the smallest double).
        const double within = minRaw * (1 + 1e-12) + (divide ? norm * 1e-300 : 0);
        for (int i = from; i <= to; ++i) {
            bool candidate;
            const double raw = rawAt(i, candidate);
            if (candidate && raw <= within && (divide ? raw / norm : raw) == least) {
                bestIdx = i;
                ld = 380 + 0.01 * i;
                break;
            }
            i += farther(raw, within);
        }
    }
    const double lx = t.locusX[bestIdx] - wx, ly = t.locusY[bestIdx] - wy;
    const double cx = x - wx, cy = y - wy;
    purity = 100 * std::sqrt(cx * cx + cy * cy) / std::sqrt(lx * lx + ly * ly);
    if (!(purity >= 0)) purity = 0;
    if (purity > 100) purity = 100;
}
