// Talvex's head wrapper and spectral engine on a fake head: the wheel and its
// waits, the gain modes and averaging, the files the engine reads, the signal
// check, the photometer's ranges, and the spectrum calculation against a
// calculation of its own.
#include "engine_fixture.h"

#include "StrayLight.h"



TEST_F(EngineTest, WheelMovesOnlyWhenNeededWithItsPause) {
    talvex::COrvaHead& head = eng->m_TalvexHead;
    ASSERT_EQ(head.SeleColor(3, 0), 1);
    ASSERT_EQ(head.SeleColor(3, 0), 1);  // known to stand there: no move
    EXPECT_EQ(fake.sele, (std::vector<std::pair<int, int>>{{3, 0}}));
    EXPECT_EQ(waits, std::vector<int>{200});
    // Filters 0 and 1 are driven with homing first, then moved.
    ASSERT_EQ(head.SeleColor(0, 0), 1);
    EXPECT_EQ(fake.sele, (std::vector<std::pair<int, int>>{{3, 0}, {0, 1}, {0, 0}}));
    // A homing move is one move, and forgets the position.
    ASSERT_EQ(head.SeleColor(0, 1), 1);
    EXPECT_EQ(g_iOrvaFilter, -1);
    EXPECT_EQ(fake.sele.back(), std::make_pair(0, 1));
    EXPECT_EQ(waits, (std::vector<int>{200, 200, 200}));
}

TEST_F(EngineTest, GainModesTimesAndAveraging) {
    talvex::COrvaHead& head = eng->m_TalvexHead;
    std::vector<float> px(kMaxPix);
    int sat = 0;
    // Sensitivity index to the head's gain mode: CCD mode 64, then the others.
    const int want[2][4] = {{3, 1, 2, 2}, {3, 1, 0, 2}};
    for (int ccd : {64, 128})
        for (int index = 0; index < 4; ++index) {
            fake.samples.clear();
            ASSERT_EQ(head.Sample(ccd, 0, index, 10.6f, px.data(), 2, &sat), 1);
            EXPECT_EQ(fake.samples[0], (std::vector<int>{2, ccd == 64 ? 0 : 1, want[ccd == 64 ? 0 : 1][index], 11}));
        }
    fake.samples.clear();
    EXPECT_EQ(head.Sample(128, 0, 4, 10, px.data(), 0, &sat), 0);
    EXPECT_TRUE(fake.samples.empty());

    // Four scans averaged; the scan grows with each call.
    int call = 0;
    fake.counts = [&call](int) { return float(1000 * ++call); };
    ASSERT_EQ(head.SampleAverage(128, 0, 1, 10, 4, px.data(), 0, &sat, 0), 1);
    EXPECT_FLOAT_EQ(px[500], 2500.0f);
    EXPECT_TRUE(fake.sele.empty());
    // With the filter switch: sampling mode 1 without trigger does nothing;
    // otherwise filter 1 first, and a failed move fails.
    fake.samples.clear();
    EXPECT_EQ(head.SampleAverage(128, 1, 1, 10, 4, px.data(), 0, &sat, 1), 1);
    EXPECT_TRUE(fake.samples.empty());
    ASSERT_EQ(head.SampleAverage(128, 0, 1, 10, 1, px.data(), 0, &sat, 1), 1);
    EXPECT_EQ(fake.sele.back(), std::make_pair(1, 0));
    g_iOrvaFilter = 3;
    fake.failSele = 1;
    EXPECT_EQ(head.SampleAverage(128, 0, 1, 10, 1, px.data(), 0, &sat, 1), 0);
}

