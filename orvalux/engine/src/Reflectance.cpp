// Reflectance and transmittance references and their computation.
#include "Reflectance.h"

#include <cmath>
#include <ctime>

#include "NumHelpers.h"
#include "RouData.h"
#include "Supplies.h"
#include "platform/codepage.h"
#include "platform/message.h"
#include "platform/path.h"
#include "platform/textfile.h"

namespace {

// Number of points from start to end with both ends included, or -1 when the range can't be used.
// The 1.5 is one for the closing end plus a half for rounding: 380 to 780 at 0.1 gives 4001.5, cut
// to 4001. The negated comparisons also refuse a NaN, and the upper bound keeps the cast within
// int.
int PointCount(float start, float end, float step) {
    if (!(step > 0.0f)) return -1;
    const double n = (end - start) / step + 1.5;
    if (!(n >= 1.0) || n > 1e7) return -1;
    return static_cast<int>(n);
}

// Writes time, range with step, name and then one row per point, the order ReadRef expects. Arrays
// shorter than the range make it return 0 before any folder or file is touched; value is only
// required when withValue asks for the third column.
int WriteRef(const RTReference& r, const std::string& path, float step, bool withValue) {
    const int n = PointCount(r.start, r.end, step);
    if (n < 0 || static_cast<int>(r.signal.size()) < n || (withValue && static_cast<int>(r.value.size()) < n))
        return 0;
    // The "Ref" folder of a fresh program directory is made on the first calibration.
    const std::string resolved = platform::ResolvePath(path);
    platform::MakeParentDirs(resolved);
    platform::TextFileWriter f(resolved);
    if (!f.IsOpen()) return 0;
    f.Printf("Time:%.2f\n", r.time);
    f.Printf("%.1f %.1f %.3f\n", r.start, r.end, step);
    f.Write(platform::Utf8ToGbk(r.name) + "\n");  // names keep the files' code page
    for (int i = 0; i < n; ++i) {
        // Each wavelength is computed from the index, so rounding errors don't add up along the
        // table.
        const double wl = r.start + i * static_cast<double>(step);
        if (withValue)
            f.Printf("%.1f %.3f %.6f\n", wl, r.signal[i], r.value[i]);
        else
            f.Printf("%.1f %.8f\n", wl, r.signal[i]);
    }
    return f.Commit() ? 1 : 0;
}

// Reads a reference whole; a file that is short, damaged or larger than the
// room of the reference is refused and the previous reference stays.
int ReadRef(RTReference& r, const std::string& path, float& step, bool withValue, int capacity) {
    platform::TextFileReader f(platform::ResolvePath(path));
    if (!f.IsOpen()) return 0;
    // Everything is parsed into a local reference, so each early return leaves both r and step as
    // they were.
    RTReference t;
    float s = 0;
    if (f.ScanLine("Time:%f", &t.time) != 1) return 0;
    if (f.ScanLine("%f %f %f", &t.start, &t.end, &s) != 3) return 0;
    if (!f.ReadLine(t.name)) return 0;
    while (!t.name.empty() && (t.name.back() == ' ' || t.name.back() == '\t')) t.name.pop_back();
    t.name = platform::GbkToUtf8(t.name);
    // The row count follows from the header's range and step, since the file stores no count. It
    // is checked against the capacity before the arrays are sized, and the wavelength column is
    // parsed but not kept.
    const int n = PointCount(t.start, t.end, s);
    if (n < 1 || n > capacity) return 0;
    t.signal.resize(n);
    if (withValue) t.value.resize(n);
    for (int i = 0; i < n; ++i) {
        float wl = 0;
        if (withValue) {
            if (f.ScanLine("%f %f %f", &wl, &t.signal[i], &t.value[i]) != 3) return 0;
        } else if (f.ScanLine("%f %f", &wl, &t.signal[i]) != 2) {
            return 0;
        }
    }
    r = std::move(t);
    step = s;
    return 1;
}

// Loads a "NUM:" count followed by that many pairs. A count of 0 is accepted and yields an empty
// table; on failure the caller's table is unchanged.
int ReadPairs(RTTable& table, const std::string& path) {
    platform::TextFileReader f(platform::ResolvePath(path));
    if (!f.IsOpen()) return 0;
    int n = 0;
    if (f.ScanLine("NUM:%d", &n) != 1 || n < 0 || n > kRTRefPoints) return 0;
    RTTable t;
    t.wl.resize(n);
    t.value.resize(n);
    for (int i = 0; i < n; ++i)
        if (f.ScanLine("%f %f", &t.wl[i], &t.value[i]) != 2) return 0;
    table = std::move(t);
    return 1;
}

}  // namespace

