// Service page 1 on the service sheet: a sample, the series and the sweep on
// the page's worker with the sheet held open, raw files, the profile.
#include <QMouseEvent>
#include <QTabWidget>

#include "Debug1.h"
#include "Debug2.h"
#include "ServiceSheet.h"
#include "pages_fixture.h"
#include "platform/profile.h"
#include "ui/ColorLabel.h"

namespace {

// Drives the first service page through controls found by their numbers, then checks the page's
// data, the engine, the written files and the profile. Tests of tabs, closing and the busy state
// build the whole sheet; the others build the page alone. A single sample has its result when the
// click returns, but the series and the sweep run on a worker, so those tests pump events until a
// condition holds before they look.
class Debug1Test : public PageTest {
protected:
    // A requested sleep is capped at 3 ms: 100 ms becomes 3, while 2 ms stays 2.
    void SetUp() override {
        PageTest::SetUp();
        // Each demo exposure takes a moment, so a series does not flood the page.
        SetDeviceSleep([](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(std::min(ms, 3))); });
    }
};

}  // namespace

TEST_F(Debug1Test, ScreenshotsOfBothPagesInBothLanguages) {
    for (int english : {0, 1}) {
        // The language is set before the sheet is built, because title and layout are checked
        // straight after construction.
        g_bEnglish = english;
        CServiceSheet sheet(*env.eng, {});
        ExpectNothingCut(sheet, english ? "sheet en" : "sheet zh");
        const std::string lang = english ? "en" : "zh";
        EXPECT_EQ(sheet.windowTitle(), english ? "Debug" : "调试");
        for (int page = 0; page < 2; ++page) {
            ASSERT_TRUE(sheet.SetActivePage(page));
            if (page == 0) Click(*sheet.Page1(), "1018");
            QApplication::processEvents();
            Shot(sheet, "CServiceSheet_page" + std::to_string(page + 1) + "_" + lang + ".png");
        }
    }
}

TEST_F(Debug1Test, TestShowsTheCountsAndTheChecks) {
    CDebug1 page(*env.eng, {});
    // The typed 100 is not where the cursor ends up: after sampling, the wavelength shown belongs
    // to pixel 500, so the later step up gives 501 and not 101.
    Type(page, "1025", "100");
    Click(page, "1018");
    ASSERT_EQ(page.Data().size(), 1024u);
    EXPECT_EQ(page.Data()[100], 60000.0f) << "demo counts, no dark taken yet";
    // The dark is taken between two samples: the first shows the raw 60000 counts, the second is
    // less the demo dark of 1000, which leaves 59000.
    Click(page, "1206");
    Click(page, "1018");
    EXPECT_EQ(page.Data()[100], 59000.0f) << "demo counts less the demo dark";
    EXPECT_EQ(FieldText(page, "1028"), "59000.0");
    EXPECT_EQ(FieldText(page, "1027"), QString::fromStdString(platform::FormatC("%.2f", env.eng->PixelToWL(500))))
        << "the cursor stays where the chart has it";
    EXPECT_FALSE(Child<QLabel>(page, "1226")->text().isEmpty());
    EXPECT_EQ(Child<CColorLabel>(page, "1225")->text(), "1.000E+00") << "flat counts: the mean equals the peak";
    // The spin's up arrow moves the cursor to the next pixel.
    Child<QSpinBox>(page, "1029")->stepUp();
    EXPECT_EQ(FieldText(page, "1025"), "501");
    EXPECT_EQ(page.View().m_iCursor, 501);
}

TEST_F(Debug1Test, StrayLightCheckTravelsWithTheSheetAndSetupLinkRunsTheFramesSheet) {
    env.eng->m_bStrayLight = 1;
    int setups = 0;
    CServiceSheet sheet(*env.eng, [&](QWidget*) { ++setups; });
    CDebug1& page = *sheet.Page1();
    EXPECT_TRUE(Child<QAbstractButton>(page, "1211")->isChecked());
    Child<QAbstractButton>(page, "1211")->click();
    Click(page, "1018");
    EXPECT_EQ(env.eng->m_bStrayLight, 0) << "each sample sets the engine's switch from the check";
    // Set by hand against the cleared check, so the 0 that follows must come from
    // TakeBackStrayLight.
    env.eng->m_bStrayLight = 1;
    sheet.TakeBackStrayLight();
    EXPECT_EQ(env.eng->m_bStrayLight, 0);

    auto* link = Child<QWidget>(page, "1132");
    // sendEvent delivers at once and takes no ownership, so the event can live on the stack and
    // the count can be read on the next line.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), link->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(link, &release);
    EXPECT_EQ(setups, 1);
}

