// The colour calculation: from a spectrum (or a given chromaticity) to the
// quantities of the record.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "ColorCalculator.h"
#include "ColorMath.h"

using namespace tristim;

CColorCalculator::XYZ CColorCalculator::CalcXYZ(const double* S) const {
    const Tables& t = *m_t;
    double X = 0, Y = 0, Z = 0;
    for (int k = 0; k < kGrid5; ++k) {
        X += t.x5[k] * S[k];
        Y += t.y5[k] * S[k];
        Z += t.z5[k] * S[k];
    }
    if (Y <= 0) Y = 1;
    XYZ r;
    r.x = X / (X + Y + Z);
    r.y = Y / (X + Y + Z);
    r.u = U1960(r.x, r.y);
    r.v = V1960(r.x, r.y);
    if (r.x < 0) r.x = 0;
    if (r.y < 0) r.y = 0;
    if (r.u < 0) r.u = 0;
    if (r.v < 0) r.v = 0;
    return r;
}

int CColorCalculator::SearchPlanck(double u, double v) const {
    auto d = [&](int j) {
        const double dv = m_planckV[j] - v, du = m_planckU[j] - u;
        return dv * dv + du * du;
    };
    int lo = 0, hi = m_nPlanck - 1;
    int mid = hi / 2;
    while (true) {
        if (d(mid + 1) - d(mid) > 0)
            hi = mid;
        else
            lo = mid;
        mid = (lo + hi) / 2;
        const double T = m_planckT[lo];
        if (T >= 25000) {
            if (hi - lo <= 2) return hi;
        } else if (T > 10000) {
            if (hi - lo <= 10) return lo + 1;
        } else if (T > 4000) {
            if (hi - lo <= 3) return lo + 1;
        } else {
            if (hi - lo <= 1) return lo + 1;
        }
    }
}

void CColorCalculator::RenderingSpectrum(const float* wl, const float* spec, int n, bool grid5, double* S) const {
    if (grid5) {
        Walker<float> w(wl, spec, n);
        for (int k = 0; k < kGrid5; ++k) S[k] = w.At(380 + 5 * k);
        return;
    }
    // Whole nanometres by position: sample j0 + m stands for 380 + m nm. A sample
    // that the input does not hold is taken by the interpolation rule instead.
    const double d0 = 380.0 - wl[0];
    const bool byPosition = d0 > -1e7 && d0 < 1e7;  // also false for NaN
    const long j0 = byPosition ? long(d0) : 0;
    double s[kGrid1];
    // Samples held: m from mLo to mHi.
    const int mLo = byPosition ? int(std::clamp(-j0, 0L, long(kGrid1))) : kGrid1;
    const int mHi = byPosition ? int(std::clamp(n - 1 - j0, long(mLo) - 1, long(kGrid1) - 1)) : kGrid1 - 1;
    Walker<float> w(wl, spec, n);
    for (int m = 0; m < mLo; ++m) s[m] = w.At(380 + m);
    for (int m = mLo; m <= mHi; ++m) s[m] = spec[j0 + m];
    for (int m = mHi + 1; m < kGrid1; ++m) s[m] = w.At(380 + m);
    TriangularReduce(s, S);
}

void CColorCalculator::DaylightSpd(double T, double* P, double& u, double& v) const {
    const Tables& t = *m_t;
    double xD;
    if (T <= 7000)
        xD = -4.6070e9 / (T * T * T) + 2.9678e6 / (T * T) + 0.09911e3 / T + 0.244063;
    else
        xD = -2.0064e9 / (T * T * T) + 1.9018e6 / (T * T) + 0.24748e3 / T + 0.23704;
    const double yD = -3.000 * xD * xD + 2.870 * xD - 0.275;
    const double M = 0.0241 + 0.2562 * xD - 0.7341 * yD;
    const double M1 = (-1.3515 - 1.7703 * xD + 5.9114 * yD) / M;
    const double M2 = (0.03 - 31.4424 * xD + 30.0717 * yD) / M;
    for (int k = 0; k < kGrid5; ++k) P[k] = t.S0[k] + M1 * t.S1[k] + M2 * t.S2[k];
    u = U1960(xD, yD);
    v = V1960(xD, yD);
}

