/*
 * Writes raw pixel counts as text tables, reads them back, and compares a spectrum with a
 * blackbody curve. The readers are told how many lines to expect and size the counts to that
 * number, so a short file yields zeros for the rest along with a result that says so. Rows are
 * placed by their order in the file, and the pixel number in the first column is parsed but not
 * used.
 */
#include "calib/RawFiles.h"

#include <algorithm>
#include <cmath>

#include "NumHelpers.h"
#include "platform/path.h"
#include "platform/textfile.h"

namespace calib {

using platform::FormatC;

bool WriteRawXls(const std::string& path, const std::vector<float>& counts, const std::vector<double>& pixelWL) {
    platform::TextFileWriter out(platform::ResolvePath(path));
    if (!out.IsOpen()) return false;
    std::string t;
    t.reserve(counts.size() * 32);
    // A pixel beyond the wavelength table is still written, with wavelength 0, so every count
    // keeps its row.
    for (size_t i = 0; i < counts.size(); ++i)
        t += FormatC("%d\t%.4f\t%.3f\n", int(i), i < pixelWL.size() ? pixelWL[i] : 0.0, counts[i]);
    out.Write(t);
    return out.Commit();
}

RawRead ReadRawXls(const std::string& path, int lines, std::vector<float>* counts, std::vector<float>* wl) {
    platform::TextFileReader in(platform::ResolvePath(path));
    if (!in.IsOpen()) return RawRead::NotOpened;
    lines = std::max(lines, 0);
    counts->assign(size_t(lines), 0.0f);
    // Unlike the counts, the wavelengths are not padded. After a short read wl holds just the
    // lines that were good, and its size tells how many there were.
    wl->clear();
    for (int i = 0; i < lines; ++i) {
        int pixel = 0;
        float w = 0, c = 0;
        // A row with a missing field, a NaN or an infinity ends the reading; rows after it are not
        // looked at.
        if (in.ScanLine("%d\t%f\t%f", &pixel, &w, &c) != 3 || !std::isfinite(w) || !std::isfinite(c))
            return RawRead::Short;
        wl->push_back(w);
        (*counts)[size_t(i)] = c;
    }
    return RawRead::Complete;
}

RawRead ReadRawDat(const std::string& path, int lines, std::vector<float>* counts, int* read) {
    platform::TextFileReader in(platform::ResolvePath(path));
    *read = 0;
    if (!in.IsOpen()) return RawRead::NotOpened;
    lines = std::max(lines, 0);
    counts->assign(size_t(lines), 0.0f);
    for (int i = 0; i < lines; ++i) {
        int pixel = 0;
        float c = 0;
        if (in.ScanLine("%d %f", &pixel, &c) != 2 || !std::isfinite(c)) return RawRead::Short;
        (*counts)[size_t(i)] = c;
        *read = i + 1;
    }
    return RawRead::Complete;
}

// The same curve as PlanckStandard for a cct of 2856, times 1000: the exponent's 5037.93 is
// 14388330 / 2856. A w of 0 must not be passed.
double Planck2856(double w) { return 4.442991e19 / std::pow(w, 5) / (std::exp(5037.9307 / w) - 1.0) * 1000.0; }

bool WritePlanckCheck(const std::string& path, const std::vector<float>& wl, const std::vector<float>& counts) {
    platform::TextFileWriter out(platform::ResolvePath(path));
    if (!out.IsOpen()) return false;
    const int n = int(std::min(wl.size(), counts.size()));
    std::string t;
    t.reserve(2001 * 48);
    for (int i = 0; i <= 2000; ++i) {
        // The wavelength is worked out from the index, so rounding errors do not add up over the
        // 2001 rows from 200.0 to 400.0.
        const float w = 200.0f + 0.1f * float(i);
        const float value = n > 0 ? Interpolate(wl.data(), counts.data(), n, w) : 0.0f;
        const double p = Planck2856(w);
        // The last column is the curve over the measured value, the factor that would bring the
        // reading onto the curve; 0 stands where there is no reading to divide by.
        t += FormatC("%.1f\t%.1f\t%.6f\t%.6f\t\n", w, value, p, value != 0 ? p / value : 0.0);
    }
    out.Write(t);
    return out.Commit();
}

std::string ShortFileMessage(int english, int read, int wanted) {
    return english ? FormatC("The file holds only %d of %d lines; the rest is taken as 0.", read, wanted)
                   : FormatC("文件只有 %d 行数据(应为 %d 行), 其余按 0 处理.", read, wanted);
}

}  // namespace calib
