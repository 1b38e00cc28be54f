/*
 * Keeps a calibration table of wavelength and pixel pairs, fits a polynomial from pixel to
 * wavelength through them, and reads and writes the table as text. The two arrays run in parallel:
 * one index means one pair, so each change has to touch both. The written file also carries a
 * report of the fit, which ReadFile does not read back.
 */
#include "WLCorTable.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "AppGlobals.h"
#include "EngineText.h"
#include "platform/textfile.h"
#include "NumHelpers.h"
#include "SpecEngine.h"
#include "platform/message.h"
#include "platform/path.h"

using platform::FormatC;

// A new point replaces the one with the same wavelength and the one with the same pixel, so it can
// remove two. Adding (400, 20) to (400, 10) and (500, 20) leaves just (400, 20). The match is
// exact: 400 and 400.01 are different points.
void CWLCorTable::AddPoint(float wl, float pix) {
    for (size_t i = 0; i < m_arWL.size(); ++i)
        if (m_arWL[i] == wl) {
            m_arWL.erase(m_arWL.begin() + long(i));
            m_arPix.erase(m_arPix.begin() + long(i));
            break;
        }
    for (size_t i = 0; i < m_arPix.size(); ++i)
        if (m_arPix[i] == pix) {
            m_arWL.erase(m_arWL.begin() + long(i));
            m_arPix.erase(m_arPix.begin() + long(i));
            break;
        }
    m_arWL.push_back(wl);
    m_arPix.push_back(pix);
    Sort();
}

void CWLCorTable::Sort() {
    size_t n = m_arWL.size();
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i; j < n; ++j)
            if (m_arWL[j] < m_arWL[i]) {
                std::swap(m_arWL[i], m_arWL[j]);
                std::swap(m_arPix[i], m_arPix[j]);
            }
}

void CWLCorTable::Fit(double coef[4], int* count, bool message) const { Fit(coef, count, message, g_SpecEngine.m_fWL2); }

// Success shows only in *count: it is 4 when coef has been filled, and 0 when coef was left
// untouched.
void CWLCorTable::Fit(double coef[4], int* count, bool message, float endWL) const {
    *count = 0;
    const size_t n = std::min(m_arWL.size(), m_arPix.size());
    if (n < 3) return;
    // Work arrays of the table's own size: a table of any length is fitted.
    std::vector<double> x(n), y(n);
    for (size_t i = 0; i < n; ++i) {
        // The pixel is the independent variable, so the coefficients give a wavelength for a
        // pixel.
        x[i] = m_arPix[i];
        y[i] = m_arWL[i];
    }
    // The pairs are kept in order of wavelength, so a falling pixel means the two do not rise
    // together. Equal neighbouring pixels pass.
    for (size_t i = 1; i < n; ++i)
        if (x[i] < x[i - 1]) {
            if (message) platform::ShowMessage2(g_bEnglish, "数据有误,像素点应该从小到大!", "Correct fail!");
            return;
        }
    const int order = n == 3 && endWL == 400.0f ? 2 : 3;
    double c[4] = {0, 0, 0, 0};
    if (!PolyFit(x.data(), y.data(), int(n), order, c)) return;
    for (int k = 0; k < 4; ++k) coef[k] = c[k];  // c3 stays 0 for the quadratic
    *count = 4;
}

// Parses into locals and stores them at the end, so a return of 0 leaves the table as it was.
int CWLCorTable::ReadFile(const std::string& path) {
    engine_text::Scanner in;
    if (!in.Open(platform::ResolvePath(path))) return 0;
    std::string tag;
    if (!in.Word(tag) || tag != "WLCOR") return 0;
    int pixN = 0;
    if (!in.Scan(" PixN=%d", &pixN) || pixN < 1 || pixN > kMaxPix) return 0;
    std::vector<float> wl, pix;
    float a = 0, b = 0;
    // The "-1 -1" row that WriteFile puts after the pairs stops the loop before the report.
    while (in.Float(a) && in.Float(b)) {
        if (!(a > 0) || !(b > 0)) break;
        wl.push_back(a);
        pix.push_back(b);
    }
    m_nPixN = pixN;
    m_arWL = std::move(wl);
    m_arPix = std::move(pix);
    return 1;
}

int CWLCorTable::WriteFile(const std::string& path, bool message) const {
    std::string t = "WLCOR\n";
    t += FormatC("PixN=%d\n", m_nPixN);
    // Saving rounds the wavelength to three decimals and the pixel to one: 456.7894 comes back as
    // 456.789.
    for (size_t i = 0; i < m_arWL.size(); ++i) t += FormatC("%10.3f   %.1f\n", m_arWL[i], m_arPix[i]);
    t += "-1 -1\n\n\n";
    const std::string dashes(61, '-');
    t += dashes + "\n";
    double coef[4] = {0, 0, 0, 0};
    int count = 0;
    Fit(coef, &count, message);
    for (int k = 0; k < count; ++k) t += FormatC("%e ", coef[k]);
    t += "\n" + dashes + "\n\n";
    bool error = false;
    if (count == 4) {
        auto wlAt = [&](int p) {
            double sum = 0, pw = 1;
            for (int k = 0; k < 4; ++k) {
                sum += coef[k] * pw;
                pw *= p;
            }
            return sum;
        };
        t += FormatC("WL: %.2fnm-%.2fnm\n\n", wlAt(0), wlAt(m_nPixN - 1));
        for (int p = 0; p < m_nPixN; ++p) {
            double w = wlAt(p), d = p == 0 ? 0.0 : w - wlAt(p - 1);
            t += FormatC("%5d  %7.2f %7.2f", p, w, d);
            // A step from 500.10 down to 500.05 is marked; an equal wavelength is not.
            if (p > 0 && wlAt(p - 1) > w) {
                t += " Error";
                error = true;
            }
            t += "\n";
        }
    }
    // The file is written first, marks included, so a scale that falls still gives a file and a
    // result of 1.
    if (!engine_text::WriteText(platform::ResolvePath(path), t)) return 0;
    if (error && message) platform::ShowMessage2(g_bEnglish, "校正有问题,校正出来的波长不是从小到大!", "Fail!");
    return 1;
}
