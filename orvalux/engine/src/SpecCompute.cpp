// The spectrum computation: raw counts of the last Measure into a calibrated
// result record with its photometric, radiometric, ultraviolet and colour values.
#include "SpecCompute.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <vector>

#include "AppGlobals.h"
#include "ColorStandard.h"
#include "HueTrim.h"
#include "NumHelpers.h"
#include "SpecData.h"
#include "SpecDevices.h"
#include "SpecEngine.h"
#include "StrayLight.h"
#include "TintShift.h"
#include "Tristim.h"

// ---- line log ---------------------------------------------------------------------

int CLineLog::AppendLine(const std::string& path, const std::string& line) {
    m_strLogPath = path;
    if (path.empty()) return -100;
    FILE* f = std::fopen(path.c_str(), "ab");
    if (!f) return 0;
    const std::string text = line + "\r\n";
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    const bool closed = std::fclose(f) == 0;
    return ok && closed ? 0 : -1;
}

// ---- correction libraries ------------------------------------------------------------

namespace {
std::mutex g_corrMutex;
bool g_corrLoaded = false;
CorrectionApi g_corr;

template <class F>
void BindFrom(const char* file, const char* symbol, F& fn) {
    void* h = LoadVendorLibrary(file);
    fn = h ? reinterpret_cast<F>(dlsym(h, symbol)) : nullptr;
}
}  // namespace

const CorrectionApi& CorrectionLibraries() {
    std::lock_guard<std::mutex> lock(g_corrMutex);
    if (!g_corrLoaded) {
        BindFrom("libVisGlareCutdll.so", "VisGlareCut", g_corr.VisGlareCut);
        BindFrom("libWideBandSpec.so", "WideBandSpec", g_corr.WideBandSpec);
        BindFrom("libIRGlareCut.so", "IRGlareCut", g_corr.IRGlareCut);
        g_corrLoaded = true;
    }
    return g_corr;
}

void ReloadCorrectionLibraries() {
    std::lock_guard<std::mutex> lock(g_corrMutex);
    g_corrLoaded = false;
    g_corr = CorrectionApi{};
}

// ---- helpers ---------------------------------------------------------------------------

namespace {

constexpr double kGridStep = 0.1;

// Points of a 0.1 nm table from wl1 to wl2, within the room of the array.
int TablePoints(float wl1, float wl2, int room) {
    if (!std::isfinite(wl1) || !std::isfinite(wl2) || wl2 < wl1) return room;
    const double n = (double(wl2) - wl1) / kGridStep + 1.5;
    if (n > room) return room;
    return std::max(1, int(n));
}

// Signed 0.1 nm offset rounded to the nearest point.
int GridOffset(double from, double to) {
    const double d = (to - from) / kGridStep;
    return d >= 0 ? int(d + 0.5) : -int(-d + 0.5);
}

// A table read at index i; indices outside it give its edge value.
inline float At(const float* table, int n, int i) { return table[std::clamp(i, 0, n - 1)]; }

// Chromaticity-derived quantities for a given (x, y): Tristim computes them when
// handed the chromaticity in place of its own.
void RecomputeFromXY(CSpecData* r) {
    CC_ColorResult res{};
    CC_CalcChromaticity(r->m_fx, r->m_fy, &res);
    r->m_fCCT = res.f[CC_TC];
    r->m_fdC = res.f[CC_DUV];
    r->m_fDomWL = res.f[CC_LD];
    r->m_fPur = res.f[CC_PUR];
}

// The folder of the sampling logs, resolved once per program directory: the
// resolver walks the directory on every call, which would cost a measurement
// more than its whole colour calculation. A folder that is missing is looked
// for again at most once a second, so one made later (in any spelling) is used.
std::string SampleLogPath(const std::string& name) {
    static std::mutex mutex;
    static std::string appPath, folder;
    static bool exists = false;
    static std::chrono::steady_clock::time_point checked;
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard<std::mutex> lock(mutex);
    if (folder.empty() || appPath != g_strAppPath || (!exists && now - checked > std::chrono::seconds(1))) {
        appPath = g_strAppPath;
        folder = AppFile("temp");
        struct stat st {};
        exists = ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        checked = now;
    }
    return folder + "/" + name;
}

void SetUV(CSpecData* r) {
    const float d = -2.0f * r->m_fx + 12.0f * r->m_fy + 3.0f;
    r->m_fu = d != 0 ? 4.0f * r->m_fx / d : 0.0f;
    r->m_fv = d != 0 ? 9.0f * r->m_fy / d : 0.0f;
}

std::string Now(const char* format) {
    char buf[64] = {};
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    std::strftime(buf, sizeof buf, format, &tm);
    return buf;
}

}  // namespace

