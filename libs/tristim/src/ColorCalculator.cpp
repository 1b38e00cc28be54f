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
// x <= xt[i], else n-1): the end segments are extended. The segment's ends are
// kept in double precision while the walk stays in it, and at its right end the
// fraction (x - x0) / (x1 - x0) is 1 without dividing, as the division gives
// exactly 1 there whenever x1 - x0 is finite and not 0.
template <typename T>
class Walker {
public:
    Walker(const T* xt, const T* yt, int n) : m_xt(xt), m_yt(yt), m_n(n) { Load(); }
    double At(double x) {
        const int from = m_i;
        while (m_i <= m_n - 2 && x > double(m_xt[m_i])) ++m_i;
        if (m_i != from) Load();
        const double t = (x == m_x1 && m_unit) ? 1.0 : (x - m_x0) / m_dx;
        return m_y0 + t * m_dy;
    }

private:
    void Load() {
        m_x0 = m_xt[m_i - 1];
        m_x1 = m_xt[m_i];
        m_y0 = m_yt[m_i - 1];
        m_dx = m_x1 - m_x0;
        m_dy = double(m_yt[m_i]) - m_y0;
        m_unit = m_dx != 0 && std::isfinite(m_dx);
    }
    const T* m_xt;
    const T* m_yt;
    int m_n;
    int m_i = 1;
    double m_x0 = 0, m_x1 = 0, m_y0 = 0, m_dx = 0, m_dy = 0;
    bool m_unit = false;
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
      m_fineT(kFineCount, 0.0),
      m_fineU(kFineCount, 0.0),
      m_fineV(kFineCount, 0.0),
      m_tcs(),
      m_cmf(),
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
    // The temperatures the refinement tries, written as it computes them: entry
    // 10 (Tc - kFineFrom) + i is Tc - 1 + 0.1 i. Each entry is reached from up to
    // three table temperatures, which all give this same value.
    for (int j = 0; j < kFineCount; ++j) {
        const int Tc = kFineFrom + std::min(j / 10, kFineTo - kFineFrom);
        m_fineT[j] = (Tc - 1) + 0.1 * (j - 10 * (Tc - kFineFrom));
    }

