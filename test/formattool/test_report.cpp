// The two report layouts: golden reports, the optional sections, the spectral
// rows and the colour discrimination index of the resampled spectrum.
#include <SpecDevices.h>
#include <platform/archive.h>
#include <platform/textfile.h>

#include "formattool/ExportBatch.h"
#include "formattool/OrvaReport.h"
#include "formattool/ZelbResult.h"
#include "formattool_fixture.h"

using namespace fmt_test;

namespace {

struct OrvaReportTest : FormatToolTest {};

// The rows and the CDI line a report must carry for a spectrum given point by point.
void ExpectRowsAndCdi(const std::string& report, const std::vector<double>& x, const std::vector<double>& y,
                      float rowFactor) {
    std::vector<float> resampled(401), wl(401);
    for (int i = 0; i < 401; ++i) {
        wl[size_t(i)] = 380.0f + float(i);
        resampled[size_t(i)] = float(InterpolateD(x.data(), y.data(), int(x.size()), 380.0 + i));
    }
    const std::vector<std::string> rows = Lines(report, "");
    const size_t first = std::find(rows.begin(), rows.end(), "Data") - rows.begin() + 1;
    ASSERT_LT(first + 400, rows.size());
    for (int i = 0; i < 401; ++i)
        ASSERT_EQ(rows[first + size_t(i)],
                  platform::FormatC("%.0f %.6f", 380.0 + i, double(resampled[size_t(i)] * rowFactor)))
            << "row " << i;
    CC_ColorResult r{};
    ASSERT_EQ(CC_CalcColor(wl.data(), resampled.data(), 401, &r, 0, 0, 0), 1);
    EXPECT_EQ(Lines(report, "CDI="), std::vector<std::string>{platform::FormatC("CDI=%.1f", CC_GetCDI())});
}

}  // namespace

TEST_F(OrvaReportTest, ThreeResultsGiveThreeReportsNamedByNumber) {
    // Result 2 holds the spectrum of result 1 at 0.1 nm, no power and a sphere
    // temperature that is not believed; result 3 sits on the limit.
    CSpecData r1 = Result("N-001"), r2 = Result("N-002", 1), r3 = Result("N-003", 2);
    r2.m_fInterval = 0.1f;
    r2.m_arSpectrum.resize(4001);
    for (int k = 0; k < 4001; ++k) r2.m_arSpectrum[size_t(k)] = k % 10 == 0 ? Lamp(380 + k / 10) : -50.0f;
    r2.m_fP = 0.0f;
    r2.m_strT = "120";
    r3.m_strT = "100";
    const std::string src = Folder("src"), out = Folder("out");
    WriteRun(src + "lamp a.orva", {r1, r2, r3});

    ExportSettings s;
    s.m_strOrvaPath = src, s.m_strExOrvaPath = out;
    const BatchResult b = ExportOrva(s, {});
    EXPECT_EQ(b.end, BatchEnd::Done);
    EXPECT_EQ(b.reports, 3);
    ExpectGolden(out + "lamp_a_N-001.txt", "orva_N-001.txt");

    const std::string t1 = ReadText(out + "lamp_a_N-001.txt"), t2 = ReadText(out + "lamp_a_N-002.txt"),
                      t3 = ReadText(out + "lamp_a_N-003.txt");
    EXPECT_EQ(Lines(t2, "Eta"), std::vector<std::string>{"Eta[lm/W]=0.0"});
    EXPECT_EQ(Lines(t2, "Sphere"), std::vector<std::string>{"Sphere Temp:  25.0"});
    EXPECT_EQ(Lines(t3, "Sphere"), std::vector<std::string>{"Sphere Temp:  100.0"});
    EXPECT_EQ(Lines(t3, "U[V]"), std::vector<std::string>{"U[V]=222.5"});
    // Every tenth point of the 0.1 nm spectrum is a row, and the index follows it.
    EXPECT_EQ(t2.substr(t2.find(">> FINAL COLOR")), t1.substr(t1.find(">> FINAL COLOR")));
}

TEST_F(OrvaReportTest, SectionsFollowTheThreeSwitches) {
    const ReportValues orva = OrvaReportValues(Result("N-1"));
    CZelbResult z;
    platform::ArchiveReader ar(ZelbBytes({}));
    ASSERT_EQ(z.Serialize(ar), ZelbStatus::Ok);
    const ReportValues zelb = ZelbReportValues(z);
    for (int flags = 0; flags < 8; ++flags) {
        ReportOptions opt;
        opt.bInfo = flags & 1, opt.bCDI = flags & 2, opt.bSpect = flags & 4;
        std::vector<std::string> want = {">> FINAL TEST DATA"};
        if (opt.bInfo) want.push_back(">> INFO");
        want.insert(want.end(), {">> FINAL ELECTRIC DATA", ">> FINAL CIE DATA"});
        if (opt.bCDI) want.push_back(">> FINAL COLOR DISCRIMINATION INDEX");
        if (opt.bSpect) want.push_back(">> SPECTRAL RAW DATA");
        want.push_back(">> END OF FILE");
        for (const auto& [values, kind] : {std::pair{orva, ReportKind::Orva}, std::pair{zelb, ReportKind::Zelb}}) {
            const std::string report = BuildReport(values, kind, opt);
            EXPECT_EQ(Sections(report), want) << "flags " << flags;
            EXPECT_EQ(report.substr(report.size() - 15), "\n>> END OF FILE") << "flags " << flags;
        }
    }
}

