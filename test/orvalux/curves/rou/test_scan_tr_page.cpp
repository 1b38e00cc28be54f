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
#include "testsupport/fixture.h"

namespace fs = std::filesystem;

namespace {

class ScanTRPageTest : public testsupport::ScratchTest {
protected:
    std::unique_ptr<CSpecEngine> eng;
    std::string oldAppPath, oldProgramDir;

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
        fs::copy(std::string(ORVA_APPDIR) + "cal", m_dir + "cal", fs::copy_options::recursive);
        oldAppPath = g_strAppPath;
        oldProgramDir = platform::ProgramDir();
        g_strAppPath = m_dir;
        platform::SetProgramDir(m_dir);
        g_bEnglish = 1;
        SetDeviceSleep([](int) {});
        eng = std::make_unique<CSpecEngine>();
        g_bDemo = true;
        eng->m_iBin = 3;
        eng->m_iMode = 1;
        ASSERT_EQ(eng->SampleDark(100, 1), 1);
        float peak = 0;
        ASSERT_EQ(eng->Measure(100, 1, 0, &peak, 0, 0, 0), 1);
        CRouData rec(eng->m_fWL1, eng->m_fWL2);
        rec.m_fIntTime = 100;
        ASSERT_EQ(eng->CalcRTSpectrum(0, &rec), 1);
        eng->m_RefTR.name.assign(1, 'W');
        eng->m_RefTR.time = 100;
        eng->m_RefTR.start = rec.m_fWL1;
        eng->m_RefTR.end = rec.m_fWL2;
        eng->m_RefTR.signal = rec.m_arRatio;
        eng->m_RefTR.value.assign(rec.m_arRatio.size(), 0.9f);
        ASSERT_EQ(eng->WriteTRRef(m_dir + "Ref\\TR_J_Stad_3.cal"), 1);
    }
    void TearDown() override {
        eng.reset();
        g_bDemo = false;
        g_bTesting = 0;
        SetDeviceSleep(nullptr);
        g_strAppPath = oldAppPath;
        platform::SetProgramDir(oldProgramDir);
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
