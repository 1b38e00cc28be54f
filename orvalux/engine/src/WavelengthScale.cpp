/*
 * Turns detector pixels into wavelengths, either by interpolating in a table of pairs or by a
 * cubic polynomial, and loads and saves the files behind both. LoadWavecor picks the source;
 * m_bUseWLCor records the choice, PixelToWL obeys it, and UpdatePixelWL caches the result for each
 * pixel. The colour file is read against that scale, since its segment limits are wavelengths that
 * must become pixels. FindLineCenter stands apart and works only on the arrays it is given.
 */
#include "WavelengthScale.h"

#include <algorithm>

#include "AppGlobals.h"
#include "EngineText.h"
#include "platform/textfile.h"
#include "NumHelpers.h"
#include "SpecEngine.h"
#include "WLCorTable.h"
#include "platform/message.h"
#include "platform/path.h"

using platform::FormatC;

namespace {
int PixCount(int n) { return std::clamp(n, 0, kMaxPix); }
}  // namespace

std::string CSpecEngine::InstrumentBlock() const { return InstrumentBlock(m_strSN); }

std::string CSpecEngine::InstrumentBlock(const std::string& sn) const {
    return FormatC("SN.:%s\n", sn.c_str()) + FormatC("VER:%s\n", m_strVer.c_str()) +
           FormatC("EPROM:%s\n", m_strEprom.c_str()) + FormatC("Driver:%s\n", m_strDriver.c_str());
}

// For position 3, "Cal\wavecor_2.dat" becomes "Cal\Angle_Pos3_wavecor_2.dat". Positions outside 1
// to 4 leave the path unchanged.
std::string CSpecEngine::AnglePosPath(const std::string& path) const {
    if (m_iAnglePos < 1 || m_iAnglePos > 4) return path;
    // Only the file name takes the prefix, never a folder of the program directory.
    size_t slash = path.find_last_of("/\\");
    size_t start = slash == std::string::npos ? 0 : slash + 1;
    std::string name = path.substr(start);
    const std::string prefix = FormatC("Angle_Pos%d_", m_iAnglePos);
    std::string out;
    size_t pos = 0;
    // The search runs over the original name and skips the 7 letters of "wavecor" after each hit,
    // so the text being inserted is never searched again.
    for (size_t hit; (hit = name.find("wavecor", pos)) != std::string::npos; pos = hit + 7)
        out += name.substr(pos, hit - pos) + prefix + "wavecor";
    out += name.substr(pos);
    return path.substr(0, start) + out;
}

// Tries the pair table first, then the numbered polynomial file, then the common one, and stops at
// the first that loads. The colour file comes last because ReadColorDat calls PixelToWL and needs
// the new scale in place.
void CSpecEngine::LoadWavecor() {
    const int n = WavecorFileNumber();
    if (!ReadWLCorTable(g_strAppPath + FormatC("Cal\\C2_wavecor_%d.dat", n))) {
        if (!ReadWlCorr(g_strAppPath + FormatC("Cal\\wavecor_%d.dat", n)) &&
            !ReadWlCorr(g_strAppPath + "Cal\\wavecor.dat"))
            platform::ShowMessage2(g_bEnglish, "未找到定标文件 wavecor.dat!", "Can not find wavecor.dat!");
    }
    ReadColorDat(g_strAppPath + "CAL\\Color.dat");
}

// Saves the scale twice, so the common file that LoadWavecor falls back on holds the latest one
// too. The result is that of the second write.
int CSpecEngine::SaveWavecor() {
    WriteWlCorr(g_strAppPath + FormatC("Cal\\wavecor_%d.dat", WavecorFileNumber()));
    return WriteWlCorr(g_strAppPath + "Cal\\wavecor.dat");
}

int CSpecEngine::ReadWlCorr(const std::string& path) {
    engine_text::Scanner in;
    if (!in.Open(platform::ResolvePath(AnglePosPath(path)))) return 0;
    float c[4];
    if (!in.Scan("%f  %f  %f  %f\n", &c[0], &c[1], &c[2], &c[3])) return 0;  // not a polynomial file
    // The name is its whole line.
    std::string name;
    in.RestOfLine(name);
    // Nothing is stored until all four numbers have been read, so a file that does not match
    // leaves the present scale working.
    for (int k = 0; k < 4; ++k) m_dWLCoef[k] = c[k];
    m_strWavecorName = name;
    m_bUseWLCor = 0;
    UpdatePixelWL();
    return 1;
}

