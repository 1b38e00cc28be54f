/*
 * Checks a spectral record's defaults, copying and derived values (names, scotopic ratio, colour
 * tolerance, line width, end taper, band sums, self-absorption) against numbers worked out by
 * hand. Synthetic spectra are built by a helper that keeps start, step, end and valid flag
 * consistent, and the illuminants are interpolated from table files. The suite loads its shared
 * tables once, before the first test. Language, settings source and C locale are process-wide, so
 * they are put back after each test. A test that replaces the scotopic table has to reload the
 * standard one itself.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ColorStandard.h"
#include "SpecData.h"
#include "Tristim.h"

// Process-wide language switch: 1 selects the English names, 0 the Chinese ones. TearDown puts it
// back to 0.
extern int g_bEnglish;

namespace fs = std::filesystem;

namespace {

// A relative spectrum from one of the project's CIE tables (5 nm), resampled to
// `step` nm over 380..780 nm.
std::vector<float> Illuminant(const std::string& file, float step)
{
    std::ifstream in(std::string(ORVA_SOURCE_DIR) + "data/cie/" + file);
    std::string line;
    // The first line is a heading and is dropped. The interpolation below needs at least two
    // parsed rows.
    std::getline(in, line);
    std::vector<float> wl, v;
    while (std::getline(in, line)) {
        float a, b;
        char comma;
        std::istringstream s(line);
        // Pins the point as decimal separator, whatever the global C++ locale is.
        s.imbue(std::locale::classic());
        // Both pushes hang on the same condition, so wl and v keep equal lengths; a row that does
        // not parse is skipped.
        if (s >> a >> comma >> b) wl.push_back(a), v.push_back(b);
    }
    std::vector<float> out;
    // w is accumulated in float, so the small slack keeps rounding from dropping the end point. A
    // step of 1 gives 401 values.
    for (float w = 380.0f; w <= 780.0f + 1e-3f; w += step) {
        // Ends at the first table point not below w, or at the last point. Starting at 1 keeps i -
        // 1 valid.
        size_t i = 1;
        while (i + 1 < wl.size() && wl[i] < w) ++i;
        // Linear between the neighbours: with rows at 380 and 385, w = 382 takes 0.4 of the
        // difference.
        out.push_back(v[i - 1] + (w - wl[i - 1]) / (wl[i] - wl[i - 1]) * (v[i] - v[i - 1]));
    }
    return out;
}

class SpecDataTest : public ::testing::Test {
protected:
    // Runs once for the suite. The caller codes must be read before CC_Init, which takes them as
    // arguments. The scotopic table and the ellipses loaded here are shared by the tests that
    // follow.
    static void SetUpTestSuite()
    {
        std::string c1, c2;
        ASSERT_TRUE(CC_ReadCallerCodes(ORVA_APPDIR, &c1, &c2));
        ASSERT_EQ(CC_Init(c1, c2, ORVA_APPDIR), 1);
        ASSERT_EQ(LoadScotopicTable(std::string(ORVA_APPDIR) + "v_2.dat"), 1);
        ASSERT_EQ(g_ColorStandard.ReadSdcm(ORVA_APPDIR), 1);
    }
    // German uses a decimal comma, so number parsing or formatting that follows the C locale shows
    // up as a wrong value. Where this locale is not installed, setlocale changes nothing.
    void SetUp() override { std::setlocale(LC_ALL, "de_DE.UTF-8"); }
    // Removes what a test may have left in globals; the empty source drops any settings lambda
    // installed by the test.
    void TearDown() override
    {
        std::setlocale(LC_ALL, "C");
        SetSpecDataSettingsSource({});
        g_bEnglish = 0;
    }
    // The end wavelength follows from the count: 401 values from 380 by 1 end at 780. v must not
    // be empty, because size() - 1 would wrap around.
    static CSpecData WithSpectrum(const std::vector<float>& v, float start, float step)
    {
        CSpecData d;
        d.m_arSpectrum = v;
        d.m_fSpect1 = start;
        d.m_fInterval = step;
        d.m_fSpect2 = start + step * static_cast<float>(v.size() - 1);
        d.m_bSpecValid = 1;
        return d;
    }
    fs::path Temp(const std::string& name)
    {
        // The process id keeps test processes running at the same time off each other's files.
        return fs::temp_directory_path() / ("specdata_" + std::to_string(::getpid()) + "_" + name);
    }
};

TEST_F(SpecDataTest, NewRecordDefaultsFollowTheEngine)
{
    // Must be installed before the record is constructed, since the constructor takes its range
    // and angle from it.
    SetSpecDataSettingsSource([] {
        SpecDataSettings s;
        s.fWL1 = 350.0f;
        s.fWL2 = 800.0f;
        s.strAngle = "CIE-B";
        return s;
    });
    CSpecData d;
    EXPECT_FLOAT_EQ(d.m_fInterval, 1.0f);
    EXPECT_FLOAT_EQ(d.m_fRangeWL1, 350.0f);
    EXPECT_FLOAT_EQ(d.m_fRangeWL2, 800.0f);
    EXPECT_FLOAT_EQ(d.m_fSpect1, 350.0f);
    EXPECT_FLOAT_EQ(d.m_fSpect2, 800.0f);
    EXPECT_TRUE(d.m_arSpectrum.empty());
    for (int i = 0; i < 15; ++i) EXPECT_FLOAT_EQ(d.m_fRi[i], static_cast<float>(i));
    EXPECT_FLOAT_EQ(d.m_fPF, 1.0f);
    EXPECT_FLOAT_EQ(d.m_fLEDT, -900.0f);
    EXPECT_FLOAT_EQ(d.m_fEnvT, 20.0f);
    EXPECT_FLOAT_EQ(d.m_fAux, 20.0f);
    EXPECT_FLOAT_EQ(d.m_fDistance, 0.1f);
    EXPECT_EQ(d.m_iPhType, 1);
    EXPECT_EQ(d.m_iMaxAD, 65535);
    EXPECT_EQ(d.m_bCoolOn, 1);
    EXPECT_EQ(d.m_bColorValid, 1);
    EXPECT_EQ(d.m_strAngle, "CIE-B");

    // Reset leaves the "not changed" fields alone.
    d.m_strModel = "LED-1";
    d.m_fIntTime = 12.5f;
    d.m_fRad = 3.0f;
    d.m_fGreenRatio = 40.0f;
    // Unlike the fields set just above, the filter and m_fx are expected to be cleared by Reset.
    d.m_strFilter = "Filter A";
    d.m_fx = 0.3f;
    d.Reset();
    EXPECT_EQ(d.m_strModel, "LED-1");
    EXPECT_FLOAT_EQ(d.m_fIntTime, 12.5f);
    EXPECT_FLOAT_EQ(d.m_fRad, 3.0f);
    EXPECT_FLOAT_EQ(d.m_fGreenRatio, 40.0f);
    EXPECT_TRUE(d.m_strFilter.empty());
    EXPECT_FLOAT_EQ(d.m_fx, 0.0f);
}

TEST_F(SpecDataTest, CopyIsDeepAndKeepsTheTargetsRange)
{
    CSpecData src = WithSpectrum({0.1f, 0.5f, 1.0f, 0.2f}, 500.0f, 0.1f);
    src.m_fPeakAD = 40000.0f;
    src.m_fUVA = 1.5f;
    src.m_fUVB = 2.5f;
    src.m_fUVC = 3.5f;
    src.m_fRangeWL1 = 111.0f;
    std::string* texts[] = {&src.m_strMuster,  &src.m_strAngle,  &src.m_strModel,       &src.m_strNumber,
                            &src.m_strFactory, &src.m_strT,      &src.m_strH,           &src.m_strTester,
                            &src.m_strDate,    &src.m_strRemark, &src.m_strSampleName,  &src.m_strSampleStandard,
                            &src.m_strSampleState, &src.m_strFilter, &src.m_strCompany, &src.m_strAddr,
                            &src.m_strColorCorrect};
    ASSERT_EQ(std::size(texts), 17u);
    // Each field gets its own text, so two fields swapped in the assignment would be noticed.
    for (size_t i = 0; i < std::size(texts); ++i) *texts[i] = "text" + std::to_string(i);

    // The target starts with 100 points against the source's 4, so the assignment also has to
    // shrink the spectrum.
    CSpecData dst = WithSpectrum(std::vector<float>(100, 0.3f), 380.0f, 1.0f);
    dst.m_fRangeWL1 = 222.0f;
    dst.m_fRangeWL2 = 333.0f;
    dst = src;
    EXPECT_EQ(dst.m_arSpectrum, src.m_arSpectrum);
    EXPECT_FLOAT_EQ(dst.m_fPeakAD, 40000.0f);
    EXPECT_FLOAT_EQ(dst.m_fUVA, 1.5f);
    EXPECT_FLOAT_EQ(dst.m_fUVB, 2.5f);
    EXPECT_FLOAT_EQ(dst.m_fUVC, 3.5f);
    // The source holds 111 here; the target's own range survives the assignment.
    EXPECT_FLOAT_EQ(dst.m_fRangeWL1, 222.0f);
    EXPECT_FLOAT_EQ(dst.m_fRangeWL2, 333.0f);
    // Same order as the texts array above: index i decides which text is expected, so both lists
    // must be changed together.
    const std::string CSpecData::*members[] = {
        &CSpecData::m_strMuster, &CSpecData::m_strAngle, &CSpecData::m_strModel, &CSpecData::m_strNumber,
        &CSpecData::m_strFactory, &CSpecData::m_strT, &CSpecData::m_strH, &CSpecData::m_strTester,
        &CSpecData::m_strDate, &CSpecData::m_strRemark, &CSpecData::m_strSampleName,
        &CSpecData::m_strSampleStandard, &CSpecData::m_strSampleState, &CSpecData::m_strFilter,
        &CSpecData::m_strCompany, &CSpecData::m_strAddr, &CSpecData::m_strColorCorrect};
    for (size_t i = 0; i < std::size(members); ++i) EXPECT_EQ(dst.*members[i], "text" + std::to_string(i));
    // Changing the source afterwards shows that the target has its own storage.
    src.m_arSpectrum[0] = 9.0f;
    EXPECT_FLOAT_EQ(dst.m_arSpectrum[0], 0.1f);
}

TEST_F(SpecDataTest, QuantityNamesInBothLanguages)
{
    // One call and its expected name and unit; "kept" as unit means that the call must not write
    // it.
    struct Case {
        int english, relative, code, longForm;
        const char* name;
        const char* unit;
    };
    const Case cases[] = {
        {1, 0, 0, 0, "Flux", "lm"},        {0, 0, 0, 0, "Φ", "lm"},       {0, 0, 0, 1, "光通量   Φ", "lm"},
        {1, 0, 0, 1, "Flux", "lm"},        {1, 0, 3, 0, "Fe", "mW"},      {0, 0, 3, 0, "Φe", "mW"},
        {0, 0, 4, 1, "辐射强度 Ie", "mW/Sr"}, {1, 0, 5, 0, "Le", "W/m2/Sr"}, {1, 0, 6, 0, "E", "lx"},
        {0, 0, 7, 1, "辐射照度 Ee", "W/m2"}, {1, 0, 1, 0, "I", "cd"},       {1, 0, 2, 0, "L", "cd/m2"},
        {1, 1, 0, 0, "L", ""},             {0, 1, 0, 1, "相对亮度 L", ""}, {1, 1, 2, 0, "", "kept"},
        {1, 0, 8, 0, "", "kept"},          {1, 0, -1, 0, "", "kept"},
    };
    for (const Case& c : cases) {
        g_bEnglish = c.english;
        // Preloaded to tell an untouched unit from one set to empty: a relative spectrum with code
        // 0 clears it, while an unknown code leaves it and returns an empty name.
        std::string unit = "kept";
        EXPECT_EQ(GetPhotoQuantityName(c.relative, c.code, &unit, c.longForm), c.name) << c.code;
        EXPECT_EQ(unit, c.unit) << c.code;
    }
    g_bEnglish = 1;
    EXPECT_EQ(GetPhotoQuantityTitle(0, 0, 0), "Flux(lm)");
    EXPECT_EQ(GetPhotoQuantityTitle(1, 0, 0), "L()");

    EXPECT_EQ(GetDistanceLabel(0.316f), "CIE A");
    EXPECT_EQ(GetDistanceLabel(0.1f), "CIE B");
    EXPECT_EQ(GetDistanceLabel(0.3160f), "CIE A");               // typed 0.3160: the same float
    // The named distances match on the exact float. This value also prints as 0.316 but is 1e-6
    // off, so it gets the metre text.
    EXPECT_EQ(GetDistanceLabel(0.31600001f + 1e-6f), "0.316 m");  // a different float
    EXPECT_EQ(GetDistanceLabel(1.5f), "1.500 m");                 // decimal point, not comma
}

TEST_F(SpecDataTest, ScotopicRatioOfIlluminantsAAndD65)
{
    CSpecData a = WithSpectrum(Illuminant("illuminant_A.csv", 0.1f), 380.0f, 0.1f);
    a.m_fPh = 100.0f;
    float value = 0, ratio = 0;
    ASSERT_EQ(a.GetScotopic(&value, &ratio), 1);
    EXPECT_NEAR(ratio, 1.41, 0.01);
    std::printf("S/P of illuminant A: %.4f\n", ratio);
    // The scotopic value is the ratio times m_fPh: a ratio of 1.41 with 100 gives 141.
    EXPECT_NEAR(value, ratio * 100.0f, 1e-3);

    CSpecData d65 = WithSpectrum(Illuminant("illuminant_D65.csv", 1.0f), 380.0f, 1.0f);
    ASSERT_EQ(d65.GetScotopic(&value, &ratio), 1);
    EXPECT_NEAR(ratio, 2.46, 0.02);
    std::printf("S/P of illuminant D65: %.4f\n", ratio);

    // A spectrum that starts above 380 nm, or none at all, gives no ratio.
    CSpecData late = WithSpectrum(std::vector<float>(4000, 1.0f), 380.1f, 0.1f);
    // 4000 points from 380.1 by 0.1 do reach 780, so the late start alone causes the refusal.
    EXPECT_EQ(late.GetScotopic(&value, &ratio), 0);
    CSpecData empty;
    EXPECT_EQ(empty.GetScotopic(&value, &ratio), 0);
}

TEST_F(SpecDataTest, ScotopicTableFilesThatDoNotFit)
{
    const fs::path p = Temp("v2.dat");
    // The announced count and the number of lines are separate, so that a file can contradict its
    // own heading. Wavelengths rise by 1 from first.
    auto write = [&](int announced, int lines, float first) {
        std::ofstream out(p);
        out << "NUM:" << announced << "\r\n";
        for (int i = 0; i < lines; ++i) out << first + i << " 0.5\r\n";
    };
    CSpecData d = WithSpectrum(std::vector<float>(401, 1.0f), 380.0f, 1.0f);
    float value, ratio;

    write(400, 400, 380);  // a table of 400 pairs is too short
    ASSERT_EQ(LoadScotopicTable(p.string()), 1);
    EXPECT_EQ(GetScotopicCount(), 400);
    // Loading accepts the short table; it is the calculation that refuses it.
    EXPECT_EQ(d.GetScotopic(&value, &ratio), 0);

    write(401, 401, 390);  // 401 pairs that do not reach 780 nm... and start late
    ASSERT_EQ(LoadScotopicTable(p.string()), 1);
    // These pairs run from 390 to 790 nm: the count is sufficient, but the table lacks 380 to 389.
    EXPECT_EQ(d.GetScotopic(&value, &ratio), 0);

    write(500, 500, 300);  // more than the table's room: 421 are kept
    ASSERT_EQ(LoadScotopicTable(p.string()), 1);
    EXPECT_EQ(GetScotopicCount(), 421);

    write(401, 300, 380);  // fewer lines than announced: refused, the previous table stays
    EXPECT_EQ(LoadScotopicTable(p.string()), 0);
    EXPECT_EQ(GetScotopicCount(), 421);
    EXPECT_EQ(LoadScotopicTable(p.string() + ".missing"), 0);

    fs::remove(p);
    // The table is global, so the shipped one must be back before another test uses it.
    ASSERT_EQ(LoadScotopicTable(std::string(ORVA_APPDIR) + "v_2.dat"), 1);
    EXPECT_EQ(GetScotopicCount(), 401);
}

TEST_F(SpecDataTest, SdcmStepsFromTheShippedEllipses)
{
    const auto& ellipses = g_ColorStandard.m_arSdcm;
    ASSERT_EQ(ellipses.size(), 6u);
    CSpecData d;
    // A point on the 5-step outline of F4000.
    const CSdcmEllipse& e = ellipses[2];
    const double phi = 41 * 0.01745328;
    // The root holds g11 cos² + 2 g12 sin cos + g22 sin², written with the double angle. One step
    // is 0.01 in this measure, so 0.05 puts the point five steps from the centre.
    const double r = 0.05 / std::sqrt((e.m_fg11 * (1 + std::cos(2 * phi)) + e.m_fg22 * (1 - std::cos(2 * phi))) * 0.5 +
                                      e.m_fg12 * std::sin(2 * phi));
    d.m_fx = static_cast<float>(e.m_fx + r * std::cos(phi));
    d.m_fy = static_cast<float>(e.m_fy + r * std::sin(phi));
    EXPECT_NEAR(d.GetSDCM(2), 5.0, 0.05);
    // Index == count: the smallest distance of all (here the same ellipse).
    float smallest = 1e9f;
    for (int k = 0; k < 6; ++k) smallest = std::min(smallest, d.GetSDCM(k));
    EXPECT_FLOAT_EQ(d.GetSDCM(6), smallest);
    d.m_fx = 0.3127f;
    d.m_fy = 0.3290f;
    EXPECT_FLOAT_EQ(d.GetSDCM(6), d.GetSDCM(0));  // D65 is nearest to F6500
    EXPECT_LT(d.GetSDCM(0), d.GetSDCM(1));
    // With six ellipses, 0 to 5 select one and 6 means the nearest; anything else gives 0.
    EXPECT_FLOAT_EQ(d.GetSDCM(7), 0.0f);
    EXPECT_FLOAT_EQ(d.GetSDCM(-1), 0.0f);
}

TEST_F(SpecDataTest, LineWidth)
{
    // A Gaussian line at 550 nm with FWHM 20 nm on a 0.1 nm grid.
    std::vector<float> v;
    for (int i = 0; i <= 4000; ++i) {
        const double w = 380.0 + 0.1 * i;
        // At 10 nm from the centre the exponent is -ln 2, so the value is one half and the full
        // width is 20 nm.
        v.push_back(static_cast<float>(std::exp(-4 * std::log(2.0) * std::pow((w - 550.0) / 20.0, 2))));
    }
    CSpecData d = WithSpectrum(v, 380.0f, 0.1f);
    float width = 0;
    // 552 nm is deliberately off the peak. Half of the value there would give about 20.4 nm,
    // outside the tolerance, so the half level has to come from the peak.
    ASSERT_EQ(d.GetLineWidth(552.0f, &width), 1);
    EXPECT_NEAR(width, 20.0, 0.25);
    EXPECT_EQ(d.GetLineWidth(380.0f, &width), 0);  // at the start of the range
    EXPECT_EQ(d.GetLineWidth(780.0f, &width), 0);

    // A line that runs into the edge of the spectrum: the walk stops at the edge.
    CSpecData edge = WithSpectrum({1.0f, 1.0f, 1.0f, 0.9f, 0.2f, 0.1f}, 500.0f, 1.0f);
    ASSERT_EQ(edge.GetLineWidth(501.0f, &width), 1);
    // From the edge at 500 to 503, the last point above one half, is 3 nm; the drop to 0.2 is not
    // interpolated.
    EXPECT_FLOAT_EQ(width, 3.0f);
    CSpecData flat = WithSpectrum({1.0f, 1.0f, 1.0f}, 500.0f, 1.0f);
    ASSERT_EQ(flat.GetLineWidth(501.0f, &width), 1);
    EXPECT_FLOAT_EQ(width, 2.0f);
}

TEST_F(SpecDataTest, TaperEndsUsesTheNearestGridPoint)
{
    // A 0.3 nm grid never hits start + 1 nm exactly: the nearest point (index 3) serves.
    std::vector<float> v(101);
    for (size_t i = 0; i < v.size(); ++i) v[i] = 0.5f + 0.001f * static_cast<float>(i);
    CSpecData d = WithSpectrum(v, 400.0f, 0.3f);
    d.TaperEnds(1.0f, 2.0f);
    // Index 3 is 400.9 nm, closer to 401 than index 4 at 401.2.
    const float o = v[3];
    EXPECT_FLOAT_EQ(d.m_arSpectrum[0], 0.6f * o);
    // The ramp rises from 0.6 of the reference to the full reference over 1 nm; 0.9 nm in, it has
    // reached 0.96 of it.
    EXPECT_NEAR(d.m_arSpectrum[3], 0.6f * o + 0.4f * o * 0.9f, 1e-5);
    // Index 97 is 429.1 nm, index 96 is 428.8.
    const float r = v[97];  // nearest to 430 - 1 nm
    EXPECT_NEAR(d.m_arSpectrum[100], r + (0.6f * r - r) * (430.0f - 429.0f) / 1.0f, 1e-5);
    EXPECT_FLOAT_EQ(d.m_arSpectrum[50], v[50]);

    // A value above the limit in a band, or a band too wide: nothing changes.
    CSpecData hot = WithSpectrum(v, 400.0f, 0.3f);
    hot.m_arSpectrum[1] = 5.0f;
    hot.TaperEnds(1.0f, 2.0f);
    EXPECT_FLOAT_EQ(hot.m_arSpectrum[0], v[0]);
    CSpecData wide = WithSpectrum(v, 400.0f, 0.3f);
    // Two bands of 15 nm would take up the whole 30 nm of the spectrum.
    wide.TaperEnds(15.0f, 2.0f);
    EXPECT_EQ(wide.m_arSpectrum, v);
    CSpecData empty;
    empty.TaperEnds(1.0f, 2.0f);
}

TEST_F(SpecDataTest, PhotometerHeadAndBandSum)
{
    SetSpecDataSettingsSource([] {
        SpecDataSettings s;
        s.bUseFluxLampSelfCal = 1;
        s.fFluxLampSelfCalK = 2.0f;
        return s;
    });
    CSpecData d = WithSpectrum({1.0f, 2.0f, 3.0f}, 500.0f, 1.0f);
    d.m_bPhValid = 1;
    d.m_fPh = 50.0f;
    d.m_fPhSpec = 0.0f;
    d.m_fRad = 10.0f;
    // m_fPhSpec is the divisor of the correction, so zero must leave the record as it is.
    d.ApplyPhotometerHead(0);  // no spectral value: nothing, also with the switch on
    EXPECT_FLOAT_EQ(d.m_fPh, 50.0f);
    EXPECT_FLOAT_EQ(d.m_fRad, 10.0f);
    d.m_fPhSpec = 100.0f;
    d.ApplyPhotometerHead(6);  // not the flux list
    EXPECT_FLOAT_EQ(d.m_fPhSpec, 100.0f);
    d.ApplyPhotometerHead(0);
    // The factor is 50 / 100 * 2 = 1, so the radiant value stays 10, while m_fPh doubles from 50
    // to 100.
    EXPECT_FLOAT_EQ(d.m_fRad, 10.0f * 50.0f / 100.0f * 2.0f);
    EXPECT_FLOAT_EQ(d.m_fPhSpec, 100.0f);
    EXPECT_FLOAT_EQ(d.m_fPh, 100.0f);

    d.m_fAbsK = 2.0f;
    // The end index is exclusive: points 0 and 1 are summed and scaled by m_fAbsK, giving 6.
    EXPECT_FLOAT_EQ(d.BandSum(0, 2), 2.0f * (1 + 2));
    EXPECT_FLOAT_EQ(d.BandSum(0, 99), 2.0f * 6);  // never past the spectrum
    EXPECT_FLOAT_EQ(d.BandSum(2, 2), 0.0f);
    EXPECT_FLOAT_EQ(d.BandSum(2, 1), 0.0f);
}

TEST_F(SpecDataTest, FluorescenceTexts)
{
    std::vector<float> v;
    for (int i = 0; i <= 400; ++i) {
        const float w = 380.0f + i;
        // A narrow peak at 450 nm and a hump at 560 nm with half its height but four times its
        // width, hence twice its area.
        v.push_back(std::exp(-std::pow((w - 450) / 10, 2)) + 0.5f * std::exp(-std::pow((w - 560) / 40, 2)));
    }
    CSpecData d = WithSpectrum(v, 380.0f, 1.0f);
    d.m_fRad = 100.0f;
    // Negative start values reveal whether a refused call wrote to its outputs.
    float photon = -1, ratio = -1, eff = -1;
    EXPECT_EQ(d.GetFluorescenceTexts(&photon, &ratio, &eff, 3), 0);
    EXPECT_FLOAT_EQ(photon, -1.0f);  // other list types touch nothing
    ASSERT_EQ(d.GetFluorescenceTexts(&photon, &ratio, &eff, 0), 1);
    EXPECT_GT(photon, 0.0f);
    EXPECT_GT(ratio, 0.5f);
    // Missing electrical data does not fail the call; the efficiency is just reported as 0.
    EXPECT_FLOAT_EQ(eff, 0.0f);  // no electrical values
    d.m_bElecValid = 1;
    d.m_fU = 3.0f;
    d.m_fI = 0.35f;
    ASSERT_EQ(d.GetFluorescenceTexts(&photon, &ratio, &eff, 6), 1);
    EXPECT_GT(eff, 0.0f);
    CSpecData narrow = WithSpectrum(v, 390.0f, 1.0f);
    // The same values shifted to 390..790 nm no longer cover 380, so the call is refused.
    EXPECT_EQ(narrow.GetFluorescenceTexts(&photon, &ratio, &eff, 0), 0);
}

// Stands in for the correction record: ApplySelfAbsorption works with it through these member
// names. The arrays start zeroed, and each has room for 4001 points.
struct FakeSelfCorrect {
    int m_nTestNum = 0;
    float m_fTestWL[4001] = {}, m_fTestValue[4001] = {};
    int m_nStdNum = 0;
    float m_fStdWL[4001] = {}, m_fStdValue[4001] = {};
};

TEST_F(SpecDataTest, SelfAbsorption)
{
    auto rec = std::make_unique<FakeSelfCorrect>();
    for (int i = 0; i < 41; ++i) {
        rec->m_fStdWL[i] = rec->m_fTestWL[i] = 380.0f + 10.0f * i;
        rec->m_fStdValue[i] = 2.0f;
        rec->m_fTestValue[i] = 3.0f;  // test / standard = 1.5 everywhere
    }
    CSpecData d = WithSpectrum(std::vector<float>(401, 1.0f), 380.0f, 1.0f);
    d.m_fPh = d.m_fPhSpec = d.m_fRad = d.m_fAbsK = 10.0f;

    rec->m_nStdNum = 41;
    rec->m_nTestNum = 10;  // fewer than 11 points
    // Both curves need at least 11 points; the standard's 41 do not make up for the test's 10.
    EXPECT_EQ(d.ApplySelfAbsorption(*rec), 0);
    EXPECT_FLOAT_EQ(d.m_fPh, 10.0f);

    rec->m_nTestNum = 41;
    ASSERT_EQ(d.ApplySelfAbsorption(*rec), 1);
    // A constant ratio of 1.5 scales the totals alike, from 10 to 15.
    EXPECT_NEAR(d.m_fPh, 15.0f, 1e-3);
    EXPECT_NEAR(d.m_fPhSpec, 15.0f, 1e-3);
    EXPECT_NEAR(d.m_fRad, 15.0f, 1e-3);
    EXPECT_NEAR(d.m_fAbsK, 15.0f, 1e-3);

    // Counts from a file beyond the tables' room are cut to the room.
    rec->m_nStdNum = 1000000;
    d.m_fPh = 10.0f;
    // Only success is checked here, because the standard's entries after the first 41 are zeros.
    EXPECT_EQ(d.ApplySelfAbsorption(*rec), 1);
    CSpecData late = WithSpectrum(std::vector<float>(401, 1.0f), 381.0f, 1.0f);
    // A spectrum starting at 381 nm is refused, although its step and point count match the
    // accepted one.
    EXPECT_EQ(late.ApplySelfAbsorption(*rec), 0);
}

}  // namespace
