// Relative spectral response files, the ultraviolet table, the attenuation
// ratio of the high/low gain function, the standard lamp's certified data and
// the phosphor-excitation correction.
#include <algorithm>
#include <cmath>
#include <vector>

#include "AppGlobals.h"
#include "EngineText.h"
#include "platform/textfile.h"
#include "NumHelpers.h"
#include "SpecEngine.h"
#include "platform/message.h"
#include "platform/path.h"

using platform::FormatC;
using platform::ShowMessage2;

namespace {

// (int)(span / step + 1.5) as the files count their points; -1 when it cannot
// be a table of at most max points.
int GridCount(double wl1, double wl2, double step, int max) {
    // A descending range or a step that is not positive is refused here, before the division.
    if (!std::isfinite(wl1) || !std::isfinite(wl2) || !std::isfinite(step) || !(step > 0) || wl2 < wl1) return -1;
    // One is added because both ends count, and the half rounds to the nearest integer: 380 to 780
    // in steps of 0.1 gives 4001.5, cut to 4001, even when the step is slightly off in binary.
    double n = (wl2 - wl1) / step + 1.5;
    // The bounds are tested while n is still a double, because converting a value outside the
    // range of int is undefined. The exact limit is tested after the conversion.
    if (n < 1 || n > max + 1) return -1;
    int i = int(n);
    return i >= 1 && i <= max ? i : -1;
}

// The range line of a response file ("wl1 wl2 step") as the format rounds its
// numbers, and the grid a reader counts from that line: a file the engine
// writes then always holds the values its own header announces, even when the
// range was finer than the format's decimals. -1 when there is no grid.
int WrittenGrid(float wl1, float wl2, float step, int max, std::string& line, float& first, float& stepOut) {
    // A step under 0.0005 is printed as 0.000, reads back as zero and is refused by GridCount, so
    // such a table is not written at all.
    line = FormatC("%.1f %.1f %.3f\n", wl1, wl2, step);
    float last = 0;
    if (platform::ScanC(line.c_str(), "%f %f %f", &first, &last, &stepOut) != 3) return -1;
    return GridCount(first, last, stepOut, max);
}

// StdLampFileName picks the row: 0 and 1 for batt with iatt on or off, 2 and 3 for mode non-zero
// or zero. The column is the range index.
const char* const kBase[4][4] = {
    {"Stad_B0.cal", "Stad_B1.cal", "Stad_B2.cal", "Stad_B3.cal"},
    {"Stad_A0.cal", "Stad_A1.cal", "Stad_A2.cal", "Stad_A3.cal"},
    {"Stad_FULL.cal", "Stad_TEN.cal", "Stad_ONE.cal", "Stad_3.cal"},
    {"Stad_FULL2.cal", "Stad_TEN2.cal", "Stad_ONE2.cal", "Stad_32.cal"},
};
const char* const kUVBase[4] = {"Stad_FULL_U.cal", "Stad_TEN_U.cal", "Stad_ONE_U.cal", "Stad_32_U.cal"};

}  // namespace

// Builds the path from folder, lamp prefix, quantity and base name. For lamp 0, test type 4, seleL
// 0, mode 1, bin 1 and batt 0 it gives Cal\Li_L1_Stad_TEN.cal; with listSele 7 it becomes
// Cal\CAL_007\Li_L1_Stad_TEN.cal.
std::string CSpecEngine::StdLampFileName(const CalFileKey& k) {
    const int bin = std::clamp(k.bin, 0, 3);
    std::string base;
    // The high/low gain function comes first: bin, batt and iatt then have no influence on the
    // name.
    if (k.highLowGain) {
        base = k.mode != 0 ? "Stad_TEN.cal" : "Stad_TEN2.cal";
    } else {
        int row = k.batt ? (k.iatt != 0 ? 0 : 1) : (k.mode != 0 ? 2 : 3);
        base = kBase[row][bin];
    }
    std::string quantity;
    if (k.testType == 2)
        quantity = "LX_";
    else if (k.testType == 3)
        quantity = "I_";
    else if (k.testType == 4)
        quantity = FormatC("L%d_", k.seleL + 1);
    std::string rel = std::string(k.lamp != 0 ? "Cal\\Ph_" : "Cal\\Li_") + quantity + base;
    // Dropping three characters removes Cal but keeps the backslash that must follow the numbered
    // folder.
    if (k.listSele > 0) rel = "Cal\\" + FormatC("CAL_%03d", k.listSele) + rel.substr(3);
    return rel;
}

// Depends on range and lamp alone; test type, mode and the selected list entry do not change the
// ultraviolet table.
std::string CSpecEngine::UVCalFileName(int bin, int lamp) {
    return std::string(lamp != 0 ? "Cal\\Ph_" : "Cal\\Li_") + kUVBase[std::clamp(bin, 0, 3)];
}

