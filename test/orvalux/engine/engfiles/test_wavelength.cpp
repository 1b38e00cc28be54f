// The wavelength scale, "temp.wl", "CAL\Color.dat", "WL.dat" and line centres.
#include "WavelengthScale.h"
#include "fixture.h"
#include "platform/textfile.h"

namespace {

// Checks how a spectrometer engine builds its pixel-to-wavelength scale from polynomial or table
// files, and how it reads colour segments, standard lamp lines and line centres. The fixture tests
// put small files in the program directory, call a loader or writer, then compare return codes,
// engine fields, output files and recorded messages. The text built here holds two chosen
// coefficients, two zeros and a name line, so a test can tell by name or by wavelength which file
// was taken. The refusal tests expect earlier values to stay in place.
std::string Poly(double c0, double c1, const std::string& name) {
    return platform::FormatC("%e %e %e %e\r\n", c0, c1, 0.0, 0.0) + name + "\r\n\r\n\r\nSN.:1\r\nVER:\r\nEPROM:\r\nDriver:\r\n";
}

// The number in a file name is bin + 4 x mode: bin 2 in mode 1 looks for 6, bin 1 in mode 1 for 5.
// A numbered C2_ table goes first, even when a viewing position is set. Then come the polynomials,
// where a file with the Angle_Pos prefix beats its plain namesake and the numbered file beats the
// unnumbered one.
TEST_F(EngFilesTest, WavelengthFileSearchOrder) {
    const std::string table = "WLCOR\nPixN=1024\n   400.000   100.0\n   500.000   300.0\n-1 -1\n";
    struct Case {
        int bin, mode, angle;
        std::vector<std::pair<std::string, std::string>> files;
        const char* name;  // the polynomial's name line, or "table"
        int useTable;
    } cases[] = {
        {2, 1, 0, {{"cal/C2_wavecor_6.dat", table}, {"cal/wavecor_6.dat", Poly(300, 1, "six")}, {"cal/wavecor.dat", Poly(300, 1, "plain")}}, "table", 1},
        {2, 1, 0, {{"cal/C2_wavecor_6.dat", "WLCOX\n" + table}, {"cal/wavecor_6.dat", Poly(300, 1, "six")}}, "six", 0},
        {2, 1, 0, {{"cal/wavecor_2.dat", Poly(300, 1, "two")}, {"cal/wavecor.dat", Poly(300, 1, "plain")}}, "plain", 0},
        {2, 0, 0, {{"cal/wavecor_2.dat", Poly(300, 1, "two")}, {"cal/wavecor.dat", Poly(300, 1, "plain")}}, "two", 0},
        {1, 1, 3, {{"cal/wavecor_5.dat", Poly(300, 1, "plain5")}, {"cal/Angle_Pos3_wavecor_5.dat", Poly(300, 1, "angle five")}}, "angle five", 0},
        {1, 1, 3, {{"cal/wavecor.dat", Poly(300, 1, "plain")}, {"cal/Angle_Pos3_wavecor.dat", Poly(300, 1, "angle plain")}}, "angle plain", 0},
        {1, 1, 3, {{"cal/C2_wavecor_5.dat", table}, {"cal/Angle_Pos3_wavecor.dat", Poly(300, 1, "angle plain")}}, "table", 1},
    };
    // In the second case the table does not open with WLCOR, and the search moves on to
    // wavecor_6.dat. In the third, wavecor_2.dat belongs to mode 0, so mode 1 passes over it and
    // takes the unnumbered file.
    for (const auto& c : cases) {
        // Files of the previous case would otherwise stay and could win the search.
        std::filesystem::remove_all(dir + "cal");
        for (const auto& [rel, text] : c.files) Write(rel, text);
        // A new engine per case keeps the table flag and name of an earlier load from satisfying
        // the checks.
        auto e = std::make_unique<CSpecEngine>();
        e->m_iBin = c.bin;
        e->m_iMode = c.mode;
        e->m_iAnglePos = c.angle;
        e->LoadWavecor();
        EXPECT_EQ(e->m_bUseWLCor, c.useTable) << c.name;
        if (!c.useTable) {
            EXPECT_EQ(e->m_strWavecorName, c.name);
        }
        // Falling back from a refused table to a polynomial is silent; a message is due when the
        // whole search fails.
        EXPECT_TRUE(messages.empty()) << c.name;
    }
}

TEST_F(EngFilesTest, NoWavelengthFileKeepsTheScaleAndSaysSo) {
    Write("cal/wavecor.dat", Poly(300, 0.5, "first"));
    eng->m_iBin = 0;
    eng->LoadWavecor();
    // 300 + 0.5 x 10 = 305, which must still hold after the failed load below.
    EXPECT_DOUBLE_EQ(eng->m_dPixWL[10], 305);
    std::filesystem::remove(dir + "cal/wavecor.dat");
    Write("cal/wavecor_0.dat", "garbage\n");  // not a polynomial file: refused like a missing one
    eng->LoadWavecor();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Can not find wavecor.dat!");
    EXPECT_DOUBLE_EQ(eng->m_dPixWL[10], 305);
    EXPECT_EQ(eng->m_strWavecorName, "first");
}

TEST_F(EngFilesTest, PixelWavelengthsFromPolynomialAndTable) {
    // The step is chosen so that pixel 0 lies at 380 nm and pixel 1023 at 780 nm. The file carries
    // six decimals of the coefficient, hence the wider tolerance at the far end.
    Write("cal/wavecor.dat", Poly(380, 400.0 / 1023.0, "demo"));
    // The file was written under "cal/" and is asked for as "Cal\", so the read also depends on
    // the path being matched without regard to case or slash direction.
    ASSERT_EQ(eng->ReadWlCorr(dir + "Cal\\wavecor.dat"), 1);
    EXPECT_NEAR(eng->m_dPixWL[0], 380, 1e-4);
    EXPECT_NEAR(eng->m_dPixWL[1023], 780, 1e-3);
    EXPECT_EQ(eng->m_iPixIndex[700], 700);
    std::vector<std::string> lines;
    std::ifstream in(dir + "temp.wl");
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    ASSERT_EQ(lines.size(), 1024u);
    // The columns are pixel, wavelength and the step from the previous pixel, which is 0 for the
    // first. getline removes the line feed, so the carriage return stays visible.
    EXPECT_EQ(lines[0], "   0  380.000    0.000\r");
    EXPECT_EQ(lines[1], "   1  380.391    0.391\r");

    // Each row is a wavelength followed by its pixel, and -1 -1 ends the list. Both intervals rise
    // by 100 nm over 200 pixels, or 0.5 nm per pixel.
    Write("cal/C2_wavecor_0.dat", "WLCOR\nPixN=2048\n   400.000   100.0\n   500.000   300.0\n   600.000   500.0\n-1 -1\n");
    ASSERT_EQ(eng->ReadWLCorTable(dir + "Cal\\C2_wavecor_0.dat"), 1);
    EXPECT_EQ(eng->m_nPixNum, 2048);
    // Pixel 200 is halfway between 100 and 300, giving 450 nm. Pixel 2047 is 1547 pixels past the
    // last point: 600 + 773.5 = 1373.5 nm.
    EXPECT_NEAR(eng->m_dPixWL[200], 450, 1e-4);
    EXPECT_NEAR(eng->m_dPixWL[0], 350, 1e-4);     // extrapolated from the first interval
    EXPECT_NEAR(eng->m_dPixWL[2047], 1373.5, 1e-2);  // and from the last
    EXPECT_NEAR(eng->PixelToWL(1000), 850, 1e-3);
    const std::string wlTable = Read("temp.wl");
    // Loading the table writes temp.wl anew with one line per pixel, replacing the 1024 lines of
    // the polynomial.
    EXPECT_EQ(std::count(wlTable.begin(), wlTable.end(), '\n'), 2048);
}

TEST_F(EngFilesTest, TablesOutsideTheScaleLimitsAreRefused) {
    std::string many = "WLCOR\nPixN=1024\n";
    // These 101 points end at pixel 1010, inside the 1024 declared, so the pixel positions
    // themselves are in range.
    for (int i = 1; i <= 101; ++i) many += std::to_string(300 + i) + " " + std::to_string(i * 10) + "\n";
    const char* bad[] = {"WLCOR\nPixN=1024\n400 100\n-1 -1\n", "WLCOR\nPixN=5000\n400 100\n500 200\n",
                         "WLCOR\nPixN=0\n400 100\n500 200\n", "WLCOR\n"};
    // The other texts give a single point, which has no interval to interpolate in, a pixel count
    // of 5000 or 0, and a header with nothing after it.
    for (const std::string& text : {many, std::string(bad[0]), std::string(bad[1]), std::string(bad[2]), std::string(bad[3])}) {
        Write("cal/C2.dat", text);
        EXPECT_EQ(eng->ReadWLCorTable(dir + "cal/C2.dat"), 0);
        EXPECT_EQ(eng->m_bUseWLCor, 0);
        // The pixel count named in a refused file must not reach the engine, since the current
        // scale still has 1024 pixels.
        EXPECT_EQ(eng->m_nPixNum, 1024);
    }
}

TEST_F(EngFilesTest, PolynomialFilesAreWrittenUnderTheViewingPosition) {
    eng->m_dWLCoef[0] = 200;
    eng->m_dWLCoef[1] = 0.5;
    eng->m_strWavecorName = "cal_2024";
    eng->m_iAnglePos = 3;
    eng->m_iBin = 1;
    eng->m_iMode = 1;
    ASSERT_EQ(eng->SaveWavecor(), 1);
    // One save writes the numbered and the unnumbered file, both with the position prefix, so the
    // calibration without a position is not overwritten.
    EXPECT_TRUE(Exists("cal/Angle_Pos3_wavecor_5.dat"));
    EXPECT_TRUE(Exists("cal/Angle_Pos3_wavecor.dat"));
    EXPECT_FALSE(Exists("cal/wavecor.dat"));
    EXPECT_EQ(Read("cal/Angle_Pos3_wavecor.dat"),
              Crlf("2.000000e+02 5.000000e-01 0.000000e+00 0.000000e+00\ncal_2024\n\n\nSN.:0612001\nVER:\nEPROM:\nDriver:\n"));
    auto r = std::make_unique<CSpecEngine>();
    r->m_iAnglePos = 3;
    // The caller passes the plain name; with position 3 set, the reader finds the prefixed file,
    // as no plain one exists here.
    ASSERT_EQ(r->ReadWlCorr(dir + "Cal\\wavecor.dat"), 1);
    EXPECT_DOUBLE_EQ(r->m_dWLCoef[1], 0.5);
    EXPECT_EQ(r->m_strWavecorName, "cal_2024");
}

TEST_F(EngFilesTest, ColorDatBoundariesAndSegments) {
    Write("cal/wavecor.dat", Poly(200, 1, "lin"));  // pixel p at 200 + p nm
    eng->ReadWlCorr(dir + "cal/wavecor.dat");
    eng->m_fWL1 = 200;
    eng->m_fWL2 = 1100;
    Write("cal/Color.dat", "Color:2\n450.0\n600.0\nMode Color1:2\n0 1\n1 6\nMode Color2:3\n0 1 200 380.5\n1 3 380 600\n2 7 600 900\n");
    ASSERT_EQ(eng->ReadColorDat(dir + "CAL\\Color.dat"), 1);
    EXPECT_EQ(eng->m_iColor, 4);
    // The file lists 450 and 600; the reader adds 360 and 780 as outer boundaries, making four.
    EXPECT_EQ(std::vector<float>(eng->m_fColorWL, eng->m_fColorWL + 4), (std::vector<float>{360, 450, 600, 780}));
    EXPECT_EQ(eng->m_iModeColor1[1], 6);
    EXPECT_EQ(eng->m_nModeColor2, 3);
    EXPECT_EQ(eng->m_iModeColor2[2], 7);
    EXPECT_EQ(eng->m_HeadSeg.m_iSegStart[0], 0);
    // 380.5 nm falls at pixel 180.5 and the segment ends at 181. The next one starts at 182,
    // although its own 380 nm would be pixel 180, so segments never share a pixel.
    EXPECT_EQ(eng->m_HeadSeg.m_iSegEnd[0], 181);
    EXPECT_EQ(eng->m_HeadSeg.m_iSegStart[1], 182);
    EXPECT_EQ(eng->m_HeadSeg.m_iSegEnd[1], 400);
    // 900 nm would be pixel 700, but the last segment is carried on to the last pixel of the
    // detector.
    EXPECT_EQ(eng->m_HeadSeg.m_iSegEnd[2], 1023);
}

TEST_F(EngFilesTest, MalformedColorDatLeavesTheSegmentsAlone) {
    eng->m_fWL2 = 1100;
    // The faults are counts out of range, a row fewer than announced and misspelt headings. Some
    // come late in the text, after valid parts, so the reader must not store values as it goes.
    const char* cases[] = {
        "Color:11\n",
        "Color:-1\n",
        "Color:10\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\nMode Color1:0\nMode Color2:0\n",  // 780 makes it 11
        "Color:1\n450\nMode Color1:11\n",
        "Color:1\n450\nMode Color1:1\n0 1\nMode Color2:2\n0 1 200 400\n",
        "Color:1\n450\nMode Color1:1\n0 1\nMode Colour2:1\n0 1 200 400\n",
        "Colour:1\n450\n",
    };
    for (const char* text : cases) {
        Write("cal/Color.dat", text);
        EXPECT_EQ(eng->ReadColorDat(dir + "CAL\\Color.dat"), 0) << text;
        EXPECT_EQ(eng->m_iColor, 0);
        EXPECT_EQ(eng->m_nModeColor2, 0);
        EXPECT_EQ(eng->m_HeadSeg.m_iSegEnd[0], 250);
    }
}

TEST_F(EngFilesTest, StandardLinesInTheInterfaceLanguage) {
    Write("WL.dat", "SOURCE:2\n\n\xB9\xAF\xB5\xC6 Hg\n3\n404.656\n435.833 546.074\nAr Ar\n1\n763.511\n");
    g_bEnglish = 0;
    ASSERT_EQ(eng->LoadStdLines(dir + "WL.dat"), 1);
    ASSERT_EQ(eng->m_arLineWL.size(), 4u);
    // Names are kept per line, not per lamp: entries 0 to 2 belong to the first lamp and entry 3
    // to the second. The name line holds the Chinese name first and the English one second, and
    // g_bEnglish picks between them at load time.
    EXPECT_EQ(eng->m_arLineName[0], "汞灯");
    EXPECT_FLOAT_EQ(eng->m_arLineWL[2], 546.074f);
    g_bEnglish = 1;
    ASSERT_EQ(eng->LoadStdLines(dir + "WL.dat"), 1);
    EXPECT_EQ(eng->m_arLineName[1], "Hg");
    // These announce more lamps or lines than follow, an enormous or a negative count, or use a
    // wrong keyword.
    for (const char* bad : {"SOURCE:2\n\nHg Hg\n1\n404\n", "SOURCE:1\n\nHg Hg\n99999999\n1\n", "SOURCE:1\n\nHg Hg\n3\n1\n2\n",
                            "SOURCE:-1\n", "SOURCES:1\n"}) {
        Write("WL.dat", bad);
        EXPECT_EQ(eng->LoadStdLines(dir + "WL.dat"), 0) << bad;
        // Still four after two good loads, so a load replaces the list instead of adding to it,
        // and a refused one leaves it whole.
        EXPECT_EQ(eng->m_arLineWL.size(), 4u);
    }
    EXPECT_EQ(eng->LoadStdLines(dir + "none.dat"), 0);
}

TEST(EngFilesLineCenter, FindsTheCentreAndWidth) {
    const float wl[] = {500, 501, 502, 503, 504, 505, 506};
    const float v[] = {0, 1, 2, 3, 2, 1, 0};
    float width = -1;
    EXPECT_EQ(FindLineCenter(wl, v, 7, 500, 506, &width, 0.5f), 3);
    EXPECT_FLOAT_EQ(width, 0.4f);
    // Reset so that the check after the next call can show that the width was not written.
    width = -1;
    EXPECT_EQ(FindLineCenter(wl, v, 7, 500, 506, &width, 0.2f), 3);
    EXPECT_FLOAT_EQ(width, -1);  // no width below level 0.3
    // With no peak, or with no points at all, the result is 0.
    const float flat[] = {0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(FindLineCenter(wl, flat, 7, 500, 506, &width, 0.5f), 0);
    EXPECT_EQ(FindLineCenter(wl, v, 0, 500, 506, &width, 0.5f), 0);
}

}  // namespace
