// The reflectance/transmittance test page offscreen, on the engine in demo
// mode: single and continuous scans, closing refused while scanning, files,
// screenshots in both languages.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>

#include <filesystem>
#include <memory>

#include "AppGlobals.h"
#include "RouData.h"
#include "SpecDevices.h"
#include "SpecEngine.h"
#include "Tristim.h"
#include "USBScanTR.h"
#include "platform/appdir.h"
#include "rou_env.h"
#include "testsupport/fixture.h"

namespace fs = std::filesystem;

namespace {

class ScanTRPageTest : public testsupport::ScratchTest {
protected:
    RouEnv env;
    CSpecEngine* eng = nullptr;

    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "test";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance()) new QApplication(argc, argv);
        std::string c1, c2;
        ASSERT_TRUE(CC_ReadCallerCodes(ORVA_APPDIR, &c1, &c2));
        ASSERT_EQ(CC_Init(c1, c2, ORVA_APPDIR), 1);
    }
    void SetUp() override {
        ScratchTest::SetUp();
        env.SetUp(m_dir);
        if (HasFatalFailure()) return;
        eng = env.eng.get();
    }
    void TearDown() override {
        env.TearDown();
        ScratchTest::TearDown();
    }
    static bool WaitFor(const std::function<bool()>& done, int ms = 30000) {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    }
    static void Shot(QWidget& w, const char* name) {
        const QString dir = QString(ORVA_BINARY_DIR) + "screenshots";
        QDir().mkpath(dir);
        w.grab().save(dir + "/" + name);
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
    page.OnContinuousScan();
    ASSERT_TRUE(WaitFor([&] { return shown >= 10; }));
    EXPECT_TRUE(page.Running());
    EXPECT_FALSE(page.OnKillActive());
    EXPECT_FALSE(page.close());
    EXPECT_FALSE(page.findChild<QPushButton*>("1056")->isEnabled());
    Shot(page, "scan_tr_page_zh.png");
    page.OnContinuousScan();  // stop
    EXPECT_FALSE(page.findChild<QPushButton*>("1053")->isEnabled());
    ASSERT_TRUE(WaitFor([&] { return ended == 1; }));
    EXPECT_FALSE(page.Running());
    EXPECT_TRUE(page.findChild<QPushButton*>("1053")->isEnabled());
    EXPECT_TRUE(page.findChild<QPushButton*>("1056")->isEnabled());
    EXPECT_EQ(g_bTesting.load(), 0);
    EXPECT_EQ(page.Record().m_arRatio.size(), 4001u);
    g_bEnglish = 1;
}

}  // namespace
