/*
 * Takes raw samples from the engine, one at a time or in a series until stopped, and turns spectra
 * into short texts on line width and stray light. A sample bundles the computed spectrum, the
 * pixel counts and the pixel wavelengths, so whoever receives it need not go back to the engine,
 * whose buffers the next measurement may change. The series reports its state through the status
 * text and passes each sample on by move.
 */
#include "calib/RawSampling.h"

#include <algorithm>
#include <cmath>

#include "AppGlobals.h"
#include "SpecEngine.h"
#include "platform/message.h"
#include "platform/textfile.h"

namespace calib {

namespace {
constexpr uint32_t kBlue = OrvaRGB(0, 0, 255);
constexpr uint32_t kRed = OrvaRGB(255, 0, 0);
constexpr uint32_t kBlack = OrvaRGB(0, 0, 0);
}  // namespace

std::vector<double> PixelWavelengths(const CSpecEngine& e, int n) {
    n = std::clamp(n, 0, kMaxPix);
    std::vector<double> wl(size_t(n), 0.0);
    for (int i = 0; i < n; ++i) wl[size_t(i)] = e.PixelToWL(i);
    return wl;
}

int SampleAndCompute(CSpecEngine& e, float time, int average, int correct, RawSample* out) {
    // The flag stays set in the engine after the call. It is set ahead of the measurement and
    // CalcSpectrum so that it is in place for both.
    e.m_bStrayLight = correct ? 1 : 0;
    float peak = 0;
    if (!e.Measure(time, average, 0, &peak, 0, 0, e.m_iMode != 0 ? 1 : 0)) {
        platform::ShowMessage2(g_bEnglish, "采样失败!", "Sample fail!", platform::MsgButtons::Ok,
                               platform::MsgIcon::Error);
        return 0;
    }
    e.CalcSpectrum(0, &out->spec, 1);
    // The pixel count is limited before it is used as a length for m_fAD, and the same n sizes the
    // wavelengths, so both vectors match entry for entry.
    const int n = std::clamp(e.m_nPixNum, 0, kMaxPix);
    out->counts.assign(e.m_fAD, e.m_fAD + n);
    out->pixelWL = PixelWavelengths(e, n);
    return 1;
}

void RunSamplingSeries(CSpecEngine& e, float time, int average, int correct, const std::atomic<bool>& stop,
                       const std::function<void(RawSample)>& onSample) {
    // Stop is read between samples only, so a sample under way is finished and delivered first. A
    // failed sample ends the series with its own status text and not with the cancel text.
    for (int n = 1; !stop; ++n) {
        PostStatusText(g_bEnglish ? platform::FormatC("Sampling[%d]...", n) : platform::FormatC("正在采样数据[%d]...", n),
                       1, kBlue);
        RawSample sample;
        if (!SampleAndCompute(e, time, average, correct, &sample)) {
            PostStatusText(g_bEnglish ? "Sampling fail,exit test!" : "采样失败,退出测试!", 1, kRed);
            return;
        }
        PostStatusText(g_bEnglish ? "Complete,Drawing..." : "完成采样,画图...", 1, kBlack);
        if (onSample) onSample(std::move(sample));
    }
    PostStatusText(g_bEnglish ? "Cancel!" : "取消测试!", 1, kBlack);
}

std::string MercuryLinesText(const CSpecData& spec) {
    if (spec.m_arSpectrum.empty()) return {};
    std::string text;
    for (float line : {404.66f, 435.88f, 546.07f}) {
        // The width starts at 0 for each line, so no line can show the width of the one before.
        float width = 0;
        spec.GetLineWidth(line, &width);
        text += platform::FormatC("%.1f ", width);
    }
    return text;
}

std::string LineWidthText(const CSpecData& spec, float wl) {
    float width = 0;
    spec.GetLineWidth(wl, &width);
    return platform::FormatC("%.1fnm", width);
}

// Gives the mean count on the short-wave side over the peak count. With a peak of 50000 and a mean
// of 25 the text is 5.000E-04. The text is empty when no count is above 0.
std::string StrayLightText(const std::vector<float>& counts, const std::vector<double>& pixelWL, int type) {
    const size_t n = std::min(counts.size(), pixelWL.size());
    float peak = 0;
    size_t p = 0;
    for (size_t i = 0; i < n; ++i)
        if (counts[i] > peak) {
            peak = counts[i];
            p = i;
        }
    // Type 0 averages up to a fixed 450 nm; the other types stop 150 nm below the peak, so a peak
    // at 600 nm also gives 450.
    const double limit = type == 0 ? 450.0 : (n > 0 ? pixelWL[p] - 150.0 : 0.0);
    double sum = 0;
    // The loop ends at the first wavelength above the limit, so pixelWL has to be in ascending
    // order.
    size_t k = 0;
    while (k < n && pixelWL[k] <= limit) sum += counts[k++];
    const double mean = k > 0 ? sum / double(k) : 0.0;
    if (!(peak > 0)) return {};
    return platform::FormatC("%.3E", std::fabs(mean / peak));
}

}  // namespace calib
