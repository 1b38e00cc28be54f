// The wavelength check and the half-width check offscreen on the engine in
// demo mode: a scan on the window's worker, the shared ticked lines of
// "wlcheck.dat", adding and deleting lines, the zoom onto a selected line,
// and the windows in both languages.
#include <QKeyEvent>
#include <QTableWidget>

#include "HalfWidthCheckDlg.h"
#include "WLCheckDlg.h"
#include "pages_fixture.h"
#include "platform/profile.h"

namespace {

// Operates the two check windows through their control ids, as a user would, and looks at the
// table, the status texts and the saved files. A click starts a scan on a worker thread, Pump
// keeps the event loop going until the worker has stopped, and only then are the results read.
// Ticks go back to the file when the window closes, and closing is refused during a run. Global
// switches such as the language and service mode are set before a window is built.
class LineCheckDlgTest : public PageTest {
protected:
    void SetUp() override {
        PageTest::SetUp();
        // Device waits are cut to at most 3 ms, so scans end quickly but the worker still gives up
        // the processor.
        SetDeviceSleep([](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(std::min(ms, 3))); });
    }
    void TearDown() override {
        g_bDebug = 0;
        PageTest::TearDown();
    }
    // Finds a line by its displayed wavelength. The wanted value is first rounded to two decimals
    // like the cell's text, so 546.074 matches "546.07"; -1 means no such row.
    static int RowOf(QTableWidget* t, float wl) {
        for (int r = 0; r < t->rowCount(); ++r)
            if (t->item(r, 1) && t->item(r, 1)->text().trimmed().toFloat() == std::stof(platform::FormatC("%.2f", wl)))
                return r;
        return -1;
    }
    static void Tick(QTableWidget* t, int row, bool on) {
        t->item(row, 0)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    // One complete single scan. The last processEvents lets the window handle what was queued as
    // the worker ended, before a caller looks at buttons or cells. A failed ASSERT leaves only
    // this helper, not the calling test.
    void RunSingle(CLineCheckDlg& dlg) {
        Click(dlg, "1018");
        ASSERT_TRUE(Pump([&] { return !dlg.Running(); }));
        QApplication::processEvents();
    }
};

}  // namespace

TEST_F(LineCheckDlgTest, ScreenshotsOfBothChecksInBothLanguages) {
    env.Write("wlcheck.dat", "N:2\n546.07\n435.83\n");
    for (int english : {0, 1}) {
        g_bEnglish = english;
        const std::string lang = english ? "en" : "zh";
        {
            CWLCheckDlg dlg(*env.eng);
            EXPECT_EQ(dlg.windowTitle(), english ? "Wavelength Check" : "波长校正校验");
            ExpectNothingCut(dlg, "wl " + lang);
            RunSingle(dlg);
            Shot(dlg, "CWLCheckDlg_" + lang + ".png");
            // Closed explicitly once the scan is over, because reject is refused while the worker
            // runs.
            dlg.reject();
        }
        {
            CHalfWidthCheckDlg dlg(*env.eng);
            EXPECT_EQ(dlg.windowTitle(), english ? "Half-Width Check" : "半宽度校验");
            ExpectNothingCut(dlg, "hw " + lang);
            RunSingle(dlg);
            Shot(dlg, "CHalfWidthCheckDlg_" + lang + ".png");
            dlg.reject();
        }
    }
}

TEST_F(LineCheckDlgTest, ScanFillsTheTickedRowsAndClosingSavesTheTicks) {
    env.Write("wlcheck.dat", "N:3\n546.07\n435.83\n253.65\n");  // 253.65 lies outside 380..780
    CWLCheckDlg dlg(*env.eng);
    auto* list = Child<QTableWidget>(dlg, "1106");
    const int r546 = RowOf(list, 546.074f), r435 = RowOf(list, 435.833f), r253 = RowOf(list, 253.652f);
    ASSERT_GE(r546, 0);
    ASSERT_GE(r253, 0);
    // "wlcheck.dat" holds two decimals; the table's lines have three, so they
    // are not found again.
    EXPECT_EQ(list->item(r546, 0)->checkState(), Qt::Unchecked);
    // Ticked by hand, since the ticks from the file were not restored. 546 comes before 435 on
    // purpose: the saved file has to follow the rows, not the order of ticking.
    Tick(list, r546, true);
    Tick(list, r435, true);
    Tick(list, r253, true);
    // This button waits for a first scan: off here, on after RunSingle.
    EXPECT_FALSE(Enabled(dlg, "1115"));
    EXPECT_EQ(list->columnCount(), 3);  // no bandwidth column outside service mode
    EXPECT_EQ(dlg.Method(), 1);

    RunSingle(dlg);
    EXPECT_TRUE(dlg.Data().m_bSpecValid);
    EXPECT_FALSE(list->item(r546, 2)->text().isEmpty());
    EXPECT_FALSE(list->item(r435, 2)->text().isEmpty());
    EXPECT_TRUE(list->item(r253, 2)->text().isEmpty()) << "outside the range: not measured";
    EXPECT_EQ(list->item(r546, 2)->foreground().color(), QColor(255, 0, 0));
    EXPECT_TRUE(Enabled(dlg, "1115"));
    EXPECT_TRUE(Enabled(dlg, "1018"));
    EXPECT_FALSE(Enabled(dlg, "1020"));
    const std::vector<std::string> statuses = env.Statuses();
    EXPECT_NE(std::find(statuses.begin(), statuses.end(), "Complete!"), statuses.end());

    // Enter closes nothing.
    dlg.show();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&dlg, &enter);
    // Calling accept directly covers the way a default button would close the window, besides the
    // key event.
    dlg.accept();
    EXPECT_TRUE(dlg.isVisible());

    dlg.reject();
    EXPECT_FALSE(dlg.isVisible());
    // The ticked lines inside the range, in row order, with two decimals.
    const std::vector<std::string> lines = env.Lines("wlcheck.dat");
    // The count line and two wavelengths: 253.65 was ticked too, but lies outside 380 to 780 and
    // is dropped.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "N:2");
    EXPECT_EQ(lines[1], "435.83");
    EXPECT_EQ(lines[2], "546.07");
    const platform::Profile p = OpenAppProfile();
    // The default of -1 makes a missing entry fail, so the setting must really have been written
    // on closing.
    EXPECT_EQ(p.GetInt("Check", "ShowCur", -1), 1);
}

