// The flux calibration windows on the simulated photometer: zero, calibrate
// against a 1000 lm standard, check, save, leave with or without saving; the
// illuminance entry; the multi-group list with its names, its weak-signal
// limit and its deletions; the windows in both languages.
#include <QComboBox>
#include <QKeyEvent>
#include <QTableWidget>

#include <filesystem>

#include "FluxCalDlg.h"
#include "FluxCalList.h"
#include "FluxMultiCalDlg.h"
#include "flux_head.h"
#include "pages_fixture.h"
#include "platform/profile.h"

namespace {

class FluxCalDlgTest : public PageTest {
protected:
    void SetUp() override {
        PageTest::SetUp();
        head.SetUp(*env.eng);
        CSpecEngine& e = *env.eng;
        e.m_iTestType = 1;
        e.m_fK12 = e.m_fK23 = e.m_fK34 = 10;
        std::fill(e.m_fZero, e.m_fZero + 4, 0.0f);
        std::fill(e.m_fFluxK, e.m_fFluxK + 3, 1.0f);
        e.m_fModeFluxK = e.m_fModeFluxK2 = 1.0f;
        g_bFluxModific = 1;
        g_bSelfModeK = 1;
    }
    void TearDown() override {
        g_bFluxModific = 0;
        g_bSelfModeK = 0;
        head.TearDown();
        PageTest::TearDown();
    }
    void Wait(CFluxCalWindow& dlg) {
        ASSERT_TRUE(Pump([&] { return !dlg.Busy(); }));
    }
    void Calibrate(CFluxCalWindow& dlg) {
        Click(dlg, "3");
        Wait(dlg);
    }
    // The lamp lit: range 1 reads `ad`, the others are out of their windows.
    void Lamp(int ad) { head.head->Ranges(60000, ad, 100, 100); }

    FluxHeadEnv head;
};

}  // namespace

TEST_F(FluxCalDlgTest, ZeroCalibrateAndLeaveWithoutSaving) {
    CSpecEngine& e = *env.eng;
    e.m_fFluxK[1] = 0.7f;
    CFluxCalDlg dlg(e);
    EXPECT_FALSE(Enabled(dlg, "1098"));
    EXPECT_EQ(FieldText(dlg, "1144"), "1000");

    head.head->Ranges(110, 220, 330, 440);
    Click(dlg, "1206");
    Wait(dlg);
    EXPECT_TRUE(Said("Adjusting Zero Succeed,Please Turn on Lamp,After Lamp Stable,go to Calibrate!"));
    EXPECT_EQ(m_messages.back(), "Succeed!");  // the engine's gain file written
    EXPECT_FLOAT_EQ(e.m_fZero[0], 110);
    EXPECT_FLOAT_EQ(e.m_fZero[3], 440);

    // 20220 at range 1 is 20000 above its zero: 1000 lm / 20000.
    Lamp(20220);
    g_iPhRange = 1;
    Calibrate(dlg);
    EXPECT_EQ(m_messages.back(), "OK!");
    EXPECT_FLOAT_EQ(dlg.FluxK(), 0.05f);
    EXPECT_FLOAT_EQ(e.m_fFluxK[1], 0.05f) << "a check uses the factor before it is saved";
    EXPECT_TRUE(Enabled(dlg, "1098"));

    // The check shows the standard value times both factors.
    Type(dlg, "1153", "2");
    Click(dlg, "1039");
    EXPECT_EQ(Child<QPushButton>(dlg, "1039")->text(), "Stop");
    ASSERT_TRUE(Pump([&] { return !FieldText(dlg, "1238").isEmpty(); }));
    Click(dlg, "1039");
    EXPECT_EQ(Child<QPushButton>(dlg, "1039")->text(), "Check");
    EXPECT_NEAR(FieldText(dlg, "1238").toFloat(), 2000.0f, 1.0f);

    // Enter closes nothing; the exit gives back the factor of the opening.
    dlg.show();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&dlg, &enter);
    dlg.accept();
    EXPECT_TRUE(dlg.isVisible());
    Type(dlg, "1144", "1000.0");
    dlg.reject();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_FLOAT_EQ(e.m_fFluxK[1], 0.7f);
    EXPECT_FLOAT_EQ(e.m_fModeFluxK, 2.0f);
    EXPECT_EQ(OpenAppProfile().GetString("FLUX CAL", "STA", ""), "1000.0");
}

