/*
 * Loads the colour reference tables from a directory and derives the colour figures of a spectrum.
 * Load works through its files in order, because the mired rows go in front of a block read just
 * before them and the resampled ultraviolet weighting is written from the pairs just read. A
 * required file that cannot be read leaves its own data as it was, and Load carries on to name
 * such files in one message at the end. The SDCM ellipses come separately, through LoadSdcm, which
 * does not return without them. CalcColor leaves the computation to CC_CalcColor and adjusts its
 * results.
 */
#include "ColorStandard.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "NumHelpers.h"
#include "Tristim.h"
#include "platform/atomicfile.h"
#include "platform/codepage.h"
#include "platform/message.h"
#include "platform/path.h"
#include "platform/textfile.h"

#include "AppGlobals.h"

CColorStandard g_ColorStandard;

float CSdcmEllipse::Distance(float x, float y) const
{
    // Root of a quadratic form in the offset from the centre, where g12 counts twice because the
    // form is symmetric. With g11 = 4, dx = 0.01 and dy = 0 the result is 100 * sqrt(0.0004) = 2.
    // The coefficients must keep the form from going negative, or the root is not a number.
    const double dx = static_cast<double>(x) - m_fx, dy = static_cast<double>(y) - m_fy;
    return static_cast<float>(100.0 * std::sqrt(m_fg11 * dx * dx + 2.0 * m_fg12 * dx * dy + m_fg22 * dy * dy));
}

CColorStandard::CColorStandard() = default;
CColorStandard::~CColorStandard() = default;

CColorStandard::ImageFactory& CColorStandard::Factory()
{
    // A local static is built on first use, so a factory can be set even while other globals are
    // still being initialised.
    static ImageFactory factory;
    return factory;
}

void CColorStandard::SetImageFactory(ImageFactory factory) { Factory() = std::move(factory); }

float CColorStandard::Interpolate(const float x[], const float y[], int n, float x0)
{
    // The leading :: picks the free function; without it this member would call itself without
    // end.
    return ::Interpolate(x, y, n, x0);
}

namespace {

std::string WithSlash(const std::string& dir)
{
    // An empty name stays empty, since adding a slash would turn a relative path into one from the
    // root.
    if (dir.empty() || dir.back() == '/' || dir.back() == '\\') return dir;
    return dir + "/";
}

// A file of raw little-endian floats; false unless it holds at least `count`.
bool ReadRawFloats(const std::string& path, std::vector<float>& out, size_t count)
{
    std::string bytes;
    if (!platform::ReadWholeFile(platform::ResolvePath(path), bytes)) return false;
    // Bytes beyond `count` floats are accepted and ignored.
    if (bytes.size() < count * 4) return false;
    out.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + 4 * i);
        // Building the value by shifts gives the same result on any host byte order, and the
        // unsigned bytes prevent sign extension. memcpy then moves the bits into the float without
        // breaking the aliasing rules.
        const uint32_t bits = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        std::memcpy(&out[i], &bits, 4);
    }
    return true;
}

// Up to `want` blank-separated numbers from the start of a line, as "%f %f ..." reads them.
int ParseFloats(const std::string& line, float* out, int want)
{
    const char* p = line.data();
    const char* end = p + line.size();
    int got = 0;
    while (got < want) {
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\r')) ++p;
        // from_chars takes no leading plus sign, so it is skipped here. It also ignores the
        // locale, so the decimal sign is always a point.
        if (p < end && *p == '+') ++p;
        auto res = std::from_chars(p, end, out[got]);
        if (res.ec != std::errc()) break;
        p = res.ptr;
        ++got;
    }
    return got;
}

}  // namespace

