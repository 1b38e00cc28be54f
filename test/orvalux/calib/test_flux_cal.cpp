// Flux calibration on the simulated photometer: the calibration reading's
// automatic range, the zeros, the factor and its refusals, the multi-group
// window's gain file and settings.
#include <gtest/gtest.h>

#include <clocale>
#include <fstream>
#include <regex>

#include "AppGlobals.h"
#include "calib/FluxCal.h"
#include "calib_env.h"
#include "flux_head.h"
#include "platform/profile.h"
#include "testsupport/fixture.h"

using namespace calib;

namespace {

// Tests the calibration arithmetic and its files without a window. A scripted photometer feeds
// CalibrationReading and ZeroRanges, whose reading, range and zeros then go into HeadFactor; the
// factor functions are also called directly with limit values. The range in use lives in the
// globals g_iPhRange and g_iPhRangeLast, which carry over from one call to the next, so a test
// that depends on the starting range sets them first.
class FluxCalTest : public testsupport::ScratchTest {
protected:
    void SetUp() override {
        ScratchTest::SetUp();
        env.SetUp(m_dir);
        head.SetUp(*env.eng);
        // German number format uses a decimal comma, so the texts with points expected below show
        // that files and settings do not follow the locale. Where this locale is not installed,
        // setlocale changes nothing.
        setlocale(LC_ALL, "de_DE.UTF-8");
    }
    void TearDown() override {
        // The locale belongs to the whole process and would otherwise reach the tests that follow.
        setlocale(LC_ALL, "C");
        head.TearDown();
        env.TearDown();
        ScratchTest::TearDown();
    }
    CalibEnv env;
    FluxHeadEnv head;
};

TEST_F(FluxCalTest, CalibrationReadingFindsItsRange) {
    // Each deque holds what one range answers, read after read. A leading 9 does not count: {9,
    // 52000, 52001} averages 52000.5 from the last two, just above the 52000 that may stay, so
    // range 2 takes over with 30000.
    struct Case {
        const char* what;
        int start;
        std::deque<int> r0, r1, r2, r3;
        // False where no range settles: in the last case 60000 sends range 1 up, and 3000 sends
        // range 2 back down. The two values after it are then not compared.
        bool ok;
        float ad;
        int range;
    } cases[] = {
        {"52000 stays", 1, {0}, {52000}, {0}, {0}, true, 52000, 1},
        {"4000 stays", 1, {0}, {4000}, {0}, {0}, true, 4000, 1},
        {"52000.5 goes up", 1, {0}, {9, 52000, 52001}, {30000}, {0}, true, 30000, 2},
        {"3999.5 goes down", 1, {20000}, {9, 4000, 3999}, {0}, {0}, true, 20000, 0},
        {"range 3 taken however large", 2, {0}, {0}, {60000}, {65000}, true, 65000, 3},
        {"range 0 read once more", 0, {1000, 1000, 1000, 1200}, {0}, {0}, {0}, true, 1200, 0},
        {"two ranges up", 0, {60000}, {60000}, {20000}, {0}, true, 20000, 2},
        {"a light across a range limit", 1, {60000}, {3000}, {0}, {0}, false, 0, 0},
    };
    for (const auto& c : cases) {
        head.head->Script(0, c.r0);
        head.head->Script(1, c.r1);
        head.head->Script(2, c.r2);
        head.head->Script(3, c.r3);
        // Both are set, so no case inherits the range in which the one before it ended.
        g_iPhRange = g_iPhRangeLast = c.start;
        float ad = 0;
        int range = -1;
        EXPECT_EQ(CalibrationReading(*env.eng, 0, &ad, &range), c.ok) << c.what;
        if (!c.ok) continue;
        EXPECT_FLOAT_EQ(ad, c.ad) << c.what;
        EXPECT_EQ(range, c.range) << c.what;
        EXPECT_EQ(g_iPhRange, c.range) << c.what;
    }
}

TEST_F(FluxCalTest, AFailedReadingEndsTheCalibration) {
    // 20000 is a reading range 1 would accept, so the failure can only come from the head's
    // refusal.
    head.head->Ranges(0, 20000, 0, 0);
    head.head->failVendor = true;
    float ad = 0;
    int range = 0;
    EXPECT_FALSE(CalibrationReading(*env.eng, 0, &ad, &range));
    float zero[4] = {1, 2, 3, 4};
    EXPECT_FALSE(ZeroRanges(*env.eng, zero));
    EXPECT_EQ(zero[3], 4);  // nothing changed
}

TEST_F(FluxCalTest, ZerosAndTheFactorOfAThousandLumenStandard) {
    head.head->Ranges(110, 220, 330, 440);
    float zero[4] = {};
    ASSERT_TRUE(ZeroRanges(*env.eng, zero));
    EXPECT_FLOAT_EQ(zero[0], 110);
    EXPECT_FLOAT_EQ(zero[3], 440);
    EXPECT_EQ(head.head->Reads(2), 10 + 1);  // the range change reads once more

    // The lamp lit: 20220 at range 1 is 20000 above its zero.
    head.head->Ranges(60000, 20220, 2330, 0);
    g_iPhRange = g_iPhRangeLast = 1;
    float ad = 0;
    int range = 0;
    ASSERT_TRUE(CalibrationReading(*env.eng, 200, &ad, &range));
    // The zero must be that of the range the reading ended in: 1000 / (20220 - 220) = 0.05.
    const FluxFactor k = HeadFactor(1000, ad, zero[range], range, 10, 10, 10);
    EXPECT_EQ(k.check, FactorCheck::Ok);
    EXPECT_FLOAT_EQ(k.k, 0.05f);
    // The ratios bring each reading to the scale of range 1. Range 2 gives 2000 x 8 = 16000, range
    // 0 gives 20000 / 10 = 2000, and range 3 gives 2000 x 8 x 2 = 32000.
    EXPECT_FLOAT_EQ(HeadFactor(1000, 2330, 330, 2, 10, 8, 10).k, 1000.0f / 16000.0f);
    EXPECT_FLOAT_EQ(HeadFactor(1000, 20110, 110, 0, 10, 8, 10).k, 1000.0f / 2000.0f);
    EXPECT_FLOAT_EQ(HeadFactor(1000, 2440, 440, 3, 10, 8, 2).k, 1000.0f / 32000.0f);
}

TEST_F(FluxCalTest, FactorsFromTooWeakASignalAreRefused) {
    // The reading must itself be above 0 and not below its zero: -5 over a zero of -10 is refused
    // although the difference is 5. A reading of 500 over 500 gives a fixed 1.0 instead of a
    // division by 0.
    struct Case {
        float ad, zero;
        FactorCheck check;
        float k;
    } cases[] = {
        {500, 500, FactorCheck::Ok, 1.0f},  // a reading equal to its zero
        {0, 0, FactorCheck::WeakSignal, 0},
        {-5, -10, FactorCheck::WeakSignal, 0},
        {400, 500, FactorCheck::WeakSignal, 0},
        {10500, 500, FactorCheck::Ok, 0.1f},
    };
    for (const auto& c : cases) {
        const FluxFactor f = HeadFactor(1000, c.ad, c.zero, 1, 10, 10, 10);
        EXPECT_EQ(f.check, c.check) << c.ad;
        if (c.check == FactorCheck::Ok) {
            EXPECT_FLOAT_EQ(f.k, c.k) << c.ad;
        }
    }
    // Range 0 divides by the first ratio and range 2 multiplies by the second, so each is refused
    // when the ratio it needs is not above 0.
    EXPECT_EQ(HeadFactor(1000, 1500, 500, 0, 0, 10, 10).check, FactorCheck::WeakSignal);  // a ratio of 0
    EXPECT_EQ(HeadFactor(1000, 1500, 500, 2, 10, -1, 10).check, FactorCheck::WeakSignal);
    EXPECT_FLOAT_EQ(ProbeFactor(1000, 250).k, 4.0f);
    EXPECT_EQ(ProbeFactor(1000, 0).check, FactorCheck::WeakSignal);
    // The multi-group window wants 100 above the zero.
    EXPECT_EQ(GroupFactor(100, 599.9f, 500, 1, 10, 10, 10).check, FactorCheck::WeakSignal);
    EXPECT_FLOAT_EQ(GroupFactor(100, 600, 500, 1, 10, 10, 10).k, 1.0f);
    EXPECT_EQ(GroupFactor(100, 0, -200, 1, 10, 10, 10).check, FactorCheck::WeakSignal);
    // Types outside 0 to 2 are held at the nearer end.
    EXPECT_EQ(FluxEntry(-1), 0);
    EXPECT_EQ(FluxEntry(2), 2);
    EXPECT_EQ(FluxEntry(4), 2);
}

TEST_F(FluxCalTest, GroupGainFileAndSettings) {
    const float zero[4] = {1.5f, 2, 3, 4.25f};
    ASSERT_TRUE(WriteGroupGainFile(m_dir + "cal/FluxK.dat", zero, 10, 9.5f, 8));
    // Opened as binary, so the line ends are compared as they were written.
    std::ifstream in(m_dir + "cal/FluxK.dat", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}),
              "Zero1:  1.500000\r\nZero2:  2.000000\r\nZero3:  3.000000\r\nZero4:  4.250000\r\n"
              "K12: 10.000000\r\nK23:  9.500000\r\nK34:  8.000000\r\n");
    // A missing folder is not created; the writer reports the failure.
    EXPECT_FALSE(WriteGroupGainFile(m_dir + "nofolder/FluxK.dat", zero, 10, 10, 10));
    // The engine reads it like its own; the lines it lacks keep their values.
    env.eng->m_fCorrectAD = 777;
    ASSERT_EQ(env.eng->ReadGainCal(m_dir + "cal/FluxK.dat"), 1);
    EXPECT_FLOAT_EQ(env.eng->m_fZero[3], 4.25f);
    EXPECT_FLOAT_EQ(env.eng->m_fK23, 9.5f);
    EXPECT_FLOAT_EQ(env.eng->m_fCorrectAD, 777);

    platform::Profile p(m_dir + "p.ini");
    FluxGroupSettings g;
    // Nothing has been written to p.ini yet, so these are the defaults.
    g.Load(p);
    EXPECT_EQ(g.m_fCurr, 0.5f);
    EXPECT_EQ(g.m_fFlux, 100.0f);
    g.m_strName = "A lamp";
    g.m_fCurr = 0.35f;
    ASSERT_TRUE(g.Save(p));
    // A second object on the same file, so the values come from disk and not from p's memory.
    platform::Profile q(m_dir + "p.ini");
    EXPECT_EQ(q.GetString("Cal  Flux", "Curr", ""), "0.350000");
    EXPECT_EQ(q.GetString("Cal  Flux", "Name", ""), "A lamp");
    FluxCalSettings s;
    s.Load(q);
    EXPECT_EQ(s.m_strSta, "1000");
    // The text depends on the clock, so only its shape is checked.
    EXPECT_TRUE(std::regex_match(EntryTimeNow(), std::regex(R"(\d{4}-\d\d-\d\d,\d\d:\d\d)")));
}

}  // namespace