TEST_F(FluxCalDlgTest, SavedFactorIsKeptAndSuccessShownOnlyWhenWritten) {
    CSpecEngine& e = *env.eng;
    {
        CFluxCalDlg dlg(e);
        Lamp(20000);
        g_iPhRange = 1;
        Calibrate(dlg);
        // The calibration folder missing: the writer says so, no success.
        std::filesystem::rename(m_dir + "cal", m_dir + "cal.away");
        m_messages.clear();
        Click(dlg, "1098");
        EXPECT_FALSE(Said("Save the data succeed!"));
        EXPECT_TRUE(Said("Can't creat file."));
        std::filesystem::rename(m_dir + "cal.away", m_dir + "cal");
        Click(dlg, "1098");
        EXPECT_EQ(m_messages.back(), "Save the data succeed!");
        dlg.reject();
    }
    EXPECT_FLOAT_EQ(e.m_fFluxK[1], 0.05f);
    EXPECT_FLOAT_EQ(e.m_fStaFlux[1], 1000.0f);
    e.m_fFluxK[1] = 1;
    ASSERT_EQ(e.ReadFluxCal(AppFile("CAL\\Flux.cal")), 1);
    EXPECT_FLOAT_EQ(e.m_fFluxK[1], 0.05f);
}

TEST_F(FluxCalDlgTest, TooWeakASignalAndAFailedReadingChangeNothing) {
    CSpecEngine& e = *env.eng;
    CFluxCalDlg dlg(e);
    e.m_fZero[1] = 5000;
    Lamp(4500);  // below its zero
    g_iPhRange = 1;
    Calibrate(dlg);
    EXPECT_EQ(m_messages.back(), "Signal too weak, can not calibrate, please check!");
    EXPECT_FLOAT_EQ(e.m_fFluxK[1], 1.0f);
    EXPECT_FALSE(Enabled(dlg, "1098"));

    // A reading equal to its zero gives 1.0.
    e.m_fZero[1] = 20000;
    Lamp(20000);
    Calibrate(dlg);
    EXPECT_FLOAT_EQ(dlg.FluxK(), 1.0f);

    head.head->failVendor = true;
    Calibrate(dlg);
    EXPECT_EQ(m_messages.back(), "Communication fail!");
    Click(dlg, "1206");
    Wait(dlg);
    EXPECT_EQ(m_messages.back(), "Communication Fail!");
    EXPECT_FLOAT_EQ(e.m_fZero[1], 20000);
    head.head->failVendor = false;
    dlg.reject();
}

TEST_F(FluxCalDlgTest, IlluminanceCalibratesItsOwnEntry) {
    CSpecEngine& e = *env.eng;
    for (int type : {2, 4}) {  // a type past the table's end takes its last entry
        e.m_iTestType = type;
        e.m_fFluxK[2] = 1;
        g_bEnglish = 0;
        CFluxCalDlg dlg(e);
        if (type == 2) {
            EXPECT_EQ(dlg.windowTitle(), "光照度定标");
            EXPECT_EQ(Child<QLabel>(dlg, "1256")->text(), "lx");
        }
        Lamp(20000);
        g_iPhRange = 1;
        Calibrate(dlg);
        EXPECT_FLOAT_EQ(e.m_fFluxK[2], 0.05f) << type;
        EXPECT_FLOAT_EQ(e.m_fFluxK[1], 1.0f) << type;
        if (type == 2) Shot(dlg, "CFluxCalDlg_lux_zh.png");
        dlg.reject();
    }
    g_bEnglish = 1;
    e.m_iTestType = 2;
    CFluxCalDlg dlg(e);
    EXPECT_EQ(dlg.windowTitle(), "Illumination Calibration");
    EXPECT_EQ(Child<QLabel>(dlg, "1076")->text(), "Standard illumination:");
    dlg.reject();
}

TEST_F(FluxCalDlgTest, ScreenshotsOfBothWindowsInBothLanguages) {
    g_FluxCalList.RemoveAll();
    CFluxCalData a;
    a.m_strName = "Halogen 100W";
    a.m_strTime = "2026-12-18,01:30";
    a.m_fK = 0.05f;
    a.m_fModeK = a.m_fSelfK = 1;
    a.m_fStaFlux = 1000;
    a.m_fCurr = 2.5f;
    g_FluxCalList.Add(a);
    for (int english : {0, 1}) {
        g_bEnglish = english;
        const std::string lang = english ? "en" : "zh";
        {
            CFluxCalDlg dlg(*env.eng);
            EXPECT_EQ(dlg.windowTitle(), english ? "Flux Calibration" : "光通量定标");
            ExpectNothingCut(dlg, "flux " + lang);
            Shot(dlg, "CFluxCalDlg_" + lang + ".png");
            dlg.reject();
        }
        {
            CFluxMultiCalDlg dlg(*env.eng, g_FluxCalList, 0);
            ExpectNothingCut(dlg, "multi " + lang);
            Shot(dlg, "CFluxMultiCalDlg_" + lang + ".png");
            dlg.reject();
        }
    }
    g_FluxCalList.RemoveAll();
}