int CColorStandard::Load(const std::string& directory)
{
    const std::string dir = WithSlash(directory);

    // 1. The two background pictures; a missing picture is not reported.
    if (Factory()) {
        // The picture object is created once and reused when Load runs again.
        if (!m_Pic1931) m_Pic1931 = Factory()();
        if (m_Pic1931) m_Pic1931->Load(dir + "CIE1931.bmp");
        if (m_bPicture1976) {
            if (!m_Pic1976) m_Pic1976 = Factory()();
            if (m_Pic1976) m_Pic1976->Load(dir + "CIE1976.bmp");
        }
    }

    // 2. Test-colour samples and the 5 nm colour-matching functions.
    std::vector<float> raw;
    const bool haveRen = ReadRawFloats(dir + "standard.ren", raw, 81 * 15 + 1125 * 3);
    if (haveRen) {
        // The file holds one sample after another, 81 values each, while the array has the
        // wavelength index first. Point 5 of sample 2 is raw[2 * 81 + 5] = raw[167]. The triples
        // after the samples start at 81 * 15 = 1215.
        for (int k = 0; k < 15; ++k)
            for (int i = 0; i < 81; ++i) m_fRen[i][k] = raw[static_cast<size_t>(k * 81 + i)];
        for (int i = 0; i < 1125; ++i) {
            m_fRenA[i] = raw[static_cast<size_t>(1215 + 3 * i)];
            m_fRenB[i] = raw[static_cast<size_t>(1215 + 3 * i + 1)];
            m_fRenC[i] = raw[static_cast<size_t>(1215 + 3 * i + 2)];
        }
    }
    float tab[3][75] = {};
    const bool haveXyz = ReadRawFloats(dir + "standard.xyz", raw, 81 * 3 + 75 * 3);
    if (haveXyz) {
        for (int i = 0; i < 81; ++i) {
            m_fXbar5[i] = raw[static_cast<size_t>(3 * i)];
            m_fYbar5[i] = raw[static_cast<size_t>(3 * i + 1)];
            m_fZbar5[i] = raw[static_cast<size_t>(3 * i + 2)];
        }
        // The second block starts behind the 81 triples, at 3 * 81 = 243.
        for (int i = 0; i < 75; ++i)
            for (int c = 0; c < 3; ++c) tab[c][i] = raw[static_cast<size_t>(243 + 3 * i + c)];
    } else {
        // Keep whatever the second block held before (its rows sit after the mired rows).
        for (int i = 0; i < 75; ++i) {
            tab[0][i] = m_fTabA[m_nMiredRows + i];
            tab[1][i] = m_fTabB[m_nMiredRows + i];
            tab[2][i] = m_fTabC[m_nMiredRows + i];
        }
    }

    // 3. Optional mired rows in front of the second block. A count above 9 adds
    // no rows; a file with fewer rows than it announces adds none either.
    float mired[3][9] = {};
    int nMired = 0;
    {
        platform::TextFileReader in(platform::ResolvePath(dir + "standard.xyz2"));
        int n = 0;
        if (in.IsOpen() && in.ScanLine("mired:%d", &n) == 1) {
            if (n < 0 || n > 9) n = 0;
            int i = 0;
            for (; i < n; ++i)
                if (in.ScanLine("%f %f %f", &mired[0][i], &mired[1][i], &mired[2][i]) != 3) break;
            nMired = (i == n) ? n : 0;
        }
    }
    // The rows to keep are already in `tab`, so the tables can be cleared now. Clearing them
    // before that copy would lose the old block, and m_nMiredRows must hold the old offset until
    // the copy is done.
    std::fill(std::begin(m_fTabA), std::end(m_fTabA), 0.0f);
    std::fill(std::begin(m_fTabB), std::end(m_fTabB), 0.0f);
    std::fill(std::begin(m_fTabC), std::end(m_fTabC), 0.0f);
    for (int i = 0; i < nMired; ++i) {
        m_fTabA[i] = mired[0][i];
        m_fTabB[i] = mired[1][i];
        m_fTabC[i] = mired[2][i];
    }
    for (int i = 0; i < 75; ++i) {
        m_fTabA[nMired + i] = tab[0][i];
        m_fTabB[nMired + i] = tab[1][i];
        m_fTabC[nMired + i] = tab[2][i];
    }
    // Between 75 rows and, with nine mired rows, 84.
    m_nTab = 75 + nMired;
    m_nMiredRows = nMired;

    // 4. 1 nm colour-matching functions and the spectral locus.
    const bool have1nm = ReadRawFloats(dir + "stad1nm.xyz", raw, 401 * 3);
    if (have1nm) {
        for (int i = 0; i < 401; ++i) {
            m_fXbar1[i] = raw[static_cast<size_t>(3 * i)];
            m_fYbar1[i] = raw[static_cast<size_t>(3 * i + 1)];
            m_fZbar1[i] = raw[static_cast<size_t>(3 * i + 2)];
        }
    }
    bool haveLocus = false;
    {
        std::vector<std::string> lines;
        // Each of the 40001 lines must give three numbers; the first is read but not stored. The
        // values gather in lx and ly, so a bad line part way down leaves the previous locus whole.
        if (platform::ReadTextLines(platform::ResolvePath(dir + "xy001.ex"), lines) && lines.size() >= 40001) {
            std::vector<float> lx(40001), ly(40001);
            haveLocus = true;
            for (size_t i = 0; i < 40001; ++i) {
                float v[3];
                if (ParseFloats(lines[i], v, 3) != 3) {
                    haveLocus = false;
                    break;
                }
                lx[i] = v[1];
                ly[i] = v[2];
            }
            if (haveLocus) {
                std::copy(lx.begin(), lx.end(), m_fLocusX);
                std::copy(ly.begin(), ly.end(), m_fLocusY);
            }
        }
    }

    // 5. Ultraviolet standard spectrum, 200..380 nm by 10 nm, resampled to 0.1 nm.
    {
        platform::TextFileReader in(platform::ResolvePath(dir + "Cal\\uvstdspec.dat"));
        if (in.IsOpen()) {
            double values[19];
            int i = 0;
            for (; i < 19; ++i) {
                int index = 0;
                if (in.ScanLine("%d: %lf", &index, &values[i]) != 2) break;
            }
            // All 19 values are needed, the last being 200 + 18 * 10 = 380 nm. The 2001 points
            // reach 400 nm, and those past 380 continue the line through the last two values.
            if (i == 19)
                for (int k = 0; k <= 2000; ++k)
                    m_fUVStd[k] = static_cast<float>(InterpolateGrid(200.0, 10.0, 19, values, 200.0 + 0.1 * k));
        }
    }

    // 6. Ultraviolet weighting pairs, up to 200, ended by a pair of zeros.
    {
        platform::TextFileReader in(platform::ResolvePath(dir + "SUV.tab"));
        if (in.IsOpen()) {
            // Reset only once the file is open, so a missing file keeps the pairs of an earlier
            // load.
            m_nSUV = 0;
            float w, s;
            while (m_nSUV < 200 && in.ScanLine("%f %f", &w, &s) == 2) {
                if (w == 0.0f && s == 0.0f) break;
                m_fSUVWL[m_nSUV] = w;
                m_fSUV[m_nSUV] = s;
                ++m_nSUV;
            }
        }
    }

    // 7. The weighting at 0.1 nm steps for the ultraviolet pages.
    {
        platform::TextFileWriter out(platform::ResolvePath(dir + "SUV_2.tab"));
        if (out.IsOpen()) {
            for (int i = 0; i <= 2000; ++i) {
                const float wl = 200.0f + 0.1f * static_cast<float>(i);
                // With no pairs loaded Interpolate returns 0, and the file then holds zeros at
                // every step.
                out.Printf("%.1f %.3f\n", static_cast<double>(wl),
                           static_cast<double>(Interpolate(m_fSUVWL, m_fSUV, m_nSUV, wl)));
            }
            out.Commit();
        }
    }

    // 8. One message for the required files.
    if (haveRen && haveXyz && have1nm && haveLocus) return 1;
    // Only the four files listed here decide the result; the pictures, the mired rows and the
    // ultraviolet files may be absent without a message. An asterisk marks each file that failed.
    std::string en = "Can not Find Relative File,Please Connected With Ostrelin Instrument Co.,Ltd!\n\n";
    en += haveRen ? "  1.standard.ren.\n" : "* 1.standard.ren.\n";
    en += haveXyz ? "  2.standard.xyz.\n" : "* 2.standard.xyz.\n";
    en += have1nm ? "  3.stad1nm.xyz.\n" : "* 3.stad1nm.xyz.\n";
    en += haveLocus ? "  4.xy001.ex." : "* 4.xy001.ex.";
    std::string zh = "未找到相关文件,请与澄栖公司联系!\n\n";
    zh += haveRen ? "  1.standard.ren 找到.\n" : "* 1.standard.ren 未找到.\n";
    zh += haveXyz ? "  2.standard.xyz 找到.\n" : "* 2.standard.xyz 未找到.\n";
    zh += have1nm ? "  3.stad1nm.xyz  找到.\n" : "* 3.stad1nm.xyz  未找到.\n";
    zh += haveLocus ? "  4.xy001.ex     找到." : "* 4.xy001.ex     未找到.";
    platform::ShowMessage2(g_bEnglish, zh, en);
    return 0;
}