// Only the first two lines, coefficients and name, are read back by ReadWlCorr; the instrument
// block after them is for information.
int CSpecEngine::WriteWlCorr(const std::string& path) {
    UpdatePixelWL();
    std::string t = FormatC("%e %e %e %e\n", m_dWLCoef[0], m_dWLCoef[1], m_dWLCoef[2], m_dWLCoef[3]);
    t += m_strWavecorName + "\n\n\n" + InstrumentBlock();
    return engine_text::WriteText(platform::ResolvePath(AnglePosPath(path)), t) ? 1 : 0;
}

int CSpecEngine::ReadWLCorTable(const std::string& path) {
    CWLCorTable table;
    if (!table.ReadFile(path)) return 0;
    // The scale interpolates between at least two pairs and works on at most 100;
    // a table outside that is refused and the polynomial files are tried.
    const int n = table.GetSize();
    if (n < 2 || n > kMaxWLCorPairs) return 0;
    // The pixel count has to be set before UpdatePixelWL, which loops over it. Polynomial files
    // carry no count and leave this value alone.
    m_nPixNum = table.m_nPixN;
    m_arWLCorWL = std::move(table.m_arWL);
    m_arWLCorPix = std::move(table.m_arPix);
    m_bUseWLCor = 1;
    UpdatePixelWL();
    return 1;
}

// An empty table falls through to the polynomial even when the table is selected.
double CSpecEngine::PixelToWL(int pixel) const {
    if (m_bUseWLCor == 1) {
        const int n = std::min<int>(int(m_arWLCorPix.size()), kMaxWLCorPairs);
        if (n >= 1) return Interpolate(m_arWLCorPix.data(), m_arWLCorWL.data(), n, float(pixel));
    }
    const double p = pixel;
    return m_dWLCoef[0] + m_dWLCoef[1] * p + m_dWLCoef[2] * p * p + m_dWLCoef[3] * p * p * p;
}

// Must run after any change to the coefficients, the table or the pixel count, or m_dPixWL keeps
// the old scale. Each run also rewrites temp.wl, and a failed write there is ignored.
void CSpecEngine::UpdatePixelWL() {
    const int n = PixCount(m_nPixNum);
    for (int i = 0; i < n; ++i) {
        m_dPixWL[i] = PixelToWL(i);
        m_iPixIndex[i] = i;
    }
    WriteWlTable(g_strAppPath + "temp.wl");
}

int CSpecEngine::WriteWlTable(const std::string& path) const {
    const int n = PixCount(m_nPixNum);
    std::string t;
    // A usual row is 4 + 1 + 8 + 1 + 8 characters and a line end, 23 in all, so 24 per pixel
    // avoids regrowth.
    t.reserve(size_t(n) * 24);
    for (int i = 0; i < n; ++i)
        t += FormatC("%4d %8.3f %8.3f\n", i, m_dPixWL[i], i == 0 ? 0.0 : m_dPixWL[i] - m_dPixWL[i - 1]);
    return engine_text::WriteText(platform::ResolvePath(path), t) ? 1 : 0;
}

// Each source's name is repeated for each of its lines, so m_arLineName and m_arLineWL share one
// index: a source with three lines adds its name three times. The language is fixed at loading. A
// bad file leaves the old lists in place.
int CSpecEngine::LoadStdLines(const std::string& path) {
    engine_text::Scanner in;
    if (!in.Open(platform::ResolvePath(path))) return 0;
    int sources = 0;
    if (!in.Scan("SOURCE:%d\n\n", &sources) || sources < 0 || sources > 1000) return 0;
    std::vector<std::string> names;
    std::vector<float> wls;
    for (int s = 0; s < sources; ++s) {
        std::string zh, en;
        int k = 0;
        if (!in.Word(zh) || !in.Word(en) || !in.Int(k) || k < 0 || k > 10000) return 0;
        for (int j = 0; j < k; ++j) {
            float wl = 0;
            if (!in.Float(wl)) return 0;
            names.push_back(g_bEnglish ? en : zh);
            wls.push_back(wl);
        }
    }
    m_arLineName = std::move(names);
    m_arLineWL = std::move(wls);
    return 1;
}

