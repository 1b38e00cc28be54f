// Stray-light matrices, wide-band and red-filter tables, "CAL\Crro.pas".
#include "StrayLight.h"
#include "fixture.h"
#include "platform/textfile.h"

namespace {

// Writes n numbers counting up from first, eight to a line. "%e" keeps seven digits, enough for
// 1048575 to survive exactly, so a test can tell from a value which position in the file it came
// from.
std::string Numbers(size_t n, float first) {
    std::string s;
    s.reserve(n * 14);
    for (size_t i = 0; i < n; ++i) s += platform::FormatC("%e%c", first + float(i), (i % 8 == 7) ? '\n' : ' ');
    return s;
}

// The table always has room for kDmatSize squared values, but a smaller matrix is packed at the
// front without gaps. With 1024 pixels the last value lands at index 1048575 and the next entry
// stays 0.
TEST_F(EngFilesTest, MatrixOfThePixelCountLoadsInFileOrder) {
    eng->m_nPixNum = 1024;
    Write("cal/Dmat1.dat", Numbers(1024 * 1024, 0));
    ASSERT_EQ(eng->ReadDmat1(), 1);
    EXPECT_EQ(eng->m_bDmat1, 1);
    ASSERT_EQ(g_fDmat1.size(), size_t(kDmatSize) * kDmatSize);
    EXPECT_FLOAT_EQ(g_fDmat1[1048575], 1048575);
    EXPECT_FLOAT_EQ(g_fDmat1[1048576], 0);
    EXPECT_EQ(eng->ReadDmat2(), 0);  // missing: level 1 uses the first matrix
    EXPECT_EQ(eng->m_bDmat2, 0);
}

// A refused file clears m_bDmat1 but leaves the numbers of the last good one, so the flag must be
// checked before the table is used.
TEST_F(EngFilesTest, MatricesThatDoNotFitAreRefusedAndThePreviousStays) {
    eng->m_nPixNum = 4;
    Write("cal/Dmat1.dat", Numbers(16, 1));
    ASSERT_EQ(eng->ReadDmat1(), 1);
    struct Case {
        int pixels;
        std::string text;
    } cases[] = {
        {4, Numbers(15, 100)},                 // ends early
        {4, Numbers(8, 100) + " x " + Numbers(8, 100)},  // not a number
        {4096, Numbers(16, 100)},              // more pixels than the matrix holds
        {0, ""},
    };
    for (const auto& c : cases) {
        eng->m_nPixNum = c.pixels;
        Write("cal/Dmat1.dat", c.text);
        EXPECT_EQ(eng->ReadDmat1(), 0);
        EXPECT_EQ(eng->m_bDmat1, 0);
        // The good file ended in 16 and the refused ones count from 100, so old and new values
        // cannot be confused.
        EXPECT_FLOAT_EQ(g_fDmat1[15], 16);
    }
    eng->m_nPixNum = 4;
    // Signs and a capital E are accepted, and the two numbers beyond the 16 needed are ignored.
    Write("cal/Dmat1.dat", "+1.5e+00 -2E-1 3 4\n5 6 7 8 9 10 11 12 13 14 15 16 99 99\n");
    ASSERT_EQ(eng->ReadDmat1(), 1);
    EXPECT_FLOAT_EQ(g_fDmat1[0], 1.5f);
    EXPECT_FLOAT_EQ(g_fDmat1[1], -0.2f);
}

TEST_F(EngFilesTest, WideBandAndRedFilterTables) {
    Write("cal/WideBandTest.dat", Numbers(4096, 0));
    Write("cal/RedFilter.dat", Numbers(2048, 0));
    ASSERT_EQ(eng->ReadWideBandTest(), 1);
    EXPECT_EQ(eng->m_bWideBand, 1);
    // The file holds four columns per row, each with its own table. Row 1 of the third is number 1
    // * 4 + 2 = 6, and row 1023 of the fourth is 4095.
    EXPECT_FLOAT_EQ(g_fWideBand3[1], 6);
    EXPECT_FLOAT_EQ(g_fWideBand4[1023], 4095);
    ASSERT_EQ(eng->ReadRedFilter(), 1);
    EXPECT_FLOAT_EQ(g_fRedFilter[1023][1], 2047);
    Write("cal/WideBandTest.dat", Numbers(4095, 7));
    EXPECT_EQ(eng->ReadWideBandTest(), 0);
    EXPECT_EQ(eng->m_bWideBand, 0);
    // One number short, the file is refused. Had it been taken over, this entry would be 7 + 6 =
    // 13.
    EXPECT_FLOAT_EQ(g_fWideBand3[1], 6);
    Write("cal/DmatIR.dat", Numbers(1024 * 1024, 2));
    eng->m_nPixNum = 2048;  // the infrared matrix is always 1024 x 1024
    ASSERT_EQ(eng->ReadDmatIR(), 1);
    EXPECT_FLOAT_EQ(g_fDmatIR[1024 * 1024 - 1], 1024 * 1024 + 1);
}

// Only the exact word ON switches a correction on. The third case follows one that left stray
// light at 1, so its 0 shows that "on" switches it off again.
TEST_F(EngFilesTest, CorrectionSwitches) {
    struct Case {
        const char* text;
        int stray, bw;
    } cases[] = {{"CRROECT:OFF\r\nBW:ON\r\n", 0, 1}, {"CRROECT:ON\nBW:OFF\n", 1, 0}, {"CRROECT:on\n", 0, 0}};
    for (const auto& c : cases) {
        Write("cal/Crro.pas", c.text);
        EXPECT_EQ(eng->ReadCorrectOption(dir + "CAL\\Crro.pas"), 1);
        EXPECT_EQ(eng->m_bStrayLight, c.stray) << c.text;
        EXPECT_EQ(g_bBW, c.bw) << c.text;
    }
    EXPECT_EQ(eng->ReadCorrectOption(dir + "CAL\\none.pas"), 0);
    EXPECT_EQ(eng->m_bStrayLight, 0);
}

}  // namespace