int CColorStandard::ReadSdcm(const std::string& directory)
{
    platform::TextFileReader in(platform::ResolvePath(WithSlash(directory) + "sdcm.dat"));
    if (!in.IsOpen()) return 0;
    int n = 0;
    // A count is only believed with the ellipses behind it; 1000 is far beyond any table.
    if (in.ScanLine("SDCM:%d", &n) != 1 || n <= 0 || n > 1000) return 0;
    // The ellipses collect in a local array, and m_arSdcm is replaced only when all n are
    // complete. Any early return therefore leaves the previous table in use.
    CSdcmEllipseArray read;
    read.reserve(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
        CSdcmEllipse e;
        std::string line;
        // Blank lines before a name are skipped; the end of the file in their place makes the
        // whole read fail.
        do {
            if (!in.ReadLine(line)) return 0;
        } while (line.find_first_not_of(" \t\r") == std::string::npos);
        // The loop above ended on a line with a visible character, so both searches find a
        // position.
        const size_t a = line.find_first_not_of(" \t");
        const size_t b = line.find_last_not_of(" \t\r");
        e.m_strName = platform::GbkToUtf8(line.substr(a, b - a + 1));
        if (in.ScanLine("x=%f y=%f", &e.m_fx, &e.m_fy) != 2) return 0;
        if (in.ScanLine("g11=%f g12=%f g22=%f", &e.m_fg11, &e.m_fg12, &e.m_fg22) != 3) return 0;
        if (in.ScanLine("xs=%f ys=%f", &e.m_fxs, &e.m_fys) != 2) return 0;
        read.push_back(std::move(e));
    }
    m_arSdcm = std::move(read);
    return 1;
}