// ---- the computation ----------------------------------------------------------------------

void CSpecEngine::CalcSpectrum(int calibrate, CSpecData* r, int unused) {
    (void)unused;
    r->m_bSpecValid = 1;
    r->m_fSpect1 = g_fWL1;
    r->m_fSpect2 = g_fWL2;
    r->m_fInterval = float(kGridStep);

    const std::vector<float>& linAD = m_iBin != 0 ? m_arModePheAD : m_arModePheHighAD;
    const std::vector<float>& linK = m_iBin != 0 ? m_arModePheK : m_arModePheHighK;
    const int nLin = int(std::min(linAD.size(), linK.size()));
    std::vector<double> linX(linAD.begin(), linAD.begin() + nLin), linY(linK.begin(), linK.begin() + nLin);

    CLineLog log;
    log.AppendLine(SampleLogPath("Sample_AD_" + Now("%Y-%m-%d %I-%M-%S") + ".txt"), "Start");

    // Dark subtraction and signal-level linearity, per pixel position.
    const int nPix = std::clamp(m_nPixNum, 0, kMaxPix);
    // Scratch buffers of the calling thread: a measurement series computes one
    // spectrum after another, and fresh zeroed vectors each time cost more than
    // the arithmetic on them.
    thread_local std::vector<float> signal, grid;
    thread_local std::vector<double> px, py;
    signal.assign(size_t(nPix) + 1, 0.0f);
    for (int j = 0; j < nPix; ++j) {
        const int i = std::clamp(m_iPixIndex[j], 0, kMaxPix - 1);
        const float s = m_fAD[i] - m_fDark[i];
        double k = nLin > 0 ? InterpolateEdge(linX.data(), linY.data(), nLin, s) : 1.0;
        if (!(k > 0)) k = 1.0;
        signal[size_t(j)] = float(k * s);
    }

    // Stray light and wide band, by the maker's libraries when present.
    if (!g_bDemo && m_bStrayLight && m_iMode == 0 && nPix > 0) {
        const CorrectionApi& lib = CorrectionLibraries();
        std::vector<float> out(size_t(nPix) + 1, 0.0f);
        const size_t square = size_t(nPix) * size_t(nPix);
        const std::vector<float>* matrix = nullptr;
        if (m_iBin == 0 && m_bDmat1)
            matrix = &g_fDmat1;
        else if (m_iBin == 1)
            matrix = m_bDmat2 ? &g_fDmat2 : (m_bDmat1 ? &g_fDmat1 : nullptr);
        // A matrix smaller than the detector is never handed over.
        if (matrix && lib.VisGlareCut && matrix->size() >= square &&
            lib.VisGlareCut(signal.data(), matrix->data(), nPix, out.data()) >= 0)
            std::copy(out.begin(), out.begin() + nPix, signal.begin());
        if (m_fWL1 == 200.0f && m_fWL2 == 1200.0f) {
            if (m_bWideBand && lib.WideBandSpec && nPix <= kWideBandRows &&
                lib.WideBandSpec(g_fWideBand1, g_fWideBand3, signal.data(), nPix, m_dPixWL, out.data(), 800.0f) >= 0)
                std::copy(out.begin(), out.begin() + nPix, signal.begin());
            if (m_bDmatIR && lib.IRGlareCut && nPix <= kDmatIRSize && g_fDmatIR.size() >= square) {
                std::vector<float> ir(size_t(nPix) + 1, 0.0f);
                if (lib.IRGlareCut(signal.data(), g_fDmatIR.data(), nPix, ir.data(), &g_fRedFilter[0][0], 610) >= 0)
                    std::copy(ir.begin(), ir.begin() + nPix, signal.begin());
            }
        }
    }

    float peak = 0;
    for (int j = 0; j < nPix; ++j) {
        m_fAD[j] = signal[size_t(j)];
        peak = std::max(peak, signal[size_t(j)]);
    }
    m_fPeakCount = peak;

    // Resample onto the 0.1 nm grid; the ends hold the end pixels' signals.
    const double spect1 = r->m_fSpect1, spect2 = r->m_fSpect2;
    const int n = std::max(0, int((spect2 - spect1) / kGridStep + 1.5));
    grid.assign(static_cast<size_t>(n), 0.0f);
    if (nPix > 0) {
        px.assign(m_dPixWL, m_dPixWL + nPix);
        py.assign(signal.begin(), signal.begin() + nPix);
        if (nPix > 1 && px[0] > px[size_t(nPix) - 1]) {
            std::reverse(px.begin(), px.end());
            std::reverse(py.begin(), py.end());
        }
        int seg = 1;
        for (int k = 0; k < n; ++k) {
            const double wl = spect1 + kGridStep * k;
            double v;
            if (nPix == 1 || wl <= px[0]) {
                v = py[0];
            } else if (wl >= px[size_t(nPix) - 1]) {
                v = py[size_t(nPix) - 1];
            } else {
                while (seg < nPix - 1 && wl > px[size_t(seg)]) ++seg;
                const double dx = px[size_t(seg)] - px[size_t(seg) - 1];
                v = dx == 0 ? py[size_t(seg) - 1]
                            : py[size_t(seg) - 1] + (wl - px[size_t(seg) - 1]) / dx * (py[size_t(seg)] - py[size_t(seg) - 1]);
            }
            grid[size_t(k)] = float(v);
        }
    }

    // Typical-sample mode: the sample's ratio of its mode-1 to mode-0 spectrum.
    // A sample measured on a shorter grid does not cover this one and is not
    // applied, rather than correcting only the front of the spectrum.
    if (m_iMode == 2 && m_iPar >= 0 && size_t(m_iPar) < g_ColorStandard.m_Muster.m_arType.size()) {
        const CMusterType& t = g_ColorStandard.m_Muster.m_arType[size_t(m_iPar)];
        if (t.m_arSpecA.size() >= grid.size() && t.m_arSpecB.size() >= grid.size())
            for (size_t k = 0; k < grid.size(); ++k)
                if (t.m_arSpecB[k] != 0) grid[k] *= t.m_arSpecA[k] / t.m_arSpecB[k];
    }

    if (calibrate) {
        // Relative response; points outside the loaded tables take their edge values.
        const int nCal = TablePoints(m_fCalWL1, m_fCalWL2, kCalPoints);
        const int b = GridOffset(m_fCalWL1, spect1);
        if (m_fWL1 >= 300.0f) {
            for (int k = 0; k < n; ++k) grid[size_t(k)] *= At(m_fCal, nCal, b + k);
        } else {
            // The ultraviolet table keeps the grid of its own file, which need not
            // start where the relative response does: it is indexed from its start.
            const int nUV = TablePoints(m_fCalUVWL1, m_fCalUVWL2, kCalUVPoints);
            const int bUV = GridOffset(m_fCalUVWL1, spect1);
            const float uvAtJoin = At(m_fCalUV, nUV, GridOffset(m_fCalUVWL1, 360.0));
            const float join = uvAtJoin > 0 ? At(m_fCal, nCal, GridOffset(m_fCalWL1, 360.0)) / uvAtJoin : 1.0f;
            for (int k = 0; k < n; ++k) {
                const double wl = spect1 + kGridStep * k;
                if (wl >= 360.0 - 1e-6)
                    grid[size_t(k)] *= At(m_fCal, nCal, b + k);
                else
                    grid[size_t(k)] *= join * At(m_fCalUV, nUV, bUV + k);
            }
        }
        if (m_iLamp == 1 && m_bPE == 1 && n > 0) CorrectPhosphor(grid.data(), float(spect1), float(kGridStep), n);

        float M = n > 0 ? grid[0] : 0.0f;
        for (float v : grid) M = std::max(M, v);
        if (M <= 0) M = 1;
        for (float& v : grid) v = std::min(v / M, 1.0f);

        if (r->m_iPhType != 0) {
            // Rounded to the nearest point also when the grid starts above 380 nm.
            const int i380 = int(std::floor((380.0 - spect1) / kGridStep + 0.5));
            const int i780 = int(std::floor((780.0 - spect1) / kGridStep + 0.5));
            double sumV = 0;
            for (int l = 0; l < 401; ++l) {
                const int idx = i380 + 10 * l;
                if (idx < 0 || idx > i780 || idx >= n) continue;
                sumV += std::min(grid[size_t(idx)], 1.0f) * double(g_ColorStandard.m_fYbar1[l]);
            }
            const bool pulsed = m_bTrig && m_fPulseTime > 0 && m_fPulseTime < m_fMeasTime;
            const double tdiv = pulsed ? double(m_iPulseNum) * m_fPulseTime : double(m_fMeasTime);
            const double K = tdiv != 0 ? double(m_fFluxK[0]) * m_fCalTime / tdiv : 0.0;
            double sumAll = 0;
            for (float v : grid) sumAll += v;
            const double ph = M * K * sumV;
            const double rad = M * K * 0.1 * sumAll * 0.0014641288;
            r->m_fPhSpec = ph > 0 ? float(ph) : 0.0f;
            r->m_fRad = rad > 0 ? float(rad) : 0.0f;
            r->m_fAbsK = float(M * K * 1.4641289);
        }

        if (r->m_fSpect2 >= 380.0f && r->m_fSpect1 <= 780.0f) {
            const int pts = std::max(0, int(spect2 - spect1 + 1));
            std::vector<float> wl(static_cast<size_t>(pts)), val(static_cast<size_t>(pts));
            int used = 0;
            for (int i = 0; i < pts; ++i) {
                const size_t idx = size_t(i) * 10;
                if (idx >= grid.size()) break;
                wl[size_t(i)] = float(spect1 + i);
                val[size_t(i)] = std::min(grid[idx], 1.0f);
                used = i + 1;
            }
            g_ColorStandard.CalcColor(used, wl.data(), val.data(), &r->m_fx, &r->m_fy, &r->m_fu, &r->m_fv,
                                      &r->m_fRedRatio, &r->m_fGreenRatio, &r->m_fBlueRatio, &r->m_fPeakWL, &r->m_fHW,
                                      &r->m_fCCT, &r->m_fdC, &r->m_fRa, r->m_fRi, &r->m_fDomWL, &r->m_fPur);
            CorrectXY(r);
            r->m_fPur = std::clamp(r->m_fPur, 0.0f, 100.0f);
            r->m_fRa = std::clamp(r->m_fRa, -999.0f, 999.0f);
            for (float& ri : r->m_fRi) ri = std::clamp(ri, -999.0f, 999.0f);
            r->m_fRedRatio = std::clamp(r->m_fRedRatio, 0.0f, 100.0f);
            if (r->m_fx + r->m_fy > 1.0f) r->m_fy = 1.0f - r->m_fx;
        }
    }

    r->m_bColorValid = (m_bLowSignal || r->m_fSpect2 < 380.0f || r->m_fSpect1 >= 780.0f) ? 0 : 1;

    r->m_arSpectrum.resize(size_t(n));
    for (int k = 0; k < n; ++k) r->m_arSpectrum[size_t(k)] = std::max(grid[size_t(k)], 0.0f);

    float best = 0.1f;
    int bestK = -1;
    for (int k = 0; k < n; ++k)
        if (grid[size_t(k)] > best) {
            best = grid[size_t(k)];
            bestK = k;
        }
    r->m_fPeakWL = float(spect1 + (bestK >= 0 ? kGridStep * bestK : 0.0));

    ApplyHueTrim(r);

    r->m_fIntTime = m_fMeasTime;
    r->m_fPeakAD = m_fPeakCount;
    r->m_iMaxAD = m_iMaxAD;
    r->m_bTrig = m_bTrig;
    r->m_iTrigMode = m_iTrigMode;
    r->m_fPulseTime = m_fPulseTime;
    r->m_strDate = Now(m_iDateType != 0 ? "%Y-%m-%d %H:%M:%S" : "%Y-%m-%d");

    if (r->m_fSpect1 < 300.0f) {
        const int nSUV = std::clamp(g_ColorStandard.m_nSUV, 0, 200);
        auto band = [&](int lo, int hi) {
            const int top = int(r->m_fSpect2);
            lo = std::min(lo, top);
            hi = std::min(hi, top);
            double sum = 0;
            for (int wl = lo; wl <= hi; ++wl) {
                if (wl < r->m_fSpect1) continue;
                const int k = int((wl - spect1) / kGridStep + 0.5);
                if (k < 0 || k >= n) continue;
                const float w = std::max(
                    0.0f, CColorStandard::Interpolate(g_ColorStandard.m_fSUVWL, g_ColorStandard.m_fSUV, nSUV, float(wl)));
                sum += double(w) * r->m_arSpectrum[size_t(k)];
            }
            return float(std::max(sum, 0.0) * r->m_fAbsK);
        };
        r->m_fUVC = band(250, 280);
        r->m_fUVB = band(280, 315);
        r->m_fUVA = band(315, 400);
    }

    r->m_strFilter = "None";
    if (m_bBATT == 1 && m_iIATT == 0) r->m_strFilter = "Filter A";
    if (m_bBATT == 1 && m_iIATT == 1) r->m_strFilter = "Filter B";
}

