// Raw-spectrum files, the Planck check, the line finder and the checks beside
// the raw chart.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "calib/LineFinder.h"
#include "calib/RawFiles.h"
#include "calib/RawSampling.h"
#include "platform/textfile.h"
#include "testsupport/fixture.h"

using namespace calib;

namespace {

// Checks the raw-file readers and writers, the Planck table, the line finder and the text shown
// beside the raw chart against values worked out by hand. The file tests write into a scratch
// folder, read the result back and compare lines or arrays. The other tests build synthetic
// spectra, such as Gaussian lines with known centre and width, and pass them straight to the
// functions. Where a result depends on pixel spacing, the tolerance allows for it.
class RawFileTest : public testsupport::ScratchTest {
protected:
    void SetUp() override {
        ScratchTest::SetUp();
        // German uses a decimal comma. Under this locale a plain printf or scanf would write or
        // expect "192,2000", so the expected texts with points show that the file code does not
        // follow the locale.
        setlocale(LC_ALL, "de_DE.UTF-8");
    }
    void TearDown() override {
        // The locale belongs to the whole process, so it goes back to "C" before later tests run.
        setlocale(LC_ALL, "C");
        ScratchTest::TearDown();
    }
    void Write(const std::string& name, const std::string& text) { std::ofstream(m_dir + name) << text; }
    std::vector<std::string> Lines(const std::string& name) {
        std::vector<std::string> lines;
        platform::ReadTextLines(m_dir + name, lines);
        return lines;
    }
};

// CIE illuminant A by 5 nm from the project's copy of the published table.
std::map<int, double> IlluminantA() {
    std::ifstream in(std::string(ORVA_SOURCE_DIR) + "data/cie/illuminant_A.csv");
    std::map<int, double> a;
    std::string line;
    // The first line is the column header and is dropped; a later row counts only when both its
    // wavelength and its value parse.
    std::getline(in, line);
    while (std::getline(in, line)) {
        int wl = 0;
        double v = 0;
        if (platform::ScanC(line.c_str(), "%d,%lf", &wl, &v) == 2) a[wl] = v;
    }
    return a;
}

// Centre and sigma are in pixels. The centre may fall between two pixels, which the line finder
// tests use to tell the peak pixel from the true centre.
std::vector<float> Gaussian(int n, double centre, double sigma, double height) {
    std::vector<float> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) v[size_t(i)] = float(height * std::exp(-0.5 * std::pow((i - centre) / sigma, 2)));
    return v;
}

}  // namespace

TEST(PlanckCheck, MatchesIlluminantAInTheProgramsScale) {
    const std::map<int, double> a = IlluminantA();
    ASSERT_FALSE(a.empty());
    for (int wl : {300, 320, 350, 380, 400, 560}) {
        ASSERT_TRUE(a.count(wl)) << wl;
        // Illuminant A is scaled to 100 at 560 nm while the program's curve is near 100000 there,
        // hence the ratio of 1000. At 560 nm it is 99941 / 100 = 999.41, inside the tolerance of
        // 2.
        EXPECT_NEAR(Planck2856(wl) / a.at(wl), 1000.0, 2.0) << wl;
    }
    EXPECT_NEAR(Planck2856(560), 99941.0, 1.0);
}

TEST_F(RawFileTest, PlanckTableOfASpectrumReadBack) {
    // A spectrum of 100 pixels from 190 to 409 nm, counts 2 per nm.
    std::vector<float> counts(100);
    std::vector<double> wl(100);
    for (int i = 0; i < 100; ++i) {
        // The 2.2 nm steps do not fall on the table's 0.1 nm grid, so the table values must be
        // interpolated. Counts linear in wavelength make the interpolated value exactly twice the
        // wavelength.
        wl[size_t(i)] = 190.0 + 2.2 * i;
        counts[size_t(i)] = float(2.0 * wl[size_t(i)]);
    }
    ASSERT_TRUE(WriteRawXls(m_dir + "s.xls", counts, wl));
    EXPECT_EQ(Lines("s.xls")[1], "1\t192.2000\t384.400");

    std::vector<float> back, backWL;
    ASSERT_EQ(ReadRawXls(m_dir + "s.xls", 100, &back, &backWL), RawRead::Complete);
    ASSERT_TRUE(WritePlanckCheck(m_dir + "s.xls_1.xls", backWL, back));
    const std::vector<std::string> lines = Lines("s.xls_1.xls");
    ASSERT_EQ(lines.size(), 2001u);
    EXPECT_EQ(lines.front().substr(0, 12), "200.0\t400.0\t");
    EXPECT_EQ(lines.back().substr(0, 12), "400.0\t800.0\t");
    // Planck at 300 nm, and its ratio to the interpolated count (600).
    const std::string& at300 = lines[1000];
    EXPECT_EQ(at300, platform::FormatC("300.0\t600.0\t%.6f\t%.6f\t", Planck2856(300.0), Planck2856(300.0) / 600.0));
}

