// The lamp calibrations' ratios, the self-absorption tables and the named
// coefficient list, without a device.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "SelfCorrectData.h"
#include "calib/LampCal.h"
#include "platform/archive.h"
#include "testsupport/fixture.h"

namespace {

// Checks the calibration arithmetic on plain numbers, then the table filled from a spectrum and
// the coefficient list kept in a file. The ratio functions return their verdict and write the
// result through a pointer, so the tests put a marker value there first and look for it after a
// refusal. The list is written, read back and then offered files it must not take over.
TEST(LampCalRatios, RatiosAndTheirRefusals) {
    float k = -1;
    EXPECT_EQ(calib::SelfKText(1234.5f, 1000.0f, &k), "1.2345");
    EXPECT_NEAR(k, 1.2345f, 1e-6);
    // Each pair has a zero or a negative value on one side, so both the numerator and the
    // denominator are tested.
    for (auto [s, t] : {std::pair{0.0f, 1000.0f}, {1000.0f, 0.0f}, {-5.0f, 10.0f}, {10.0f, -5.0f}}) {
        k = 7;
        EXPECT_EQ(calib::SelfKText(s, t, &k), "") << s << " / " << t;
        EXPECT_EQ(k, 7) << "a refused reading keeps the coefficient";
    }

    EXPECT_TRUE(calib::PLFluxFactor(1000, 800, &k));
    EXPECT_FLOAT_EQ(k, 1.25f);
    k = 3;
    EXPECT_FALSE(calib::PLFluxFactor(1000, 0, &k));
    EXPECT_FALSE(calib::PLFluxFactor(1000, -1, &k));
    EXPECT_EQ(k, 3);

    // The stored measured value is the shown one, five significant digits.
    float measured = 0;
    EXPECT_EQ(calib::LampValueText(800.0f), "800");
    EXPECT_EQ(calib::LampValueText(812.3456f), "812.35");
    // The factor is computed from the displayed text, not the raw reading, so dividing the two
    // values on screen gives it again: 1000 / 812.35, not 1000 / 812.3456.
    EXPECT_TRUE(calib::LampSelfFactor(1000, "800", &measured, &k));
    EXPECT_FLOAT_EQ(k, 1.25f);
    EXPECT_TRUE(calib::LampSelfFactor(1000, calib::LampValueText(812.3456f), &measured, &k));
    EXPECT_FLOAT_EQ(measured, 812.35f);
    EXPECT_FLOAT_EQ(k, 1000.0f / 812.35f);
    k = 9;
    for (const char* shown : {"0", "-3", "", "abc"}) EXPECT_FALSE(calib::LampSelfFactor(1000, shown, &measured, &k)) << shown;
    EXPECT_EQ(k, 9);

    // Unlike the functions above, this one has no refusal: a measured value of 0 or less gives the
    // neutral factor 1.
    EXPECT_FLOAT_EQ(calib::PhosphorFactor(1000, 250), 4.0f);
    EXPECT_FLOAT_EQ(calib::PhosphorFactor(1000, 0), 1.0f);
    EXPECT_FLOAT_EQ(calib::PhosphorFactor(1000, -2), 1.0f);
    EXPECT_TRUE(calib::PhosphorRange(0));
    EXPECT_TRUE(calib::PhosphorRange(2));
    EXPECT_FALSE(calib::PhosphorRange(3));
    EXPECT_FALSE(calib::PhosphorRange(-1));

    const std::string t = calib::LampTimeNow();  // 24-hour "%Y-%m-%d %H:%M"
    ASSERT_EQ(t.size(), 16u);
    EXPECT_EQ(t[4], '-');
    EXPECT_EQ(t[10], ' ');
    EXPECT_EQ(t[13], ':');
}

// A record of 200 to 1000 nm at 0.1 nm (8001 points) gives only its
// 380-780 nm window, which fills the table exactly.
TEST(SelfAbsorptionTable, WiderRecordsKeepTheVisibleWindowWithinTheRoom) {
    CSpecData d;
    d.m_fSpect1 = 200;
    d.m_fSpect2 = 1000;
    d.m_fInterval = 0.1f;
    d.m_fAbsK = 2;
    d.m_arSpectrum.resize(8001);
    // A ramp, so that each value tells its index: 380 nm is point (380 - 200) / 0.1 = 1800, worth
    // 0.18, or 0.36 after the scale of 2.
    for (size_t i = 0; i < d.m_arSpectrum.size(); ++i) d.m_arSpectrum[i] = float(i) * 0.0001f;
    auto rec = std::make_unique<CSelfCorrectData>();
    rec->m_nStdNum = calib::FillSelfTable(d, rec->m_fStdWL, rec->m_fStdValue, CSelfCorrectData::kMaxPoints);
    ASSERT_EQ(rec->m_nStdNum, 4001);
    EXPECT_NEAR(rec->m_fStdWL[0], 380.0f, 0.02);
    EXPECT_NEAR(rec->m_fStdWL[4000], 780.0f, 0.02);
    EXPECT_NEAR(rec->m_fStdValue[0], 1800 * 0.0001f * 2, 1e-4) << "relative value times the absolute scale";

    // A smaller room is never overrun; a narrow record gives what it has.
    float wl[10], v[10];
    EXPECT_EQ(calib::FillSelfTable(d, wl, v, 10), 10);
    // Eleven points reach only from 500 to 501 nm while m_fSpect2 still says 1000, so the count
    // must respect the spectrum's real size.
    d.m_fSpect1 = 500;
    d.m_arSpectrum.resize(11);
    EXPECT_EQ(calib::FillSelfTable(d, rec->m_fTestWL, rec->m_fTestValue, CSelfCorrectData::kMaxPoints), 11);
}

class SelfKListFile : public testsupport::ScratchTest {};

TEST_F(SelfKListFile, RoundTripForeignTagAndBrokenFile) {
    const std::string path = m_dir + "self_k_list.dat";
    calib::SelfKList list;
    EXPECT_EQ(list.Load(path), 0) << "a missing file: the list starts empty";
    list.m_arK = {1.2345f, 0.9f};
    list.m_arName = {"NewAdd", "卤钨灯"};
    ASSERT_EQ(list.Save(path), 1);
    calib::SelfKList back;
    ASSERT_EQ(back.Load(path), 1);
    EXPECT_EQ(back.m_arName, list.m_arName);
    EXPECT_EQ(back.m_arK, list.m_arK);
    // Numbers shown to the user start at 1, and the coefficient is rounded to three decimals.
    EXPECT_EQ(back.ItemText(0), "#01.NewAdd            1.235");

    // Another tag reads nothing; a cut file leaves the list as it was.
    platform::ArchiveWriter w;
    w.WriteString("OTHER");
    w.WriteInt32(1);
    ASSERT_TRUE(w.SaveToFile(path));
    // Load reports 1 for a foreign tag as well, so its result alone does not tell that entries
    // were read.
    EXPECT_EQ(back.Load(path), 1);
    EXPECT_EQ(back.Size(), 2);
    platform::ArchiveWriter cut;
    cut.WriteString("SKL_A");
    // A million entries are announced but one float follows; the two entries already in the list
    // must survive the failed read.
    cut.WriteInt32(1000000);
    cut.WriteFloat(2.0f);
    ASSERT_TRUE(cut.SaveToFile(path));
    EXPECT_EQ(back.Load(path), 1);
    EXPECT_EQ(back.Size(), 2);
}

}  // namespace