std::string CSpecEngine::SpectralCalPath() const {
    CalFileKey key;
    key.bin = m_iBin;
    key.mode = m_iMode;
    key.batt = m_bBATT;
    key.iatt = m_iIATT;
    key.testType = m_iTestType;
    key.seleL = m_iSeleL;
    key.lamp = m_iLamp;
    key.listSele = m_iListCalSele;
    key.highLowGain = g_bUseHLK != 0;
    return g_strAppPath + StdLampFileName(key);
}

std::string CSpecEngine::UVCalPath() const { return g_strAppPath + UVCalFileName(m_iBin, m_iLamp); }

// The result is that of the flux file, or 0 when the attenuation table fails. A missing response
// or ultraviolet table only shows a message, and loading goes on with the values held before, so a
// result of 1 does not prove that every table was read.
int CSpecEngine::LoadSpectralCal() {
    const std::string path = SpectralCalPath();
    const bool haveResponse = ReadStdLampFile(path) == 1;
    if (!haveResponse)
        ShowMessage2(g_bEnglish, "未找到光谱定标文件!\n" + path, "Can not find the cal file!\n" + path);
    if (g_bUseHLK && m_iBin == 0) {
        // Returning here also skips the ultraviolet and flux files.
        if (!ReadAttK()) return 0;
        // The attenuation ratio applies to a table just read; a table kept from
        // before has had it applied already.
        if (haveResponse) {
            // The time is scaled by K1 / K2: a time of 100 with K1 = 1 and K2 = 10 becomes 10.
            m_fCalTime = m_fCalTime / m_fAttK2 * m_fAttK1;
            // ReadStdLampFile has just set the step to 0.1, so n covers the whole resampled table.
            // If the count were refused, -1 would make the loop do nothing.
            const int n = GridCount(m_fCalWL1, m_fCalWL2, m_fStep, kCalPoints);
            // The tables are matched by index, not by wavelength, so the attenuation file must
            // follow the same grid. A point without a positive divisor gets zero.
            for (int i = 0; i < n; ++i) m_fCal[i] = m_fAttA[i] > 0 ? m_fAttB[i] * m_fCal[i] / m_fAttA[i] : 0.0f;
        }
    }
    // The ultraviolet table is wanted only by an instrument whose range begins below 300 nm.
    if (m_fWL1 < 300.0f) {
        const std::string uv = UVCalPath();
        // Range 3's table was also written as "Stad_3_U.cal"; that name is read
        // when the file of its own name is missing.
        const bool read = ReadUVCal(uv) || (std::clamp(m_iBin, 0, 3) == 3 &&
                                            ReadUVCal(g_strAppPath + (m_iLamp != 0 ? "Cal\\Ph_" : "Cal\\Li_") +
                                                      "Stad_3_U.cal"));
        if (!read) ShowMessage2(g_bEnglish, "未找到光谱定标文件!\n" + uv, "Can not find the cal file!\n" + uv);
    }
    std::string flux = "Cal\\Flux.cal";
    if (m_iListCalSele > 0) flux = "Cal\\" + FormatC("CAL_%03d", m_iListCalSele) + "\\Flux.cal";
    return ReadFluxCal(g_strAppPath + flux);
}

// Writes a file that ReadStdLampFile accepts; a range that gives no grid returns 0 before the file
// is touched.
int CSpecEngine::WriteStdLampFile(const std::string& path) {
    std::string range;
    float wl1 = 0, step = 0;
    const int n = WrittenGrid(m_fCalWL1, m_fCalWL2, m_fStep, kCalPoints, range, wl1, step);
    if (n < 0) return 0;
    std::string t = FormatC("%.0fK Time:%.2f\n", m_fCalCCT, m_fCalTime);
    t += range;
    t += m_strCalName + "\n";
    t += FormatC("%.3f  %.9f\n", m_fStaFlux[0], m_fFluxK[0]);
    // A line such as 780.0 1.2345e+00 takes 17 characters, so 20 for each avoids repeated growth
    // of the string.
    t.reserve(t.size() + size_t(n) * 20);
    for (int i = 0; i < n; ++i) t += FormatC("%.1f %.4e\n", wl1 + i * step, m_fCal[i]);
    return engine_text::WriteText(platform::ResolvePath(path), t) ? 1 : 0;
}

