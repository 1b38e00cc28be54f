// The series in the running program (demo mode, offscreen): a single test
// stores, refreshes and saves; a continuous series of 200 tests with the panes
// refreshing; the request of another part of the program; the electrical
// values typed in on the user-interface thread while the worker waits.
#include <QLineEdit>
#include <QPushButton>
#include <QThread>

#include "Exports.h"
#include "MeasureRequest.h"
#include "RunFile.h"
#include "ShellGlobals.h"
#include "../rundoc/view_fixture.h"

namespace {

// Drives measurements through the running program window and checks what reaches the document, the
// table and the saved files. Commands 32772 and 32773 start a single test and a continuous series;
// the measuring runs on a worker, so the tests call Pump to keep events moving until the row count
// and g_bTesting show the end. Request callbacks and the dialog for electrical values have to run
// on the user-interface thread. StartDemo comes first in each test and gives the document a known
// time and sample number.
class MeasureViewTest : public RunViewTest {
protected:
    void SetUp() override {
        RunViewTest::SetUp();
        g_bContinuous = 0;
        g_bStopTest = 0;
        g_bAutoLamp = 0;
        g_bHavePower = 0;
        g_bManualPower = 0;
    }
    void TearDown() override {
        g_bStopTest = 1;  // a series still running ends with the window
        RunViewTest::TearDown();
        // Cleared after the base TearDown; doing it earlier would take the stop request away from
        // a series that is still running.
        g_bStopTest = 0;
        g_bHavePower = 0;
        g_bManualPower = 0;
    }
    // Starts the program with a fixed integration time and waits for it to settle.
    void StartDemo() {
        Start();
        Doc().m_bAutoTime = 0;
        Doc().m_fSetIntTime = 20.0f;
        Doc().m_strNextNumber = "N-00041";
        // The condition is never true, so Pump uses up its whole time and handles events
        // meanwhile.
        Pump([] { return false; }, 50);
    }
    int Rows() { return View()->Model().rowCount(); }
    // Also true before a series has started, so the tests wait for a row count first or together
    // with it.
    bool SeriesOver() { return g_bTesting == 0; }
    std::string Status() { return CurrentStatusText(); }
    // Counts line ends, so a last line without one would not be counted.
    int Lines(const std::string& path) {
        const std::string text = ReadFile(path);
        return int(std::count(text.begin(), text.end(), '\n'));
    }
};

TEST_F(MeasureViewTest, SingleTestStoresRefreshesAndSavesTheRun) {
    StartDemo();
    int updates = 0;
    // Registered before the command so that no refresh is missed, and removed again below because
    // the callback refers to the local counter.
    const int observer = Doc().AddObserver([&](int) { ++updates; });
    Frame().SendCommand(32772);
    ASSERT_TRUE(Pump([&] { return Rows() == 1 && SeriesOver(); }, 10000)) << Status();
    EXPECT_TRUE(Pump([&] { return updates > 0; }, 500)) << "the panes refresh after the result";
    Doc().RemoveObserver(observer);
    EXPECT_EQ(Status(), "Complete!");
    EXPECT_EQ(Doc().m_CurItem.m_Data.m_strNumber, "N-00042");
    // The document keeps the number just used, not the next free one: N-00041 is counted on to
    // N-00042 before the result is stored.
    EXPECT_EQ(Doc().m_strNextNumber, "N-00042");
    EXPECT_EQ(View()->currentIndex().row(), 0);
    EXPECT_TRUE(Doc().IsModified());

    CSpecDataList saved;
    ASSERT_EQ(LoadRunFile(m_app + "Files/temp.orva", saved), RunFileStatus::Ok);
    EXPECT_EQ(saved.GetCount(), 1);
    EXPECT_EQ(Lines(m_app + kAutoSaveXls), 2);  // the titles and the result
    EXPECT_TRUE(Messages().empty()) << ::testing::PrintToString(Messages());
}

TEST_F(MeasureViewTest, ContinuousSeriesOfTwoHundredTestsWithThePanesRefreshing) {
    StartDemo();
    Frame().SendCommand(32773);
    ASSERT_TRUE(Pump([&] { return Rows() >= 200; }, 120000)) << Status();
    Doc().OnTestStop();
    ASSERT_TRUE(Pump([&] { return SeriesOver(); }, 10000));
    Pump([] { return false; }, 50);
    // The row count is read after the series has ended, since a test running at the stop request
    // can still add a row.
    const int rows = Rows();
    EXPECT_EQ(Doc().m_List.GetCount(), rows);
    EXPECT_EQ(Status(), "Cancel!");
    EXPECT_FALSE(fs::exists(m_app + "Files/temp.orva")) << "a continuous series saves only the export";
    // One line for the titles comes on top of the results, so 200 rows would give 201 lines.
    EXPECT_EQ(Lines(m_app + kAutoSaveXls), rows + 1);
    EXPECT_EQ(Doc().m_CurItem.m_Data.m_strNumber, Doc().m_List.GetAt(rows - 1)->m_Data.m_strNumber);
}

TEST_F(MeasureViewTest, ARequestGetsItsResultOnTheUserInterfaceThread) {
    StartDemo();
    std::vector<MeasureOutcome> outcomes;
    bool onUi = false;
    ASSERT_TRUE(RequestSingleTest(*View(), [&](const MeasureOutcome& o) {
        onUi = QThread::currentThread() == qApp->thread();
        outcomes.push_back(o);
    }));
    // While it runs a second request is refused at once.
    MeasureOutcome::Kind second = MeasureOutcome::Stored;
    // The refusal calls back before RequestSingleTest returns, as no Pump lies between it and the
    // check. Starting second at Stored makes Busy proof that the callback ran.
    EXPECT_FALSE(RequestSingleTest(*View(), [&](const MeasureOutcome& o) { second = o.kind; }));
    EXPECT_EQ(second, MeasureOutcome::Busy);
    ASSERT_TRUE(Pump([&] { return outcomes.size() == 1; }, 10000));
    EXPECT_TRUE(onUi);
    EXPECT_EQ(outcomes[0].kind, MeasureOutcome::Stored);
    EXPECT_EQ(outcomes[0].data.m_strNumber, "N-00042");
    EXPECT_EQ(Rows(), 1) << "stored before the answer";
}

TEST_F(MeasureViewTest, ElectricalValuesAreTypedInWhileTheWorkerWaits) {
    StartDemo();
    g_bHavePower = 1;
    g_bManualPower = 1;
    bool onUi = false;
    // Has to be in place before the command is sent, because the dialog opens while Pump below is
    // running.
    OnNextModal([&](QWidget* dlg) {
        onUi = QThread::currentThread() == qApp->thread();
        dlg->findChild<QLineEdit*>("1191")->setText("230");
        dlg->findChild<QLineEdit*>("1192")->setText("0.5");
        dlg->findChild<QLineEdit*>("1193")->setText("100");
        dlg->findChild<QLineEdit*>("1024")->setText("0.87");
        dlg->findChild<QPushButton*>("1112")->click();
    });
    Frame().SendCommand(32772);
    ASSERT_TRUE(Pump([&] { return Rows() == 1 && SeriesOver(); }, 10000)) << Status();
    EXPECT_TRUE(onUi);
    const CSpecData& d = Doc().m_List.GetAt(0)->m_Data;
    EXPECT_EQ(d.m_bElecValid, 1);
    EXPECT_FLOAT_EQ(d.m_fU, 230.0f);
    EXPECT_FLOAT_EQ(d.m_fI, 0.5f);
}

}  // namespace
