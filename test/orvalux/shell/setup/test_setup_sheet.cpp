// The System Setup sheet as the program opens it: from the menu command, with
// its pages in their tab order, and from another dialog through the engine.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "ShellGlobals.h"
#include "SpecEngine.h"
#include "VesmarApp.h"
#include "VesmarDoc.h"
#include "setup/SetupPage.h"
#include "setup/SystemSetupSheet.h"
#include "shell_fixture.h"

namespace {

// Each test queues its answer with OnSheet and then opens the sheet. The opening call returns only
// after the sheet has closed, so the checks that follow it see the final state.
class SetupSheetTest : public ShellTest {
protected:
    // Runs `act` on the sheet once it shows; what it returns closes it (true OK).
    void OnSheet(std::function<bool(CSystemSetupSheet&)> act) {
        // The timer fires when an event loop next runs, which is the sheet's own modal loop.
        // OnSheet must therefore come before the command. `act` is copied into the timer, but the
        // locals it captures by reference must live until the sheet closes.
        QTimer::singleShot(0, [this, act] {
            auto* sheet = qobject_cast<CSystemSetupSheet*>(QApplication::activeModalWidget());
            ASSERT_NE(sheet, nullptr);
            ++m_sheets;
            QApplication::processEvents();
            // The first page moves the filter wheel to the current choice as it opens.
            if (auto* page = qobject_cast<CSetupPage*>(sheet->GetActivePage())) page->Runner().WaitIdle();
            if (act(*sheet))
                sheet->OkButton()->click();
            else
                sheet->CancelButton()->click();
        });
    }
    // The timed-test page raised from the file's three tests to five at 30 minutes.
    static void FiveTimedTests(CSystemSetupSheet& sheet) {
        ASSERT_TRUE(sheet.SetActivePage(1));
        CPropertyPage* timed = sheet.GetPage(1);
        timed->findChild<QLineEdit*>("1241")->setText("5");
        timed->findChild<QLineEdit*>("1009")->setText("30");
        // The click only changes the page's own list. The entries already there stay and the new
        // ones are appended, so 1, 2, 3 becomes 1, 2, 3, 30, 30.
        timed->findChild<QPushButton*>("1248")->click();
    }
    int m_sheets = 0;
};

}  // namespace

TEST_F(SetupSheetTest, MenuCommandOpensThePagesInOrderAndWritesTheTimedListOnlyOnOk) {
    CVesmarApp app;
    ASSERT_TRUE(app.InitInstance({}));
    // The NUM line gives the number of value lines that follow, and each line ends in CR LF.
    const std::string file = "TimeTest:0\r\nNUM:3\r\n1\r\n2\r\n3\r\n";
    WriteFile(m_app + "MutiTime.dat", file);

    QStringList captions;
    OnSheet([&](CSystemSetupSheet& sheet) {
        for (int i = 0; i < sheet.GetPageCount(); ++i) captions << sheet.GetPage(i)->Caption();
        FiveTimedTests(sheet);
        return false;
    });
    app.Frame()->SendCommand(32787);
    EXPECT_EQ(captions, QStringList({"Test Settings", "Timed Test", "Spectroradiometer", "Power Meter/Supply", "Fixture"}));
    // The whole text is compared, so a Cancel that rewrote the file in another form would fail
    // too.
    EXPECT_EQ(ReadFile(m_app + "MutiTime.dat"), file);
    EXPECT_EQ(g_SpecEngine.m_arTimeTest, (std::vector<int>{1, 2, 3})) << "Cancel keeps the list";

    OnSheet([](CSystemSetupSheet& sheet) {
        FiveTimedTests(sheet);
        return true;
    });
    app.Frame()->SendCommand(32787);
    EXPECT_EQ(m_sheets, 2);
    // NUM follows the new length, and the three old values keep their places before the two added
    // ones.
    EXPECT_EQ(ReadFile(m_app + "MutiTime.dat"), "TimeTest:0\r\nNUM:5\r\n1\r\n2\r\n3\r\n30\r\n30\r\n");
    EXPECT_EQ(g_SpecEngine.m_arTimeTest, (std::vector<int>{1, 2, 3, 30, 30}));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    app.Frame()->close();
}

TEST_F(SetupSheetTest, ARunWithResultsKeepsItsPhotometricType) {
    CVesmarApp app;
    ASSERT_TRUE(app.InitInstance({}));
    CVesmarDoc& doc = app.Frame()->Document();
    g_SpecEngine.m_iTestType = 1;
    auto illuminance = [](CSystemSetupSheet& sheet) {
        sheet.GetPage(0)->findChild<QComboBox*>("1008")->setCurrentIndex(2);
        return true;
    };

    // One result is enough to lock the type. The choice of entry 2 is refused with a message, and
    // the engine stays at 1.
    doc.m_List.Add(CSpecData());
    OnSheet(illuminance);
    app.Frame()->SendCommand(32787);
    EXPECT_EQ(g_SpecEngine.m_iTestType, 1);
    ASSERT_FALSE(Messages().empty());
    EXPECT_EQ(Messages().back(), "can not modify select,pleae new a file and select!");

    // With the run empty, the same choice goes through. The type becomes 2, and the list changes
    // to type 6 to match.
    doc.m_List.RemoveAll();
    OnSheet(illuminance);
    app.Frame()->SendCommand(32787);
    EXPECT_EQ(g_SpecEngine.m_iTestType, 2);
    EXPECT_EQ(doc.m_List.m_iListType, 6);
    app.Frame()->close();
}

TEST_F(SetupSheetTest, ServiceAndCalibrationDialogsOpenTheSameSheetWithoutTheTypicalMode) {
    CVesmarApp app;
    ASSERT_TRUE(app.InitInstance({}));
    // Mode 2 has no entry in the two-item box this sheet offers, so after OK the engine is at mode
    // 0.
    g_SpecEngine.m_iMode = 2;
    int modes = 0;
    OnSheet([&](CSystemSetupSheet& sheet) {
        modes = sheet.GetPage(0)->findChild<QComboBox*>("1133")->count();
        return true;
    });
    // The flag must stay set until the sheet has closed. It is global, so it is cleared again
    // before other code can see it.
    g_SpecEngine.m_bSetupFromService = 1;
    g_SpecEngine.ShowSystemSetup();
    g_SpecEngine.m_bSetupFromService = 0;
    EXPECT_EQ(m_sheets, 1);
    EXPECT_EQ(modes, 2);
    EXPECT_EQ(g_SpecEngine.m_iMode, 0);
    app.Frame()->close();
}
