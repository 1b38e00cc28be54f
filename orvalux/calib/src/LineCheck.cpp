/*
 * Checks the wavelength scale against known spectral lines. ScanCheck takes a spectrum, and
 * ErrorColumn and WidthColumn search it near each ticked line and return one text per table row.
 * Rows and ticked lines are matched by exact float value, so ticked values should come unchanged
 * from the rows, as TickedInRange supplies them. Check files store the ticked lines between
 * sessions. In automatic mode ScanCheck also works out the time for the following scan through
 * NextAutoTime.
 */
#include "calib/LineCheck.h"

#include <algorithm>
#include <cmath>

#include "Acquisition.h"
#include "AppGlobals.h"
#include "SpecEngine.h"
#include "WavelengthScale.h"
#include "platform/profilekeys.h"
#include "platform/textfile.h"

using platform::FormatC;

namespace calib {

namespace {

using K = platform::ProfileKey<CheckSettings>;
const K kCheckKeys[] = {
    {"IntTime", &CheckSettings::m_fIntTime, "%f"}, {"AutoTime", &CheckSettings::m_bAutoTime},
    {"AvgN", &CheckSettings::m_nAveN},             {"ShowCur", &CheckSettings::m_bShowCursor},
    {"DrawType", &CheckSettings::m_iDrawType},
};

constexpr uint32_t kRed = OrvaRGB(255, 0, 0);

// The record's points as the line finder takes them.
struct Points {
    std::vector<float> wl, value;
    // Copies the values and works out a wavelength for each, so both arrays have the same length
    // and index.
    explicit Points(const CSpecData& d) : value(d.m_arSpectrum) {
        wl.resize(value.size());
        for (size_t i = 0; i < wl.size(); ++i) wl[i] = d.WavelengthAt(i);
    }
    int n() const { return int(value.size()); }
};

// The first row showing line `w`; -1 when none does.
int RowOf(const std::vector<float>& rowWL, float w) {
    // The comparison is exact: a value differing only in its last bit finds no row.
    auto it = std::find(rowWL.begin(), rowWL.end(), w);
    return it == rowWL.end() ? -1 : int(it - rowWL.begin());
}

}  // namespace

void CheckSettings::Load(const platform::Profile& p) {
    platform::LoadKeys<CheckSettings>(p, "Check", kCheckKeys, *this, CheckSettings{});
}

bool CheckSettings::Save(platform::Profile& p) const {
    return platform::SaveKeys<CheckSettings>(p, "Check", kCheckKeys, *this);
}

std::vector<float> ReadCheckFile(const std::string& path) {
    std::vector<float> lines;
    platform::TextFileReader in(path);
    int n = 0;
    if (!in.IsOpen() || in.ScanLine("N:%d", &n) != 1) return lines;
    // Limits a count from the file before it drives the loop. A negative count reads nothing.
    n = std::clamp(n, 0, kMaxTickedLines);
    for (int i = 0; i < n; ++i) {
        float w = 0;
        // A line that is not a number ends the reading, and the lines already read are still
        // returned.
        if (in.ScanLine("%f", &w) != 1) break;
        lines.push_back(w);
    }
    return lines;
}

bool WriteCheckFile(const std::string& path, const std::vector<float>& lines) {
    platform::TextFileWriter out(path);
    if (!out.IsOpen()) return false;
    out.Printf("N:%d\n", int(lines.size()));
    // Two decimals are kept, so a row wavelength must have no more than two for IsListed to match
    // it after being read back.
    for (float w : lines) out.Printf("%.2f\n", w);
    return out.Commit();
}

std::vector<float> TickedInRange(const std::vector<float>& rowWL, const std::vector<bool>& ticked, float wl1,
                                 float wl2) {
    std::vector<float> out;
    // Stops at the shorter of the two vectors and at kMaxTickedLines. Both limits of the range are
    // exclusive, so a line exactly at wl1 or wl2 is left out.
    for (size_t i = 0; i < rowWL.size() && i < ticked.size() && int(out.size()) < kMaxTickedLines; ++i)
        if (ticked[i] && wl1 < rowWL[i] && rowWL[i] < wl2) out.push_back(rowWL[i]);
    return out;
}

bool IsListed(float wl, const std::vector<float>& list) {
    return std::find(list.begin(), list.end(), wl) != list.end();
}

std::vector<std::string> ErrorColumn(const CSpecData& d, const std::vector<float>& rowWL,
                                     const std::vector<float>& ticked, int debug, int peakMethod,
                                     std::vector<std::string>* bandwidth) {
    std::vector<std::string> error(rowWL.size());
    // Reset before the early return, so texts from an earlier scan do not remain.
    if (bandwidth) bandwidth->assign(rowWL.size(), std::string());
    // Before the first scan there is nothing to measure the lines on.
    if (!d.m_bSpecValid || d.m_arSpectrum.empty()) return error;
    const Points pts(d);
    const int n = pts.n();
    for (float w : ticked) {
        float width = 0;
        int c = FindLineCenter(pts.wl.data(), pts.value.data(), n, w - 3, w + 3, &width, 0.3f);
        if (760.0f < w && w < 764.0f) {
            // The oxygen band sits on a slope: measure the line above the level at 760 nm.
            float base = 0;
            // Takes the first point at or above 760 nm. If the record ends before that, base stays
            // 0 and the subtraction changes nothing.
            for (int i = 0; i < n; ++i)
                if (pts.wl[size_t(i)] >= 760.0f) {
                    base = pts.value[size_t(i)];
                    break;
                }
            std::vector<float> less(pts.value);
            for (float& v : less) v -= base;
            c = FindLineCenter(pts.wl.data(), less.data(), n, w - 3, w + 3, &width, 0.5f);
        }
        // This replaces the centre found above with the highest single point within 3 nm of the
        // line.
        if (debug && peakMethod) {
            c = 0;
            float best = 0;
            bool any = false;
            for (int i = 0; i < n; ++i) {
                const float x = pts.wl[size_t(i)];
                if (x < w - 3 || x > w + 3) continue;
                // The first point in the window is taken whatever its value, so a window of
                // negative values still gets its highest point. Of equal points the first is kept.
                if (!any || pts.value[size_t(i)] > best) {
                    best = pts.value[size_t(i)];
                    c = i;
                    any = true;
                }
            }
        }
        const float e = w - (float(c) * d.m_fInterval + d.m_fSpect1);
        const int row = RowOf(rowWL, w);
        if (row < 0) continue;
        // The search reaches 3 nm either side, so an error that large means no usable line was
        // found and dashes are shown.
        error[size_t(row)] = std::fabs(e) >= 3.0f ? "   ---" : FormatC("%7.2f", e);
        if (debug && bandwidth) {
            float lw = 0;
            if (d.GetLineWidth(w, &lw)) (*bandwidth)[size_t(row)] = FormatC("%4.1f", lw);
        }
    }
    return error;
}

std::vector<std::string> WidthColumn(const CSpecData& d, const std::vector<float>& rowWL,
                                     const std::vector<float>& ticked) {
    std::vector<std::string> width(rowWL.size());
    if (!d.m_bSpecValid || d.m_arSpectrum.empty()) return width;
    const Points pts(d);
    for (float w : ticked) {
        float fwhm = 0;
        FindLineCenter(pts.wl.data(), pts.value.data(), pts.n(), w - 3, w + 3, &fwhm, 0.5f);
        const int row = RowOf(rowWL, w);
        // Widths above 10 nm are shown as dashes. Rows that are not ticked keep an empty text.
        if (row >= 0) width[size_t(row)] = fwhm > 10.0f ? "---" : FormatC("%7.1f", fwhm);
    }
    return width;
}

// Keeps the time while the peak is above 80 percent of full scale times overK; otherwise aims for
// 70 percent. With overK 1, full scale 10000, dark 1000, time 100 and peak 3000, the new time is
// (7000 - 1000) * 100 / 2000 = 300. The dark level is subtracted because it is treated as not
// growing with time.
float NextAutoTime(float time, float overK, int fullScale, int dark, float peak, int autoLimit) {
    const float limit = float(autoLimit);
    if (overK * 0.8f >= peak / float(fullScale - 1)) {
        // A scan with no signal above the dark level takes the longest time.
        time = peak > float(dark) ? (overK * 0.7f * float(fullScale) - float(dark)) * time / (peak - float(dark))
                                  : limit;
    }
    time = std::min(time, limit);
    // Whole milliseconds from 1 up; shorter times keep their fraction, as rounding down would make
    // them 0.
    return time >= 1.0f ? std::floor(time) : time;
}

std::string PeakText(float peak, int fullScale, bool* red) {
    const float top = float(fullScale - 1);
    // A full scale of 1 or less gives 0 percent instead of a division by zero.
    const float percent = top > 0 ? 100.0f * peak / top : 0.0f;
    // Red marks a signal under 30 percent or one at the top of the scale: 2000 of 10000 is 20
    // percent and turns red.
    if (red) *red = percent < 30.0f || peak >= top;
    return FormatC("%.0f(%.0f%%)", peak, percent);
}

CheckScan ScanCheck(CSpecEngine& e, float time, int autoTime, int average, int* lastTime) {
    CheckScan out;
    const int mode = e.m_iMode;
    // Every return goes through this, so the engine's mode is put back on failure as well as on
    // success.
    auto done = [&]() -> CheckScan& {
        e.m_iMode = mode;
        return out;
    };
    if (autoTime) {
        PostStatusText(g_bEnglish ? "Auto Time..." : "自动积分...", 1, kStatusMagenta);
        float t = time;
        if (!e.AutoIntTime(&t, e.m_iAutoLimit, 0, time)) {
            PostStatusText("", 1, kStatusMagenta);
            return done();
        }
        time = t;
    } else {
        if (time <= e.m_fIntTimeMin) time = e.m_fIntTimeMin;
        if (time >= float(e.m_iAutoLimit)) time = float(e.m_iAutoLimit);
    }
    // With a manual time, nextTime keeps this value to the end.
    out.time = out.nextTime = time;
    PostStatusText(FormatC(g_bEnglish ? "Scan Spectrum[%.0fms]..." : "正在光谱扫描[%.0fms]...", time), 1, kRed);
    // Compared in whole milliseconds: 100.2 and 100.9 share a dark reading. *lastTime is updated
    // only after Measure succeeds, so a failed scan does not count as having a dark for its time.
    const int darkFirst = int(time) != *lastTime ? 1 : 0;
    if (!e.Measure(time, average, 0, &out.peak, darkFirst, 2, 1)) {
        PostStatusText(g_bEnglish ? "Fail[Spectrum]!" : "控制光谱仪失败!", 1, kRed);
        BeepFor(750);
        return done();
    }
    *lastTime = int(time);
    out.overflow = e.IsOverflow(0) != 0;
    if (out.overflow) {
        PostStatusText(g_bEnglish ? "Ip Overflow,please retry..." : "Ip 溢出,请减少积分时间,再重新测试...", 1, kRed);
        BeepFor(750);
        // Shortens the next scan, for example 200 to 100 or 50 to 45, but not below the engine's
        // minimum. The present scan still goes on to be calculated.
        if (autoTime) out.nextTime = std::max(time >= 100.0f ? time * 0.5f : time * 0.9f, e.m_fIntTimeMin);
    }
    PostStatusText(g_bEnglish ? "calculating..." : "正在计算...", 0, 0);
    e.CalcSpectrum(0, &out.data, 0);
    // Starts from out.nextTime, not time, so a reduction made for overflow is carried into the
    // calculation.
    if (autoTime)
        out.nextTime = NextAutoTime(out.nextTime, e.m_fOverK, out.data.m_iMaxAD, e.m_iDark, out.data.m_fPeakAD,
                                    e.m_iAutoLimit);
    float w = 0;
    if (out.data.GetLineWidth(546.07f, &w)) out.width546 = FormatC("%.1f", w);
    // Also set for an overflowed scan, so callers must check overflow separately.
    out.ok = true;
    return done();
}

}  // namespace calib