TEST_F(FluxCalDlgTest, GroupListReplacesByNameAppendsAndDeletes) {
    CSpecEngine& e = *env.eng;
    CFluxCalList list;
    e.m_fModeFluxK = e.m_fModeFluxK2 = 3;
    CFluxMultiCalDlg dlg(e, list, 2);
    // An empty list: nothing chosen, both engine factors 1.
    EXPECT_EQ(dlg.Selection(), -1);
    EXPECT_EQ(Child<QComboBox>(dlg, "1208")->count(), 0);
    EXPECT_FLOAT_EQ(e.m_fModeFluxK, 1.0f);
    EXPECT_FLOAT_EQ(e.m_fModeFluxK2, 1.0f);

    // Zero: the window writes the seven-line gain file itself.
    head.head->Ranges(5000, 5000, 5000, 5000);
    Click(dlg, "1068");
    Wait(dlg);
    EXPECT_EQ(env.Lines("cal/FluxK.dat").size(), 7u);
    EXPECT_EQ(env.Lines("cal/FluxK.dat")[1], "Zero2:5000.000000");

    // 100 above the zero is enough; the factor lands in the flux entry.
    Type(dlg, "1174", "Lamp A");
    Type(dlg, "1238", "100");
    Lamp(5100);
    g_iPhRange = 1;
    Calibrate(dlg);
    EXPECT_EQ(m_messages.back(), "OK!");
    EXPECT_EQ(FieldText(dlg, "1207"), "1.000000");
    EXPECT_FLOAT_EQ(e.m_fFluxK[1], 1.0f);
    Click(dlg, "1098");
    ASSERT_EQ(list.GetSize(), 1);
    EXPECT_FALSE(Enabled(dlg, "1098"));

    // Just below 100 is refused, with its Chinese text in either language.
    e.m_fZero[1] = 5000.1f;
    Calibrate(dlg);
    EXPECT_EQ(m_messages.back(), "信号太弱，无法定标,请检查！");
    EXPECT_EQ(FieldText(dlg, "1207"), "1.000000");

    // The same name replaces; a name differing in case is another lamp.
    Type(dlg, "1207", "0.5");
    EXPECT_FALSE(Enabled(dlg, "1098")) << "a typed text, not an edit by the operator";
    Child<QLineEdit>(dlg, "1207")->textEdited("0.5");
    EXPECT_TRUE(Enabled(dlg, "1098"));
    Click(dlg, "1098");
    ASSERT_EQ(list.GetSize(), 1);
    EXPECT_FLOAT_EQ(list.At(0).m_fK, 0.5f);
    Type(dlg, "1174", "lamp a");
    EXPECT_FALSE(Enabled(dlg, "1098")) << "a name alone does not enable Save";
    Child<QLineEdit>(dlg, "1164")->textEdited("1");
    Click(dlg, "1098");
    ASSERT_EQ(list.GetSize(), 2);
    EXPECT_EQ(list.At(1).m_strName, "lamp a");
    EXPECT_EQ(dlg.Selection(), 1);

    // Delete acts on the list row last clicked, after its question.
    auto* rows = Child<QTableWidget>(dlg, "1038");
    ASSERT_EQ(rows->rowCount(), 2);
    rows->setCurrentCell(0, 1);
    EXPECT_EQ(FieldText(dlg, "1174"), "Lamp A");
    m_answer = platform::kIdCancel;
    Click(dlg, "1018");
    EXPECT_EQ(list.GetSize(), 2);
    m_answer = platform::kIdOk;
    Click(dlg, "1018");
    ASSERT_EQ(list.GetSize(), 1);
    EXPECT_EQ(list.At(0).m_strName, "lamp a");
    dlg.reject();
    CFluxCalList back;
    ASSERT_EQ(back.Load(AppFile("Cal\\Flux_multi.cal")), 1);
    ASSERT_EQ(back.GetSize(), 1) << "the exit writes the shorter list";
    EXPECT_EQ(back.At(0).m_strName, "lamp a");
    const platform::Profile p = OpenAppProfile();
    EXPECT_EQ(p.GetString("Cal  Flux", "Name", ""), "lamp a");
}

TEST_F(FluxCalDlgTest, RefusedListFileIsKeptWhenNothingChanged) {
    env.Write("cal/Flux_multi.cal", std::string("\x07" "CalFe_A\x05\x00\x00\x00", 12));  // five entries, none there
    CFluxCalList list;
    EXPECT_EQ(list.Load(AppFile("Cal\\Flux_multi.cal")), 0);
    {
        CFluxMultiCalDlg dlg(*env.eng, list, -1);
        dlg.reject();
    }
    EXPECT_EQ(env.Read("cal/Flux_multi.cal").size(), 12u);
}
