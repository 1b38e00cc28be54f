// The two curve test dialogs offscreen: screenshots in both languages, a
// sweep on the ZJ simulator with everything but Stop disabled while it runs,
// and the timed run's refusals, its one-point run and its empty reopening.
#include <QApplication>
#include <QPrinter>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>

#include <chrono>
#include <thread>

#include "AppGlobals.h"
#include "CurveChartPage.h"
#include "CurveCommands.h"
#include "RunPrint.h"
#include "VesmarDoc.h"
#include "CurveDataPage.h"
#include "DataSheet.h"
#include "EngineGlobals.h"
#include "SpecDataList.h"
#include "StationSims.h"
#include "StationTestEnv.h"
#include "TestCurrVsLDlg.h"
#include "TestCurrVsTDlg.h"
#include "testsupport/dialog_fixture.h"

namespace {

// Takes the place of a real measurement with fixed values. The reset clears the item first, so
// nothing from an earlier point stays in the fields not set here.
int FakeMeasure(CSpecDataItem& item) {
    item.Reset();
    item.m_Data.m_fPh = 150, item.m_Data.m_fx = 0.31f, item.m_Data.m_fCCT = 6500;
    return 1;
}

class CurveDialogTest : public testsupport::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        // Created after the base setup and released before the base teardown, so the environment
        // lives wholly inside the dialog fixture.
        env = std::make_unique<sim::StationTestEnv>();  // its own profile folder and message sink
        g_bEnglish = 1;
        g_bDemo = false;
    }
    void TearDown() override {
        env.reset();
        DialogTest::TearDown();
    }
    // Polls in steps of 10 ms, 1000 rounds by default, and handles events in between so that the
    // dialog can go on with its run. The last processEvents delivers what was still queued when
    // the run ended. False means the time ran out.
    template <class Dlg>
    static bool WaitIdle(Dlg& dlg, int ms = 10000) {
        for (int i = 0; i < ms / 10 && dlg.Running(); ++i) {
            QApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        QApplication::processEvents();
        return !dlg.Running();
    }
    static void Click(QWidget& w, const char* id) { Child<QPushButton>(w, id)->click(); }
    std::unique_ptr<sim::StationTestEnv> env;
};

TEST_F(CurveDialogTest, ScreenshotsInBothLanguages) {
    for (int english : {0, 1}) {
        // Set before the dialogs are constructed, so that each pair is built in the language under
        // test.
        g_bEnglish = english;
        const std::string lang = english ? "en" : "zh";
        CTestCurrVsLDlg l;
        l.resize(900, 650);
        l.show();
        QApplication::processEvents();
        EXPECT_EQ(l.Sheet()->CurvePage()->List()->count(), 7);
        EXPECT_EQ(l.Sheet()->DataPage()->Table()->columnCount(), 10);
        // The tabs speak the dialog's language.
        EXPECT_EQ(l.Sheet()->tabText(0), english ? " Curves " : " 变化曲线 ");
        EXPECT_EQ(l.Sheet()->tabText(1), english ? " Data List " : " 数据列表 ");
        ExpectNothingCut(l, "current vs light " + lang);
        Shot(l, "CTestCurrVsLDlg_" + lang + ".png");
        CTestCurrVsTDlg t;
        t.resize(900, 650);
        t.show();
        QApplication::processEvents();
        EXPECT_EQ(t.Sheet()->CurvePage()->List()->count(), 9);
        EXPECT_EQ(t.Sheet()->DataPage()->Table()->columnCount(), 12);
        EXPECT_EQ(t.Sheet()->tabText(1), english ? " Data List " : " 数据列表 ");
        ExpectNothingCut(t, "current vs time " + lang);
        Shot(t, "CTestCurrVsTDlg_" + lang + ".png");
        // Brings the data list to the front, since a screenshot shows only the current tab.
        t.Sheet()->setCurrentIndex(1);
        Shot(t, "CTestCurrVsTDlg_data_" + lang + ".png");
    }
    g_bEnglish = 1;
}

TEST_F(CurveDialogTest, SweepKeepsTheRecordAwayFromTheOperatorWhileItRuns) {
    sim::ZjSim zj;
    // The dialog opens COM1 and reaches the simulator, so the mapping must exist before the sweep
    // starts.
    env->MapPort("COM1", zj.Path());
    CTestCurrVsLDlg dlg;
    dlg.m_iResetPauseMs = 0;
    // The delay keeps the sweep busy for at least 300 ms over its three points. Without it the
    // sweep could be over before the disabled buttons are checked.
    dlg.measure = [](CSpecDataItem& item) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return FakeMeasure(item);
    };
    dlg.show();
    // From 20 to 30 in steps of 5 with both ends measured: 20, 25 and 30, the three points
    // expected below.
    Child<QLineEdit>(dlg, "1177")->setText("20");
    Child<QLineEdit>(dlg, "1163")->setText("30");
    Child<QLineEdit>(dlg, "1169")->setText("5");
    Click(dlg, "1018");
    ASSERT_TRUE(dlg.Running());
    for (const char* id : {"1018", "1048", "1098", "1182", "1180", "57607", "2"})
        EXPECT_FALSE(Child<QPushButton>(dlg, id)->isEnabled()) << id;
    // Stop is the one button that has to work during the sweep.
    EXPECT_TRUE(Child<QPushButton>(dlg, "1020")->isEnabled());
    EXPECT_FALSE(Child<QLineEdit>(dlg, "1177")->isEnabled());
    // The request to close is ignored while the sweep runs; the dialog and its record must outlive
    // the measurement.
    dlg.reject();
    EXPECT_TRUE(dlg.isVisible()) << "no closing while the sweep runs";
    ASSERT_TRUE(WaitIdle(dlg));
    EXPECT_EQ(dlg.m_data.GetCount(), 3);
    EXPECT_EQ(dlg.Sheet()->DataPage()->Table()->rowCount(), 3);
    EXPECT_FLOAT_EQ(dlg.m_data.m_arLum[2], 150.0f);
    EXPECT_FALSE(dlg.m_data.m_strDate.empty());
    EXPECT_TRUE(Child<QPushButton>(dlg, "1098")->isEnabled());
    EXPECT_EQ(env->Messages().back(), "OK,please save file!");
    EXPECT_EQ(zj.resets, 1);

    // Out of the supply's range: refused before anything is sent.
    zj.ClearLog();
    // 200 is above both limits named in the message.
    Child<QLineEdit>(dlg, "1000")->setText("200");
    Click(dlg, "1018");
    EXPECT_FALSE(dlg.Running());
    EXPECT_EQ(env->Messages().back(), "Voltage or Current Set Error![0V-120V , 0A-10A]");
    EXPECT_TRUE(zj.Bytes().empty());
    dlg.reject();
}

