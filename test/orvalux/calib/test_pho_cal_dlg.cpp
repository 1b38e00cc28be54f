// The phosphor relative-brightness window on the demo lamp: the factor of the
// current range, the check that follows it, the dark taken only when the time
// changes, the refusals (range 3, a failed measurement), Save and the exit.
#include "PhoCalDlg.h"
#include "lamp_env.h"
#include "platform/profile.h"

namespace {

// Drives the calibration window through its buttons and compares the engine's range tables, the
// count of dark measurements and the saved files with expected values. SetUp selects range 1 and
// fills the three factors with 1, so a change to a neighbouring range shows up. Measurements run
// in the background: Run and Pump wait for them, and the assertions on results come after that
// wait. The closing cases cover refusals and the window in both languages.
class PhoCalTest : public LampTest {
protected:
    void SetUp() override {
        LampTest::SetUp();
        lamp->m_iBin = 1;
        std::fill(lamp->m_fPhoseK, lamp->m_fPhoseK + 3, 1.0f);
    }
};

TEST_F(PhoCalTest, CalibrationSetsTheRangeEntryAndTheCheckShowsTheEnteredValue) {
    CSpecEngine& e = *lamp;
    LampReads(250);
    CPhoCalDlg dlg(e);
    EXPECT_EQ(FieldText(dlg, "1065"), "1000");
    lamp->darks = 0;
    Run(dlg, "3");
    EXPECT_EQ(m_messages.back(), "Succeed!");
    // The entered 1000 over a lamp reading of 250, with the old factor at 1, gives 4.
    EXPECT_NEAR(e.m_fPhoseK[1], 4.0f, 1e-3);
    EXPECT_EQ(e.m_fStaPho[1], 1000.0f);
    EXPECT_EQ(e.m_fPhoTime[1], dlg.IntTime());
    EXPECT_EQ(e.m_fPhoseK[0], 1.0f);
    EXPECT_EQ(e.m_fPhoseK[2], 1.0f);
    EXPECT_EQ(lamp->darks, 1);
    Run(dlg, "3");
    EXPECT_EQ(lamp->darks, 1) << "the same time takes no second dark";

    Click(dlg, "1039");
    EXPECT_TRUE(dlg.Checking());
    EXPECT_EQ(Child<QPushButton>(dlg, "1039")->text(), "Stop");
    ASSERT_TRUE(Pump([&] { return !FieldText(dlg, "1149").isEmpty(); }));
    EXPECT_EQ(FieldText(dlg, "1149"), "1000");
    Click(dlg, "1039");
    EXPECT_FALSE(dlg.Checking());
    EXPECT_EQ(Child<QPushButton>(dlg, "1039")->text(), "Check");
    // Stop clears Checking at once, but a measurement may still be running, so the test waits for
    // Busy to end before it clicks Save.
    ASSERT_TRUE(Pump([&] { return !dlg.Busy(); }));

    Click(dlg, "1098");
    const auto lines = env.Lines("cal/Pho.cal");
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[5], "StaPho :1000.000") << "the entry of range 1";

    // The exit keeps the typed text in "PHO CAL" only.
    Type(dlg, "1065", "1.5e3");
    dlg.reject();
    const platform::Profile p = OpenAppProfile();
    EXPECT_EQ(p.GetString("PHO CAL", "STA", ""), "1.5e3");
    EXPECT_EQ(p.GetString("FLUX CAL", "STA", "none"), "none");
}

TEST_F(PhoCalTest, RangeThreeAndFailedMeasurementsChangeNothing) {
    CSpecEngine& e = *lamp;
    CPhoCalDlg dlg(e);
    // The factor table is filled for ranges 0 to 2, so range 3 must be refused before anything is
    // measured or written.
    e.m_iBin = 3;
    lamp->darks = 0;
    Click(dlg, "3");
    EXPECT_TRUE(Said("The phosphor calibration holds ranges 0 to 2 only"));
    EXPECT_FALSE(dlg.Busy());
    Click(dlg, "1039");
    EXPECT_FALSE(dlg.Checking());
    EXPECT_EQ(lamp->darks, 0) << "nothing measured";

    e.m_iBin = 0;
    lamp->fail = true;
    m_messages.clear();
    Run(dlg, "3");
    EXPECT_EQ(e.m_fPhoseK[0], 1.0f);
    EXPECT_FALSE(Said("Succeed!"));
    Click(dlg, "1039");
    ASSERT_TRUE(Pump([&] { return !dlg.Busy(); }));
    EXPECT_FALSE(dlg.Checking()) << "a check that cannot measure does not start";
}

TEST_F(PhoCalTest, WindowInBothLanguages) {
    for (int english : {0, 1}) {
        g_bEnglish = english;
        CPhoCalDlg dlg(*lamp);
        ExpectNothingCut(dlg, "CPhoCalDlg");
        Shot(dlg, std::string("CPhoCalDlg_") + (english ? "en" : "zh") + ".png");
    }
}

}  // namespace