TEST_F(OrvaReportTest, RowsAndIndexComeFromTheSpectrumPlacedByItsWavelengths) {
    // 5 nm steps off the 1 nm grid, starting below and ending above the rows.
    CSpecData d = Result("N-5");
    d.m_fSpect1 = 362.5f, d.m_fInterval = 5.0f, d.m_fSpect2 = 802.5f;
    d.m_arSpectrum.clear();
    std::vector<double> x, y;
    for (int k = 0; k < 89; ++k) {
        x.push_back(362.5 + 5.0 * k);
        y.push_back(Lamp(x.back()));
        d.m_arSpectrum.push_back(float(y.back()));
    }
    ExpectRowsAndCdi(BuildReport(OrvaReportValues(d), ReportKind::Orva, {}), x, y, d.m_fAbsK * 0.001f);

    // A ZEL-50 spectrum at 2 nm from 400 nm: the rows below 400 nm extend the first segment.
    Zelb f;
    f.step = 2.0f, f.start = 400.0f, f.end = 780.0f;
    CZelbResult z;
    platform::ArchiveReader ar(ZelbBytes(f));
    ASSERT_EQ(z.Serialize(ar), ZelbStatus::Ok);
    ASSERT_EQ(z.m_arSpectrum.size(), 191u);
    x.clear(), y.clear();
    for (int k = 0; k < 191; ++k) x.push_back(400.0 + 2.0 * k), y.push_back(z.m_arSpectrum[size_t(k)]);
    ExpectRowsAndCdi(BuildReport(ZelbReportValues(z), ReportKind::Zelb, {}), x, y, f.scale);
}

TEST_F(OrvaReportTest, ResultsWithoutAUsableSpectrumReportZeros) {
    // No step, or a grid that promises more points than the record holds: nothing
    // is read past the stored values, and the index of an empty spectrum is 0.
    for (auto [step, stored] : {std::pair{0.0f, 401}, std::pair{1.0f, 3}, std::pair{-1.0f, 401}}) {
        CSpecData d = Result("N-0");
        d.m_fInterval = step;
        d.m_arSpectrum.resize(size_t(stored));
        VisibleSpectrum s;
        ResampleResult(d, s);
        const std::string report = BuildReport(OrvaReportValues(d), ReportKind::Orva, {});
        if (step <= 0.0f) {
            EXPECT_EQ(Lines(report, "380 "), std::vector<std::string>{"380 0.000000"});
            EXPECT_EQ(Lines(report, "CDI="), std::vector<std::string>{"CDI=0.0"});
        } else {
            EXPECT_FLOAT_EQ(s[0], d.m_arSpectrum[0]);  // three points, the last segment extended
        }
    }
}

TEST_F(OrvaReportTest, ZelbGoldenReport) {
    const std::string src = Folder("zsrc"), out = Folder("zout");
    testsupport::WriteBytes(src + "lamp 1.ZELB", ZelbBytes({}));
    ExportSettings s;
    s.m_strZelPath = src, s.m_strExZelPath = out;
    EXPECT_EQ(ExportZelb(s, {}).reports, 1);
    ExpectGolden(out + "lamp 1.txt", "zelb_608.txt");
}

TEST_F(OrvaReportTest, SpectralRowsPrintAsPrintfWould) {
    // Exact halves at the sixth place, signs, and values far from the usual.
    const float values[] = {1.0f / 128, 3.0f / 128, -5.0f / 128, 0.0000005f, -0.0f, 4e-7f, 1e30f, -123456.789f,
                            2.5f,       0.8127094f, 1e-45f,      16777217.0f, NAN};
    ReportValues v;
    for (size_t i = 0; i < std::size(values); ++i) v.rows[i] = values[i];
    const std::string report = BuildReport(v, ReportKind::Zelb, {});
    for (size_t i = 0; i < std::size(values); ++i) {
        const std::string want = platform::FormatC("%.0f %.6f", 380.0 + double(i), double(values[i]));
        EXPECT_EQ(Lines(report, std::to_string(380 + i) + " "), std::vector<std::string>{want});
    }
}