std::string CRTReferences::BaseName(int bin) {
    static const char* names[4] = {"Stad_FULL.cal", "Stad_TEN.cal", "Stad_ONE.cal", "Stad_3.cal"};
    // A bin outside 0 to 3 falls back to the first name instead of indexing past the array.
    return names[(bin >= 0 && bin <= 3) ? bin : 0];
}

// m_bTransmit selects the TT file or the TR pair, and a nonzero mode selects the "_J_" variants.
// Only the TT or TR file decides the result; failing to read it shows a message with the resolved
// path.
int CRTReferences::LoadRTRefs(const std::string& appDir, int bin, int mode, float& step) {
    const std::string base = BaseName(bin);
    std::string path;
    int ok = 0;
    if (m_bTransmit) {
        path = appDir + (mode ? "Ref\\TT_J_" : "Ref\\TT_") + base;
        ok = ReadTTRef(platform::ResolvePath(path), step);
    } else {
        // A missing dark file isn't an error here, it only clears m_bTRDarkLoaded. It is read
        // before the TR file so that, when both load, step ends up as the one from the TR file.
        m_bTRDarkLoaded = ReadTRDarkRef(appDir + (mode ? "Ref\\TR_J_DARK_" : "Ref\\TR_DARK_") + base, step);
        path = appDir + (mode ? "Ref\\TR_J_" : "Ref\\TR_") + base;
        ok = ReadTRRef(path, step);
    }
    if (!ok) {
        const std::string shown = platform::ResolvePath(path);
        platform::ShowMessage2(StationEnglish(), "未找到光谱定标文件!\n" + shown,
                               "Can not find the cal file!\n" + shown, platform::MsgButtons::Ok,
                               platform::MsgIcon::Error);
        return 0;
    }
    return 1;
}

int CRTReferences::WriteTRRef(const std::string& path, float step) const { return WriteRef(m_RefTR, path, step, true); }
int CRTReferences::WriteTRDarkRef(const std::string& path, float step) const {
    return WriteRef(m_RefTRDark, path, step, true);
}
int CRTReferences::WriteTTRef(const std::string& path, float step) const { return WriteRef(m_RefTT, path, step, false); }
int CRTReferences::ReadTRRef(const std::string& path, float& step) {
    return ReadRef(m_RefTR, path, step, true, kRTRefPoints);
}
int CRTReferences::ReadTRDarkRef(const std::string& path, float& step) {
    return ReadRef(m_RefTRDark, path, step, true, kRTDarkPoints);
}
int CRTReferences::ReadTTRef(const std::string& path, float& step) {
    return ReadRef(m_RefTT, path, step, false, kRTRefPoints);
}

// Reads an illuminant in one of two forms chosen by its name: one starting with 'A' is followed by
// a colour temperature line, any other by a counted table of wavelength and value. m_Lamp is
// replaced only after the whole file has parsed.
int CRTReferences::ReadLampFile(const std::string& path) {
    platform::TextFileReader f(platform::ResolvePath(path));
    if (!f.IsOpen()) return 0;
    std::string line;
    if (!f.ReadLine(line) || line.compare(0, 5, "NAME:") != 0) return 0;
    RTIlluminant l;
    l.name = platform::GbkToUtf8(line.substr(5));
    if (!l.name.empty() && l.name[0] == 'A') {
        l.type = 0;
        if (f.ScanLine("TC:%fK", &l.tc) != 1) return 0;
    } else {
        l.type = 1;
        int n = 0;
        if (f.ScanLine("NUM:%d", &n) != 1 || n < 1 || n > kRTRefPoints) return 0;
        l.wl.resize(n);
        l.value.resize(n);
        for (int i = 0; i < n; ++i) {
            float w = 0, v = 0;
            if (f.ScanLine("%f %f", &w, &v) != 2) return 0;
            l.wl[i] = w;
            l.value[i] = v;
        }
    }
    m_Lamp = std::move(l);
    return 1;
}

