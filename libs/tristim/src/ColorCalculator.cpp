#include "ColorCalculator.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/appdir.h"
#include "platform/atomicfile.h"
#include "platform/message.h"
#include "platform/path.h"
#include "platform/textfile.h"

namespace {

// Radiation constants, built as the mantissa times a power of ten.
const double kC1 = 3.74177 * std::pow(10.0, -16.0);  // W·m²
const double kC2 = 1.4388 * std::pow(10.0, -2.0);    // m·K

constexpr size_t kXyzBytes = 11300;

// The interpolation rule, walked along increasing x: the segment index only moves
// forward, so a whole grid costs one pass over the table. For increasing xt it
// picks the same segment as a search from the start (first i in 1..n-2 with
// x <= xt[i], else n-1): the end segments are extended.
template <typename T>
class Walker {
public:
    Walker(const T* xt, const T* yt, int n) : m_xt(xt), m_yt(yt), m_n(n) {}
    double At(double x) {
        while (m_i <= m_n - 2 && x > double(m_xt[m_i])) ++m_i;
        const double x0 = m_xt[m_i - 1], x1 = m_xt[m_i];
        const double y0 = m_yt[m_i - 1], y1 = m_yt[m_i];
        return y0 + (x - x0) / (x1 - x0) * (y1 - y0);
    }

private:
    const T* m_xt;
    const T* m_yt;
    int m_n;
    int m_i = 1;
};

double U1960(double x, double y) { return 4 * x / (-2 * x + 12 * y + 3); }
double V1960(double x, double y) { return 6 * y / (-2 * x + 12 * y + 3); }

float ReadLeFloat(const unsigned char* p) {
    uint32_t bits = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// Sums of x̄ S, ȳ S, z̄ S and the ratio bands over the 5 nm grid.
struct Sums {
    double X = 0, Y = 0, Z = 0;
};

}  // namespace

CColorCalculator& TheCalculator() {
    static CColorCalculator calc;
    return calc;
}

CColorCalculator::CColorCalculator()
    : m_planckT(kPlanckCapacity, 0.0),
      m_planckU(kPlanckCapacity, 0.0),
      m_planckV(kPlanckCapacity, 0.0),
      m_t(new Tables()) {
    for (int k = 0; k < kGrid5; ++k) {
        const double lam = (380 + 5 * k) * std::pow(10.0, -9.0);
        m_lam5[k] = lam;
        m_c1Lam5[k] = kC1 * std::pow(lam, -5.0);
    }
}

double CColorCalculator::LinearInterp(const double* xt, const double* yt, int n, double x) {
    int i = n - 1;
    for (int j = 1; j <= n - 2; ++j) {
        if (x <= xt[j]) {
            i = j;
            break;
        }
    }
    return yt[i - 1] + (x - xt[i - 1]) / (xt[i] - xt[i - 1]) * (yt[i] - yt[i - 1]);
}

void CColorCalculator::TriangularReduce(const double* s, double* r) {
    r[0] = s[0];
    r[80] = s[400];
    for (int k = 1; k <= 79; ++k) {
        const int c = 5 * k;
        r[k] = 0.2 * s[c - 4] + 0.4 * s[c - 3] + 0.6 * s[c - 2] + 0.8 * s[c - 1] + 1.0 * s[c] + 0.8 * s[c + 1] +
               0.6 * s[c + 2] + 0.4 * s[c + 3] + 0.2 * s[c + 4];
    }
}

// ---------------------------------------------------------------------------
// Initialisation

int CColorCalculator::Init(const std::string& code1, const std::string& code2, std::string dir) {
    if (dir.empty()) dir = platform::ProgramDir();

    std::string want1, want2;
    const bool haveCodes = CC_ReadCallerCodes(TristimProgramDir(), &want1, &want2);
    if (!haveCodes || code1 != want1) {
        platform::ShowMessage("Error:PW1=" + code1, platform::MsgButtons::Ok);
        return 0;
    }
    if (code2 != want2) {
        platform::ShowMessage("Error:PW2=" + code2, platform::MsgButtons::Ok);
        return 0;
    }

    // Load into a fresh set of tables and take it only when both files were read
    // whole, so a missing or short file leaves the previous tables in force.
    auto fresh = std::make_unique<Tables>();
    const int result = LoadTables(dir, *fresh) ? 1 : 0;
    if (result) std::swap(m_t, fresh);
    BuildPlanckTable();
    return result;
}

namespace {
// "%f %f %f" as scanf reads it (leading blanks, an optional '+', any exponent
// width), without scanf's locale switch per line: 40001 lines are read at start.
bool ScanThreeFloats(const std::string& line, float& a, float& b, float& c) {
    const char* p = line.data();
    const char* end = p + line.size();
    float* out[3] = {&a, &b, &c};
    for (float* v : out) {
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n' || *p == '\v' || *p == '\f')) ++p;
        if (p < end && *p == '+') ++p;
        auto r = std::from_chars(p, end, *v, std::chars_format::general);
        if (r.ec == std::errc::result_out_of_range) {
            // scanf gives the overflowed or underflowed value; such a line is not a locus point.
            return false;
        }
        if (r.ec != std::errc()) return false;
        p = r.ptr;
    }
    return true;
}
}  // namespace

bool CColorCalculator::LoadTables(const std::string& dir, Tables& t) {
    std::string bytes;
    if (!platform::ReadWholeFile(platform::ResolvePath(dir + "Calc_color.xyz"), bytes)) return false;
    if (bytes.size() < kXyzBytes) return false;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    auto next = [&p] {
        float f = ReadLeFloat(p);
        p += 4;
        return f;
    };
    for (int k = 0; k < kGrid5; ++k) {
        t.x5[k] = next();
        t.y5[k] = next();
        t.z5[k] = next();
    }
    double dwl[41], d0[41], d1[41], d2[41];
    for (int k = 0; k < 41; ++k) {
        dwl[k] = next();
        d0[k] = next();
        d1[k] = next();
        d2[k] = next();
    }
    for (int k = 0; k < kGrid5; ++k)
        for (int i = 0; i < kSamples; ++i) t.tcs[k][i] = next();
    for (int k = 0; k < kGrid1; ++k) {
        t.x1[k] = next();
        t.y1[k] = next();
        t.z1[k] = next();
    }
    for (int k = 0; k < kGrid5; ++k) {
        const double wl = 380 + 5 * k;
        t.S0[k] = float(LinearInterp(dwl, d0, 41, wl));
        t.S1[k] = float(LinearInterp(dwl, d1, 41, wl));
        t.S2[k] = float(LinearInterp(dwl, d2, 41, wl));
    }

    std::vector<std::string> lines;
    if (!platform::ReadTextLines(platform::ResolvePath(dir + "xy001.ex"), lines)) return false;
    int got = 0;
    for (const std::string& line : lines) {
        if (got == kLocus) break;
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;  // blank lines carry no row
        float wl, x, y;
        if (!ScanThreeFloats(line, wl, x, y)) return false;
        t.locusX[got] = x;
        t.locusY[got] = y;
        ++got;
    }
    return got == kLocus;
}

void TristimExpArray(const double* in, double* out, int n);


void CColorCalculator::PlanckUV(double T, double& u, double& v) const {
    const Tables& t = *m_t;
    double arg[kGrid5], e[kGrid5];
    for (int k = 0; k < kGrid5; ++k) arg[k] = kC2 / (m_lam5[k] * T);
    TristimExpArray(arg, e, kGrid5);
    double X = 0, Y = 0, Z = 0;
    for (int k = 0; k < kGrid5; ++k) {
        const double M = m_c1Lam5[k] / (e[k] - 1);
        X += M * t.x5[k];
        Y += M * t.y5[k];
        Z += M * t.z5[k];
    }
    const double x = X / (X + Y + Z), y = Y / (X + Y + Z);
    u = U1960(x, y);
    v = V1960(x, y);
}

void CColorCalculator::BuildPlanckTable() {
    int n = 0;
    for (int T = 1000; T <= 100000 && n < kPlanckCapacity; T += (T < 25000 ? 1 : 20)) m_planckT[n++] = T;
    m_nPlanck = n;

    // Every entry stands alone, so the 27751 × 81 exponentials are shared out among
    // a few threads; the entries come out the same as in one pass.
    auto build = [this](int from, int to) {
        for (int i = from; i < to; ++i) PlanckUV(m_planckT[i], m_planckU[i], m_planckV[i]);
    };
    const int workers = int(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
    std::vector<std::thread> threads;
    int done = 0;
    for (int w = 1; w < workers; ++w) {
        const int from = n * (w - 1) / workers, to = n * w / workers;
        try {
            threads.emplace_back(build, from, to);
        } catch (const std::system_error&) {
            break;  // no thread to spare: the rest runs here
        }
        done = to;
    }
    build(done, n);
    for (auto& t : threads) t.join();
}

// ---------------------------------------------------------------------------
// Calculation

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
    Walker<float> w(wl, spec, n);
    for (int m = 0; m < kGrid1; ++m) {
        const long j = j0 + m;
        s[m] = (byPosition && j >= 0 && j < n) ? double(spec[j]) : w.At(380 + m);
    }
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

void CColorCalculator::CalcDominant(double x, double y, double& ld, double& purity) const {
    const Tables& t = *m_t;
    double wx = 0.333333, wy = 0.333333;
    if (float(x) == float(wx) && float(y) == float(wy)) wx -= 0.0001;

    // The line through W and C; distances are perpendicular to it.
    const bool vertical = (x == wx);
    const bool horizontal = !vertical && (y == wy);
    const double k = vertical ? 0 : (y - wy) / (x - wx);
    const double b = wy - k * wx;
    const double norm = std::sqrt(k * k + 1);
    auto distance = [&](int i) {
        const double lx = t.locusX[i], ly = t.locusY[i];
        if (vertical) return std::fabs(lx - wx);
        if (horizontal) return std::fabs(ly - wy);
        return std::fabs(k * lx - ly + b) / norm;
    };
    auto candidate = [&](int i) {
        return (wx - t.locusX[i]) * (wx - x) >= 0 && (wy - t.locusY[i]) * (wy - y) >= 0;
    };

    double best = 100;
    int bestIdx = -1;
    ld = 0;
    for (int i = 0; i < kLocus; i += 500) {
        if (!candidate(i)) continue;
        const double d = distance(i);
        if (d < best) {
            best = d;
            bestIdx = i;
            ld = 380 + 5 * (i / 500);
        }
    }
    if (bestIdx < 0) {  // no locus point on C's side of W
        purity = 0;
        return;
    }
    const int from = std::max(bestIdx - 500, 0), to = std::min(bestIdx + 500, kLocus - 1);
    for (int i = from; i <= to; ++i) {
        if (!candidate(i)) continue;
        const double d = distance(i);
        if (d < best) {
            best = d;
            bestIdx = i;
            ld = 380 + 0.01 * i;
        }
    }
    const double lx = t.locusX[bestIdx] - wx, ly = t.locusY[bestIdx] - wy;
    const double cx = x - wx, cy = y - wy;
    purity = 100 * std::sqrt(cx * cx + cy * cy) / std::sqrt(lx * lx + ly * ly);
    if (!(purity >= 0)) purity = 0;
    if (purity > 100) purity = 100;
}

int CColorCalculator::CalcColor(const float* wl, const float* s, int n, CC_ColorResult* result, int useXY, float gx,
                                float gy) {
    // The interpolation rule needs three points; fewer leaves the record untouched.
    if (n < 3 || !wl || !s || !result) return 0;
    const Tables& t = *m_t;
    float* f = result->f;

    // 1. Peak wavelength and half width of the input samples.
    {
        double max = 0;
        int p = 0;
        for (int i = 0; i < n; ++i) {
            if (s[i] > max) {
                max = s[i];
                p = i;
            }
        }
        const double h = max / 2;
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

    // 2. Centroid wavelength: the 1 nm walk where the running sum reaches half the total.
    {
        const float first = wl[0], last = wl[n - 1];
        float centroid = (first + last) / 2;
        if (!(first > last)) {
            float total = 0;
            {
                Walker<float> w(wl, s, n);
                for (float lam = first; lam <= last; lam += 1.0f) {
                    const double v = w.At(lam);
                    total += v > 0 ? float(v) : 0.0f;
                    if (lam + 1.0f == lam) break;  // beyond single precision's whole numbers
                }
            }
            Walker<float> w(wl, s, n);
            float run = 0;
            for (float lam = first; lam <= last; lam += 1.0f) {
                const double v = w.At(lam);
                run += v > 0 ? float(v) : 0.0f;
                if (run >= total / 2) {
                    centroid = lam;
                    break;
                }
                if (lam + 1.0f == lam) break;
            }
        }
        f[CC_LC] = centroid;
    }

    // 3./4. Resample onto the grid; points outside the input count as zero.
    const bool grid5 = (wl[1] - wl[0]) > 1.0f;
    const int ng = grid5 ? kGrid5 : kGrid1;
    const int step = grid5 ? 5 : 1;
    double g[kGrid1];
    double gmax = 0;
    {
        Walker<float> w(wl, s, n);
        for (int k = 0; k < ng; ++k) {
            g[k] = w.At(380 + step * k);
            if (g[k] > gmax) gmax = g[k];
        }
        for (int k = 0; k < ng; ++k) {
            const double lam = 380 + step * k;
            if (lam < wl[0] || lam > wl[n - 1]) g[k] = 0;
        }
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
    const double u = c.u, v = c.v;

    // 8. Tc by bisection over the Planckian table.
    const int entry = SearchPlanck(u, v);
    double Tc = m_planckT[entry];
    double uc = m_planckU[entry], vc = m_planckV[entry];
    // 9. Refinement in 0.1 K steps between 2000 and 4000 K.
    if (Tc > 2000 && Tc <= 4000) {
        double best = 1000;
        const double base = Tc - 1;
        for (int i = 0; i <= 20; ++i) {
            const double Ti = base + 0.1 * i;
            double ui, vi;
            PlanckUV(Ti, ui, vi);
            const double d = (v - vi) * (v - vi) + (u - ui) * (u - ui);
            if (d < best) {
                best = d;
                Tc = Ti;
                uc = ui;
                vc = vi;
            }
        }
    }
    // 10. duv, negative on the side of larger u.
    double duv = std::sqrt((uc - u) * (uc - u) + (vc - v) * (vc - v));
    if (u > uc) duv = -duv;
    f[CC_DUV] = float(duv);

    // 11. Rendering spectrum, normalised to its largest value.
    double S[kGrid5];
    RenderingSpectrum(wl, s, n, grid5, S);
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
    {
        double total = 0, blue = 0, green = 0, red = 0;
        for (int k = 0; k < kGrid5; ++k) {
            const double ys = t.y5[k] * S[k];
            total += ys;
            if (k <= 23)
                blue += ys;  // 380..495 nm
            else if (k <= 43)
                green += ys;  // 500..595 nm
            else
                red += ys;  // 600..780 nm
        }
        if (total > 0) {
            f[CC_RED] = float(100 * red / total);
            f[CC_GREEN] = float(100 * green / total);
            f[CC_BLUE] = float(100 * blue / total);
        } else {
            f[CC_RED] = f[CC_GREEN] = f[CC_BLUE] = 0;
        }
    }

    // 13. Normalisations and the reference illuminant.
    double ySum = 0;
    for (int k = 0; k < kGrid5; ++k) ySum += t.y5[k] * S[k];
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
    double Ri[kSamples];
    double uki[kSamples], vki[kSamples];
    for (int i = 0; i < kSamples; ++i) {
        double Xk = 0, Yk = 0, Zk = 0, Xr = 0, Yr = 0, Zr = 0;
        for (int k = 0; k < kGrid5; ++k) {
            const double rs = t.tcs[k][i] * S[k];
            const double rp = t.tcs[k][i] * P[k];
            Xk += t.x5[k] * rs;
            Yk += t.y5[k] * rs;
            Zk += t.z5[k] * rs;
            Xr += t.x5[k] * rp;
            Yr += t.y5[k] * rp;
            Zr += t.z5[k] * rp;
        }
        Xk *= kt, Yk *= kt, Zk *= kt;
        Xr *= kr, Yr *= kr, Zr *= kr;
        const double dk = Xk + 15 * Yk + 3 * Zk;
        uki[i] = 4 * Xk / dk;
        vki[i] = 6 * Yk / dk;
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

    // 17. Colour discrimination index: area of the polygon of samples 1..8.
    {
        double a = 0;
        for (int i = 0; i < 8; ++i) {
            const int j = (i + 1) % 8;
            a += uki[i] * vki[j] - uki[j] * vki[i];
        }
        m_fCDI = float(std::fabs(a / 2) * 200 * 100);
    }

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

float CColorCalculator::GetV(float wavelength) const {
    if (wavelength < 380 || wavelength > 780) return 0;
    double xt[kGrid5], yt[kGrid5];
    for (int k = 0; k < kGrid5; ++k) {
        xt[k] = 380 + 5 * k;
        yt[k] = m_t->y5[k];
    }
    return float(LinearInterp(xt, yt, kGrid5, wavelength));
}