// Everything is parsed into locals and checked before a member changes, so a damaged file leaves
// the previous calibration whole.
int CSpecEngine::ReadStdLampFile(const std::string& path) {
    engine_text::Scanner in;
    if (!in.Open(platform::ResolvePath(path))) return 0;
    float cct = 0, time = 0, wl1 = 0, wl2 = 0, step = 0, staFlux = 0, fluxK = 0;
    std::string name;
    if (!in.Scan("%fK Time:%f\n", &cct, &time) || !in.Scan("%f %f %f", &wl1, &wl2, &step)) return 0;
    // The rest of the range line, then the name as its whole line.
    std::string rest;
    if (!in.RestOfLine(rest) || !in.RestOfLine(name) || !in.Scan("%f  %f\n", &staFlux, &fluxK)) return 0;
    const int n = GridCount(wl1, wl2, step, kCalPoints);
    // The table is kept at 0.1 nm whatever the file's step: 380 to 780 in steps of 5 has 81 points
    // in the file and 4001 in memory. Both counts must fit.
    const int m = GridCount(wl1, wl2, 0.1, kCalPoints);
    if (n < 0 || m < 0) return 0;
    std::vector<float> x(static_cast<size_t>(n)), y(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        if (!in.Float(x[size_t(i)]) || !in.Float(y[size_t(i)])) return 0;
    // Only the first m elements are replaced, so readers of m_fCal must stay within the range
    // stored below.
    for (int i = 0; i < m; ++i) m_fCal[i] = Interpolate(x.data(), y.data(), n, wl1 + i * 0.1f);
    m_fCalCCT = cct;
    m_fCalTime = time;
    m_fCalWL1 = wl1;
    m_fCalWL2 = wl2;
    // The step describes the resampled table, not the file.
    m_fStep = 0.1f;
    m_strCalName = name;
    m_fStaFlux[0] = staFlux;
    m_fFluxK[0] = fluxK;
    return 1;
}

int CSpecEngine::WriteUVCal(const std::string& path) {
    std::string range;
    float wl1 = 0, step = 0;
    // As with the response file, the count comes from the rounded header, so reader and writer
    // agree on the number of lines.
    const int n = WrittenGrid(m_fCalUVWL1, m_fCalUVWL2, m_fStep, kCalUVPoints, range, wl1, step);
    if (n < 0) return 0;
    std::string t = FormatC("Time:%.2f\n", m_fCalUVTime);
    t += range;
    t += m_strCalUVName + "\n";
    for (int i = 0; i < n; ++i) t += FormatC("%.1f %f\n", wl1 + i * step, m_fCalUV[i]);
    return engine_text::WriteText(platform::ResolvePath(path), t) ? 1 : 0;
}

int CSpecEngine::ReadUVCal(const std::string& path) {
    engine_text::Scanner in;
    if (!in.Open(platform::ResolvePath(path))) return 0;
    float time = 0, wl1 = 0, wl2 = 0, step = 0;
    std::string rest, name;
    if (!in.Scan("Time:%f\n", &time) || !in.Scan("%f %f %f", &wl1, &wl2, &step) || !in.RestOfLine(rest) ||
        !in.RestOfLine(name))
        return 0;
    const int n = GridCount(wl1, wl2, step, kCalUVPoints);
    if (n < 0) return 0;
    std::vector<float> values(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        // The wavelength column is read only to get past it; a value's position follows from the
        // header and its line number.
        float wl = 0;
        if (!in.Float(wl) || !in.Float(values[size_t(i)])) return 0;
    }
    // Copied as read, without resampling, and only once all values are in, so a short file changes
    // nothing.
    std::copy(values.begin(), values.end(), m_fCalUV);
    m_fCalUVTime = time;
    m_fCalUVWL1 = wl1;
    m_fCalUVWL2 = wl2;
    m_fStep = step;
    m_strCalUVName = name;
    return 1;
}

int CSpecEngine::ReadAttK() {
    engine_text::Scanner in;
    if (!in.Open(AppFile("CAL\\Att_K.dat"))) return 0;
    int n = 0;
    float k1 = 0, k2 = 0;
    // K2 divides the calibration time: a ratio that is not positive is refused.
    if (!in.Scan("%d %f %f\n", &n, &k1, &k2) || n < 0 || n > kCalPoints || !(k2 > 0) || !std::isfinite(k1))
        return 0;
    std::vector<float> a(static_cast<size_t>(n)), b(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        if (!in.Float(a[size_t(i)]) || !in.Float(b[size_t(i)])) return 0;
    m_fAttK1 = k1;
    m_fAttK2 = k2;
    // The copy returns the end of what it wrote, and the fill clears the rest. Points beyond the
    // file's count thus have a zero divisor, which LoadSpectralCal turns into a zero calibration
    // instead of using ratios from an earlier file.
    std::fill(std::copy(a.begin(), a.end(), m_fAttA), m_fAttA + kCalPoints, 0.0f);
    std::fill(std::copy(b.begin(), b.end(), m_fAttB), m_fAttB + kCalPoints, 0.0f);
    return 1;
}

// The points are stored before the unit is checked, so a file with the wrong unit returns 0
// although m_Lamp already holds its numbers. Use the lamp data only after a result of 1.
int CSpecEngine::ReadStdLampData(const std::string& path, int unit) {
    engine_text::Scanner in;
    if (!in.Open(platform::ResolvePath(path))) return 0;
    m_Lamp.m_iLampType = 1;
    m_Lamp.m_nLampNum = 0;
    std::string expected;
    double scale = 1.0;
    if (unit == 0) {
        expected = "uW/cm2/nm";
        // Converts uW/cm2/nm to W/m2/nm: a millionth of a watt over a ten-thousandth of a square
        // metre is 0.01, so 250 becomes 2.5.
        scale = 0.01;
    } else if (unit == 1) {
        expected = "W/nm";
    }
    char model[256] = "", sn[256] = "", unitWord[256] = "";
    float v = 0, c = 0, d = 0;
    if (in.Scan("Model:%255s SN:%255s\n", model, sn) && in.Scan("Voltage:%fV Current:%fA\n", &v, &c)) {
        m_fLampVoltage = v;
        m_fLampCurrent = c;
        if (in.Scan("Distance:%fm  Uint:%255s\n", &d, unitWord)) m_fLampDistance = d;
    }
    float wl = 0, value = 0;
    int n = 0;
    // Ends at the first thing that is not a number, at an incomplete pair or when the arrays are
    // full.
    while (n < 10001 && in.Float(wl) && in.Float(value)) {
        // A pair with neither number positive, such as 0 0, closes the table and is not counted.
        if (!(wl > 0) && !(value > 0)) break;
        m_Lamp.m_dLampWL[n] = wl;
        m_Lamp.m_dLampValue[n] = value * scale;
        ++n;
    }
    m_Lamp.m_nLampNum = n;
    if (expected == unitWord) return 1;
    ShowMessage2(g_bEnglish, "Lamp标准灯单位有误, 单位应为:" + expected + "\n\n" + path,
                 "Lamp Files unit error, unit must :" + expected + "\n\n" + path);
    return 0;
}

// Removes the excitation peak from a phosphor lamp's spectrum: it finds the valley above 460 nm,
// replaces everything below the valley by a curve fitted to the phosphor band, and keeps the
// measured points from the valley upwards.
void CSpecEngine::CorrectPhosphor(float* spectrum, float start, float step, int n) const {
    if (n <= 0 || !(step > 0)) return;
    auto grid = [&](int i) { return start + i * step; };
    // Becomes the first point at or above 460 nm: a start of 380 with a step of 1 gives 80. It
    // stays 0 when the grid starts at 460 or never reaches it.
    int b = 0;
    for (int i = 1; i < n; ++i)
        if (grid(i - 1) < 460.0f && 460.0f <= grid(i)) b = i;
    // A spectrum that begins above 460 nm is returned unchanged, even its negative values.
    if (start > 460.0f) return;

    std::vector<float> work(spectrum, spectrum + n);
    // The valley between the excitation peak and the phosphor band (the last of
    // equal values), looked for over at most 500 points that the spectrum has.
    const int last = std::min(b + 499, n - 1);
    int f = b;
    for (int i = b; i <= last; ++i)
        if (work[size_t(i)] <= work[size_t(f)]) f = i;
    // At least one point remains, because the valley index is at most n - 1; this makes the writes
    // to element 0 below valid.
    const int m = std::min(500, n - f);
    std::vector<double> tx(static_cast<size_t>(m)), ty(static_cast<size_t>(m));
    for (int i = 0; i < m; ++i) {
        tx[size_t(i)] = grid(f + i);
        ty[size_t(i)] = work[size_t(f + i)];
    }
    // The valley's own node is replaced by zero at 460 nm, which ties the curve to the zero line;
    // the other nodes are measured points.
    tx[0] = 460.0;
    ty[0] = 0.0;
    // The phosphor band continues below the valley down to zero at 460 nm.
    for (int i = 0; i < f; ++i) {
        double v = Lagrange3(tx.data(), ty.data(), m, grid(i));
        work[size_t(i)] = v < 0 ? 0.0f : float(v);
    }
    if (f > 0) {
        // Below 460 nm the curve is extrapolated and may rise again towards short wavelengths.
        // Everything before its first lowest point is therefore set to zero.
        int k = 0;
        for (int i = 1; i < f; ++i)
            if (work[size_t(i)] < work[size_t(k)]) k = i;
        for (int i = 0; i < k; ++i) work[size_t(i)] = 0.0f;
    }
    // The caller's array is written only here, with negative values cut to zero; the comparison
    // also turns a NaN into zero.
    for (int i = 0; i < n; ++i) spectrum[i] = work[size_t(i)] > 0 ? work[size_t(i)] : 0.0f;
}
