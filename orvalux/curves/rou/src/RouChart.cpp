// Geometry and texts of the reflectance/transmittance charts.
#include "RouChart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "RouData.h"

// Maps a record's curve to plot positions and label texts. RouCurveScaleOf comes first, since its
// point count feeds RouCurveX and RouApplyCursor and its full scale feeds RouCurveY and the
// labels. Apart from the lamp name nothing is kept between calls; the cursor lives in the caller's
// view.
std::string g_strLampName;

RouCurveScale RouCurveScaleOf(CRouData& r, float wl1, float wl2) {
    RouCurveScale s;
    if (!r.m_bHaveData) {
        r.m_fWL1 = wl1;
        r.m_fWL2 = wl2;
        r.m_fStep = 1.0f;
    }
    if (r.m_iKind == 0) {
        const float m = FindArrayMax(r.m_arRatio, nullptr);
        // Rounds up to whole hundreds with room above the peak: 250 gives 300, and 100 gives 200.
        s.fullScale = std::ceil((m + 1.0f) * 0.01f) * 100.0f;
        s.intervals = 5;
    }
    if (r.m_fStep > 0.0f && std::isfinite(r.m_fWL1) && std::isfinite(r.m_fWL2) && r.m_fWL2 >= r.m_fWL1) {
        // The 1.5 adds the end point and rounds: 380 to 780 nm at 1 nm gives 401. The limit below
        // keeps the cast to int in range.
        const double n = (static_cast<double>(r.m_fWL2) - r.m_fWL1) / r.m_fStep + 1.5;
        s.points = n < 1e7 ? static_cast<int>(n) : 0;
    }
    size_t count = 0;
    RouCurveValues(r, &count);
    s.drawable = r.m_bHaveData ? static_cast<int>(std::min<size_t>(count, static_cast<size_t>(s.points))) : 0;
    return s;
}

const float* RouCurveValues(const CRouData& r, size_t* count) {
    const std::vector<float>& v = r.m_iKind == 3 ? r.m_arSpectrum : r.m_arRatio;
    *count = v.size();
    return v.data();
}

int RouCurveX(int i, int points, int x0, int x1) {
    if (points < 2) return x0;
    // In a plot from 50 to 450 with 401 points, point 200 lands at 250.
    return static_cast<int>(static_cast<double>(i) * (x1 - x0) / (points - 1) + x0 + 0.5);
}

int RouCurveY(float value, float fullScale, int y0, int y1) {
    // Zero sits at y1 and full scale at y0. Nothing is clamped, so larger values fall beyond y0.
    return static_cast<int>(y1 - static_cast<double>(value) * (y1 - y0) / fullScale + 0.5);
}

void RouApplyCursor(RouChartView& v, int points, int x0, int x1) {
    // The inverse of RouCurveX: with the same plot, a click at 250 picks point 200. A plot without
    // width would divide by zero.
    if (v.m_bClick && x1 != x0)
        v.m_iCursor = static_cast<int>(static_cast<double>(v.m_iClickX - x0) * (points - 1) / (x1 - x0) + 0.5);
    if (v.m_iCursor < 1) v.m_iCursor = 0;
    // With no points at all the cursor ends at 0.
    if (v.m_iCursor >= points - 1) v.m_iCursor = std::max(0, points - 1);
    v.m_bClick = 0;
}

std::string RouValueLabel(int kind, int j, const RouCurveScale& s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, kind == 0 ? "%.0f" : "%.1f", j * s.fullScale / s.intervals);
    return buf;
}

bool RouFillInWavelengthColours(const CRouData& r) { return r.m_fWL2 - r.m_fWL1 >= 100.0f; }

std::string RouTcText(float cct) {
    // Negated so that a value that is not a number also takes this text.
    if (!(cct > 1000.0f)) return "Tc <= 1000K";
    if (cct >= 100000.0f) return "Tc >= 100000K";
    char buf[32];
    std::snprintf(buf, sizeof buf, "Tc = %.0fK", cct);
    return buf;
}
