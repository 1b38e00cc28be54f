// The reflectance/transmittance test page offscreen, on the engine in demo
// mode: single and continuous scans, closing refused while scanning, files,
// settings, the buttons that reach the program, the notices, a long
// continuous scan, screenshots in both languages.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>

#include <malloc.h>

#include <filesystem>
#include <memory>

#include "AppGlobals.h"
#include "RouData.h"
#include "SpecDevices.h"
#include "SpecEngine.h"
#include "Tristim.h"
#include "USBScanTR.h"
#include "platform/appdir.h"
#include "platform/profile.h"
#include "rou_page_test.h"
#include "testsupport/dialog_fixture.h"
#include "ui/InfoWnd.h"
#include "ui/SheetOthers.h"

namespace fs = std::filesystem;

namespace {

// Drives the test page as a user would, through its handlers and its controls, on a demo engine
// that needs no hardware. Controls are found by numeric object names: 1001 is the integration time
// and 1184 the averaging count. A single scan is finished when its handler returns, whereas
// continuous scans and the automatic time end later and announce it by a signal that the tests
// wait for. While one of these runs, controls are disabled, and the page and its sheet refuse to
// close during a continuous scan.
class ScanTRPageTest : public RouPageTest {
protected:
    // A page laid out and drawn once, with the sample's time typed in.
    static void Ready(CUSBScanTR& page) {
        page.resize(900, 700);
        page.show();
        // Handles the pending show and layout events, so the page has its final size before the
        // test goes on.
        QApplication::processEvents();
        page.findChild<QLineEdit*>("1001")->setText("100");
        page.findChild<QLineEdit*>("1184")->setText("1");
    }
};

TEST_F(ScanTRPageTest, SingleScanShowsTheSampleAndTypedTimesAreChecked) {
    CUSBScanTR page(*eng);
    page.resize(900, 700);
    page.show();
    QApplication::processEvents();
    page.findChild<QLineEdit*>("1001")->setText("100");
    page.findChild<QLineEdit*>("1184")->setText("1");
    page.OnSingleScan();
    EXPECT_TRUE(Messages().empty());
    // The record is complete as soon as the handler returns, so no waiting is needed. ASSERT is
    // used because the next lines index into the values.
    ASSERT_EQ(page.Record().m_bHaveData, 1);
    EXPECT_NEAR(page.Record().m_arRatio[2000], 0.9f, 1e-3);
    EXPECT_GT(page.Record().m_fX, 0.0f);
    Shot(page, "scan_tr_page_en.png");

    // Outside the head's limits: refused with a message, nothing measured.
    eng->m_fIntTimeMax = 5000;
    page.findChild<QLineEdit*>("1001")->setText("6000");
    ClearMessages();
    page.OnSingleScan();
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_NE(Messages()[0].find("out of range"), std::string::npos);

    // Save and open again.
    const std::string path = m_dir + "sample one.trh";
    ASSERT_TRUE(page.SaveFile(path));
    // A second page opens the file, so the comparison shows what was stored and not what the first
    // page still had in memory.
    CUSBScanTR other(*eng);
    ASSERT_TRUE(other.OpenFile(path));
    EXPECT_EQ(other.Record().m_arRatio, page.Record().m_arRatio);
    EXPECT_TRUE(page.ExportData(m_dir + "sample one.xls"));
}

TEST_F(ScanTRPageTest, ContinuousScanRefusesToCloseUntilItHasEnded) {
    g_bEnglish = 0;
    CUSBScanTR page(*eng);
    page.resize(900, 700);
    page.show();
    QApplication::processEvents();
    page.findChild<QLineEdit*>("1001")->setText("100");
    page.findChild<QLineEdit*>("1184")->setText("1");
    int shown = 0, ended = 0;
    QObject::connect(&page, &CUSBScanTR::ScanShown, [&] { ++shown; });
    QObject::connect(&page, &CUSBScanTR::ScanEnded, [&] { ++ended; });
    // One handler both starts and stops: this call begins the scan, and the same call further down
    // asks it to end.
    page.OnContinuousScan();
    ASSERT_TRUE(WaitFor([&] { return shown >= 10; }));
    EXPECT_TRUE(page.Running());
    // Leaving the page and closing its window are separate requests, and both have to be refused
    // while the worker is active.
    EXPECT_FALSE(page.OnKillActive());
    EXPECT_FALSE(page.close());
    EXPECT_FALSE(page.findChild<QPushButton*>("1056")->isEnabled());
    Shot(page, "scan_tr_page_zh.png");
    page.OnContinuousScan();  // stop
    // Between the request to stop and the actual end the button stays disabled, so a second press
    // cannot start a new scan too early.
    EXPECT_FALSE(page.findChild<QPushButton*>("1053")->isEnabled());
    ASSERT_TRUE(WaitFor([&] { return ended == 1; }));
    EXPECT_FALSE(page.Running());
    EXPECT_TRUE(page.findChild<QPushButton*>("1053")->isEnabled());
    EXPECT_TRUE(page.findChild<QPushButton*>("1056")->isEnabled());
    EXPECT_EQ(g_bTesting.load(), 0);
    EXPECT_EQ(page.Record().m_arRatio.size(), 4001u);
    g_bEnglish = 1;
}

TEST_F(ScanTRPageTest, SettingsComeBackFromTheProfile) {
    {
        CUSBScanTR page(*eng);
        Ready(page);
        page.findChild<QLineEdit*>("1001")->setText("80.5");
        page.findChild<QLineEdit*>("1184")->setText("3");
        // Each click picks a choice that is then expected both in the profile and on the new page.
        page.findChild<QRadioButton*>("1119")->click();
        page.findChild<QRadioButton*>("1024")->click();
        page.findChild<QRadioButton*>("1139")->click();
        page.OnExitScan();
        QApplication::processEvents();
        EXPECT_FALSE(page.isVisible()) << "exit closes the page's window";
    }
    const platform::Profile p = OpenAppProfile();
    // The time is stored with six decimals but shown again as "80.5". The fallback values here
    // differ from the expected ones, so a missing entry cannot pass as a stored one.
    EXPECT_EQ(p.GetString("Scan TR_New", "IntTime2", ""), "80.500000");
    EXPECT_EQ(p.GetInt("Scan TR_New", "AveN", 0), 3);
    EXPECT_EQ(p.GetInt("Scan TR_New", "Test Type", 0), 1);
    EXPECT_EQ(p.GetInt("Scan TR_New", "DrawType", 1), 0);
    EXPECT_EQ(p.GetInt("Scan TR_New", "Show", 0), 1);
    CUSBScanTR again(*eng);
    EXPECT_EQ(again.findChild<QLineEdit*>("1001")->text(), "80.5");
    EXPECT_EQ(again.findChild<QLineEdit*>("1184")->text(), "3");
    EXPECT_TRUE(again.findChild<QRadioButton*>("1119")->isChecked());
    EXPECT_TRUE(again.findChild<QRadioButton*>("1024")->isChecked());
    EXPECT_TRUE(again.findChild<QRadioButton*>("1139")->isChecked());
}

TEST_F(ScanTRPageTest, TestInformationComesBeforeSavingAndButtonsReachTheProgram) {
    CUSBScanTR page(*eng);
    Ready(page);
    page.OnSingleScan();
    ASSERT_EQ(page.Record().m_bHaveData, 1);
    // Captured by reference below, so changing it later changes what the same test information
    // hook answers.
    bool answer = false;
    int infos = 0, asked = 0, prints = 0, settings = 0;
    QString initial;
    // The hooks take the place of the dialogs, which would otherwise wait for a user. Counting
    // their calls also shows which were reached and in what order.
    page.editTestInfo = [&](CRouData& r) {
        ++infos;
        r.m_strModel = "F-7";
        return answer;
    };
    page.chooseFile = [&](bool save, const QString& init, const QString&) {
        EXPECT_TRUE(save);
        ++asked;
        initial = init;
        // Returned without an extension. The page adds the one that fits, .trh for the result and
        // .BMP for the picture.
        return QString::fromStdString(m_dir + "sample two");
    };
    page.onPrint = [&] { ++prints; };
    page.headSettings = [&] { ++settings; };

    page.findChild<QPushButton*>("1098")->click();
    EXPECT_EQ(infos, 1);
    EXPECT_EQ(asked, 0) << "Cancel in the test information cancels the save";
    answer = true;
    page.findChild<QPushButton*>("1098")->click();
    EXPECT_EQ(asked, 1);
    CUSBScanTR other(*eng);
    ASSERT_TRUE(other.OpenFile(m_dir + "sample two.trh")) << "the default extension is added";
    EXPECT_EQ(other.Record().m_strModel, "F-7");

    page.findChild<QPushButton*>("1125")->click();
    // Two calls came from the save button, including the cancelled one, and this button makes the
    // third.
    EXPECT_EQ(infos, 3);
    page.findChild<QPushButton*>("57607")->click();
    EXPECT_EQ(prints, 1);
    QWidget* link = page.findChild<QWidget*>("1230");
    // This control is looked up as a plain widget with no click() to call, so the mouse release is
    // sent to it directly.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(link, &release);
    EXPECT_EQ(settings, 1);

    // The picture: named after the model and date, captured once the dialog has gone.
    QString shown;
    page.openPicture = [&](const QString& path) {
        shown = path;
        return true;
    };
    page.findChild<QPushButton*>("32827")->click();
    EXPECT_TRUE(initial.endsWith(QString::fromStdString("F-7_" + page.Record().m_strDate))) << initial.toStdString();
    // The picture is taken some time after the click, so its path arrives later through
    // openPicture.
    ASSERT_TRUE(WaitFor([&] { return !shown.isEmpty(); }, 5000));
    EXPECT_EQ(shown.toStdString(), m_dir + "sample two.BMP");
    const QImage picture(shown);
    ASSERT_FALSE(picture.isNull());
    // The image is as large as the page, so the whole page was captured and not just the chart.
    EXPECT_EQ(picture.size(), page.size());
}

TEST_F(ScanTRPageTest, OverflowAndAutomaticTimeShowTheirNotices) {
    CUSBScanTR page(*eng);
    Ready(page);
    eng->m_fOverK = 0.0001f;  // every scan overflows
    // Timed from before the scan: the notice's 700 ms run from inside it, and
    // a slow build may spend a while there after showing it.
    QElapsedTimer t;
    t.start();
    page.OnSingleScan();
    ASSERT_NE(GetInfoWnd(), nullptr);
    EXPECT_EQ(GetInfoText(), "Overflow,please adjust...");
    EXPECT_EQ(page.Record().m_bHaveData, 1) << "the result is shown all the same";
    // Nothing in the test closes the notice, so it has to disappear by itself.
    ASSERT_TRUE(WaitFor([] { return GetInfoWnd() == nullptr; }, 5000));
    // Checked against 600 ms although the notice runs for 700, which leaves room for timer
    // inaccuracy.
    EXPECT_GE(t.elapsed(), 600);
    // Set back before the next part, so the overflow condition does not disturb the automatic
    // time.
    eng->m_fOverK = 0.98f;

    ClearMessages();
    int ended = 0;
    QObject::connect(&page, &CUSBScanTR::AutoTimeEnded, [&] { ++ended; });
    page.OnAutoIntTime();
    // The notice is already there when the handler returns, while the search for the time goes on
    // and ends with the signal.
    EXPECT_NE(GetInfoWnd(), nullptr);
    EXPECT_EQ(GetInfoText(), "Please waiting...");
    EXPECT_FALSE(page.findChild<QPushButton*>("1056")->isEnabled());
    ASSERT_TRUE(WaitFor([&] { return ended == 1; }));
    EXPECT_EQ(GetInfoWnd(), nullptr);
    EXPECT_FALSE(page.Running());
    EXPECT_TRUE(page.findChild<QPushButton*>("1056")->isEnabled());
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].rfind("Integral time: ", 0), 0u) << Messages()[0];
    // The message must show the very text now in the time field, so the time found has been
    // entered and is formatted the same way in both places.
    EXPECT_EQ(Messages()[0], "Integral time: " + page.findChild<QLineEdit*>("1001")->text().toStdString() + " ms!");
}

