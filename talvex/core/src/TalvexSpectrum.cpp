// Talvex's spectrum calculation: the last raw spectrum, dark subtracted and
// (when switched on) stray-light corrected, resampled onto the 0.1 nm grid of
// WL1..WL2 and, with calibration, weighted with the relative response and the
// photopic curve into flux. Every index stays inside the arrays it reads: a
// grid that ends below 780 nm leaves the photopic samples beyond it at 0, and
// a response table shorter than the grid holds its last value.
#include <algorithm>
#include <cmath>
#include <ctime>
#include <vector>

#include "SpecCompute.h"
#include "SpecData.h"
#include "StrayLight.h"
#include "talvex/ColorTables.h"
#include "talvex/TalvexEngine.h"

namespace talvex {
namespace {

constexpr double kStep = 0.1;

std::string Today() {
    char buf[32] = {};
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
    return buf;
}

// Points of the relative-response table as its file spans them, within the room of the table.
int ResponsePoints(float wl1, float wl2) {
    const double n = (double(wl2) - wl1) / kStep + 1.5;
    if (!std::isfinite(n) || n < 1) return 1;
    return n > kCalPoints ? kCalPoints : int(n);
}

}  // namespace

int CSpecEngine::CalcSpectrum(int calibrate, CSpecData* r, int) {
    r->m_bSpecValid = 1;
    r->m_fSpect1 = m_fWL1;
    r->m_fSpect2 = m_fWL2;
    r->m_fInterval = float(kStep);

    // Dark subtraction per pixel, on the pixel wavelengths.
    const int nPix = std::clamp(m_nPixNum, 0, kMaxPix);
    std::vector<double> wl(static_cast<size_t>(nPix)), signal(static_cast<size_t>(nPix));
    for (int p = 0; p < nPix; ++p) {
        wl[size_t(p)] = PixelToWL(p);
        signal[size_t(p)] = double(m_fAD[p]) - m_fDark[p];
    }

    // Stray light, by the maker's library, with the matrix of the sensitivity in use.
    if (m_bStrayLight && nPix > 0) {
        const std::vector<float>* matrix = nullptr;
        if (m_iBin == 0 && m_bDmat1)
            matrix = &g_fDmat1;
        else if (m_iBin == 1)
            matrix = m_bDmat2 ? &g_fDmat2 : (m_bDmat1 ? &g_fDmat1 : nullptr);
        const auto cut = CorrectionLibraries().VisGlareCut;
        if (matrix && cut && matrix->size() >= size_t(nPix) * size_t(nPix)) {
            std::vector<float> in(signal.begin(), signal.end()), out(size_t(nPix), 0.0f);
            if (cut(in.data(), matrix->data(), nPix, out.data()) >= 0)
                std::copy(out.begin(), out.end(), signal.begin());
        }
    }

    // The corrected signal is the new raw spectrum.
    float peak = 0;
    for (int p = 0; p < nPix; ++p) {
        m_fAD[p] = float(signal[size_t(p)]);
        peak = std::max(peak, m_fAD[p]);
    }
    m_fPeakCount = peak;

    // The 0.1 nm grid, by interpolation in the pixel wavelength table.
    const double span = (double(m_fWL2) - m_fWL1) / kStep + 1.5;
    if (!std::isfinite(span) || span < 1 || span > kCalPoints) {
        r->m_bSpecValid = 0;
        return 0;
    }
    const int n = int(span);
    std::vector<float> S(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
        double v = 0;
        if (!InterpolateEdge(wl.data(), signal.data(), nPix, m_fWL1 + k * kStep, &v)) {
            r->m_bSpecValid = 0;
            return 0;
        }
        S[size_t(k)] = float(v);
    }

    if (calibrate) {
        // Relative response from the table's start; past its end its last value.
        const int nCal = ResponsePoints(m_fCalWL1, m_fCalWL2);
        const int offset = std::max(0, int(std::trunc((double(m_fWL1) - m_fCalWL1) / kStep + 0.5)));
        for (int k = 0; k < n; ++k) S[size_t(k)] *= m_fCal[std::min(offset + k, nCal - 1)];

        float M = S[0];
        for (float v : S) M = std::max(M, v);
        if (M <= 0) M = 1;
        for (float& v : S) v = std::min(v / M, 1.0f);

        // 401 samples at 380 + j nm, rounded to the nearest grid point;
        // points outside 380..780 nm or beyond the grid count 0.
        const int i380 = int(std::floor((380.0 - m_fWL1) / kStep + 0.5));
        const int i780 = int(std::floor((780.0 - m_fWL1) / kStep + 0.5));
        double sumV = 0;
        for (int j = 0; j <= 400; ++j) {
            const int idx = i380 + 10 * j;
            if (idx < 0 || idx > i780 || idx >= n) continue;
            sumV += double(Photopic(j)) * std::min(S[size_t(idx)], 1.0f) * M;
        }
        double sumAll = 0;
        for (float v : S) sumAll += double(v) * M * kStep;
        const double K = m_fMeasTime > 0 ? double(m_fFluxK[0]) * m_fCalTime / m_fMeasTime : 0.0;
        r->m_fPh = float(std::max(K * sumV, 0.0));
        r->m_fPhSpec = r->m_fPh;
        r->m_fRad = float(std::max(K * sumAll * 0.0014641288, 0.0));
        r->m_fAbsK = float(K * M * 1.4641289);
    }

    r->m_bColorValid = !m_bLowSignal && m_fWL2 >= 380.0f && m_fWL1 < 780.0f ? 1 : 0;
    r->m_arSpectrum.resize(size_t(n));
    int top = -1;
    float best = 0.1f;
    for (int k = 0; k < n; ++k) {
        r->m_arSpectrum[size_t(k)] = std::max(S[size_t(k)], 0.0f);
        if (S[size_t(k)] > best) {
            best = S[size_t(k)];
            top = k;
        }
    }
    r->m_fPeakWL = float(m_fWL1 + (top >= 0 ? kStep * top : 0.0));
    r->m_bTrig = m_bTrig;
    r->m_iTrigMode = m_iTrigMode;
    r->m_fPulseTime = m_fPulseTime;
    r->m_fIntTime = m_fMeasTime;
    r->m_fPeakAD = m_fPeakCount;
    r->m_iMaxAD = m_iMaxAD;
    r->m_strDate = Today();
    return 1;
}

}  // namespace talvex
