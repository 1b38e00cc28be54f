/*
 * Builds the report text and supplies what both document kinds need for it: the resampling, the
 * colour index, the name parts and the writing. BuildReport puts the sections in their fixed order
 * into a ReportText, which collects the bytes and makes the line ends. The spectra in ReportValues
 * must already lie on the 401 point grid, which ResampleVisible produces. The index comes from the
 * colour library, whose tables have to be loaded beforehand.
 */
#include "formattool/Report.h"

#include <algorithm>
#include <charconv>
#include <cstdarg>
#include <cstring>
#include <vector>

#include <SpecDevices.h>
#include <Tristim.h>
#include <platform/atomicfile.h>
#include <platform/codepage.h>
#include <platform/textfile.h>

namespace {

// The report as a text-mode file holds it: every '\n' written as CR LF.
class ReportText {
public:
    // Lines are passed with a plain '\n'; a text that already held CR LF would come out with two
    // CRs.
    void Put(const char* text) {
        for (const char* p = text; *p; ++p) {
            if (*p == '\n') m_bytes += '\r';
            m_bytes += *p;
        }
    }
    // The result goes through Put, so line ends from the format get their CR too. The attribute
    // counts the hidden this as argument 1, hence 2 and 3.
    void Printf(const char* fmt, ...) __attribute__((format(printf, 2, 3))) {
        va_list ap;
        va_start(ap, fmt);
        const std::string s = platform::VFormatC(fmt, ap);
        va_end(ap);
        Put(s.c_str());
    }
    // "%.0f %.6f\n" of a row at a fraction of printf's cost: the wavelength is
    // whole, and to_chars rounds the exact binary value to six places as printf does.
    void Row(int wavelength, float value) {
        // Large enough for any finite float: sign, 39 digits, point and 6 decimals make 47
        // characters, and the wavelength, space and line end add 6.
        char buf[64];
        char* p = std::to_chars(buf, buf + sizeof buf, wavelength).ptr;
        *p++ = ' ';
        // Two bytes are held back for the CR LF, which is written here directly because the row
        // does not go through Put.
        p = std::to_chars(p, buf + sizeof buf - 2, double(value), std::chars_format::fixed, 6).ptr;
        *p++ = '\r';
        *p++ = '\n';
        m_bytes.append(buf, size_t(p - buf));
    }
    void Reserve(size_t n) { m_bytes.reserve(n); }
    // Moves the bytes out, so it is the last call on this object.
    std::string Take() { return std::move(m_bytes); }

private:
    std::string m_bytes;
};

void PutInfo(ReportText& out, const ReportValues& v, ReportKind kind) {
    out.Put(">> INFO\n");
    out.Put(kind == ReportKind::Orva ? "Spectrometer: ORVA-2000\n" : "Spectrometer: ZEL-50\n");
    out.Printf("Sphere Temp:  %.1f\n", v.fSphereTemp);
    out.Printf("Date / Time:  %s\n", platform::Utf8ToGbk(v.strDate).c_str());
    out.Printf("Lamp Type  :  %s\n", platform::Utf8ToGbk(v.strLampType).c_str());
    if (kind == ReportKind::Zelb) out.Printf("Lamp Number:  %d\n", v.iLampNumber);
    out.Put("\n");
}

void PutColour(ReportText& out, const ReportValues& v, ReportKind kind) {
    const bool orva = kind == ReportKind::Orva;
    out.Put(">> FINAL CIE DATA\n");
    out.Printf("Phi[ lm ]=%.1f\n", v.fPhi);
    out.Printf("Eta[lm/W]=%.1f\n", v.fEta);
    out.Printf("P[W]=%.3f\n", v.fRad);
    out.Printf("x   =%.4f\n", v.fx);
    out.Printf("y   =%.4f\n", v.fy);
    // Only the label depends on the kind; both print the value held in fu, and the next line does
    // the same with fv.
    out.Printf(orva ? "u'  =%.4f\n" : "u   =%.4f\n", v.fu);
    out.Printf(orva ? "v'  =%.4f\n" : "v   =%.4f\n", v.fv);
    out.Printf("duv =%.2e\n", v.fduv);
    out.Printf("Tc[K] =%.0f\n", v.fTc);
    out.Printf("Purity=%.3f\n", v.fPur);
    out.Printf("RED   =%.3f\n", v.fRed);
    out.Printf("GREEN =%.3f\n", v.fGreen);
    out.Printf("BLUE  =%.3f\n", v.fBlue);
    out.Printf("Dom [nm]=%.1f\n", v.fDom);
    out.Printf("Peak[nm]=%.1f\n", v.fPeak);
    out.Printf("DelP[nm]=%.1f\n", v.fHW);
    out.Printf("Ra =%.1f\n", v.fRa);
    // The extra space up to R9 keeps the equals signs in one column with R10 to R15.
    for (int i = 0; i < 15; ++i) out.Printf(i < 9 ? "R%d =%.0f\n" : "R%d=%.0f\n", i + 1, v.fRi[i]);
    out.Put("\n");
}

void PutSpectrum(ReportText& out, const ReportValues& v, ReportKind kind) {
    out.Put(">> SPECTRAL RAW DATA\n");
    if (kind == ReportKind::Orva) {
        out.Put("[Curve Information]\nName=Result\nData=CutData\nClass=TCurveNode\n\n");
        // The counts and limits in these headers are plain text; a change of kReportPoints has to
        // be repeated here and in the other branch.
        out.Put("[Data]\nName=CutData\nType=Extended\nNumberOfDataX=401\nNumberOfDataY=2\n");
    } else {
        out.Put("NumberOfDataX=401\nNumberOfColumns=2\n");
    }
    out.Put("X-MIN=380\nX-MAX=780\nX-Unit=nm\nY-Unit=W/nm\nData\n");
    for (int i = 0; i < kReportPoints; ++i) out.Row(380 + i, v.rows[size_t(i)]);
    out.Put("\n");
}

}  // namespace