TEST_F(LineCheckDlgTest, ContinuousTestRunsUntilStopped) {
    CWLCheckDlg dlg(*env.eng);
    Click(dlg, "1019");
    EXPECT_TRUE(dlg.Running());
    EXPECT_FALSE(Enabled(dlg, "2"));
    EXPECT_TRUE(Enabled(dlg, "1020"));
    dlg.reject();  // no closing while the worker runs
    EXPECT_TRUE(dlg.Running());
    // Waits until one scan has delivered data, so that the stop below meets a test already in
    // progress.
    ASSERT_TRUE(Pump([&] { return dlg.Data().m_bSpecValid != 0; }));
    Click(dlg, "1020");
    ASSERT_TRUE(Pump([&] { return !dlg.Running(); }));
    QApplication::processEvents();
    EXPECT_TRUE(Enabled(dlg, "2"));
    EXPECT_EQ(env.Statuses().back(), "Cancel!");
    // A cancelled run must leave the engine's step at 0.1.
    EXPECT_EQ(env.eng->m_fStep, 0.1f);
}

TEST_F(LineCheckDlgTest, ServiceModeShowsTheBandwidthsAndTheMethod) {
    g_bDebug = 1;
    CWLCheckDlg dlg(*env.eng);
    auto* list = Child<QTableWidget>(dlg, "1106");
    EXPECT_EQ(list->columnCount(), 4);
    EXPECT_EQ(list->horizontalHeaderItem(3)->text(), "Bandwidth(nm)");
    dlg.show();
    // A child counts as visible only when its window is shown, hence show and a round of events
    // before the check.
    QApplication::processEvents();
    EXPECT_TRUE(Child<QWidget>(dlg, "1113")->isVisible());
    Click(dlg, "1113");
    EXPECT_EQ(dlg.Method(), 0);
    dlg.reject();
}

TEST_F(LineCheckDlgTest, LinesAreAddedAndDeletedInMemoryOnly) {
    // Kept to compare at the end: adding and deleting change the engine's lists, while the file
    // must stay the same byte for byte.
    const std::string wlFile = env.Read("WL.dat");
    const size_t lines = env.eng->m_arLineWL.size();
    CHalfWidthCheckDlg dlg(*env.eng);
    auto* list = Child<QTableWidget>(dlg, "1106");
    EXPECT_EQ(FieldText(dlg, "1163"), "632");
    Click(dlg, "1035");
    ASSERT_EQ(env.eng->m_arLineWL.size(), lines + 1);
    EXPECT_EQ(env.eng->m_arLineName.back(), "Lamp");
    EXPECT_EQ(list->rowCount(), int(lines + 1));
    // The same 632 again: a wavelength already listed is refused and the list does not grow.
    Click(dlg, "1035");
    EXPECT_EQ(m_messages.back(), "Add error!");
    EXPECT_EQ(env.eng->m_arLineWL.size(), lines + 1);

    // New lines go to the end, so with rows counted from 0 the added one has the old line count as
    // its index.
    list->setCurrentCell(int(lines), 1);
    Click(dlg, "1136");
    EXPECT_EQ(env.eng->m_arLineWL.size(), lines);
    EXPECT_EQ(env.Read("WL.dat"), wlFile);
    dlg.reject();
}

TEST_F(LineCheckDlgTest, ZoomFollowsTheSelectedLine) {
    CHalfWidthCheckDlg dlg(*env.eng);
    auto* list = Child<QTableWidget>(dlg, "1106");
    const int row = RowOf(list, 546.074f);
    ASSERT_GE(row, 0);
    EXPECT_EQ(dlg.View().m_fStartWL, g_fWL1);
    EXPECT_FALSE(Enabled(dlg, "1033"));
    Click(dlg, "1030");
    // With zoom on, selecting a row sets the view to 3 nm on either side: 546.074 gives 543.074 to
    // 549.074.
    list->setCurrentCell(row, 1);
    EXPECT_NEAR(FieldText(dlg, "1031").toFloat(), 543.074f, 0.01f);
    EXPECT_NEAR(FieldText(dlg, "1032").toFloat(), 549.074f, 0.01f);
    EXPECT_NEAR(dlg.View().m_fStartWL, 543.074f, 0.01f);
    EXPECT_NEAR(dlg.View().m_fEndWL, 549.074f, 0.01f);

    // A typed range waits for the apply button.
    Type(dlg, "1031", "500");
    EXPECT_TRUE(Enabled(dlg, "1033"));
    // Applying takes the typed 500 into the view and switches the button off until the next edit.
    Click(dlg, "1033");
    EXPECT_EQ(dlg.View().m_fStartWL, 500.0f);
    EXPECT_FALSE(Enabled(dlg, "1033"));
    Click(dlg, "1030");  // zoom off: the whole range again
    EXPECT_EQ(dlg.View().m_fStartWL, g_fWL1);
    EXPECT_EQ(dlg.View().m_fEndWL, g_fWL2);
    Shot(dlg, "CHalfWidthCheckDlg_zoom.png");
    dlg.reject();
}
