// The wavelength and half-width checks on synthetic line spectra: the ticked
// lines' file, the error and width columns, the time of the next scan, and one
// scan on the engine.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "Acquisition.h"
#include "AppGlobals.h"
#include "calib/LineCheck.h"
#include "calib_env.h"
#include "platform/textfile.h"
#include "testsupport/fixture.h"

using namespace calib;

namespace {

// A record from 380 to 780 nm by 0.1 nm: a plateau of `base` from `from` to
// `to` nm and Gaussian lines (centre nm, full width at half maximum nm, height).
struct Line {
    double centre, fwhm, height;
};
CSpecData LineSpectrum(const std::vector<Line>& lines, double base = 0, double from = 0, double to = 0) {
    CSpecData d;
    d.m_fSpect1 = 380;
    d.m_fSpect2 = 780;
    d.m_fInterval = 0.1f;
    d.m_bSpecValid = 1;
    d.m_arSpectrum.resize(4001);
    for (size_t i = 0; i < d.m_arSpectrum.size(); ++i) {
        const double wl = 380.0 + 0.1 * double(i);
        double v = wl >= from && wl <= to ? base : 0.0;
        for (const Line& l : lines) {
            const double sigma = l.fwhm / 2.3548;
            v += l.height * std::exp(-0.5 * std::pow((wl - l.centre) / sigma, 2));
        }
        d.m_arSpectrum[i] = float(v);
    }
    return d;
}

// A column's number, read the way the program writes it (whatever the locale).
double Number(const std::string& text) {
    double v = 0;
    EXPECT_EQ(platform::ScanC(text.c_str(), "%lf", &v), 1) << text;
    return v;
}

class LineCheckTest : public testsupport::ScratchTest {
protected:
    void SetUp() override {
        ScratchTest::SetUp();
        setlocale(LC_ALL, "de_DE.UTF-8");
        g_bDebug = 0;
    }
    void TearDown() override {
        g_bDebug = 0;
        setlocale(LC_ALL, "C");
        ScratchTest::TearDown();
    }
};

TEST_F(LineCheckTest, TickedLinesFileKeepsTwoDecimals) {
    ASSERT_TRUE(WriteCheckFile(m_dir + "wlcheck.dat", {404.66f, 435.833f, 546.07f}));
    std::ifstream in(m_dir + "wlcheck.dat", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "N:3\r\n404.66\r\n435.83\r\n546.07\r\n");
    const std::vector<float> back = ReadCheckFile(m_dir + "wlcheck.dat");
    ASSERT_EQ(back.size(), 3u);
    EXPECT_TRUE(IsListed(404.66f, back));
    EXPECT_FALSE(IsListed(435.833f, back));  // its box stays clear after reopening

    std::string many = "N:150\n";
    for (int i = 0; i < 150; ++i) many += platform::FormatC("%d.5\n", 400 + i);
    std::ofstream(m_dir + "many.dat") << many;
    EXPECT_EQ(ReadCheckFile(m_dir + "many.dat").size(), 100u);
    std::ofstream(m_dir + "short.dat") << "N:3\n500\nx\n";
    EXPECT_EQ(ReadCheckFile(m_dir + "short.dat"), std::vector<float>{500});
    EXPECT_TRUE(ReadCheckFile(m_dir + "missing.dat").empty());
}

TEST_F(LineCheckTest, OnlyTickedLinesInsideTheRangeCount) {
    const std::vector<float> rows = {253.65f, 404.66f, 435.83f, 780.0f, 546.07f};
    const std::vector<bool> ticked = {true, true, false, true, true};
    EXPECT_EQ(TickedInRange(rows, ticked, 380, 780), (std::vector<float>{404.66f, 546.07f}));
    std::vector<float> many(120, 500.0f);
    EXPECT_EQ(TickedInRange(many, std::vector<bool>(120, true), 380, 780).size(), 100u);
}

TEST_F(LineCheckTest, ErrorColumnOnALineSpectrum) {
    // The lamp's lines where the head sees them: 404.66 moved by 0.5 nm,
    // 435.83 by 4 nm (outside the search), 546.07 in place.
    const CSpecData d = LineSpectrum({{405.16, 1.5, 30000}, {439.83, 1.5, 30000}, {546.07, 1.5, 40000}});
    const std::vector<float> rows = {404.66f, 435.83f, 546.07f, 577.0f};
    const std::vector<float> ticked = {404.66f, 435.83f, 546.07f};
    std::vector<std::string> band;
    const auto error = ErrorColumn(d, rows, ticked, 0, 0, &band);
    ASSERT_EQ(error.size(), 4u);
    EXPECT_NEAR(Number(error[0]), -0.5, 0.11) << error[0];
    EXPECT_EQ(error[1], "   ---");
    EXPECT_NEAR(Number(error[2]), 0.0, 0.11) << error[2];
    EXPECT_EQ(error[3], "");
    EXPECT_EQ(band, std::vector<std::string>(4));  // widths in service mode only

    // Service mode, peak method: the highest point is the centre; widths shown.
    const auto peak = ErrorColumn(d, rows, ticked, 1, 1, &band);
    EXPECT_EQ(peak[0], "  -0.54");  // the highest points lie at 405.2 and 546.1 nm
    EXPECT_EQ(peak[2], "  -0.03");
    EXPECT_NEAR(Number(band[2]), 1.5, 0.2) << band[2];

    // An error of 3 nm or more either way.
    const CSpecData far = LineSpectrum({{400.66, 1.0, 30000}, {550.07, 1.0, 30000}});
    const auto farError = ErrorColumn(far, {404.66f, 546.07f}, {404.66f, 546.07f}, 0, 0, nullptr);
    EXPECT_EQ(farError[0], "   ---");
    EXPECT_EQ(farError[1], "   ---");

    // Before the first scan nothing is measured.
    EXPECT_EQ(ErrorColumn(CSpecData(), rows, ticked, 0, 0, nullptr), std::vector<std::string>(4));
}

TEST_F(LineCheckTest, TheOxygenLineIsMeasuredAboveTheLevelAt760) {
    // A line on a raised band from 750 to 775 nm: measured whole, the band's
    // weight pulls the centre off; above the level at 760 nm it is found in place.
    const CSpecData d = LineSpectrum({{762.0, 1.0, 5000}, {770.0, 1.0, 5000}}, 20000, 750, 775);
    const auto error = ErrorColumn(d, {762.0f, 770.0f}, {762.0f, 770.0f}, 0, 0, nullptr);
    EXPECT_NEAR(Number(error[0]), 0.0, 0.11) << error[0];
    EXPECT_EQ(error[1], "   ---");
}

TEST_F(LineCheckTest, WidthColumnOnALineSpectrum) {
    const CSpecData d = LineSpectrum({{546.07, 2.0, 40000}, {577.0, 14.0, 20000}});
    const std::vector<float> rows = {546.07f, 577.0f, 404.66f};
    const auto width = WidthColumn(d, rows, {546.07f, 577.0f});
    EXPECT_NEAR(Number(width[0]), 2.0, 0.21) << width[0];
    EXPECT_EQ(width[1], "---");
    EXPECT_EQ(width[2], "");
    EXPECT_EQ(WidthColumn(CSpecData(), rows, {546.07f}), std::vector<std::string>(3));
}

TEST_F(LineCheckTest, NextTimeOfAContinuousTestWithAutomaticIntegration) {
    EXPECT_EQ(NextAutoTime(100, 0.92f, 65536, 0, 20000, 5000), 211.0f);
    EXPECT_EQ(NextAutoTime(100, 0.92f, 65536, 0, 50000, 5000), 100.0f);  // strong enough: kept
    EXPECT_EQ(NextAutoTime(100, 0.92f, 65536, 0, 100, 5000), 5000.0f);   // at most the limit
    EXPECT_EQ(NextAutoTime(100, 0.92f, 65536, 200, 150, 5000), 5000.0f); // nothing above dark
    EXPECT_FLOAT_EQ(NextAutoTime(0.5f, 0.92f, 65536, 0, 60000, 5000), 0.5f);

    bool red = false;
    EXPECT_EQ(PeakText(32767.5f, 65536, &red), "32768(50%)");
    EXPECT_FALSE(red);
    PeakText(10000, 65536, &red);
    EXPECT_TRUE(red);
    PeakText(65535, 65536, &red);
    EXPECT_TRUE(red);
}

class CountingBeeper : public IBeeper {
public:
    void Beep(int, int ms) override { now += uint64_t(ms); }
    uint64_t TickCount() override { return now; }
    uint64_t now = 0;
};

TEST_F(LineCheckTest, OneScanOnTheEngine) {
    CalibEnv env;
    env.SetUp(m_dir);
    CountingBeeper beeper;
    IBeeper* oldBeeper = SetBeeper(&beeper);
    env.eng->m_iMode = 1;
    env.eng->m_iAutoLimit = 5000;
    int last = 0;
    CheckScan s = ScanCheck(*env.eng, 2.0f, 0, 1, &last);
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(s.time, 2.0f);  // held inside the engine's limits, not changed otherwise
    EXPECT_EQ(last, 2);
    EXPECT_TRUE(s.data.m_bSpecValid);
    EXPECT_EQ(env.eng->m_iMode, 1);
    EXPECT_EQ(ScanCheck(*env.eng, 90000.0f, 0, 1, &last).time, 5000.0f);
    auto statuses = env.Statuses();
    ASSERT_FALSE(statuses.empty());
    EXPECT_EQ(statuses.back(), "calculating...");
    EXPECT_NE(std::find(statuses.begin(), statuses.end(), "Scan Spectrum[2ms]..."), statuses.end());

    // A device that does not answer: the scan fails with its status and a beep.
    g_bDemo = false;
    env.eng->m_strSpecType = "NONE";
    s = ScanCheck(*env.eng, 100.0f, 0, 1, &last);
    EXPECT_FALSE(s.ok);
    EXPECT_EQ(env.Statuses().back(), "Fail[Spectrum]!");
    EXPECT_GE(beeper.now, 750u);
    SetBeeper(oldBeeper);
    env.TearDown();
}

}  // namespace
