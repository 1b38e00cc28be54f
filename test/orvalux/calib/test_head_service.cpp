// The head's instrument number, the thermistor calculator, "CAL\TMP.dat",
// and the range ratios with their refusals and "Cal\FluxK.dat".
#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "calib/HeadService.h"
#include "calib/RangeRatios.h"
#include "calib_env.h"
#include "platform/textfile.h"
#include "testsupport/fixture.h"

using namespace calib;

namespace {

// Checks the head's small conversions and the calibration files by writing into a scratch folder
// and comparing exact text or reading the values back. The plain tests need no folder; those on
// this fixture share an engine and its environment, built on the scratch folder once the base has
// made it and taken down in reverse order. The German locale uses a decimal comma, so expected
// texts with a point show that the number formatting does not follow the locale.
class HeadServiceTest : public testsupport::ScratchTest {
protected:
    void SetUp() override {
        ScratchTest::SetUp();
        env.SetUp(m_dir);
        setlocale(LC_ALL, "de_DE.UTF-8");
    }
    void TearDown() override {
        setlocale(LC_ALL, "C");
        env.TearDown();
        ScratchTest::TearDown();
    }
    CalibEnv env;
};

}  // namespace

TEST(InstrumentNumber, SevenPrintableCharactersAndTheRecord) {
    struct Case {
        const char* text;
        bool ok;
    } cases[] = {{"0910001", true}, {"A-12 %x", true},  {"091000", false},   {"09100012", false},
                 {"", false},       {"0910\t01", false}, {"09\x7f" "0001", false}, {"０９１", false}};
    // The 0x7f case is split into two literals because a hex escape would otherwise swallow the
    // digits after it. The last case is three full-width digits, nine bytes in UTF-8 and none of
    // them ASCII.
    for (const Case& c : cases) EXPECT_EQ(IsInstrumentNumber(c.text), c.ok) << c.text;

    // All eight bytes are used and no zero ends them, so the reader has to stop after seven by
    // itself.
    const char full[8] = {'0', '9', '1', '0', '0', '0', '1', 5};
    EXPECT_EQ(InstrumentNumberOf(full), "0910001") << "the baud code is no part of the number";
    // The first zero byte ends the number: the C and 7 behind it are dropped.
    const char shortRec[8] = {'A', 'B', 0, 'C', '7', 0, 0, 3};
    EXPECT_EQ(InstrumentNumberOf(shortRec), "AB");
    EXPECT_EQ(InstrumentNumberOf("\0\0\0\0\0\0\0\x05"), "");

    const int rates[] = {2400, 4800, 9600, 19200, 38400, 115200, 115200, 115200};
    // Index 5 is the last with a rate of its own; 6 and -1 lie outside the list and fall back to
    // 115200.
    const int indices[] = {0, 1, 2, 3, 4, 5, 6, -1};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(BaudRateOfIndex(indices[i]), rates[i]) << indices[i];
}

TEST_F(HeadServiceTest, ThermistorCalculator) {
    const ThermistorTable table;
    EXPECT_NEAR(table.Temperature(50.0), 25.0, 1e-9);
    EXPECT_EQ(platform::FormatC("%.2f", table.Temperature(50.0)), "25.00");
    EXPECT_LT(table.Temperature(200.0), 0.0) << "beyond the cold end: extended along the first segment";
    EXPECT_GT(table.Temperature(1.0), 149.9) << "beyond the hot end";

    ASSERT_TRUE(table.Write(m_dir + "CalcTMP.dat"));
    const std::vector<std::string> lines = env.Lines("CalcTMP.dat");
    ASSERT_EQ(lines.size(), 1501u);
    EXPECT_EQ(lines[0], "R T");
    EXPECT_EQ(lines[251], platform::FormatC("%10.6f %10.6f", 50.0, 25.0));

    // A log up to its -1 line, and one without it up to its end.
    env.Write("log.txt", "0\t1\n16384\t2\n-1\t0\n30000\t3\n");
    // The return value counts the converted lines: the -1 line and the 30000 after it are neither
    // counted nor written.
    EXPECT_EQ(table.ConvertLog(m_dir + "log.txt", m_dir + "log.txt_2.txt"), 2);
    const std::vector<std::string> out = env.Lines("log.txt_2.txt");
    ASSERT_EQ(out.size(), 2u);
    // The expected resistance for the raw value 16384: about 12.500 / (2.5 - 1.250) = 10.0. The
    // same float constants are used so that the printed temperature agrees to the last digit.
    const double r = 16384 * 0.000762951f / (2.5f - 16384 * 0.0000762951f);
    EXPECT_EQ(out[1], platform::FormatC("%f\t%f\t%f", 16384.0, 2.0, table.Temperature(r)));
    env.Write("nomark.txt", "100\t1\n200\t2\n");
    EXPECT_EQ(table.ConvertLog(m_dir + "nomark.txt", m_dir + "nomark.txt_2.txt"), 2);
    // A missing input gives -1, which keeps it apart from a log with no lines to convert.
    EXPECT_EQ(table.ConvertLog(m_dir + "missing.txt", m_dir + "x_2.txt"), -1);
}