int CSpecEngine::CorrectXY(CSpecData* r) {
    if (!m_bUseColorCorrect) return 0;
    float x2 = 0, y2 = 0;
    if (CXY_Correct(r->m_fx, r->m_fy, &x2, &y2) == 0) return 0;
    r->m_fx = x2;
    r->m_fy = y2;
    SetUV(r);
    RecomputeFromXY(r);
    return 1;
}

int CSpecEngine::ApplyHueTrim(CSpecData* r) {
    float dx = 0, dy = 0;
    HueTrim_GetCorrectdXdY(&dx, &dy);
    r->m_fx += dx;
    r->m_fy += dy;
    SetUV(r);
    RecomputeFromXY(r);
    float d = 0;
    HueTrim_GetCorrectdLp(&d);
    r->m_fPeakWL += d;
    d = 0;
    HueTrim_GetCorrectRa(&d);
    r->m_fRa += d;
    float k = 1;
    HueTrim_GetCorrectPhK(&k);
    r->m_fPhSpec *= k;
    r->m_fPh *= k;
    k = 1;
    HueTrim_GetCorrectPheK(&k);
    r->m_fRad *= k;
    char name[256] = {};
    HueTrim_GetCorrectNameStr(name, sizeof name);
    r->m_strColorCorrect = name;
    return 1;
}