int CRTReferences::ReadTou(const std::string& path) {
    platform::TextFileReader f(platform::ResolvePath(path));
    // Reset before the open check, so unlike the other readers a failed read doesn't keep the
    // previous value but leaves 1.
    m_fTou = 1.0f;
    if (!f.IsOpen()) return 0;
    float t = 1.0f;
    if (f.ScanLine("Tou:%f", &t) != 1) return 0;
    // Values outside 0 to 1 become 1 and are not clamped to the nearer end: -0.1 gives 1, not 0.
    // NaN needs its own test because both comparisons are false for it.
    m_fTou = (t > 1.0f || t < 0.0f || std::isnan(t)) ? 1.0f : t;
    return 1;
}

int CRTReferences::ReadRrouSta(const std::string& path) { return ReadPairs(m_RrouSta, path); }
int CRTReferences::ReadRrouDark(const std::string& path) { return ReadPairs(m_RrouDark, path); }

// Relative power at wl in nanometres: Planck's law for type 0, with temperatures below 1000
// replaced by 2856, otherwise interpolation in the lamp table. CalcRTSpectrum uses it in both
// numerator and denominator, so its overall scale cancels out.
double CRTReferences::Illuminant(double wl) const {
    if (m_Lamp.type == 0) {
        double t = m_Lamp.tc < 1000.0f ? 2856.0 : m_Lamp.tc;
        return 4.442990845332644e19 / std::pow(wl, 5) / (std::exp(14388330.0 / (t * wl)) - 1.0);
    }
    if (m_Lamp.wl.empty()) return 0.0;
    return Lagrange3(m_Lamp.wl.data(), m_Lamp.value.data(), static_cast<int>(m_Lamp.wl.size()),
                     static_cast<float>(wl));
}

