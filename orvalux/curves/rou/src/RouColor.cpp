// Colour of a reflectance/transmittance result.
#include "RouColor.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "ColorStandard.h"
#include "NumHelpers.h"
#include "RouData.h"
#include "SpecEngine.h"
#include "Tristim.h"

// Computes a sample's colour by weighting its ratio curve with the lamp's power and passing the
// result to the colour routines. CalcRouColor builds both spectra at the record's own step, scales
// the product, thins it through RouColorPoints for the chromaticity, and uses the full curves for
// the luminous ratio. The lamp is not read-only here: the first illuminant call may replace its
// colour temperature, and the later choice of white point relies on that.
double RouIlluminant(CLampData& lamp, double wl) {
    if (lamp.m_iLampType == 0) {
        if (lamp.m_fLampTC < 1000.0f) lamp.m_fLampTC = 2856.0f;
        const double t = lamp.m_fLampTC;
        return 4.442990845332644e19 / std::pow(wl, 5) / (std::exp(14388330.0 / (t * wl)) - 1.0);
    }
    // The count is held to the table's size before it is used for interpolation.
    const int n = std::clamp(lamp.m_nLampNum, 0, kCalPoints);
    if (n < 1) return 0.0;
    return Lagrange3(lamp.m_dLampWL, lamp.m_dLampValue, n, static_cast<float>(wl));
}

void RouColorPoints(const CRouData& r, const std::vector<float>& values, std::vector<float>* wl,
                    std::vector<float>* val) {
    wl->clear();
    val->clear();
    if (!(r.m_fStep > 0.0f) || !std::isfinite(r.m_fWL1) || !(r.m_fWL2 >= r.m_fWL1)) return;
    // Every k-th value at 1 nm, never past the curve's end.
    const int k = std::max(1, static_cast<int>(1.0f / r.m_fStep + 0.5f));
    // Both ends count, so 380 to 780 nm gives 401 points; the cap bounds the loop for huge ranges.
    const int m = static_cast<int>(std::min(r.m_fWL2 - r.m_fWL1 + 1, 1e6f));
    for (int j = 0; j < m; ++j) {
        // At a step of 0.1 nm k is 10, so point 3 reads element 30.
        const size_t at = static_cast<size_t>(j) * k;
        if (at >= values.size()) break;
        wl->push_back(r.m_fWL1 + j);
        val->push_back(std::min(1.0f, values[at]));
    }
}

void CalcRouColor(CRouData& r, CLampData& lamp) {
    const size_t n = r.m_arRatio.size();
    if (n < 1) return;
    if (!(r.m_fStep > 0.0f) || !std::isfinite(r.m_fWL1) || !(r.m_fWL2 >= r.m_fWL1)) return;

    std::vector<double> spectrum(n), illum(n);
    for (size_t i = 0; i < n; ++i) {
        const double wl = r.m_fWL1 + static_cast<double>(i) * r.m_fStep;
        illum[i] = RouIlluminant(lamp, wl);
        spectrum[i] = illum[i] * r.m_arRatio[i];
    }
    // Starting at 1 avoids a division by zero and leaves weak spectra unscaled: a peak of 0.5
    // stays 0.5, a peak of 4 becomes 1.
    double g = 1.0;
    for (double v : spectrum) g = std::max(g, v);
    std::vector<float> norm(n);
    for (size_t i = 0; i < n; ++i) norm[i] = static_cast<float>(spectrum[i] / g);

    std::vector<float> wl, val;
    RouColorPoints(r, norm, &wl, &val);
    // With no points the record keeps its earlier chromaticity, and the steps below work on that.
    if (!wl.empty()) {
        float green = 0, blue = 0;
        g_ColorStandard.CalcColor(static_cast<int>(wl.size()), wl.data(), val.data(), &r.m_fX, &r.m_fY, &r.m_fU,
                                  &r.m_fV, &r.m_fRedRatio, &green, &blue, &r.m_fPeakWL, &r.m_fHalfWidth, &r.m_fCCT,
                                  &r.m_fDuv, &r.m_fRa, r.m_fR, &r.m_fDomWL, &r.m_fPurity);
        r.m_fGreenRatio = green;
        r.m_fBlueRatio = blue;
    }
    r.m_fPurity = std::clamp(r.m_fPurity, 0.0f, 100.0f);
    // Rendering values are held to 0..100, so a negative index is stored as 0.
    auto index = [](float v) { return v <= 0.0f ? 0.0f : v >= 100.0f ? 100.0f : v; };
    r.m_fRa = index(r.m_fRa);
    for (float& ri : r.m_fR) ri = index(ri);
    r.m_fRedRatio = std::clamp(r.m_fRedRatio, 0.0f, 100.0f);
    // Chromaticity coordinates may not add up to more than 1: x 0.7 with y 0.4 becomes y 0.3.
    if (r.m_fX + r.m_fY > 1.0f) r.m_fY = 1.0f - r.m_fX;

    // Both sums use the same eye weighting and lamp, so a flat ratio of 0.5 gives 0.5 under any
    // lamp with a nonzero sum. The unscaled spectrum is needed here, as g would distort the
    // result.
    double num = 0, den = 0;
    for (size_t i = 0; i < n; ++i) {
        const double v = CC_GetV(static_cast<float>(r.m_fWL1 + static_cast<double>(i) * r.m_fStep));
        num += v * spectrum[i];
        den += v * illum[i];
    }
    r.m_fLumRatio = den != 0.0 ? static_cast<float>(num / den) : 0.0f;

    // The exact comparison works because RouIlluminant has already set low temperatures to exactly
    // 2856. Every other lamp takes the second white point.
    const bool illuminantA = lamp.m_iLampType == 0 && lamp.m_fLampTC == 2856.0f;
    r.m_fWhiteX = illuminantA ? 0.4476f : 0.3127f;
    r.m_fWhiteY = illuminantA ? 0.4074f : 0.3291f;
    r.m_fDeltaE = DeltaEuv(r.m_fX, r.m_fY, r.m_fWhiteX, r.m_fWhiteY, r.m_fWhiteX, r.m_fWhiteY);
    float L = 0, u = 0, v = 0, s = 0, C = 0, h = 0;
    XYToLuv(r.m_fX, r.m_fY, r.m_fWhiteX, r.m_fWhiteY, &L, &u, &v, &s, &C, &h);
    r.m_fHue = h;
    r.m_fYellowness = YellownessIndex(r.m_fX, r.m_fY);
    r.m_fWhiteness = WhitenessIndex(r.m_fX, r.m_fY, r.m_fWhiteX, r.m_fWhiteY);

    // Negative values are cut only now, so the colour was computed with them; the stored curve has
    // one value per ratio element, as RouRecordConsistent demands.
    for (float& x : norm) x = std::max(0.0f, x);
    r.m_arSpectrum = std::move(norm);
}
