// The reflectance/transmittance calibration page offscreen, on the engine in
// demo mode: the zero-check sequence with its prompts, the references it
// writes, closing refused while it runs, screenshots in both languages.
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <filesystem>

#include "AppGlobals.h"
#include "RouCalRefs.h"
#include "SpecEngine.h"
#include "USBCalTR.h"
#include "platform/appdir.h"
#include "page_wait.h"
#include "rou_env.h"
#include "testsupport/dialog_fixture.h"
#include "ui/SheetOthers.h"

namespace fs = std::filesystem;

namespace {

// Drives the calibration page through its own buttons and checks the prompts it raises, the
// reference files it leaves and the state of its controls. SetUp takes the demo engine from RouEnv
// and removes the white reference; a test then sets the globals, builds a page on that engine and
// lets Run start, count and stop the scans, or does so itself when a sheet is involved. Saved
// files are read back through a second engine, so the compared numbers come from disk. g_iKV80or90
// and g_bTRDarkLoaded are program-wide, so they are set before a page is built and reset in
// TearDown.
class CalTRPageTest : public testsupport::DialogTest {
protected:
    RouEnv env;
    CSpecEngine* eng = nullptr;
    int oldKV = 0;

    void SetUp() override {
        DialogTest::SetUp();
        env.SetUp(m_dir);
        // A failed ASSERT inside env.SetUp leaves only that function, so the failure has to be
        // asked for here before the engine is used.
        if (HasFatalFailure()) return;
        eng = env.eng.get();
        oldKV = g_iKV80or90;
        // With the white reference gone at the start, finding it later shows that the page wrote
        // it.
        fs::remove(AppFile(RTRefFile(RTRefKind::White, 1, 3)));
    }
    void TearDown() override {
        g_iKV80or90 = oldKV;
        g_bTRDarkLoaded = 0;
        g_bEnglish = 1;
        // This destroys the engine, so no page built on it may outlive the test body.
        env.TearDown();
        DialogTest::TearDown();
    }
    // Runs a calibration on the page until `scans` scans were shown, then stops it.
    static void Run(CUSBCalTR& page, int scans) {
        int shown = 0, ended = 0;
        auto c1 = QObject::connect(&page, &CUSBCalTR::ScanShown, [&] { ++shown; });
        auto c2 = QObject::connect(&page, &CUSBCalTR::RunEnded, [&] { ++ended; });
        page.findChild<QPushButton*>("1053")->click();
        // An early end also stops the wait, so a broken run fails at the next check at once and
        // not after the 30 s limit.
        ASSERT_TRUE(WaitFor([&] { return shown >= scans || ended; }));
        ASSERT_EQ(ended, 0) << "the run ended before its scans";
        page.findChild<QPushButton*>("1020")->click();
        ASSERT_TRUE(WaitFor([&] { return ended == 1; }));
        // Both lambdas write to locals of this call while the page lives on, so they are
        // disconnected before returning.
        QObject::disconnect(c1);
        QObject::disconnect(c2);
    }
};

TEST_F(CalTRPageTest, ZeroCheckSequenceAndReflectanceReferences) {
    // The KV-90 attachment with no zero reference loaded yet: the run zeroes
    // with the fixture first, whatever the check says.
    g_iKV80or90 = 1;
    g_bTRDarkLoaded = 0;
    // 4001 points from 380 to 780 nm lie 0.1 nm apart: index 2000 is 580 nm and takes 0.95 from
    // this table, index 4000 is 780 nm, where 1.2 is cut to 1.
    eng->m_RrouSta.wl = {380, 580, 780};
    eng->m_RrouSta.value = {0.9f, 0.95f, 1.2f};
    CUSBCalTR page(*eng);
    page.resize(800, 600);
    page.show();
    QApplication::processEvents();
    EXPECT_FALSE(page.findChild<QPushButton*>("1020")->isEnabled()) << "a fresh page has nothing to stop";
    EXPECT_FALSE(page.findChild<QPushButton*>("1047")->isEnabled()) << "nor to save";
    EXPECT_TRUE(page.findChild<QCheckBox*>("1201")->isVisible());
    page.findChild<QLineEdit*>("1073")->setText("1");
    Run(page, 3);
    // Fatal because the next two checks index into the list; the exact count comes after them and
    // shows the surplus prompt if there is one.
    ASSERT_GE(Messages().size(), 2u);
    EXPECT_EQ(Messages()[0], "Please place the zeroing fitting!");
    EXPECT_EQ(Messages()[1], "Replace zeroing fitting by standard white plate!");
    EXPECT_EQ(Messages().size(), 2u) << Messages().back();
    // In demo mode the zero reference holds zeros.
    CSpecEngine back;
    ASSERT_EQ(back.ReadTRDarkRef(AppFile(RTRefFile(RTRefKind::Zero, 1, 3))), 1);
    ASSERT_EQ(back.m_RefTRDark.signal.size(), 4001u);
    EXPECT_FLOAT_EQ(back.m_RefTRDark.signal[2000], 0.0f);
    EXPECT_FALSE(fs::exists(AppFile(RTRefFile(RTRefKind::White, 1, 3)))) << "only Save writes the white reference";

    EXPECT_TRUE(page.findChild<QPushButton*>("1047")->isEnabled());
    EXPECT_EQ(page.Record().m_arRatio.size(), 4001u);
    const float counts = page.Record().m_arRatio[2000];
    // The tolerance used on the saved signal is a fraction of this count, so a count of zero would
    // leave nothing to compare.
    ASSERT_GT(counts, 0.0f);
    ClearMessages();
    page.OnSave();
    ASSERT_EQ(Messages().size(), 2u);
    EXPECT_EQ(Messages()[0], "Are you sure?");
    EXPECT_EQ(Messages()[1], "Save the data succeed!");
    ASSERT_EQ(back.ReadTRRef(AppFile(RTRefFile(RTRefKind::White, 1, 3))), 1);
    EXPECT_NEAR(back.m_RefTR.signal[2000], counts, counts * 1e-5);
    EXPECT_NEAR(back.m_RefTR.value[2000], 0.95f, 1e-4);
    EXPECT_FLOAT_EQ(back.m_RefTR.value[4000], 1.0f) << "the plate's reflectance is held to 0..1";
    EXPECT_EQ(page.SavedType(), 0);

    // Cancel at the confirmation writes nothing.
    fs::remove(AppFile(RTRefFile(RTRefKind::White, 1, 3)));
    ClearMessages();
    m_answer = platform::kIdCancel;
    page.OnSave();
    m_answer = platform::kIdOk;
    EXPECT_EQ(Messages().size(), 1u);
    EXPECT_FALSE(fs::exists(AppFile(RTRefFile(RTRefKind::White, 1, 3))));

    // A writer failure is told, not reported as success.
    fs::create_directory(AppFile(RTRefFile(RTRefKind::White, 1, 3)));
    ClearMessages();
    page.OnSave();
    EXPECT_EQ(Messages().back(), "Save file fail!");
}

TEST_F(CalTRPageTest, PromptsFollowTheAttachmentAndTheCheck) {
    struct Case {
        const char* what;
        int kv90, check, loaded;
        int prompts;
        bool zeroWritten;
    } cases[] = {
        {"KV-90, zero loaded, check off: straight to the time", 1, 0, 1, 0, true},
        {"KV-90, check on: zero first", 1, 1, 1, 2, true},
        {"KV-80: no fixture, an all-zero reference", 0, 1, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_iKV80or90 = c.kv90;
        g_bTRDarkLoaded = c.loaded;
        // Removed for each row, so the file found afterwards was written by this run, even in the
        // row that raises no prompt because a zero reference counts as loaded.
        fs::remove(AppFile(RTRefFile(RTRefKind::Zero, 1, 3)));
        CUSBCalTR page(*eng);
        page.show();
        QApplication::processEvents();
        page.findChild<QLineEdit*>("1073")->setText("1");
        // The box is hidden for the KV-80, so that row's check value is not applied and its run
        // must ask nothing anyway.
        if (c.kv90) page.findChild<QCheckBox*>("1201")->setChecked(c.check != 0);
        EXPECT_EQ(page.findChild<QCheckBox*>("1201")->isVisible(), c.kv90 == 1);
        ClearMessages();
        Run(page, 1);
        EXPECT_EQ(int(Messages().size()), c.prompts);
        EXPECT_EQ(fs::exists(AppFile(RTRefFile(RTRefKind::Zero, 1, 3))), c.zeroWritten);
    }
}

TEST_F(CalTRPageTest, TransmittanceNeverZeroesAndDividesByTheStandard) {
    g_iKV80or90 = 1;
    g_bTRDarkLoaded = 0;
    // The saved open-beam signal is the measured count divided by this value: a count of 800 would
    // be stored as 1000.
    eng->m_fTou = 0.8f;
    CUSBCalTR page(*eng);
    page.show();
    QApplication::processEvents();
    page.findChild<QRadioButton*>("1025")->click();
    EXPECT_FALSE(page.findChild<QCheckBox*>("1201")->isVisible());
    EXPECT_FALSE(page.findChild<QWidget*>("1200")->isEnabled());
    page.findChild<QLineEdit*>("1073")->setText("1");
    const fs::path dark = AppFile(RTRefFile(RTRefKind::Zero, 1, 3));
    fs::remove(dark);
    Run(page, 2);
    // The streamed front() is evaluated only when the check fails, that is when the list holds a
    // message.
    EXPECT_TRUE(Messages().empty()) << Messages().front();
    EXPECT_FALSE(fs::exists(dark));
    EXPECT_EQ(page.SavedType(), 1);
    const float counts = page.Record().m_arRatio[2000];
    page.OnSave();
    CSpecEngine back;
    ASSERT_EQ(back.ReadTTRef(AppFile(RTRefFile(RTRefKind::OpenBeam, 1, 3))), 1);
    EXPECT_NEAR(back.m_RefTT.signal[2000], counts / 0.8f, counts * 1e-5);
    // The settings are kept for the next opening.
    CUSBCalTR again(*eng);
    // The first page is still alive here, so the settings must have been kept before its
    // destruction.
    EXPECT_TRUE(again.findChild<QRadioButton*>("1025")->isChecked());
    EXPECT_EQ(again.findChild<QLineEdit*>("1073")->text(), "1");
}

TEST_F(CalTRPageTest, TheSheetStaysOpenWhileTheRunGoesOnAndScreenshots) {
    g_iKV80or90 = 1;
    g_bTRDarkLoaded = 1;
    for (int english : {1, 0}) {
        g_bEnglish = english;
        CSheetOthers sheet(english ? "Reflectance/Transmittance - " : "反射率/透射率测试 - ");
        auto* page = new CUSBCalTR(*eng);
        sheet.AddPage(page);
        ExpectNothingCut(sheet, english ? "calibration page en" : "calibration page zh");
        page->findChild<QLineEdit*>("1073")->setText("1");
        int shown = 0;
        QObject::connect(page, &CUSBCalTR::ScanShown, [&] { ++shown; });
        page->OnCalibrate();
        ASSERT_TRUE(WaitFor([&] { return shown >= 2; }));
        // QWidget::close returns false when the close event is ignored, which is how the refusal
        // shows.
        EXPECT_FALSE(sheet.close()) << "closing is refused while the run goes on";
        EXPECT_TRUE(sheet.isVisible());
        EXPECT_FALSE(page->findChild<QPushButton*>("1053")->isEnabled());
        EXPECT_FALSE(page->findChild<QPushButton*>("1047")->isEnabled());
        EXPECT_TRUE(page->findChild<QPushButton*>("1020")->isEnabled());
        Shot(sheet, english ? "CUSBCalTR_en.png" : "CUSBCalTR_zh.png");
        // Stopping is only a request; the run ends while events are processed, so the sheet is
        // closed after Running has turned false.
        page->OnStop();
        ASSERT_TRUE(WaitFor([&] { return !page->Running(); }));
        QApplication::processEvents();
        EXPECT_TRUE(sheet.close());
    }
}

}  // namespace
