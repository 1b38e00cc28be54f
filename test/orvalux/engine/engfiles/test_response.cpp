// Spectral response files, the ultraviolet table, "CAL\Att_K.dat", the
// standard-lamp data and the phosphor correction.
#include <cmath>

#include "fixture.h"
#include "platform/textfile.h"

namespace {

// Each row sets the selection fields and compares the whole path, so folder, prefix and level
// suffix are checked together. List 3 gives the folder CAL_003 and list 12 gives CAL_012, padded
// to three digits, while list 0 adds no folder. Bin 3 in mode 1 ends in "3" and bin 9 in mode 0
// ends in "32": the last level, followed by the 2 that the mode 0 names end in.
TEST_F(EngFilesTest, ResponseFilePathFollowsTheSelection) {
    struct Case {
        int bin, mode, batt, iatt, lamp, testType, seleL, list, hlk;
        const char* rel;
    } cases[] = {
        {2, 0, 0, 0, 0, 4, 1, 3, 0, "Cal\\CAL_003\\Li_L2_Stad_ONE2.cal"},
        {0, 0, 0, 0, 0, 1, 0, 0, 0, "Cal\\Li_Stad_FULL2.cal"},
        {3, 1, 0, 0, 1, 2, 0, 0, 0, "Cal\\Ph_LX_Stad_3.cal"},
        {1, 1, 1, 0, 0, 3, 0, 0, 0, "Cal\\Li_I_Stad_A1.cal"},
        {2, 0, 1, 2, 0, 1, 0, 12, 0, "Cal\\CAL_012\\Li_Stad_B2.cal"},
        {3, 0, 1, 2, 0, 1, 0, 0, 1, "Cal\\Li_Stad_TEN2.cal"},
        {0, 2, 0, 0, 0, 1, 0, 0, 1, "Cal\\Li_Stad_TEN.cal"},
        {9, 0, 0, 0, 0, 1, 0, 0, 0, "Cal\\Li_Stad_32.cal"},  // a level the table has not: the last one
    };
    for (const auto& c : cases) {
        eng->m_iBin = c.bin;
        eng->m_iMode = c.mode;
        eng->m_bBATT = c.batt;
        eng->m_iIATT = c.iatt;
        eng->m_iLamp = c.lamp;
        eng->m_iTestType = c.testType;
        eng->m_iSeleL = c.seleL;
        eng->m_iListCalSele = c.list;
        // A global, not an engine field. With it on, both rows name TEN whatever the bin and
        // attenuator fields say: bin 3 with batt 1 and iatt 2 still gives TEN2.
        g_bUseHLK = c.hlk;
        EXPECT_EQ(eng->SpectralCalPath(), dir + c.rel);
    }
}

// Builds a response file as text: time heading, range and step, name, one flux pair, then one line
// per wavelength. Values climb by 1 per line, so results can be worked out by hand: 380 to 780 nm
// in 1 nm steps runs from 2 to 402.
std::string Stad(float wl1, float wl2, float step, const std::string& name, float value = 2.0f) {
    std::string s = "2856K Time:150.00\n" + platform::FormatC("%.1f %.1f %.3f\n", wl1, wl2, step) + name +
                    "\n1000.000  0.500000000\n";
    // Adds 1 for the end point and 0.5 to round, since the cast truncates. From 380 to 380.3f in
    // steps of 0.1 the quotient is about 2.9999, and the sum of about 4.4999 still gives 4 points.
    int n = int((wl2 - wl1) / step + 1.5);
    for (int i = 0; i < n; ++i) s += platform::FormatC("%.1f %.4e\n", wl1 + i * step, value + i);
    return Crlf(s);
}

// The 1 nm file is interpolated, so index i stands for 380 + i / 10 nm. Index 5 is 380.5 nm,
// halfway between 2 and 3, hence 2.5; index 4000 is 780 nm, the last line.
TEST_F(EngFilesTest, ResponseFileIsResampledOntoTheTenthNanometreGrid) {
    Write("cal/Li_Stad_FULL2.cal", Stad(380, 780, 1.0f, "Std lamp  A 2856K"));
    eng->m_iBin = 0;
    ASSERT_EQ(eng->ReadStdLampFile(eng->SpectralCalPath()), 1);
    EXPECT_EQ(eng->m_strCalName, "Std lamp  A 2856K");
    EXPECT_FLOAT_EQ(eng->m_fStep, 0.1f);
    EXPECT_FLOAT_EQ(eng->m_fCalTime, 150);
    EXPECT_FLOAT_EQ(eng->m_fStaFlux[0], 1000);
    EXPECT_FLOAT_EQ(eng->m_fFluxK[0], 0.5f);
    EXPECT_FLOAT_EQ(eng->m_fCal[0], 2);
    EXPECT_NEAR(eng->m_fCal[5], 2.5f, 1e-4);
    EXPECT_NEAR(eng->m_fCal[4000], 402, 1e-3);
    // Written back it has 4001 lines at 0.1 nm and reads back the same.
    ASSERT_EQ(eng->WriteStdLampFile(dir + "cal/back.cal"), 1);
    // A second engine reads the file back, so the values compared cannot be left over from the
    // first one.
    auto r = std::make_unique<CSpecEngine>();
    ASSERT_EQ(r->ReadStdLampFile(dir + "cal/back.cal"), 1);
    EXPECT_EQ(r->m_strCalName, eng->m_strCalName);
    EXPECT_NEAR(r->m_fCal[4000], 402, 1e-2);
    EXPECT_NEAR(r->m_fCal[1234], eng->m_fCal[1234], 1e-3);

    // A blank name line must still use up its place. r holds the earlier name here, so the empty
    // result shows that it was replaced, and the flux pair after it stays in step.
    Write("cal/empty.cal", Stad(380, 780, 1.0f, ""));
    ASSERT_EQ(r->ReadStdLampFile(dir + "cal/empty.cal"), 1);
    EXPECT_EQ(r->m_strCalName, "");
    EXPECT_FLOAT_EQ(r->m_fFluxK[0], 0.5f);
}

TEST_F(EngFilesTest, MalformedResponseFilesKeepThePreviousTable) {
    const std::string good = Stad(380, 780, 1.0f, "n");
    const std::string cases[] = {
        good.substr(0, good.size() / 2),            // pairs missing
        Stad(200, 1400, 0.1f, "n").substr(0, 200),  // a range of 12002 points
        Crlf("2856K Time:1\n380 780 0\nn\n1 1\n380 1\n"),  // step 0
        Crlf("2856K Time:1\n780 380 1\nn\n1 1\n380 1\n"),
        Crlf("Time:1\n380 780 1\nn\n1 1\n"),
        Crlf("2856K Time:1\nnan 780 1\nn\n1 1\n"),
        "",
    };
    // One engine serves all cases and starts with the default table of 1 and no name. A reader
    // that stored values before it had checked the file could leave a mark here and on the cases
    // after it.
    for (const auto& text : cases) {
        Write("cal/bad.cal", text);
        EXPECT_EQ(eng->ReadStdLampFile(dir + "cal/bad.cal"), 0) << text.substr(0, 60);
        EXPECT_EQ(eng->m_fCal[100], 1.0f);
        EXPECT_EQ(eng->m_strCalName, "");
    }
}

TEST_F(EngFilesTest, LoadSpectralCalReportsAMissingFileAndReturnsTheFluxResult) {
    eng->m_iBin = 0;
    EXPECT_EQ(eng->LoadSpectralCal(), 0);
    // ASSERT ends the test if the count is off, which keeps the index below inside the vector.
    // Only the first message has its text compared.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], "Can not find the cal file!\n" + dir + "Cal\\Li_Stad_FULL2.cal");
    messages.clear();
    Write("cal/Li_Stad_FULL2.cal", Stad(380, 780, 1.0f, "n"));
    Write("cal/Flux.cal", "Flux:\nStaFlux:5\n");
    EXPECT_EQ(eng->LoadSpectralCal(), 1);
    EXPECT_TRUE(messages.empty());
}

// Each pair in Att_K.dat scales one table entry by second / first, and the 2.0 in the heading
// divides the calibration time. So 4 becomes 4 * 1 / 2 = 2, 6 becomes 6 * 3 / 1 = 18, and 150
// becomes 75.
TEST_F(EngFilesTest, HighLowGainAppliesTheAttenuationRatioOnce) {
    g_bUseHLK = 1;
    eng->m_iBin = 0;
    Write("cal/Li_Stad_TEN2.cal", Stad(380, 380.3f, 0.1f, "n", 4.0f));  // 4, 5, 6, 7
    Write("cal/Flux.cal", "Flux:\n");
    EXPECT_EQ(eng->LoadSpectralCal(), 0);  // no Att_K.dat
    Write("cal/Att_K.dat", "4 1.0 2.0\n2 1\n0 1\n1 3\n1 1\n");
    EXPECT_EQ(eng->LoadSpectralCal(), 1);
    EXPECT_FLOAT_EQ(eng->m_fCalTime, 75);
    EXPECT_FLOAT_EQ(eng->m_fCal[0], 2);
    EXPECT_FLOAT_EQ(eng->m_fCal[1], 0);  // first column 0 at this point
    EXPECT_FLOAT_EQ(eng->m_fCal[2], 18);
    // A ratio that would divide by zero, or a count the table cannot hold, is refused.
    for (const char* bad : {"4 1.0 0\n1 1\n1 1\n1 1\n1 1\n", "4 1.0 -2\n", "12002 1 1\n", "-1 1 1\n", "4 1 1\n1 1\n"}) {
        Write("cal/Att_K.dat", bad);
        EXPECT_EQ(eng->ReadAttK(), 0) << bad;
        EXPECT_EQ(eng->LoadSpectralCal(), 0) << bad;
        // The 2.0 comes from the good file read earlier. The bad headings carry 0, -2 or 1 in that
        // place, so a refused heading was not kept.
        EXPECT_FLOAT_EQ(eng->m_fAttK2, 2.0f);
    }
    // A response file that cannot be read keeps its table, which is not attenuated twice.
    Write("cal/Att_K.dat", "4 1.0 2.0\n2 1\n0 1\n1 3\n1 1\n");
    EXPECT_EQ(eng->LoadSpectralCal(), 1);
    std::filesystem::remove(dir + "cal/Li_Stad_TEN2.cal");
    EXPECT_EQ(eng->LoadSpectralCal(), 1);
    // Applying the ratio a second time would give 18 * 3 = 54 here and 37.5 for the time. The load
    // still returns 1, because the result follows the flux file and not the response file.
    EXPECT_FLOAT_EQ(eng->m_fCal[2], 18);
    EXPECT_FLOAT_EQ(eng->m_fCalTime, 75);
}

TEST_F(EngFilesTest, UltravioletTableRoundTripsAndIsBounded) {
    eng->m_fCalUVTime = 20;
    eng->m_fCalUVWL1 = 200;
    eng->m_fCalUVWL2 = 210;
    eng->m_fStep = 1;
    eng->m_strCalUVName = "UV lamp";
    for (int i = 0; i < 11; ++i) eng->m_fCalUV[i] = 0.5f * i;
    ASSERT_EQ(eng->WriteUVCal(dir + "cal/Li_Stad_FULL_U.cal"), 1);
    eng->m_fWL1 = 200;
    eng->m_iBin = 0;
    Write("cal/Li_Stad_FULL2.cal", Stad(380, 780, 10.0f, "n"));
    auto r = std::make_unique<CSpecEngine>();
    r->m_fWL1 = 200;
    r->m_iBin = 0;
    Write("cal/Flux.cal", "Flux:\n");
    // This load reads the response file and the ultraviolet table. The response is resampled to
    // 0.1 nm, so the step of 1 expected below is the one from the ultraviolet header.
    r->LoadSpectralCal();
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(r->m_strCalUVName, "UV lamp");
    EXPECT_FLOAT_EQ(r->m_fCalUV[10], 5);
    EXPECT_FLOAT_EQ(r->m_fStep, 1);
    Write("cal/Li_Stad_FULL_U.cal", "Time:1\n200 2000 0.5\nn\n200 1\n");  // 3601 points
    EXPECT_EQ(r->ReadUVCal(dir + "cal/Li_Stad_FULL_U.cal"), 0);
    EXPECT_FLOAT_EQ(r->m_fCalUV[10], 5);

    // A range finer than the file's decimals: the values written are the ones
    // the header as written announces, so the file reads back.
    for (auto [wl1, step] : {std::pair{200.04f, 1.0f}, std::pair{200.0f, 0.10202f}}) {
        // The number of points must follow from the rounded header. With a step kept to three
        // decimals, 200 / 0.102 rounds to 1961 intervals, while 200 / 0.10202 rounds to 1960, and
        // the file would end one pair short.
        eng->m_fCalUVWL1 = wl1;
        eng->m_fCalUVWL2 = 400;
        eng->m_fStep = step;
        ASSERT_EQ(eng->WriteUVCal(dir + "cal/Li_Stad_FULL_U.cal"), 1);
        EXPECT_EQ(r->ReadUVCal(dir + "cal/Li_Stad_FULL_U.cal"), 1) << wl1 << " " << step;
    }
}

TEST_F(EngFilesTest, StandardLampDataChecksItsUnit) {
    Write("lamp.dat", "Model:FEL SN:A12\nVoltage:120.0V Current:8.0A\nDistance:0.5m  Uint:W/nm\n380 2.0\n390 3.0\n0 0\n400 9\n");
    EXPECT_EQ(eng->ReadStdLampData(dir + "lamp.dat", 0), 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Lamp Files unit error, unit must :uW/cm2/nm\n\n" + dir + "lamp.dat");
    // The data is loaded even though the unit was refused. The "0 0" line ends the list, so the
    // 400 nm line is not counted.
    EXPECT_EQ(eng->m_Lamp.m_nLampNum, 2);
    EXPECT_EQ(eng->m_Lamp.m_iLampType, 1);
    EXPECT_DOUBLE_EQ(eng->m_Lamp.m_dLampValue[1], 0.03);
    EXPECT_FLOAT_EQ(eng->m_fLampVoltage, 120);
    EXPECT_FLOAT_EQ(eng->m_fLampDistance, 0.5f);
    // With 1 as the second argument the same unit is accepted and 3.0 is stored as it stands; with
    // 0 it was stored times 0.01.
    EXPECT_EQ(eng->ReadStdLampData(dir + "lamp.dat", 1), 1);
    EXPECT_DOUBLE_EQ(eng->m_Lamp.m_dLampValue[1], 3.0);
    // A missing file returns 0 without a message, so the count stays at 1.
    EXPECT_EQ(eng->ReadStdLampData(dir + "none.dat", 1), 0);
    EXPECT_EQ(messages.size(), 1u);
}

TEST_F(EngFilesTest, PhosphorCorrectionStaysInsideTheSpectrum) {
    std::vector<float> s(60);
    for (int i = 0; i < 60; ++i) s[size_t(i)] = 1.0f + float(i % 7);
    std::vector<float> orig = s;
    eng->CorrectPhosphor(s.data(), 470, 1, 60);  // starts above 460 nm
    EXPECT_EQ(s, orig);
    // A blue peak at 450 nm, a valley at 480 nm, a phosphor band above; a
    // spectrum shorter than the 500 points the valley search looks at.
    std::vector<float> w(100);
    for (int i = 0; i < 100; ++i) {
        float wl = 400 + 2.0f * i;
        w[size_t(i)] = 10 * std::exp(-(wl - 450) * (wl - 450) / 50) + 5 * std::exp(-(wl - 560) * (wl - 560) / 2000);
    }
    eng->CorrectPhosphor(w.data(), 400, 2, 100);
    for (float v : w) EXPECT_GE(v, 0);
    EXPECT_FLOAT_EQ(w[0], 0);
    // Index 25 is 400 + 2 * 25 = 450 nm, where the input is about 10. Index 80 is 560 nm, the top
    // of the phosphor band, where it is 5.
    EXPECT_LT(w[25], 1.0f);  // the blue peak is gone
    EXPECT_GT(w[80], 4.0f);  // the phosphor band stays
}

}  // namespace