TEST_F(ScanTRPageTest, TheSheetStaysOpenWhileScanning) {
    CSheetOthers sheet("Reflectance/Transmittance -   KV-80");
    auto* page = new CUSBScanTR(*eng);
    sheet.AddPage(page);
    sheet.resize(900, 760);
    sheet.show();
    QApplication::processEvents();
    page->findChild<QLineEdit*>("1001")->setText("100");
    page->findChild<QLineEdit*>("1184")->setText("1");
    int ended = 0;
    QObject::connect(page, &CUSBScanTR::ScanEnded, [&] { ++ended; });
    page->OnContinuousScan();
    ASSERT_TRUE(page->Running());
    // The refusal has to come from the sheet, because closing the window would take the scanning
    // page with it.
    EXPECT_FALSE(sheet.close());
    // Escape is tried as well as close(), since a dialog can be dismissed by the key without a
    // call to close().
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&sheet, &esc);
    EXPECT_TRUE(sheet.isVisible());
    page->OnContinuousScan();
    ASSERT_TRUE(WaitFor([&] { return ended == 1; }));
    EXPECT_TRUE(sheet.close());
}

// In-use heap bytes; 0 where the allocator is replaced (sanitizers).
size_t HeapInUse() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return 0;
#else
    // mallinfo2 counts in size_t, so the number does not wrap on large heaps as the int fields of
    // mallinfo can.
    return mallinfo2().uordblks;
