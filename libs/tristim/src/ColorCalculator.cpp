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

#include "ColorMath.h"
#include "platform/appdir.h"
#include "platform/atomicfile.h"
#include "platform/message.h"
#include "platform/path.h"
#include "platform/textfile.h"

using namespace tristim;

namespace {

constexpr size_t kXyzBytes = 11300;

float ReadLeFloat(const unsigned char* p) {
    uint32_t bits = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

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
    PrepareTables();
}

void CColorCalculator::PrepareTables() {
    const Tables& t = *m_t;
    // The locus bounds of the dominant-wavelength walk. A NaN in the tables makes
    // them NaN, and the walk then steps over nothing.
    auto larger = [](double a, double b) { return a > b || a != a ? a : b; };
    m_locusStepX = m_locusStepY = m_locusMax = 0;
    for (int i = 0; i < kLocus; ++i) {
        if (i > 0) {
            m_locusStepX = larger(std::fabs(double(t.locusX[i]) - t.locusX[i - 1]), m_locusStepX);
            m_locusStepY = larger(std::fabs(double(t.locusY[i]) - t.locusY[i - 1]), m_locusStepY);
        }
        m_locusMax = larger(larger(std::fabs(t.locusX[i]), std::fabs(t.locusY[i])), m_locusMax);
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

float CColorCalculator::GetV(float wavelength) const {
    if (wavelength < 380 || wavelength > 780) return 0;
    double xt[kGrid5], yt[kGrid5];
    for (int k = 0; k < kGrid5; ++k) {
        xt[k] = 380 + 5 * k;
        yt[k] = m_t->y5[k];
    }
    return float(LinearInterp(xt, yt, kGrid5, wavelength));
}