int CColorStandard::LoadSdcm(const std::string& directory)
{
    // Failure ends the process with code 1 after the message, so code that runs after this call
    // can count on at least one ellipse. Use ReadSdcm where a missing table must be survivable.
    if (ReadSdcm(directory)) return 1;
    platform::ShowMessage("Can not file sdcm.dat");
    std::exit(1);
}

void CColorStandard::CalcColor(int n, float* wl, float* spectrum, float* x, float* y, float* u, float* v, float* red,
                               float* green, float* blue, float* peakWL, float* halfWidth, float* cct, float* duv,
                               float* Ra, float* Ri15, float* domWL, float* purity)
{
    CC_ColorResult r{};
    CC_CalcColor(wl, spectrum, n, &r, 0, 0.0f, 0.0f);
    *x = r.f[CC_X];
    *y = r.f[CC_Y];
    *cct = r.f[CC_TC];
    *duv = r.f[CC_DUV];
    *domWL = r.f[CC_LD];
    *purity = r.f[CC_PUR];
    *peakWL = r.f[CC_LP];
    *halfWidth = r.f[CC_HW];
    *Ra = r.f[CC_RA];
    for (int i = 0; i < 15; ++i) Ri15[i] = r.f[CC_R1 + i];
    *red = r.f[CC_RED];
    *green = r.f[CC_GREEN];
    *blue = r.f[CC_BLUE];
    // CIE 1976 u' = 4x / d and v' = 9y / d. For x = y = 1/3, d is 6.333, giving u' = 0.2105 and v'
    // = 0.4737. A zero d gives 0 for both instead of a division by zero.
    const float d = -2.0f * *x + 12.0f * *y + 3.0f;
    *u = d != 0.0f ? 4.0f * *x / d : 0.0f;
    *v = d != 0.0f ? 9.0f * *y / d : 0.0f;
    // Unless negative indices are to be shown, they are raised to 0 and Ra is formed again as the
    // mean of the first eight, so that it agrees with the values displayed. Seven values of 80 and
    // one of -20 give 560 / 8 = 70. The clamp has to come before the sum.
    if (!g_bRaShowNeg) {
        float sum = 0.0f;
        for (int i = 0; i < 15; ++i) Ri15[i] = std::max(Ri15[i], 0.0f);
        for (int i = 0; i < 8; ++i) sum += Ri15[i];
        *Ra = sum / 8.0f;
    }
}