TEST_F(RawFileTest, ShortAndBrokenFilesFillWithZeros) {
    Write("short.xls", "0\t380.0\t5.0\n1\t381.0\t6.0\n2\t382.0\t7.0\n");
    Write("broken.xls", "0\t380.0\t5.0\n1\tabc\t6.0\n2\t382.0\t7.0\n");
    Write("nan.xls", "0\t380.0\tnan\n");
    struct Case {
        const char* file;
        RawRead result;
        // The last column is the number of rows accepted before the first bad one. In broken.xls
        // reading stops at row 1, so the good row 2 is not taken and one wavelength remains.
        size_t wls;
    } cases[] = {{"short.xls", RawRead::Short, 3}, {"broken.xls", RawRead::Short, 1}, {"nan.xls", RawRead::Short, 0}};
    for (const Case& c : cases) {
        std::vector<float> counts, wl;
        EXPECT_EQ(ReadRawXls(m_dir + c.file, 5, &counts, &wl), c.result) << c.file;
        ASSERT_EQ(counts.size(), 5u) << c.file;
        EXPECT_EQ(wl.size(), c.wls) << c.file;
        // Counts are padded to the requested length but wavelengths are not, so the size of wl
        // tells where the real data end.
        for (size_t i = wl.size(); i < 5; ++i) EXPECT_EQ(counts[i], 0.0f) << c.file << " " << i;
    }
    std::vector<float> counts, wl;
    EXPECT_EQ(ReadRawXls(m_dir + "missing.xls", 5, &counts, &wl), RawRead::NotOpened);

    Write("raw.dat", "   0 10.5\n   1 11.5\n");
    int read = 0;
    EXPECT_EQ(ReadRawDat(m_dir + "raw.dat", 1024, &counts, &read), RawRead::Short);
    EXPECT_EQ(read, 2);
    ASSERT_EQ(counts.size(), 1024u);
    EXPECT_EQ(counts[1], 11.5f);
    EXPECT_EQ(counts[2], 0.0f);
    EXPECT_EQ(ShortFileMessage(1, 2, 1024), "The file holds only 2 of 1024 lines; the rest is taken as 0.");
}

TEST(LineFinder, WindowHeldInsideTheData) {
    // With a half width of 25, cursor 3 gives -22 to 28, held to 0 to 28, and cursor 1020 gives
    // 995 to 1045, held to 995 to 1023. For cursor -40 both ends fall below 0 and become 0; empty
    // data also give 0 and 0.
    struct Case {
        int cursor, n, from, to;
    } cases[] = {{3, 1024, 0, 28}, {500, 1024, 475, 525}, {1020, 1024, 995, 1023}, {-40, 1024, 0, 0}, {5, 0, 0, 0}};
    for (const Case& c : cases) {
        int from = -1, to = -1;
        WindowAround(c.cursor, 25, c.n, &from, &to);
        EXPECT_EQ(from, c.from) << c.cursor;
        EXPECT_EQ(to, c.to) << c.cursor;
    }
}