// Turns raw counts into a 0.1 nm spectrum in rec: dark subtraction and linearity per pixel,
// resampling, then with withFactor the ratio to the loaded reference and its luminous average.
// Without withFactor, m_arRatio receives corrected counts and m_fLumRatio is left alone.
int CRTReferences::CalcRTSpectrum(const RTMeasurement& m, int withFactor, CRouData* rec) const {
    if (!rec || !m.raw || !m.dark || !m.pixIndex || !m.pixWL || m.pixels < 2) return 0;
    rec->m_fWL1 = m.wl1;
    rec->m_fWL2 = m.wl2;
    rec->m_fStep = 0.1f;
    rec->m_bHaveData = 1;

    float peak = m.peakCount ? *m.peakCount : 0.0f;
    if (m.peakPixel >= 0 && m.peakPixel < m.pixels) peak -= m.dark[m.peakPixel];

    // Dark-subtracted counts with the linearity correction.
    const bool linear = m.linearityAD && m.linearityK && !m.linearityAD->empty() &&
                        m.linearityAD->size() == m.linearityK->size();
    std::vector<double> linAD, linK;
    if (linear) {
        linAD.assign(m.linearityAD->begin(), m.linearityAD->end());
        linK.assign(m.linearityK->begin(), m.linearityK->end());
    }
    std::vector<double> s(static_cast<size_t>(m.pixels));
    double largest = 0.0;
    for (int i = 0; i < m.pixels; ++i) {
        const int d = m.pixIndex[i];
        const double v = m.raw[i] - ((d >= 0 && d < m.pixels) ? m.dark[d] : 0.0f);
        double factor = 1.0;
        if (linear) {
            factor = InterpolateEdge(linAD.data(), linK.data(), static_cast<int>(linAD.size()), v);
            // A zero, negative or NaN factor from the table is replaced by 1, which leaves the
            // count uncorrected.
            if (!(factor > 0.0)) factor = 1.0;
        }
        s[i] = v * factor;
        if (s[i] > largest) largest = s[i];
    }
    peak = static_cast<float>(largest);
    if (m.peakCount) *m.peakCount = peak;

    const int n = static_cast<int>((m.wl2 - m.wl1) / 0.1 + 1.5);
    if (n < 1) return 0;
    std::vector<double> p(static_cast<size_t>(n));
    for (int j = 0; j < n; ++j) p[j] = InterpolateEdge(m.pixWL, s.data(), m.pixels, m.wl1 + j * 0.1);

    if (withFactor) {
        const RTReference& ref = m_bTransmit ? m_RefTT : m_RefTR;
        // Points by which the measurement starts after the reference: a start of 400 against 380
        // gives 200, so p[0] is compared with signal[200].
        const int off = static_cast<int>((m.wl1 - ref.start) / 0.1 + 0.5);
        // m_fIntTime is read here as it stood on entry, with 1 in place of a value not above zero.
        // It is overwritten with measTime only at the end, so moving that assignment up would
        // change the ratios.
        const double time = rec->m_fIntTime > 0.0f ? rec->m_fIntTime : 1.0;
        for (int j = 0; j < n; ++j) {
            const size_t k = static_cast<size_t>(off > 0 ? j + off : j);
            // Points past the end of the reference have nothing to compare with.
            if (k >= ref.signal.size()) {
                p[j] = 0.0;
                continue;
            }
            if (m_bTransmit) {
                // Count rates are compared, so the two integration times may differ: 3000 counts
                // in 100 against 6000 in 200 give 30/30 = 1.
                p[j] = ref.signal[k] != 0.0f ? p[j] / time * ref.time / ref.signal[k] : 0.0;
            } else {
                const double S = p[j] / time;
                const double Sref = ref.time != 0.0f ? ref.signal[k] / ref.time : 1.0;
                const bool haveDark = k < m_RefTRDark.signal.size();
                const double Sdark =
                    (haveDark && m_RefTRDark.time != 0.0f) ? m_RefTRDark.signal[k] / m_RefTRDark.time : 0.0;
                const double Rref = k < ref.value.size() ? ref.value[k] : 0.0;
                const double Rdark = (haveDark && k < m_RefTRDark.value.size()) ? m_RefTRDark.value[k] : 0.0;
                // Straight line through the dark point (Sdark, Rdark) and the reference point
                // (Sref, Rref), read at S. With Sref 100, Sdark 10, Rref 0.9, Rdark 0 and S 55 it
                // gives 0.9 - 45 * 0.9 / 90 = 0.45. Without a dark reference it reduces to Rref *
                // S / Sref.
                p[j] = (Sref - Sdark) != 0.0 ? Rref - (Sref - S) * (Rref - Rdark) / (Sref - Sdark) : 0.0;
            }
            // Written as a negated test so that a NaN also becomes 0.
            if (!(p[j] >= 0.0)) p[j] = 0.0;
            if (p[j] > 1.0) p[j] = 1.0;
        }
        // Average of the ratio weighted by V and the illuminant. Without a V function den stays 0
        // and the result is 0.
        double num = 0.0, den = 0.0;
        for (int j = 0; j < n; ++j) {
            const double wl = m.wl1 + j * 0.1;
            const double e = Illuminant(wl);
            const double v = m.V ? m.V(static_cast<float>(wl)) : 0.0;
            num += v * p[j] * e;
            den += v * e;
        }
        rec->m_fLumRatio = den != 0.0 ? static_cast<float>(num / den) : 0.0f;
    }

    rec->m_arRatio.resize(static_cast<size_t>(n));
    for (int j = 0; j < n; ++j) rec->m_arRatio[j] = p[j] > 0.0 ? static_cast<float>(p[j]) : 0.0f;
    rec->m_fIntTime = m.measTime;
    rec->m_fPeakCount = peak;
    rec->m_iMaxAD = m.maxAD;
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%d", &tm);
    rec->m_strDate = date;
    return 1;
}