void CColorCalculator::ReferenceIlluminant(double Tc, int entry, double* P, double& ur, double& vr) const {
    if (Tc <= 5000) {
        for (int k = 0; k < kGrid5; ++k) P[k] = m_c1Lam5[k] / (std::exp(kC2 / (m_lam5[k] * Tc)) - 1);
        ur = m_planckU[entry];
        vr = m_planckV[entry];
    } else {
        DaylightSpd(Tc, P, ur, vr);
    }
}

void CColorCalculator::Refine(double u, double v, double& Tc, double& uc, double& vc) const {
    double best = 1000;
    const double base = Tc - 1;
    const int j0 = Tc >= kFineFrom && Tc <= kFineTo ? 10 * (int(Tc) - kFineFrom) : -kFineCount;
    for (int i = 0; i < kFineSteps; ++i) {
        const double Ti = base + 0.1 * i;
        const int j = j0 + i;
        double ui, vi;
        if (j >= 0 && j < kFineCount && m_fineT[j] == Ti) {
            ui = m_fineU[j];
            vi = m_fineV[j];
        } else {
            PlanckUV(Ti, ui, vi);  // a temperature the table does not hold
        }
        const double d = (v - vi) * (v - vi) + (u - ui) * (u - ui);
        if (d < best) {
            best = d;
            Tc = Ti;
            uc = ui;
            vc = vi;
        }
    }
}

void CColorCalculator::Temperature(double u, double v, double& Tc, int& entry, double& uc, double& vc,
                                   double& duv) const {
    // Tc by bisection over the Planckian table, refined in 0.1 K steps between 2000 and 4000 K.
    entry = SearchPlanck(u, v);
    Tc = m_planckT[entry];
    uc = m_planckU[entry];
    vc = m_planckV[entry];
    if (Tc > 2000 && Tc <= 4000) Refine(u, v, Tc, uc, vc);
    // duv, negative on the side of larger u.
    duv = std::sqrt((uc - u) * (uc - u) + (vc - v) * (vc - v));
    if (u > uc) duv = -duv;
}

void CColorCalculator::Samples(const double* S, const double* P, SampleSums& r) const {
    // Sample by sample the sums run over the wavelengths in order; two samples at
    // a time (the zero 16th column costs nothing) keep their sums in registers.
    Pair S2[kGrid5], P2[kGrid5];
    for (int k = 0; k < kGrid5; ++k) {
        S2[k] = Pair{S[k], S[k]};
        P2[k] = Pair{P[k], P[k]};
    }
    for (int i = 0; i < 16; i += 2) {
        Pair Xk = {0, 0}, Yk = Xk, Zk = Xk, Xr = Xk, Yr = Xk, Zr = Xk;
        for (int k = 0; k < kGrid5; ++k) {
            const Pair R = m_tcs[k][i / 2];
            const Pair rs = R * S2[k];
            const Pair rp = R * P2[k];
            Xk += m_cmf[k][0] * rs;
            Yk += m_cmf[k][1] * rs;
            Zk += m_cmf[k][2] * rs;
            Xr += m_cmf[k][0] * rp;
            Yr += m_cmf[k][1] * rp;
            Zr += m_cmf[k][2] * rp;
        }
        std::memcpy(&r.Xk[i], &Xk, sizeof Xk);
        std::memcpy(&r.Yk[i], &Yk, sizeof Yk);
        std::memcpy(&r.Zk[i], &Zk, sizeof Zk);
        std::memcpy(&r.Xr[i], &Xr, sizeof Xr);
        std::memcpy(&r.Yr[i], &Yr, sizeof Yr);
        std::memcpy(&r.Zr[i], &Zr, sizeof Zr);
    }
}

float CColorCalculator::DiscriminationIndex(const double* uk, const double* vk) {
    // Area of the polygon of samples 1..8.
    double a = 0;
    for (int i = 0; i < 8; ++i) {
        const int j = (i + 1) % 8;
        a += uk[i] * vk[j] - uk[j] * vk[i];
    }
    return float(std::fabs(a / 2) * 200 * 100);
}