TEST_F(CurveDialogTest, TimedRunRefusesAShortIntervalAndReopensEmpty) {
    // Demo mode lets the run go through without a supply; no simulator is mapped in this test.
    g_bDemo = true;
    CTestCurrVsTDlg dlg;
    dlg.measure = FakeMeasure;
    dlg.show();
    // The integral time is in milliseconds and the interval in seconds: 6000 ms doesn't fit into 5
    // s, while the 100 ms set further down does.
    Child<QLineEdit>(dlg, "1001")->setText("6000");
    Child<QLineEdit>(dlg, "1169")->setText("5");
    Click(dlg, "1018");
    EXPECT_FALSE(dlg.Running());
    EXPECT_EQ(env->Messages().back(), "Integral time more than interval,\r\nplease reinstall interval!");

    Child<QLineEdit>(dlg, "1001")->setText("100");
    // The first point is taken at time zero, before the total is compared, so a total of 0 ends
    // the run after one point.
    Child<QLineEdit>(dlg, "1170")->setText("0");
    Click(dlg, "1018");
    ASSERT_TRUE(WaitIdle(dlg));
    EXPECT_EQ(dlg.m_data.GetCount(), 1) << "a total of 0 still measures one point";
    EXPECT_EQ(env->Messages().back(), "OK,please save file!");
    EXPECT_EQ(dlg.Sheet()->DataPage()->Table()->item(0, 1)->text(), "00h00m00s");
    dlg.reject();
    // The same dialog object is shown again, so the emptying has to come from opening or closing
    // it, not from construction.
    dlg.show();
    QApplication::processEvents();
    EXPECT_EQ(dlg.m_data.GetCount(), 0) << "each opening starts empty";
    EXPECT_EQ(dlg.Sheet()->DataPage()->Table()->rowCount(), 0);
    dlg.reject();
    g_bDemo = false;
}

TEST_F(CurveDialogTest, PrintModesPrintTheOpenDialogsReports) {
    // The application path points to the scratch folder while the reports are printed and is put
    // back at the end.
    g_strAppPath = m_dir;
    CVesmarDoc doc;
    // Each call makes its own printer, so every report gets its own PDF and no state passes from
    // one mode to the next.
    auto print = [&](const std::string& name) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setResolution(300);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(m_dir + name));
        return PrintRun(printer, doc, {});
    };
    // The printing takes its record from this open dialog, so points added to its data here appear
    // in the report without any measurement. The loop adds seven, from 20 to 50 mA.
    CTestCurrVsLDlg& l = CurrVsLDialog(nullptr);
    for (int c = 20; c <= 50; c += 5) l.m_data.AddPoint(float(c), 3, c * 10.0f, 0.31f, 0.32f, 0.2f, 0.47f, 6000, 1);
    // Mode 1 prints the sweep's report, 3 the timed run's, 2 has no page here, and 0 ends list
    // printing.
    SetListPrintMode(1);
    RunPrintOutcome out = print("light.pdf");
    EXPECT_EQ(out.pagesPrinted, 3) << out.message;
    EXPECT_EQ(out.svgFiles.size(), 3u);
    CTestCurrVsTDlg& t = CurrVsTDialog(nullptr);
    SetListPrintMode(3);
    out = print("time.pdf");
    EXPECT_EQ(out.pagesPrinted, 3) << "a record without points prints its frames and axes";
    SetListPrintMode(2);
    EXPECT_EQ(print("scan.pdf").pagesPrinted, 0) << "no fast scan page, nothing to print";
    // The mode goes back to 0 before the dialogs are deleted, because modes 1 and 3 read from
    // them.
    SetListPrintMode(0);
    delete &l;
    delete &t;
    g_strAppPath = ORVA_APPDIR;
}

// The cut is at the first point of the whole path, not at the extension: a point in a folder name
// already ends the proposal, and a path without any point gives an empty one.
TEST(CurveDialogStatic, ExportProposalCutsAtTheFirstPoint) {
    EXPECT_EQ(CCurveTestDlg::ExportProposal("/data/lamp.vsl"), "/data/lamp");
    EXPECT_EQ(CCurveTestDlg::ExportProposal("/data.old/lamp.vsl"), "/data");
    EXPECT_EQ(CCurveTestDlg::ExportProposal("/data/lamp"), "");
}

}  // namespace