#endif
}

TEST_F(ScanTRPageTest, AThousandContinuousScansKeepMemoryBounded) {
    CUSBScanTR page(*eng);
    Ready(page);
    int ended = 0;
    QObject::connect(&page, &CUSBScanTR::ScanEnded, [&] { ++ended; });
    page.OnContinuousScan();
    // The first reading is taken after 100 scans, when buffers and caches allocated once are in
    // place and do not count as growth.
    ASSERT_TRUE(WaitFor([&] { return page.ScansMeasured() >= 100; }, 120000));
    const size_t early = HeapInUse();
    ASSERT_TRUE(WaitFor([&] { return page.ScansMeasured() >= 1000; }, 600000));
    // Handles results still queued for the page, so they are not mistaken for memory that is being
    // kept.
    QApplication::processEvents();
    const size_t late = HeapInUse();
    page.OnContinuousScan();
    ASSERT_TRUE(WaitFor([&] { return ended == 1; }));
    // 900 results of 2 x 4001 values would be 28 MB if any were kept or queued.
    if (early && late) {
        // Converted to double before subtracting, because the heap may have shrunk and an unsigned
        // difference would wrap to a huge number.
        EXPECT_LT(double(late) - double(early), 4.0 * 1024 * 1024);
    }
    EXPECT_EQ(page.Record().m_arRatio.size(), 4001u);
}

TEST_F(ScanTRPageTest, ScreenshotsShowEveryTextWhole) {
    for (int english : {1, 0}) {
        // Set before the page is built, so that its texts are created in the language under test.
        g_bEnglish = english;
        CUSBScanTR page(*eng);
        ExpectNothingCut(page, english ? "page (en)" : "page (zh)");
        page.findChild<QLineEdit*>("1001")->setText("100");
        page.findChild<QLineEdit*>("1184")->setText("1");
        page.OnSingleScan();
        QApplication::processEvents();
        Shot(page, english ? "CUSBScanTR_en.png" : "CUSBScanTR_zh.png");
    }
    g_bEnglish = 1;
}

}  // namespace