    // Every entry of both tables stands alone, so the (27751 + 20011) × 81
    // exponentials are shared out among a few threads; the entries come out the
    // same as in one pass.
    auto build = [this, n](int from, int to) {
        for (int i = from; i < to; ++i) {
            if (i < n)
                PlanckUV(m_planckT[i], m_planckU[i], m_planckV[i]);
            else
                PlanckUV(m_fineT[i - n], m_fineU[i - n], m_fineV[i - n]);
        }
    };
    const int total = n + kFineCount;
    const int workers = int(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
    std::vector<std::thread> threads;
    int done = 0;
    for (int w = 1; w < workers; ++w) {
        const int from = total * (w - 1) / workers, to = total * w / workers;
        try {
            threads.emplace_back(build, from, to);
        } catch (const std::system_error&) {
            break;  // no thread to spare: the rest runs here
        }
        done = to;
    }
    build(done, total);
    for (auto& t : threads) t.join();
    PrepareSamples();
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

void CColorCalculator::Refine(double u, double v, double& Tc, double& uc, double& vc) const {
    double best = 1000;
    const double base = Tc - 1;
    const double T0 = Tc;
    const int j0 = T0 >= kFineFrom && T0 <= kFineTo ? 10 * (int(T0) - kFineFrom) : -kFineCount;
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

namespace {
// Sample chromaticities under the test source: the sums times its factor kt.
void TestChromaticity(double Xk, double Yk, double Zk, double kt, double& u, double& v) {
    Xk *= kt, Yk *= kt, Zk *= kt;
    const double dk = Xk + 15 * Yk + 3 * Zk;
    u = 4 * Xk / dk;
    v = 6 * Yk / dk;
}
}  // namespace

void CColorCalculator::PrepareSamples() {
    const Tables& t = *m_t;
    // The locus bounds of the dominant-wavelength walk. A NaN in the tables makes
    // them NaN, and the walk then steps over nothing.
    auto larger = [](double a, double b) { return a > b || a != a ? a : b; };
    m_locusStepX = m_locusStepY = 0;
    m_locusMax = std::max(std::fabs(t.locusX[0]), std::fabs(t.locusY[0]));
    for (int i = 1; i < kLocus; ++i) {
        m_locusStepX = larger(std::fabs(double(t.locusX[i]) - t.locusX[i - 1]), m_locusStepX);
        m_locusStepY = larger(std::fabs(double(t.locusY[i]) - t.locusY[i - 1]), m_locusStepY);
        m_locusMax = larger(std::max(std::fabs(t.locusX[i]), std::fabs(t.locusY[i])), m_locusMax);
    }
    for (int k = 0; k < kGrid5; ++k) {
        for (int i = 0; i < 16; i += 2) {
            m_tcs[k][i / 2] = Pair{t.tcs[k][i], i + 1 < kSamples ? t.tcs[k][i + 1] : 0.0f};
        }
        m_cmf[k][0] = Pair{t.x5[k], t.x5[k]};
        m_cmf[k][1] = Pair{t.y5[k], t.y5[k]};
        m_cmf[k][2] = Pair{t.z5[k], t.z5[k]};
    }
    // The index of a flat spectrum, which the chromaticity-only calculation leaves.
    double S[kGrid5], ySum = 0;
    for (int k = 0; k < kGrid5; ++k) {
        S[k] = 1;
        ySum += t.y5[k] * S[k];
    }
    const double kt = ySum > 0 ? 100 / ySum : 100;
    SampleSums sums;
    Samples(S, S, sums);
    double uk[8], vk[8];
    for (int i = 0; i < 8; ++i) TestChromaticity(sums.Xk[i], sums.Yk[i], sums.Zk[i], kt, uk[i], vk[i]);
    m_flatCDI = DiscriminationIndex(uk, vk);
}

namespace {
// Peak wavelength and half width of the input samples.
void PeakAndHalfWidth(const float* wl, const float* s, int n, float* f) {
    // The first largest value: a value replaces the running maximum (from 0) only
    // when strictly greater, so the peak is the first sample equal to the largest
    // of 0 and the values. The largest is found four samples at a time.
    typedef float Four __attribute__((vector_size(16)));
    Four m4 = {0, 0, 0, 0};
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        Four v;
        std::memcpy(&v, s + i, sizeof v);
        m4 = v > m4 ? v : m4;
    }
    float max = 0;
    for (int l = 0; l < 4; ++l) max = m4[l] > max ? m4[l] : max;
    for (; i < n; ++i) max = s[i] > max ? s[i] : max;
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
    for (; j < n; ++j) unit[0] &= (wl[j] > wl[j - 1]) & (wl[j] == wl[j - 1] + 1.0f) ? -1 : 0;
    if (!(unit[0] & unit[1] & unit[2] & unit[3])) return false;
    Walker<float> w(wl, s, n);
    v[0] = w.At(wl[0]);
    for (int j = 1; j < n; ++j) v[j] = double(s[j - 1]) + (double(s[j]) - double(s[j - 1]));
    return true;
}

// Centroid wavelength: the 1 nm walk where the running sum reaches half the total.
// The running sums of the first walk are kept, so that the second needs no
// interpolation (as long as they fit; a longer walk is walked again). atSamples
// holds the values of UnitStepValues, when the walk is the input's wavelengths.
float Centroid(const float* wl, const float* s, int n, const double* atSamples) {
    const float first = wl[0], last = wl[n - 1];
    float centroid = (first + last) / 2;
    if (first > last) return centroid;
    float runs[kRoom];
    float total = 0;
    if (atSamples) {
        for (int j = 0; j < n; ++j) {
            const double v = atSamples[j];
            total += v > 0 ? float(v) : 0.0f;
            runs[j] = total;
        }
        for (int j = 0; j < n; ++j)
            if (runs[j] >= total / 2) return wl[j];
        return centroid;
    }
    int steps = 0;
    {
        Walker<float> w(wl, s, n);
        for (float lam = first; lam <= last; lam += 1.0f) {
            const double v = w.At(lam);
            total += v > 0 ? float(v) : 0.0f;
            if (steps < kRoom) runs[steps] = total;
            ++steps;
            if (lam + 1.0f == lam) break;  // beyond single precision's whole numbers
        }
    }
    if (steps <= kRoom) {
        float lam = first;
        for (int j = 0; j < steps; ++j, lam += 1.0f)
            if (runs[j] >= total / 2) return lam;
        return centroid;
    }
    Walker<float> w(wl, s, n);
    float run = 0;
    for (float lam = first; lam <= last; lam += 1.0f) {
        const double v = w.At(lam);
        run += v > 0 ? float(v) : 0.0f;
        if (run >= total / 2) return lam;
        if (lam + 1.0f == lam) break;
    }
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
            j0 = long(380 - wl[0]);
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
        for (int k = 0; k < ng && 380 + step * k < wl[0]; ++k) g[k] = 0;
        for (int k = ng - 1; k >= 0 && 380 + step * k > wl[n - 1]; --k) g[k] = 0;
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

float CColorCalculator::GetV(float wavelength) const {
    if (wavelength < 380 || wavelength > 780) return 0;
    double xt[kGrid5], yt[kGrid5];
    for (int k = 0; k < kGrid5; ++k) {
        xt[k] = 380 + 5 * k;
        yt[k] = m_t->y5[k];
    }
    return float(LinearInterp(xt, yt, kGrid5, wavelength));
}