TEST_F(Debug1Test, SheetStaysOpenAndEngineCommandsWaitWhileTheSeriesRuns) {
    CServiceSheet sheet(*env.eng, {});
    // The closing checks rely on isVisible, which is false for a sheet that was not shown.
    sheet.show();
    CDebug1& page = *sheet.Page1();
    Click(page, "1019");
    EXPECT_TRUE(sheet.IsBusy());
    for (const char* id : {"1018", "1019", "1206", "1112", "1132", "1258", "1021", "1001", "1003"})
        EXPECT_FALSE(Enabled(page, id)) << id;
    EXPECT_TRUE(Enabled(page, "1020"));
    EXPECT_FALSE(sheet.Tabs()->isTabEnabled(1)) << "no other page's commands while the worker runs";
    sheet.reject();
    sheet.close();
    EXPECT_TRUE(sheet.isVisible()) << "the sheet does not close under its worker";

    ASSERT_TRUE(Pump([&] { return !page.Data().empty() && page.Data()[0] == 60000.0f; }));
    // Stopping is a request: the button goes grey at once, but the worker may still be in an
    // exposure, so the commands are expected back after the busy state ends.
    Click(page, "1020");
    EXPECT_FALSE(Enabled(page, "1020"));
    ASSERT_TRUE(Pump([&] { return !sheet.IsBusy(); }));
    for (const char* id : {"1018", "1019", "1206", "1112", "1258", "1021"}) EXPECT_TRUE(Enabled(page, id)) << id;
    EXPECT_TRUE(sheet.Tabs()->isTabEnabled(1));
    EXPECT_EQ(env.Statuses().back(), "Cancel!");
    sheet.reject();
    EXPECT_FALSE(sheet.isVisible());
}

TEST_F(Debug1Test, SweepFromThePage) {
    CServiceSheet sheet(*env.eng, {});
    CDebug1& page = *sheet.Page1();
    // Reversed band, then a band beyond the detector: refused.
    Type(page, "1260", "10");
    Type(page, "1282", "5");
    Click(page, "1258");
    EXPECT_TRUE(Said("第1个像素不能比第2个大！"));
    Type(page, "1282", "2000");
    Click(page, "1258");
    EXPECT_TRUE(Said("The pixel band must lie within 0 to 1023!"));
    // Both refusals come before a worker starts. Field 1260 still holds 10, so the bands tried
    // were 10 to 5 and 10 to 2000.
    EXPECT_FALSE(sheet.IsBusy());

    Type(page, "1282", "20");
    Type(page, "1261", "100");
    Type(page, "1262", "5");
    Type(page, "1263", "10");
    Pick(page, "1283", 0);
    Click(page, "1258");
    EXPECT_TRUE(sheet.IsBusy());
    EXPECT_TRUE(Enabled(page, "1259"));
    EXPECT_FALSE(Enabled(page, "1258"));
    ASSERT_TRUE(Pump([&] { return !sheet.IsBusy(); }));
    EXPECT_EQ(env.Lines("temp_Ad_line.txt").size(), 11u);
    const std::vector<std::string> table = env.Lines("cal/temp_ModePhe.dat");
    // One line more than the text file's eleven, because the table closes with the line -1 -1.
    ASSERT_EQ(table.size(), 12u);
    EXPECT_EQ(table.back(), "-1 -1");
    EXPECT_TRUE(Said("Cal 目录下已产生文件 temp_ModePhe.dat"));
    EXPECT_TRUE(Enabled(page, "1258"));
    EXPECT_FALSE(Enabled(page, "1259"));
}

TEST_F(Debug1Test, ReadDataOfAShortFileAndSaveData) {
    CDebug1 page(*env.eng, {});
    // The last of the three columns is taken as counts, so the third line gives 7 at pixel 2.
    env.Write("short.xls", "0\t380.0\t5.0\n1\t381.0\t6.0\n2\t382.0\t7.0\n");
    nextFile = m_dir + "short.xls";
    Click(page, "1112");
    EXPECT_TRUE(Said("The file holds only 3 of 1024 lines; the rest is taken as 0."));
    ASSERT_EQ(page.Data().size(), 1024u);
    EXPECT_EQ(page.Data()[2], 7.0f);
    EXPECT_EQ(page.Data()[3], 0.0f);
    EXPECT_EQ(env.eng->m_fAD[2], 7.0f) << "the engine's raw array holds the file's counts";
    EXPECT_EQ(env.Lines("short.xls_1.xls").size(), 2001u);

    nextFile = m_dir + "saved.xls";
    Click(page, "1098");
    const std::vector<std::string> saved = env.Lines("saved.xls");
    ASSERT_EQ(saved.size(), 1024u);
    // The wavelength column comes from the engine's PixelToWL, not from the 382.0 that was read.
    EXPECT_EQ(saved[2], platform::FormatC("2\t%.4f\t7.000", env.eng->PixelToWL(2)));
    EXPECT_EQ(asks.back().filter, "Excel Files(*.xls)");

    nextFile.clear();  // Cancel
    Click(page, "1112");
    EXPECT_EQ(page.Data()[2], 7.0f);
}

TEST_F(Debug1Test, ProfileKeepsTheSettings) {
    {
        // The inner block destroys this page before the profile is opened, so the checks below see
        // stored values and not a live page.
        CDebug1 page(*env.eng, {});
        Type(page, "1001", "250");
        Type(page, "1262", "2.5");
        Click(page, "1018");
    }
    platform::Profile profile = OpenAppProfile();
    EXPECT_EQ(profile.GetString("Start_Debug1_A", "IntTime", ""), "250.000000");
    EXPECT_EQ(profile.GetString("Start_Debug1_A", "m_fIntTime1", ""), "2.5");
    CDebug1 again(*env.eng, {});
    EXPECT_EQ(FieldText(again, "1001"), "250");
}
