// The flux-lamp self calibration on the demo lamp: 1000 lm over a measured
// 800 gives 1.25 with a 24-hour time text, the use flag off during the
// measurement and back after it however it ends, and a measured 0 refused.
#include "FluxLampSelfCalDlg.h"
#include "lamp_env.h"

namespace {

// Drives the calibration window against a lamp whose readings the tests set, and reads the results
// from the window's fields and the engine's record. Each test starts with the use flag at 1, a
// fresh record named D204 and a known value of 1000. The flag is global, so TearDown clears it for
// the tests that follow.
class LampSelfCalTest : public LampTest {
protected:
    void SetUp() override {
        LampTest::SetUp();
        g_bUseFluxLampSelfCal = 1;
        lamp->m_FluxLampSelfCal = CFluxLampSelfCalData{};
        lamp->m_FluxLampSelfCal.m_strName = "D204";
        lamp->m_FluxLampSelfCal.m_fStaValue = 1000;
    }
    void TearDown() override {
        g_bUseFluxLampSelfCal = 0;
        LampTest::TearDown();
    }
};

TEST_F(LampSelfCalTest, KnownOverMeasuredIsStoredWithItsTime) {
    CSpecEngine& e = *lamp;
    LampReads(800);
    CFluxLampSelfCalDlg dlg(e);
    EXPECT_EQ(FieldText(dlg, "1144"), "1000");
    EXPECT_EQ(FieldText(dlg, "1163"), "D204");
    EXPECT_FALSE(Enabled(dlg, "1257"));
    Run(dlg, "3");
    // A factor still applied during the measurement would be multiplied into the reading the new
    // factor comes from, so the flag has to be 0 while measuring.
    EXPECT_EQ(lamp->useSeen, 0) << "measured without the factor";
    EXPECT_EQ(g_bUseFluxLampSelfCal, 1);
    EXPECT_EQ(FieldText(dlg, "1256"), "800");
    ASSERT_TRUE(Enabled(dlg, "1257"));
    EXPECT_EQ(e.m_FluxLampSelfCal.m_fSelfCalK, 1.0f) << "nothing in force before Save";

    Type(dlg, "1163", "D205");
    Click(dlg, "1257");
    // A reference, not a copy, so it shows what Save wrote into the engine: 1000 / 800 = 1.25.
    const CFluxLampSelfCalData& r = e.m_FluxLampSelfCal;
    EXPECT_FLOAT_EQ(r.m_fSelfCalK, 1.25f);
    EXPECT_FLOAT_EQ(r.m_fTestValue, 800.0f);
    EXPECT_EQ(r.m_strName, "D205");
    ASSERT_EQ(r.m_strTime.size(), 16u);  // "%Y-%m-%d %H:%M"
    EXPECT_EQ(r.m_strTime[10], ' ');
    EXPECT_EQ(FieldText(dlg, "1013").toStdString(), r.m_strTime);
    EXPECT_FALSE(Enabled(dlg, "1257"));
    CFluxLampSelfCalData back;
    ASSERT_EQ(back.Load(m_dir + "cal/FluxLampSelfCal.dat"), 1);
    EXPECT_FLOAT_EQ(back.m_fSelfCalK, 1.25f);

    // The known value's field keeps to 0.1 to 10000.
    Type(dlg, "1144", "20000");
    // Emptied first, so that a message found below can only come from this click.
    m_messages.clear();
    Click(dlg, "3");
    EXPECT_FALSE(dlg.Busy());
    EXPECT_FALSE(m_messages.empty());
}

TEST_F(LampSelfCalTest, ZeroAndFailuresAreRefusedAndTheUseComesBack) {
    CSpecEngine& e = *lamp;
    LampReads(0.0f);
    CFluxLampSelfCalDlg dlg(e);
    Run(dlg, "3");
    EXPECT_TRUE(Said("The measured value is 0"));
    EXPECT_FALSE(Enabled(dlg, "1257"));
    EXPECT_EQ(FieldText(dlg, "1256"), "");
    EXPECT_EQ(g_bUseFluxLampSelfCal, 1);

    // The second run uses the same window, so a refused 0 must not keep it from measuring again.
    lamp->fail = true;
    Run(dlg, "3");
    EXPECT_EQ(m_messages.back(), "Sample fail!");
    EXPECT_EQ(g_bUseFluxLampSelfCal, 1) << "restored after a failure too";
    EXPECT_EQ(e.m_FluxLampSelfCal.m_fSelfCalK, 1.0f);
}

TEST_F(LampSelfCalTest, WindowInBothLanguages) {
    for (int english : {0, 1}) {
        g_bEnglish = english;
        CFluxLampSelfCalDlg dlg(*lamp);
        ExpectNothingCut(dlg, "CFluxLampSelfCalDlg");
        Shot(dlg, std::string("CFluxLampSelfCalDlg_") + (english ? "en" : "zh") + ".png");
    }
}

}  // namespace