TEST(LineFinder, PeakAndAreaCentreOfSymmetricLines) {
    for (double centre : {300.0, 300.5}) {
        const std::vector<float> line = Gaussian(1024, centre, 3.0, 40000);
        const LinePosition peak = FindLine(line.data(), 1024, 275, 325, 0, 10);
        // With the centre at 300.5, pixels 300 and 301 are equally high and the first one wins.
        // Peak mode thus reports a whole pixel, while the area mode below recovers the half pixel.
        EXPECT_EQ(peak.pixel, 300) << centre;
        EXPECT_EQ(peak.position, 300.0f) << centre;
        for (float level : {10.0f, 50.0f}) {
            const LinePosition area = FindLine(line.data(), 1024, 275, 325, 1, level);
            EXPECT_NEAR(area.position, centre, 0.01) << centre << " at " << level << "%";
        }
    }
    // A line at pixel 2, cursor at pixel 3: the window starts at the data's first pixel.
    const std::vector<float> edge = Gaussian(1024, 2.0, 2.0, 30000);
    int from = 0, to = 0;
    WindowAround(3, 25, 1024, &from, &to);
    EXPECT_EQ(FindLine(edge.data(), 1024, from, to, 0, 10).pixel, 2);
    // The line's left wing is cut off at pixel 0, which pulls the area centre to the right. The
    // tolerance is therefore 0.6 pixel instead of the 0.01 used for a complete line.
    EXPECT_NEAR(FindLine(edge.data(), 1024, from, to, 1, 10).position, 2.0, 0.6);
}

// With no positive count there is neither a peak nor an area to divide by, so both modes must
// still return a defined position, the start of the window.
TEST(LineFinder, NothingAboveZeroGoesToTheWindowsFirstPixel) {
    const std::vector<float> flat(100, -5.0f);
    for (int mode : {0, 1}) {
        const LinePosition p = FindLine(flat.data(), 100, 40, 60, mode, 10);
        EXPECT_EQ(p.pixel, 40);
        EXPECT_NEAR(p.position, 40.0f, 1e-4) << mode;
    }
    const double coef[4] = {380.5, 0.39, -1.5e-6, 2e-10};
    // A space follows each coefficient, the last one included.
    EXPECT_EQ(CoefficientText(coef, 4), "3.805000e+02 3.900000e-01 -1.500000e-06 2.000000e-10 ");
    EXPECT_EQ(CoefficientText(coef, 0), "");
}

TEST(RawChecks, StrayLightLevel) {
    std::vector<double> wl(100);
    for (int i = 0; i < 100; ++i) wl[size_t(i)] = 400.0 + 4.0 * i;  // 400 .. 796 nm
    std::vector<float> counts(100, 10.0f);
    counts[80] = 1000.0f;  // the peak, at 720 nm
    // The level is the mean count of the pixels below the limit over the peak: 10 / 1000 = 0.01.
    // For the LED the limit is 720 - 150 = 570 nm, and the mean there is also 10.
    EXPECT_EQ(StrayLightText(counts, wl, 0), "1.000E-02") << "A source: pixels up to 450 nm";
    EXPECT_EQ(StrayLightText(counts, wl, 1), "1.000E-02") << "LED: up to the peak less 150 nm";
    std::vector<double> red(wl);
    for (double& w : red) w += 100;  // first pixel above 450 nm
    EXPECT_EQ(StrayLightText(counts, red, 0), "0.000E+00") << "no pixel summed: the mean is 0";
    // Without a peak above zero there is no ratio, so the text stays empty.
    EXPECT_EQ(StrayLightText(std::vector<float>(100, 0.0f), wl, 0), "");
}

TEST(RawChecks, MercuryLineWidths) {
    CSpecData spec;
    EXPECT_EQ(MercuryLinesText(spec), "");
    spec.m_fSpect1 = 500.0f;
    spec.m_fSpect2 = 700.0f;
    spec.m_fInterval = 0.1f;
    // FWHM 2.0 nm at 546.07 nm.
    const double sigma = 2.0 / 2.3548;
    for (int i = 0; i <= 2000; ++i) {
        const double w = 500.0 + 0.1 * i;
        spec.m_arSpectrum.push_back(float(1000.0 * std::exp(-0.5 * std::pow((w - 546.07) / sigma, 2))));
    }
    float width = 0;
    ASSERT_EQ(spec.GetLineWidth(546.07f, &width), 1);
    // The samples lie 0.1 nm apart and 546.07 nm falls between two of them, so the width is
    // compared with some room.
    EXPECT_NEAR(width, 2.0, 0.15);
    EXPECT_EQ(MercuryLinesText(spec), platform::FormatC("0.0 0.0 %.1f ", width))
        << "lines outside the spectrum read 0.0";
    EXPECT_EQ(LineWidthText(spec, 546.07f), platform::FormatC("%.1fnm", width));
}
