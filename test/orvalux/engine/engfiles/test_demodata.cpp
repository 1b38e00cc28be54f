// The demo instrument shipped in the program directory loads without a single
// message and gives a coherent instrument: 1024 pixels on 380 to 780 nm, the
// response of the demo white LED, neutral photometer factors, the head's four
// filter segments.
#include <algorithm>

#include "OptionFiles.h"
#include "fixture.h"

namespace {

TEST_F(EngFilesTest, ShippedDemoInstrumentLoadsSilently) {
    g_strAppPath = ORVA_APPDIR;
    ASSERT_EQ(eng->ReadSetDat(g_strAppPath + "cal\\set.dat"), 1);
    eng->ReadSettings();  // empty profile
    EXPECT_EQ(eng->m_strSpecType, "ORVA2000_V1_USB");
    EXPECT_EQ(eng->m_iBinMode, 1);
    EXPECT_EQ(eng->m_iBin, 0);
    EXPECT_EQ(eng->ReadGainCal(g_strAppPath + "CAL\\FluxK.dat"), 1);
    EXPECT_EQ(eng->ReadPhoCal(g_strAppPath + "CAL\\Pho.cal"), 1);
    EXPECT_EQ(eng->ReadTmpCal(g_strAppPath), 1);
    EXPECT_EQ(eng->LoadStdLines(g_strAppPath + "WL.dat"), 1);
    EXPECT_EQ(eng->LoadSpectralCal(), 1);
    // The scale is rebuilt and "temp.wl" written in the program directory: keep
    // the test's own copy of that file out of the shipped folder.
    g_strAppPath = dir;
    std::filesystem::create_directories(dir + "cal");
    for (const char* f : {"wavecor.dat", "wavecor_0.dat", "Color.dat"})
        std::filesystem::copy_file(std::string(ORVA_APPDIR) + "cal/" + f, dir + "cal/" + f);
    eng->LoadWavecor();
    EXPECT_TRUE(messages.empty()) << messages.front();

    EXPECT_EQ(eng->m_nPixNum, 1024);
    EXPECT_NEAR(eng->m_dPixWL[0], 380, 1e-3);
    EXPECT_NEAR(eng->m_dPixWL[1023], 780, 1e-2);
    // The response peaks at the blue chip near 450 nm.
    const float* top = std::max_element(eng->m_fCal, eng->m_fCal + 4001);
    EXPECT_GT(*top, 0.0f);
    EXPECT_NEAR(380.0 + 0.1 * double(top - eng->m_fCal), 450.0, 3.0);
    EXPECT_FLOAT_EQ(eng->m_fCalWL1, 380);
    EXPECT_FLOAT_EQ(eng->m_fCalWL2, 780);
    EXPECT_FLOAT_EQ(eng->m_fFluxK[0], 1);
    EXPECT_FLOAT_EQ(eng->m_fK12, 10);
    EXPECT_FLOAT_EQ(eng->m_fZero[0], 0);
    const int start[] = {0, 251, 501, 751}, end[] = {250, 500, 750, 1023};
    EXPECT_EQ(eng->m_nModeColor2, 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(eng->m_HeadSeg.m_iSegStart[i], start[i]) << i;
        EXPECT_EQ(eng->m_HeadSeg.m_iSegEnd[i], end[i]) << i;
    }
    ASSERT_GE(eng->m_arLineWL.size(), 30u);
    EXPECT_EQ(eng->m_arLineName.front(), "Hg");
    EXPECT_FLOAT_EQ(eng->m_arLineWL[9], 546.074f);
    EXPECT_EQ(eng->m_arLineName.back(), "Ar");
}

TEST_F(EngFilesTest, ShippedSetDatIsWhatTheEngineWrites) {
    ASSERT_EQ(eng->ReadSetDat(std::string(ORVA_APPDIR) + "cal/set.dat"), 1);
    ASSERT_EQ(eng->WriteSetDat(dir + "cal/set.dat"), 1);
    std::ifstream in(std::string(ORVA_APPDIR) + "cal/set.dat", std::ios::binary);
    EXPECT_EQ(Read("cal/set.dat"), std::string(std::istreambuf_iterator<char>(in), {}));
}

}  // namespace