std::string BuildReport(const ReportValues& v, ReportKind kind, const ReportOptions& opt) {
    ReportText out;
    // An estimate that saves regrowing: 401 rows such as "380 0.001234" with their line ends take
    // 5614 bytes. A longer report still fits, as the string grows.
    out.Reserve(opt.bSpect ? 12288 : 2048);
    out.Put(">> FINAL TEST DATA\n\n");
    if (opt.bInfo) PutInfo(out, v, kind);
    out.Put(">> FINAL ELECTRIC DATA\n");
    out.Printf("U[V]=%.1f\n", v.fU);
    out.Printf("I[A]=%.3f\n", v.fI);
    out.Printf("P[W]=%.3f\n", v.fP);
    out.Printf("PF  =%.3f\n\n", v.fPF);
    PutColour(out, v, kind);
    if (opt.bCDI) {
        out.Put(">> FINAL COLOR DISCRIMINATION INDEX\n");
        if (opt.bColourReady)
            out.Printf("CDI=%.1f\n\n", VisibleCDI(v.colour));
        else
            out.Put("CDI=N/A\n\n");
    }
    if (opt.bSpect) PutSpectrum(out, v, kind);
    out.Put(">> END OF FILE");
    return out.Take();
}

float VisibleCDI(const VisibleSpectrum& spectrum) {
    static const VisibleSpectrum wavelengths = [] {
        VisibleSpectrum w{};
        for (int i = 0; i < kReportPoints; ++i) w[size_t(i)] = 380.0f + float(i);
        return w;
    }();
    VisibleSpectrum wl = wavelengths, values = spectrum;  // the calculator takes writable arrays
    CC_ColorResult result{};
    // A spectrum with nothing positive computes no index; the calculator would
    // still answer with the previous spectrum's.
    if (!CC_CalcColor(wl.data(), values.data(), kReportPoints, &result, 0, 0, 0)) return 0.0f;
    // The library answers for the spectrum calculated last, so nothing may calculate another one
    // between the two calls.
    return CC_GetCDI();
}

// n must not be negative, as it becomes the size of the tables. Descending grids and grids of
// fewer than three points are handed to InterpolateD whole.
void ResampleVisible(float start, float spacing, const float* values, int n, VisibleSpectrum& out) {
    std::vector<double> x(static_cast<size_t>(n)), y(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
        // Computed from the index instead of by repeated addition, so rounding errors do not add
        // up along the grid.
        x[size_t(k)] = start + float(k) * spacing;
        y[size_t(k)] = values[k];
    }
    // Along an ascending table the interpolation starts at the last point below
    // the wavelength: the same segment as a search from the start, found once.
    const bool ascending = n >= 3 && x[0] <= x[1];
    // Never moves back, since the wavelengths asked for only rise. For points at 380, 385, 390 and
    // so on, 387 nm moves it to the point at 385. The bound lo + 2 < n leaves two points at the
    // end, so wavelengths beyond the table extend its last segment.
    int lo = 0;
    for (int i = 0; i < kReportPoints; ++i) {
        const double w = 380.0 + i;
        if (ascending)
            while (lo + 2 < n && x[size_t(lo) + 1] < w) ++lo;
        out[size_t(i)] = n > 0 ? float(InterpolateD(x.data() + lo, y.data() + lo, n - lo, w)) : 0.0f;
    }
}

std::string ReportStem(std::string path, const std::string& sourceFolder, bool spacesToUnderscores) {
    // An empty text would be found at position 0 again and again without anything being erased, so
    // the loop would not end. The removal also has to precede the change of spaces, or a source
    // folder with a space in its name would no longer match.
    if (!sourceFolder.empty())
        for (size_t at; (at = path.find(sourceFolder)) != std::string::npos;) path.erase(at, sourceFolder.size());
    if (spacesToUnderscores) std::replace(path.begin(), path.end(), ' ', '_');
    // The first dot of the whole remaining path counts, folders included: "run.1.orva" gives
    // "run".
    const size_t dot = path.find('.');
    if (dot != std::string::npos) path.erase(dot);
    return path;
}

std::string SafeNamePart(std::string text) {
    for (char& c : text) {
        // Bytes of UTF-8 characters are negative where char is signed and would pass for control
        // characters without the cast.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || std::strchr("/\\:*?\"<>|", c)) c = '_';
    }
    return text;
}

bool WriteReportFile(const std::string& path, const std::string& bytes) {
    // Reports are written by the thousand and can be written again from their
    // documents: complete or not there, without waiting for the disk each time.
    return platform::WriteFileAtomic(path, bytes, 0644, false);
}