TEST_F(HeadServiceTest, TemperatureReferencePoints) {
    const float r[3] = {1.0f, 1.15f, 1.2f};
    const int ad[3] = {20000, 30000, 40000};
    // One decimal is kept, and 1.15f lies just under 1.15, so it is written as 1.1.
    ASSERT_TRUE(WriteTmpCal(m_dir + "cal/TMP.dat", r, ad));
    EXPECT_EQ(env.Read("cal/TMP.dat"), "R1:1.0 AD1:20000\r\nR2:1.1 AD2:30000\r\nR3:1.2 AD3:40000\r\n");
    ASSERT_EQ(env.eng->ReadTmpCal(m_dir), 1);
    EXPECT_EQ(env.eng->m_iTmpAD[2], 40000);
    // A folder with the file's name makes opening it for writing fail without any change of access
    // rights.
    std::filesystem::create_directories(m_dir + "blocked/TMP.dat");
    EXPECT_FALSE(WriteTmpCal(m_dir + "blocked/TMP.dat", r, ad)) << "a folder in the file's place";
}

TEST(RangeRatio, ComputedRatiosAndRefusals) {
    struct Case {
        float adLo, zLo, iLo, adHi, zHi, iHi;
        RatioCheck check;
        float k;
    } cases[] = {
        {1100, 100, 1, 200, 100, 2, RatioCheck::Ok, 20.0f},          // (1000 x 2) / (100 x 1)
        {100, 100, 1, 500, 100, 1, RatioCheck::Ok, 1.0f},            // the lower range reads its zero
        {1100, 100, 1, 100, 100, 1, RatioCheck::ZeroDenominator, 0},  // the upper range reads its zero
        {1100, 100, 0, 300, 100, 1, RatioCheck::ZeroDenominator, 0},  // no input on the lower range
        {1100, 100, 1, 300, 100, 0, RatioCheck::NotPositive, 0},      // no input on the upper range
        {50, 100, 1, 300, 100, 1, RatioCheck::NotPositive, 0},        // below the zero
    };
    // The ratio is (adLo - zLo) x iHi over (adHi - zHi) x iLo. A lower reading equal to its zero
    // gives 1 instead of a refusal, while a numerator made 0 by iHi is refused. k is compared for
    // accepted rows only.
    for (const Case& c : cases) {
        const Ratio r = InputRatio(c.adLo, c.zLo, c.iLo, c.adHi, c.zHi, c.iHi);
        EXPECT_EQ(r.check, c.check) << c.adLo << " " << c.iLo << " " << c.adHi << " " << c.iHi;
        if (c.check == RatioCheck::Ok) {
            EXPECT_FLOAT_EQ(r.k, c.k);
        }
    }
    // Without input values the ratio is the plain quotient, 5000 / 500 = 10. Here a lower reading
    // at its zero is refused, unlike in InputRatio.
    EXPECT_FLOAT_EQ(ReadingRatio(5100, 100, 600, 100).k, 10.0f);
    EXPECT_EQ(ReadingRatio(5100, 100, 100, 100).check, RatioCheck::ZeroDenominator);
    EXPECT_EQ(ReadingRatio(100, 100, 600, 100).check, RatioCheck::NotPositive);
    // Infinity is above 0, so a test of the sign alone would let it through.
    EXPECT_EQ(CheckRatio(std::numeric_limits<float>::infinity()), RatioCheck::NotPositive);
    EXPECT_EQ(RatioMessage(1, RatioCheck::ZeroDenominator, 1), "K23: the denominator is 0; the ratio was not taken.");
}

TEST_F(HeadServiceTest, GainsRefusedOrStoredAndWrittenWholeByTheEngine) {
    CSpecEngine& e = *env.eng;
    const float zeros[4] = {120.5f, -3.0f, 0.0f, 17.0f};
    // One bad ratio in the middle refuses the whole set: the good neighbours and the zeros must
    // not be stored either.
    const float bad[3] = {10.0f, 0.0f, 10.0f};
    EXPECT_FALSE(ApplyGains(e, zeros, bad, 1));
    EXPECT_EQ(m_messages.back(), "K23: a ratio must be a number above 0; nothing was saved.");
    EXPECT_EQ(e.m_fK23, 10.0f);
    EXPECT_EQ(e.m_fZero[0], 0.0f) << "nothing changed";

    const float good[3] = {9.5f, 11.25f, 8.0f};
    ASSERT_TRUE(ApplyGains(e, zeros, good, 1));
    EXPECT_EQ(e.m_fZero[0], 120.5f);
    EXPECT_EQ(e.m_fZero[1], 0.0f) << "a zero not above 0 is 0";
    e.m_fCorrectAD = 12345.0f;
    e.m_fCorrectK = 0.25f;
    e.m_strVer = "V1";
    e.m_strEprom = "E1";
    e.m_strDriver = "D1";
    // The percent sign in the number must reach the file as it is; used as a format string it
    // would be taken for a conversion.
    ASSERT_EQ(e.SaveGainCal("AB%dC"), 1);
    const std::vector<std::string> lines = env.Lines("cal/FluxK.dat");
    const std::vector<std::string> want = {"Zero1:120.500000", "Zero2:  0.000000", "Zero3:  0.000000",
                                           "Zero4: 17.000000", "K12:  9.500000",    "K23: 11.250000",
                                           "K34:  8.000000",   "",                  "correct:AD=12345.000000  k=0.250000",
                                           "",                 "",                  "SN.:AB%dC",
                                           "VER:V1",           "EPROM:E1",          "Driver:D1"};
    EXPECT_EQ(lines, want);
    // A fresh engine holds none of the values set above, so what it shows must come from the file.
    CSpecEngine back;
    ASSERT_EQ(back.ReadGainCal(m_dir + "cal/FluxK.dat"), 1);
    EXPECT_EQ(back.m_fK23, 11.25f);
    EXPECT_EQ(back.m_fCorrectAD, 12345.0f);
}