TEST_F(EngineTest, ResponseFileByBinModeAndTestType) {
    const std::string response = "2856K Time:100\n380 780 1\nlamp\n100.0  2.5\n";
    std::string rows;
    for (int w = 380; w <= 780; ++w) rows += std::to_string(w) + " 1\n";
    const struct {
        int bin, mode, testType;
        const char* file;
    } cases[] = {
        {0, 0, 1, "Li_Stad_FULL2.cal"}, {1, 0, 1, "Li_Stad_TEN2.cal"}, {2, 0, 1, "Li_Stad_ONE2.cal"},
        {3, 0, 1, "Li_Stad_32.cal"},    {0, 1, 1, "Li_Stad_FULL.cal"}, {1, 1, 1, "Li_Stad_TEN.cal"},
        {2, 1, 1, "Li_Stad_ONE.cal"},   {3, 1, 1, "Li_Stad_3.cal"},    {0, 0, 2, "Li_LX_Stad_FULL2.cal"},
        {1, 1, 3, "Li_I_Stad_TEN.cal"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        fs::remove_all(m_dir + "cal");
        Write(std::string("cal/") + c.file, response + rows);
        eng->m_iBin = c.bin;
        eng->m_iMode = c.mode;
        eng->m_iTestType = c.testType;
        m_messages.clear();
        EXPECT_EQ(eng->LoadSpectralCal(), 1);
        EXPECT_TRUE(m_messages.empty());
        EXPECT_EQ(eng->m_fFluxK[0], 2.5f);
    }
    // Missing: the message names the file; a step of 0 or a range beyond any
    // table is refused like a missing file and leaves the response as it was.
    eng->m_iBin = 1, eng->m_iMode = 0, eng->m_iTestType = 1;
    m_messages.clear();
    EXPECT_EQ(eng->LoadSpectralCal(), 0);
    EXPECT_EQ(m_messages.back(), "Can not find the cal file!\n" + m_dir + "Cal\\Li_Stad_TEN2.cal");
    for (const char* range : {"380 780 0\n", "0 1e9 0.1\n", "780 380 1\n"}) {
        Write("cal/Li_Stad_TEN2.cal", std::string("2856K Time:100\n") + range + "lamp\n1.0  9.5\n380 1\n");
        EXPECT_EQ(eng->ReadStdLampFile(m_dir + "cal/Li_Stad_TEN2.cal"), 0) << range;
    }
    EXPECT_EQ(eng->m_fFluxK[0], 2.5f);
}

TEST_F(EngineTest, SettingsAndFluxFiles) {
    Write("cal/set.dat",
          "Set\nMODE           :VRN3000_V2\nSN.            :0712345\nDark           :1000\n"
          "OverK          :0.95\nWLK            :0.1\nWL             :390-770\nIntTime        :2-30000\n"
          "BIN MODE       :2\nCCD MODE       :64\nEDITION        :V3\n"
          "NAME           :other name\nCAL_SMALL_AD   :5nm 200\n");
    g_fWL1 = 300;
    g_fCalSmallAD = 7;
    eng->m_iBin = 3;
    ASSERT_EQ(eng->ReadSetDat(m_dir + "cal\\set.dat"), 1);
    EXPECT_EQ(eng->m_strSpecType, "VRN3000_V2");
    EXPECT_EQ(eng->m_iDark, 1000);
    EXPECT_EQ(eng->m_fWL1, 390.0f);
    EXPECT_EQ(eng->m_iBin, 0);         // not below BIN MODE
    EXPECT_EQ(eng->m_iBaudRate, 9600);  // no BAUDRATE line
    EXPECT_EQ(eng->m_strSpecName, "VRN3000_V2");
    EXPECT_EQ(g_fCalSmallAD, 7.0f);  // lines after BAUDRATE are not Talvex's
    EXPECT_EQ(g_fWL1, 300.0f);       // and the record range is not clamped
    g_fWL1 = 380;

    // A missing flux file: the defaults, the message without the path, still 1.
    fs::remove(m_dir + "cal/Flux.cal");
    eng->m_fFluxK[1] = 7;
    EXPECT_EQ(eng->ReadFluxCal(m_dir + "CAL\\Flux.cal"), 1);
    EXPECT_EQ(eng->m_fFluxK[1], 1.0f);
    EXPECT_EQ(eng->m_fStaFlux[2], 100.0f);
    EXPECT_EQ(m_messages.back(), "Open the file 'Flux.cal' fail!");
}

TEST_F(EngineTest, WavelengthFiles) {
    // BIN 2 without its own file: the common one, without a message.
    fs::remove(m_dir + "cal/wavecor_2.dat");
    Wavecor("cal/wavecor.dat", 380.0, 0.4);
    eng->m_iBin = 2;
    EXPECT_EQ(eng->LoadWavecor(), 1);
    EXPECT_TRUE(m_messages.empty());
    EXPECT_NEAR(eng->m_dPixWL[1], 380.4, 1e-5);
    EXPECT_TRUE(fs::exists(m_dir + "temp.wl"));
    EXPECT_EQ(eng->UpdatePixelWL(), 1);  // 380 .. 789.2 nm covers 380 .. 780
    Wavecor("cal/wavecor_6.dat", 380.0, 0.39);
    eng->m_iMode = 1;  // wavecor_<BIN + 4>
    EXPECT_EQ(eng->LoadWavecor(), 1);
    EXPECT_EQ(eng->UpdatePixelWL(), 0);  // ends at 778.97 nm
    // No wavelength file, or no colour file: 0.
    fs::remove(m_dir + "cal/Color.dat");
    EXPECT_EQ(eng->LoadWavecor(), 0);
    for (const char* f : {"cal/wavecor.dat", "cal/wavecor_6.dat"}) fs::remove(m_dir + f);
    EXPECT_EQ(eng->LoadWavecor(), 0);
    EXPECT_EQ(m_messages.back(), "Can not find wavecor.dat!");
}

TEST_F(EngineTest, SignalCheckSequences) {
    Wavecor("cal/wavecor.dat", 380.0, 0.4);
    fs::remove(m_dir + "cal/wavecor_1.dat");
    float time = 0;
    // 75000 counts at 100 ms: 100, 80, 64 ms until the peak is at most
    // OverK x 65000, accepted above 45500; the wheel at filter 1 first.
    fake.counts = [](int ms) { return 750.0f * float(ms); };
    ASSERT_EQ(eng->CheckSignal(&time, 10000, 0, 0), 1);
    EXPECT_EQ(time, 64.0f);
    std::vector<int> times;
    for (const auto& s : fake.samples) times.push_back(s[3]);
    EXPECT_EQ(times, (std::vector<int>{100, 80, 64}));
    EXPECT_EQ(fake.sele, (std::vector<std::pair<int, int>>{{1, 1}, {1, 0}}));

    // 30000 counts at 100 ms over a dark level of 1000: next
    // (0.9 x 0.92 x 65536 - 1000) x 100 / 29000, 184 ms.
    fake.samples.clear();
    eng->m_iDark = 1000;
    fake.counts = [](int ms) { return 300.0f * float(ms); };
    ASSERT_EQ(eng->CheckSignal(&time, 10000, 0, 0), 1);
    EXPECT_EQ(time, 184.0f);
    EXPECT_EQ(fake.samples.back()[3], 184);

    // Too strong even at 2 ms at the highest sensitivity; too weak at the limit.
    eng->m_iBin = 0;
    fake.counts = [](int) { return 65000.0f; };
    EXPECT_EQ(eng->CheckSignal(&time, 10000, 0, 0), 0);
    EXPECT_EQ(m_messages.back(), "Signal too strong!");
    EXPECT_EQ(fake.samples.back()[3], 2);
    fake.counts = [](int) { return 2000.0f; };
    EXPECT_EQ(eng->CheckSignal(&time, 500, 0, 0), 0);
    EXPECT_EQ(m_messages.back(), "Signal is too weak!");
}

TEST_F(EngineTest, PhotometerRangesAndGains) {
    eng->m_fZero[0] = 100, eng->m_fZero[1] = 200, eng->m_fZero[2] = 300, eng->m_fZero[3] = 400;
    eng->m_fK12 = eng->m_fK23 = eng->m_fK34 = 10;
    eng->m_fFluxK[1] = 2;
    eng->m_fModeFluxK2 = 0;  // taken as 1
    const float readings[4] = {60000, 30000, 10000, 60000};
    fake.ph = [&readings](int range) { return readings[range]; };
    const struct {
        int start;
        float value;
    } cases[] = {
        {0, (30000 - 200) * 2.0f},            // 60000 at range 0: one up
        {2, (10000 - 300) * 10 * 2.0f},       // stands at range 2, times K23
        {3, (60000 - 400) * 100 * 2.0f},      // the top range stands, times K23 x K34
    };
    for (const auto& c : cases) {
        g_iPhRange = g_iPhRangeLast = c.start;
        float ad = 0, value = 0;
        ASSERT_EQ(eng->SamplePhAutoRange(&ad, &value), 1);
        EXPECT_FLOAT_EQ(value, c.value) << c.start;
    }
    // Below 4000 at range 1 goes down to range 0, divided by K12.
    const float low[4] = {20000, 3000, 0, 0};
    fake.ph = [&low](int range) { return low[range]; };
    g_iPhRange = g_iPhRangeLast = 1;
    float ad = 0, value = 0;
    ASSERT_EQ(eng->SamplePhAutoRange(&ad, &value), 1);
    EXPECT_FLOAT_EQ(value, (20000 - 100) / 10.0f * 2.0f);
    // A fixed range of the options: one reading at range 1, no gain applied.
    g_nPhRange = 2;
    fake.phRanges.clear();
    fake.ph = [](int) { return 60000.0f; };
    ASSERT_EQ(eng->SamplePhAutoRange(&ad, &value), 1);
    for (int r : fake.phRanges) EXPECT_EQ(r, 1);
    EXPECT_FLOAT_EQ(value, (60000 - 200) * 2.0f);
}

TEST_F(EngineTest, DarkScanBehindFilterZero) {
    Wavecor("cal/wavecor.dat", 380.0, 0.4);
    fake.counts = [](int) { return 1234.0f; };
    eng->m_fAD[500] = 42;
    ASSERT_EQ(eng->SampleDark(50, 1), 1);
    EXPECT_FLOAT_EQ(eng->m_fDark[500], 1234.0f);
    EXPECT_EQ(eng->m_fAD[500], 42.0f);  // the raw spectrum stays
    EXPECT_EQ(fake.sele, (std::vector<std::pair<int, int>>{{0, 1}, {0, 0}, {1, 1}, {1, 0}}));
    EXPECT_TRUE(fs::exists(m_dir + "dark.dat"));
    // A failed scan leaves the wheel at filter 0.
    fake.failSample = 1;
    EXPECT_EQ(eng->SampleDark(50, 1), 0);
    EXPECT_EQ(g_iOrvaFilter, 0);
}