void CColorCalculator::TestChromaticity(double Xk, double Yk, double Zk, double kt, double& u, double& v) {
    Xk *= kt, Yk *= kt, Zk *= kt;
    const double dk = Xk + 15 * Yk + 3 * Zk;
    u = 4 * Xk / dk;
    v = 6 * Yk / dk;
}

namespace {
// Peak wavelength and half width of the input samples.
void PeakAndHalfWidth(const float* wl, const float* s, int n, float* f) {
    // The first largest value: a value replaces the running maximum (from 0) only
    // when strictly greater, so the peak is the first sample equal to the largest
    // of 0 and the values. The largest is found four samples at a time.
    typedef float Four __attribute__((vector_size(16)));
    Four m4 = {0, 0, 0, 0};
    int q = 0;
    for (; q + 4 <= n; q += 4) {
        Four v;
        std::memcpy(&v, s + q, sizeof v);
        m4 = v > m4 ? v : m4;
    }
    float max = 0;
    for (int l = 0; l < 4; ++l) max = m4[l] > max ? m4[l] : max;
    for (; q < n; ++q) max = s[q] > max ? s[q] : max;
    int p = 0;
    if (max > 0)
        while (s[p] != max) ++p;
    const double h = double(max) / 2;
    double left = wl[0];
    for (int i = p; i >= 1; --i) {
        if (s[i] <= h) {
            left = wl[i] + (double(wl[i + 1]) - wl[i]) * (h - s[i]) / (double(s[i + 1]) - s[i]);
            break;
        }
    }
    double right = wl[n - 1];
    for (int i = p; i <= n - 1; ++i) {
        if (s[i] <= h && i > 0) {
            const double ds = double(s[i]) - s[i - 1];
            // Equal neighbours only happen when nothing is positive: no slope to follow.
            right = ds != 0 ? wl[i - 1] + (h - s[i - 1]) * (double(wl[i]) - wl[i - 1]) / ds : wl[i - 1];
            break;
        }
    }
    f[CC_LP] = wl[p];
    f[CC_HW] = float(right - left);
}

// Room for the values kept along the 1 nm walks (a spectrum from 200 to 1100 nm
// takes 901); longer walks are walked twice.
constexpr int kRoom = 2048;

// The input's values at its own wavelengths by the interpolation rule, when the
// wavelengths run in steps of exactly 1 nm (wl[j] = wl[j-1] + 1 in single
// precision, as the 1 nm walk of the centroid counts): that walk and the 1 nm
// grid then land on the samples, where the rule takes the segment ending there
// with the fraction 1, giving s[j-1] + (s[j] - s[j-1]). False, v untouched, for
// other input.
bool UnitStepValues(const float* wl, const float* s, int n, double* v) {
    if (n > kRoom || !(wl[1] > wl[0] && wl[1] == wl[0] + 1.0f)) return false;
    typedef float Four __attribute__((vector_size(16)));
    typedef int Mask __attribute__((vector_size(16)));
    Mask unit = {-1, -1, -1, -1};
    int j = 1;
    for (; j + 4 <= n; j += 4) {
        Four a, b;
        std::memcpy(&a, wl + j, sizeof a);
        std::memcpy(&b, wl + j - 1, sizeof b);
        unit &= (a > b) & (a == b + 1.0f);
    }
    for (; j < n; ++j) unit[0] &= ((wl[j] > wl[j - 1]) & (wl[j] == wl[j - 1] + 1.0f)) ? -1 : 0;
    if (!(unit[0] & unit[1] & unit[2] & unit[3])) return false;
    Walker<float> w(wl, s, n);
    v[0] = w.At(wl[0]);
    for (int j = 1; j < n; ++j) v[j] = double(s[j - 1]) + (double(s[j]) - double(s[j - 1]));
    return true;
}

// The 1 nm walk of the centroid: lam = wl[0], wl[0] + 1, ... in single precision
// while lam <= wl[n-1], with the value of the interpolation rule at each, handed
// to visit(lam, value) until it returns false. Taken segment by segment of the
// rule: a segment serves every step up to its right end.
template <typename Visit>
void WalkNanometres(const float* wl, const float* s, int n, Visit visit) {
    const float last = wl[n - 1];
    float lam = wl[0];
    // Below 2^23 in size a step of 1 always moves lam.
    const bool huge = !(std::fabs(lam) < 8388608.0f && std::fabs(last) < 8388608.0f);
    int i = 1;
    while (lam <= last) {
        while (i <= n - 2 && lam > double(wl[i])) ++i;
        const double x0 = wl[i - 1], x1 = wl[i], y0 = s[i - 1];
        const double dx = x1 - x0, dy = double(s[i]) - y0;
        const bool unit = dx != 0 && std::isfinite(dx);  // as in Walker
        const float end = i <= n - 2 ? wl[i] : last;
        do {
            const double t = (lam == x1 && unit) ? 1.0 : (lam - x0) / dx;
            if (!visit(lam, y0 + t * dy)) return;
            if (huge && lam + 1.0f == lam) return;  // beyond single precision's whole numbers
            lam += 1.0f;
        } while (lam <= last && lam <= end);
    }
}

// Centroid wavelength: the 1 nm walk where the running sum reaches half the total.
// The running sums of the first walk are kept, and as they never decrease the
// second walk is a search among them (as long as they fit; a longer walk is
// walked again). atSamples holds the values of UnitStepValues, when the walk is
// the input's wavelengths.
float Centroid(const float* wl, const float* s, int n, const double* atSamples) {
    const float first = wl[0], last = wl[n - 1];
    float centroid = (first + last) / 2;
    if (first > last) return centroid;
    float runs[kRoom], lams[kRoom];
    float total = 0;
    int steps = 0;
    if (atSamples) {
        for (; steps < n; ++steps) {
            const double v = atSamples[steps];
            total += v > 0 ? float(v) : 0.0f;
            runs[steps] = total;
        }
        std::copy(wl, wl + n, lams);
    } else {
        WalkNanometres(wl, s, n, [&](float lam, double v) {
            total += v > 0 ? float(v) : 0.0f;
            if (steps < kRoom) {
                runs[steps] = total;
                lams[steps] = lam;
            }
            ++steps;
            return true;
        });
    }
    if (steps <= kRoom) {
        const float* at = std::lower_bound(runs, runs + steps, total / 2);
        return at < runs + steps ? lams[at - runs] : centroid;
    }
    float run = 0;
    WalkNanometres(wl, s, n, [&](float lam, double v) {
        run += v > 0 ? float(v) : 0.0f;
        if (run < total / 2) return true;
        centroid = lam;
        return false;
    });
    return centroid;
}
}  // namespace