int CSpecEngine::ReadColorDat(const std::string& path) {
    engine_text::Scanner in;
    if (!in.Open(platform::ResolvePath(path))) return 0;
    int nColor = 0;
    if (!in.Scan("Color:%d\n", &nColor) || nColor < 0 || nColor > kMaxColor) return 0;
    std::vector<float> bounds;
    if (m_fWL1 == 200.0f) bounds.push_back(360.0f);
    for (int i = 0; i < nColor; ++i) {
        float v = 0;
        if (!in.Float(v)) return 0;
        bounds.push_back(v);
    }
    if (m_fWL2 > 780.0f) bounds.push_back(780.0f);
    // The count passed the first check alone, but the added 360 and 780 bounds can push the total
    // past the array.
    if (int(bounds.size()) > kMaxColor) return 0;

    int m1 = 0, m2 = 0;
    int mode1[kMaxColor] = {}, mode2[kMaxColor] = {};
    float segWL[kMaxColor] = {};
    if (!in.Scan(" Mode Color1:%d\n", &m1) || m1 < 0 || m1 > kMaxColor) return 0;
    for (int i = 0; i < m1; ++i) {
        int a = 0;
        if (!in.Int(a) || !in.Int(mode1[i])) return 0;
    }
    if (!in.Scan(" Mode Color2:%d\n", &m2) || m2 < 0 || m2 > kMaxColor) return 0;
    for (int i = 0; i < m2; ++i) {
        int a = 0;
        float b = 0;
        if (!in.Int(a) || !in.Int(mode2[i]) || !in.Float(b) || !in.Float(segWL[i])) return 0;
    }

    // The whole file fits: take it.
    m_iColor = int(bounds.size());
    std::copy(bounds.begin(), bounds.end(), m_fColorWL);
    m_nModeColor1 = m1;
    // The whole zero-filled array is copied, so entries beyond the new count do not keep values
    // from an earlier file.
    std::copy(mode1, mode1 + kMaxColor, m_iModeColor1);
    m_nModeColor2 = m2;
    std::copy(mode2, mode2 + kMaxColor, m_iModeColor2);
    const int nPix = PixCount(m_nPixNum);
    // Each segment ends at the first pixel that reaches its wavelength, and the next starts one
    // further on. Limits reached at pixels 100 and 250 give 0 to 100 and 101 to 250; the last end
    // is then moved to the final pixel.
    for (int i = 0; i < m2; ++i) {
        int j = 0;
        for (int p = 0; p < nPix; ++p)
            if (PixelToWL(p) >= segWL[i]) {
                j = p;
                break;
            }
        m_HeadSeg.m_iSegStart[i] = i == 0 ? 0 : m_HeadSeg.m_iSegEnd[i - 1] + 1;
        m_HeadSeg.m_iSegEnd[i] = j;
    }
    if (m2 > 0) m_HeadSeg.m_iSegEnd[m2 - 1] = nPix - 1;
    return 1;
}

// Returns the index where half the summed signal of a line is reached, which need not be its
// highest sample. Take 1, 9, 8, 8, 8, 1 with the 0.7 threshold, 6.3: the peak is index 1, the
// edges are 0 and 5, and the sum is 34. The running sum goes 1, 10, 18 and passes 17 at index 2,
// which is returned.
int FindLineCenter(const float wl[], const float value[], int n, float from, float to, float* width, float level) {
    if (n < 1) return 0;
    int peak = 0;
    float peakValue = 0;
    for (int i = 0; i < n; ++i)
        if (wl[i] >= from && wl[i] <= to && value[i] > peakValue) {
            peak = i;
            peakValue = value[i];
        }
    float threshold;
    if (level > 0.3f)
        threshold = level * peakValue;
    else
        threshold = peakValue * (g_bDebug ? 0.3f : 0.7f);
    // An edge stays on the peak when no sample on that side drops to the threshold; it does not
    // run out to the end of the array.
    int left = peak;
    for (int i = peak - 1; i >= 0; --i)
        if (!(value[i] > threshold)) {
            left = i;
            break;
        }
    int right = peak;
    for (int i = peak + 1; i < n; ++i)
        if (!(value[i] > threshold)) {
            right = i;
            break;
        }
    double sum = 0;
    // The left edge sample counts and the right one does not; the loop below must use the same
    // limits for the half to fit.
    for (int i = left; i < right; ++i) sum += value[i];
    int k = peak;
    double run = 0;
    for (int i = left; i < right; ++i) {
        run += value[i];
        if (run >= sum * 0.5) {
            k = i;
            break;
        }
    }
    // The width is set only for a caller that gives a level above 0.3: edges 25 samples apart give
    // 2.5. Otherwise *width is left untouched.
    if (level > 0.3f && width) *width = float(right - left) * 0.1f;
    return std::clamp(k, 0, n - 1);
}