int CColorCalculator::CalcColor(const float* wl, const float* s, int n, CC_ColorResult* result, int useXY, float gx,
                                float gy) {
    // The interpolation rule needs three points; fewer leaves the record untouched.
    if (n < 3 || !wl || !s || !result) return 0;
    const Tables& t = *m_t;
    float* f = result->f;

    // 1./2. Peak wavelength, half width and centroid of the input samples.
    PeakAndHalfWidth(wl, s, n, f);
    double atSamples[kRoom];
    const bool unit = UnitStepValues(wl, s, n, atSamples);
    f[CC_LC] = Centroid(wl, s, n, unit ? atSamples : nullptr);

    // 3./4. Resample onto the grid; points outside the input count as zero. On
    // the 5 nm grid the values before zeroing are the rendering spectrum.
    const bool grid5 = (wl[1] - wl[0]) > 1.0f;
    const int ng = grid5 ? kGrid5 : kGrid1;
    const int step = grid5 ? 5 : 1;
    double g[kGrid1];
    double S[kGrid5];
    double gmax = 0;
    {
        // Input in 1 nm steps from a whole wavelength lies on the grid (its
        // wavelengths are whole numbers, exactly): there the grid takes the values
        // of the walk above, grid points kLo..kHi from samples j0 + k.
        int kLo = ng, kHi = ng - 1;
        long j0 = 0;
        if (unit && wl[0] == std::floor(wl[0]) && std::fabs(wl[0]) < 8388608.0f) {
            j0 = long(380.0 - wl[0]);
            kLo = int(std::clamp(-j0, 0L, long(ng)));
            kHi = int(std::clamp(n - 1 - j0, long(kLo) - 1, long(ng) - 1));
        }
        Walker<float> w(wl, s, n);
        for (int k = 0; k < kLo; ++k) g[k] = w.At(380 + step * k);
        for (int k = kLo; k <= kHi; ++k) g[k] = atSamples[j0 + k];
        for (int k = kHi + 1; k < ng; ++k) g[k] = w.At(380 + step * k);
        for (int k = 0; k < ng; ++k)
            if (g[k] > gmax) gmax = g[k];
        if (grid5) std::copy(g, g + kGrid5, S);
        // The grid points below the first wavelength and above the last.
        for (int k = 0; k < ng && double(380 + step * k) < wl[0]; ++k) g[k] = 0;
        for (int k = ng - 1; k >= 0 && double(380 + step * k) > wl[n - 1]; --k) g[k] = 0;
    }
    // 5. Nothing positive: no colour.
    if (!(gmax > 0)) {
        f[CC_X] = f[CC_Y] = f[CC_U] = f[CC_V] = 0;
        return 0;
    }

    // 6. Chromaticity.
    XYZ c;
    if (grid5) {
        c = CalcXYZ(g);
    } else {
        double r[kGrid5];
        TriangularReduce(g, r);
        c = CalcXYZ(r);
        c.x = std::min(c.x, 1.0);
        c.y = std::min(c.y, 1.0);
        c.u = std::min(c.u, 1.0);
        c.v = std::min(c.v, 1.0);
    }
    // 7. Given chromaticity, in single precision as the callers pass it.
    if (useXY) {
        c.x = gx;
        c.y = gy;
        c.u = 4.0f * gx / (-2.0f * gx + 12.0f * gy + 3.0f);
        c.v = 6.0f * gy / (-2.0f * gx + 12.0f * gy + 3.0f);
    }

    // 8.-10. Tc and duv.
    double Tc, uc, vc, duv;
    int entry;
    Temperature(c.u, c.v, Tc, entry, uc, vc, duv);
    f[CC_DUV] = float(duv);

    // 11. Rendering spectrum, normalised to its largest value.
    if (!grid5) RenderingSpectrum(wl, s, n, false, S);
    double smax;
    if (grid5) {
        smax = 0;
        for (int k = 0; k < kGrid5; ++k)
            if (S[k] > smax) smax = S[k];
    } else {
        smax = S[0];
        for (int k = 1; k < kGrid5; ++k)
            if (S[k] > smax) smax = S[k];
    }
    for (int k = 0; k < kGrid5; ++k) S[k] /= smax;

    // 12. Test source chromaticity and colour ratios.
    const XYZ ck = CalcXYZ(S);
    double ySum = 0;  // also the test normalisation of step 13
    {
        double blue = 0, green = 0, red = 0;
        for (int k = 0; k < kGrid5; ++k) {
            const double ys = t.y5[k] * S[k];
            ySum += ys;
            if (k <= 23)
                blue += ys;  // 380..495 nm
            else if (k <= 43)
                green += ys;  // 500..595 nm
            else
                red += ys;  // 600..780 nm
        }
        if (ySum > 0) {
            f[CC_RED] = float(100 * red / ySum);
            f[CC_GREEN] = float(100 * green / ySum);
            f[CC_BLUE] = float(100 * blue / ySum);
        } else {
            f[CC_RED] = f[CC_GREEN] = f[CC_BLUE] = 0;
        }
    }

    // 13. Normalisations and the reference illuminant.
    const double kt = ySum > 0 ? 100 / ySum : 100;
    double P[kGrid5];
    double ur, vr;
    ReferenceIlluminant(Tc, entry, P, ur, vr);
    double pSum = 0;
    for (int k = 0; k < kGrid5; ++k) pSum += t.y5[k] * P[k];
    const double kr = 100 / pSum;

    // 14. Chromatic adaptation coefficients.
    const double uk = ck.u, vk = ck.v;
    const double cK = (4 - uk - 10 * vk) / vk, dK = (1.708 * vk + 0.404 - 1.481 * uk) / vk;
    const double cR = (4 - ur - 10 * vr) / vr, dR = (1.708 * vr + 0.404 - 1.481 * ur) / vr;

    // 15. Special colour rendering indices.
    SampleSums sums;
    Samples(S, P, sums);
    double Ri[kSamples];
    double uki[kSamples], vki[kSamples];
    for (int i = 0; i < kSamples; ++i) {
        const double Yk = sums.Yk[i] * kt;
        TestChromaticity(sums.Xk[i], sums.Yk[i], sums.Zk[i], kt, uki[i], vki[i]);
        const double Xr = sums.Xr[i] * kr, Yr = sums.Yr[i] * kr, Zr = sums.Zr[i] * kr;
        double cki = 0, dki = 0;
        if (vki[i] != 0) {
            cki = (4 - uki[i] - 10 * vki[i]) / vki[i];
            dki = (1.708 * vki[i] + 0.404 - 1.481 * uki[i]) / vki[i];
        }
        double upk = 0, vpk = 0;
        if (dK != 0) {
            const double D = 16.518 + 1.481 * (cR / cK) * cki - (dR / dK) * dki;
            upk = (10.872 + 0.404 * (cR / cK) * cki - 4 * (dR / dK) * dki) / D;
            vpk = 5.52 / D;
        }
        const double Wr = 25 * std::pow(Yr, 1.0 / 3.0) - 17;
        const double Wk = 25 * std::pow(Yk, 1.0 / 3.0) - 17;
        const double dr = Xr + 15 * Yr + 3 * Zr;
        const double uri = 4 * Xr / dr, vri = 6 * Yr / dr;
        const double Ur = 13 * Wr * (uri - ur), Vr = 13 * Wr * (vri - vr);
        const double Uk = 13 * Wk * (upk - ur), Vk = 13 * Wk * (vpk - vr);
        const double dE = std::sqrt((Ur - Uk) * (Ur - Uk) + (Vr - Vk) * (Vr - Vk) + (Wr - Wk) * (Wr - Wk));
        Ri[i] = 100 - 4.6 * dE;
    }
    // 16. General index.
    double Ra = 0;
    for (int i = 0; i < 8; ++i) Ra += Ri[i];
    Ra /= 8;
    Ra = std::min(Ra, 100.0);

    // 17. Colour discrimination index.
    m_fCDI = DiscriminationIndex(uki, vki);

    // 18. The record.
    f[CC_X] = float(c.x);
    f[CC_Y] = float(c.y);
    f[CC_U] = float(c.u);
    f[CC_V] = float(c.v);
    f[CC_TC] = float(Tc);
    f[CC_RA] = float(Ra);
    for (int i = 0; i < kSamples; ++i) f[CC_R1 + i] = float(std::min(Ri[i], 100.0));

    // 19. Dominant wavelength and purity of the stored chromaticity.
    double ld, pur;
    CalcDominant(f[CC_X], f[CC_Y], ld, pur);
    f[CC_LD] = float(ld);
    f[CC_PUR] = float(pur);
    return 1;
}

int CColorCalculator::CalcChromaticity(float x, float y, CC_ColorResult* result) {
    if (!result) return 0;
    float* f = result->f;
    // As CalcColor takes a given chromaticity: u and v in single precision.
    const double u = 4.0f * x / (-2.0f * x + 12.0f * y + 3.0f);
    const double v = 6.0f * y / (-2.0f * x + 12.0f * y + 3.0f);
    double Tc, uc, vc, duv;
    int entry;
    Temperature(u, v, Tc, entry, uc, vc, duv);
    f[CC_X] = x;
    f[CC_Y] = y;
    f[CC_U] = float(u);
    f[CC_V] = float(v);
    f[CC_TC] = float(Tc);
    f[CC_DUV] = float(duv);
    double ld, pur;
    CalcDominant(x, y, ld, pur);
    f[CC_LD] = float(ld);
    f[CC_PUR] = float(pur);
    m_fCDI = m_flatCDI;
    return 1;
}

