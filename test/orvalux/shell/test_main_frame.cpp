// The main window as `scripts/run.sh` opens it (the shipped program directory,
// demo mode, a new profile), its settings written at exit and read back, and
// the commands of the application: About, the language commands, the command
// table's rules and the integration bar.
#include <QAbstractButton>
#include <QCheckBox>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QTabWidget>
#include <stdlib.h>

#include "AboutDlg.h"
#include "IntegrationBar.h"
#include "LedTempCtrl.h"
#include "MainStatusBar.h"
#include "ShellGlobals.h"
#include "VesmarApp.h"
#include "VesmarDoc.h"
#include "platform/profile.h"
#include "shell_fixture.h"
#include "ui/ColorLabel.h"

namespace {

// Shared by the handlers of 39002 and 39003.
int g_testCommandRuns = 0;

// A command registered the way a feature registers one: the menu's layout
// entry and the feature's handler from separate registrations.
const CommandRegistration kTestLayout({
    {.id = 39002, .menu = "help", .order = 5, .zh = "测试命令", .en = "Test Command", .key = "Ctrl+Shift+F9"},
    // An entry of the layout whose feature has not registered a handler.
    {.id = 39004, .menu = "help", .order = 7, .zh = "未建", .en = "Not Built"},
});
// Command 39002 is completed here: the table joins this handler and rule to the text and key
// registered above under the same id. Command 39003 has everything a menu entry needs, so its
// absence can come from `present` alone.
const CommandRegistration kTestCommands({
    {.id = 39002, .handler = [](CMainFrame&) { ++g_testCommandRuns; }, .update = EnabledWhenIdle},
    {.id = 39003,
     .menu = "help",
     .order = 6,
     .zh = "不在",
     .en = "Absent",
     .key = "Ctrl+Shift+F8",
     .handler = [](CMainFrame&) { ++g_testCommandRuns; },
     .present = [](CMainFrame&) { return false; }},
});

class FrameTest : public ShellTest {
protected:
    // The interface language of the next start: the language file and the
    // system's language agree.
    void UseLanguage(int english) {
        // Must run before InitInstance, since a language file changed later does not alter the
        // running program.
        WriteFile(m_app + "set.lang", english ? "English:1\r\n" : "English:0\r\n");
        // LC_ALL and LC_MESSAGES take precedence over LANG, so a value inherited from the caller's
        // environment would defeat the setting below.
        unsetenv("LC_ALL");
        unsetenv("LC_MESSAGES");
        setenv("LANG", english ? "en_US.UTF-8" : "zh_CN.UTF-8", 1);
    }
    // Reads the tabs in index order, so comparing the lists checks their number and order as well
    // as their texts.
    static QStringList TabTexts(CMainFrame* f) {
        QStringList texts;
        for (int i = 0; i < f->ResultTabs()->count(); ++i) texts << f->ResultTabs()->tabText(i);
        return texts;
    }
};

TEST_F(FrameTest, DemoStartShowsTheFrameWithItsPanesAndStatusTextsInBothLanguages) {
    // The demo profile has to exist before InitInstance, which takes the demo mode from it.
    ASSERT_TRUE(CSpecEngine::SeedDemoProfile());
    // The application lives inside the loop body, so the first one is destroyed before the second
    // language starts.
    for (int english : {1, 0}) {
        SCOPED_TRACE(english);
        UseLanguage(english);
        CVesmarApp app;
        ASSERT_TRUE(app.InitInstance({}));
        EXPECT_EQ(g_bEnglish, english);
        EXPECT_TRUE(g_bDemo);
        CMainFrame* f = app.Frame();
        ASSERT_TRUE(f->isVisible());
        EXPECT_EQ(f->windowTitle(), english ? "Untitled - Orvalux High Accuracy Array Spectroradiometer"
                                            : "无标题 - 澄栖高精度快速光谱辐射计测试与分析软件");
        EXPECT_EQ(TabTexts(f), english ? QStringList({"SDCM", "CIE1931", "CIE1976", "SPECT", "PASS"})
                                       : QStringList({"色容差", "CIE1931", "CIE1976", "相对光谱", "判定"}));
        EXPECT_EQ(f->dockWidgetArea(f->CIEBar()), Qt::RightDockWidgetArea);
        EXPECT_EQ(f->dockWidgetArea(f->ParamBar()), Qt::RightDockWidgetArea);
        EXPECT_TRUE(f->ParamBar()->isVisible());
        const QSize full = f->screen()->availableGeometry().size();
        // Eight tenths of the available screen in whole pixels: a width of 1366 gives 10928 / 10 =
        // 1092.
        EXPECT_EQ(f->minimumSize(), QSize(full.width() * 8 / 10, full.height() * 8 / 10));

        // The status text starts empty and red; the logo pane comes once,
        // shortly after the start, in front of the prompt.
        CMainStatusBar* bar = f->MainStatusBar();
        // The logo pane does not exist right after the start, so events are handled until it does;
        // the checks on pane 59142 below depend on this wait.
        ASSERT_TRUE(Pump([&] { return bar->Pane(59142) && f->StatusLabel()->TextColor() == QColor(255, 0, 0); }));
        EXPECT_EQ(f->StatusLabel()->text(), "");
        EXPECT_EQ(bar->Pane(0)->text(), english ? "Ready" : "就绪");
        EXPECT_EQ(bar->Pane(59144)->text(), "--CAL:000--");
        g_SpecEngine.m_iListCalSele = 7;
        // The calibration pane is brought up to date in idle handling, not when the variable
        // changes. The number is padded to three digits, so 7 shows as 007.
        f->OnIdle();
        EXPECT_EQ(bar->Pane(59144)->text(), "--CAL:007--");
        // The engine is global and outlives this application; a 7 left here would break the "000"
        // expected in the next language.
        g_SpecEngine.m_iListCalSele = 0;
        EXPECT_EQ(bar->Pane(59143)->text(), " SN.:0612001 ");
        EXPECT_EQ(bar->Pane(59142)->text(), english ? "OSTRELIN" : "澄栖光电 OSTRELIN");
        // A second call is refused, which keeps the logo from appearing twice.
        EXPECT_FALSE(bar->AddLogoPane());
        EXPECT_LT(bar->Pane(59142)->x(), bar->Pane(0)->x());

        PostStatusText(english ? "Complete!" : "测试完成!", 0, 0);
        // The text is posted, so the label changes once events are handled. It was red before, and
        // turning black shows that the message has arrived.
        ASSERT_TRUE(Pump([&] { return f->StatusLabel()->TextColor() == QColor(0, 0, 0); }));
        // Leaves a maximized state first so that the resize takes effect. On a large screen the
        // minimum size checked above still wins over 1280 x 860.
        f->showNormal();
        f->resize(1280, 860);
        QApplication::processEvents();
        ExpectNothingCut(*f, english ? "frame_en.png" : "frame_zh.png");
        Shot(*f, english ? "frame_en.png" : "frame_zh.png");
        f->close();
    }
}

TEST_F(FrameTest, AnEmptyProfileHoldsEveryFrameKeyAfterExitAndASecondRunKeepsIt) {
    {
        // The scope ends the application before the profile is read.
        CVesmarApp app;
        ASSERT_TRUE(app.InitInstance({}));
        app.Frame()->close();
    }
    const platform::Profile p(ProfilePath());
    // The values are compared as text, so the number format counts too: voltages and currents
    // carry six decimals, while m_fSetLEDTMP is written as plain 30. The default paths keep their
    // backslashes after the program directory.
    const std::vector<std::tuple<const char*, const char*, std::string>> expected = {
        {"Vesmar Main", "CY2", "200"},
        {"Vesmar Main", "SetBar", "1"},
        {"PowerSet", "HavePower", "0"},
        {"PowerSet", "MANU", "0"},
        {"PowerSet", "PowType", "QW9811/10"},
        {"PowerSet", "PowCom", "COM1"},
        {"PowerSet", "SouType", "2"},
        {"PowerSet", "SouComm", "COM1"},
        {"PowerSet", "AutoLamp", "0"},
        {"PowerSet", "PerTime", "10"},
        {"PowerSet", "SetType", "1"},
        {"PowerSet", "SetVol", "220.000000"},
        {"PowerSet", "SetCurr", "50.000000"},
        {"PowerSet", "SetType2", "1"},
        {"PowerSet", "SetVol2", "0.000000"},
        {"PowerSet", "SetCurr2", "0.000000"},
        {"WHITH PATH", "PathW", m_app + "Class\\White_ANSI.WCL"},
        {"WHITH PATH", "Level", m_app + "Class\\LED_LEVEL_1.sta"},
        {"WHITH PATH", "LEDClassType", m_app + "Class\\New.NCL"},
        {"WHITH PATH", "SeleCalFlux", "0"},
        {"WHITH PATH", "UsePLFlux", "0"},
        {"WHITH PATH", "SelePLFlux", "0"},
        {"WHITH PATH", "ModeFluxK", "1.000000"},
        {"WHITH PATH", "ModeFluxK2", "1.000000"},
        {"SHOW RS", "SHOW", "1"},
        {"SHOW RS", "SeleL", "0"},
        {"HLK", "USE HLK", "0"},
        {"PHO_EFF", "Auto", "1"},
        {"PHO_EFF", "B1", "380.000000"},
        {"PHO_EFF", "B2", "500.000000"},
        {"PHO_EFF", "Y1", "500.000000"},
        {"PHO_EFF", "Y2", "780.000000"},
        {"PHO_EFF", "DateType", "1"},
        {"PHO_EFF", "PrintPh_", "0"},
        {"PHO_EFF", "ListCalSele", "0"},
        {"PHO_EFF", "UseListCal", "0"},
        {"PHO_EFF", "UseColorCorrect", "0"},
        {"PHO_EFF", "NewEveryCorrect", "0"},
        {"PHO_EFF", "UseStableLamp", "0"},
        {"PHO_EFF", "m_bHaveLEDTMPCtrl", "0"},
        {"PHO_EFF", "m_fSetLEDTMP", "30"},
        {"PHO_EFF", "m_strLEDTMPCom", "COM5"},
        {"PHO_EFF", "LEDTMPType", "0"},
    };
    for (const auto& [section, key, value] : expected) {
        // Checked apart from the value, so that a key never written is told from one written
        // wrongly.
        EXPECT_TRUE(p.HasKey(section, key)) << section << "/" << key;
        EXPECT_EQ(p.GetString(section, key, "?"), value) << section << "/" << key;
    }
    const std::string first = ReadFile(ProfilePath());
    {
        CVesmarApp app;
        ASSERT_TRUE(app.InitInstance({}));
        app.Frame()->close();
    }
    // Comparing the whole file also catches keys that are repeated, reordered or reformatted when
    // read back and written again.
    EXPECT_EQ(ReadFile(ProfilePath()), first);
}

TEST_F(FrameTest, StoredPathsWinAndTheFluxCorrectionChoiceIsPutBackInsideItsList) {
    // A zone file of its own, elsewhere (a path that cannot be read falls back to the shipped one).
    const std::string zones = m_dir + "elsewhere/My.WCL";
    WriteFile(zones, ReadFile(m_app + "Class/White_ANSI.WCL"));
    // Level is left out on purpose, to show that a missing path gets its default while the stored
    // one beside it is kept. COM12 checks that a port number of two digits is read whole.
    WriteFile(ProfilePath(), "[WHITH PATH]\r\nPathW=" + zones +
                                 "\r\nUsePLFlux=1\r\nSelePLFlux=3\r\n[PHO_EFF]\r\nm_strLEDTMPCom=COM12\r\n");
    CVesmarApp app;
    ASSERT_TRUE(app.InitInstance({}));
    EXPECT_EQ(g_strPathW, zones);
    EXPECT_EQ(g_strLevel, m_app + "Class\\LED_LEVEL_1.sta");
    // The stored use flag stays on during the run although no list is loaded; it is put back on
    // the way out.
    EXPECT_EQ(g_bUsePLFlux, 1);
    EXPECT_EQ(CMX100LEDTMP_Factory::GetInstance(0)->m_iPort, 12);
    app.Frame()->close();
    // The application is still in scope when the profile is read below, so its exit is called here
    // explicitly.
    app.ExitInstance();
    // No flux-correction list is loaded: the correction goes off, the choice to 0.
    const platform::Profile p(ProfilePath());
    EXPECT_EQ(p.GetString("WHITH PATH", "PathW", ""), zones);
    EXPECT_EQ(p.GetInt("WHITH PATH", "UsePLFlux", -1), 0);
    EXPECT_EQ(p.GetInt("WHITH PATH", "SelePLFlux", -1), 0);
}

TEST_F(FrameTest, AFileRefusedAtStartIsNotOverwrittenAtExitAndAMissingOneIsWritten) {
    // Both files are prepared before the start, because whether a file may be written at exit
    // depends on how its loading went.
    WriteFile(m_app + "cal/Patt.sta", "damaged typical samples");
    fs::remove(m_app + "cal/AngleView.dat");
    {
        CVesmarApp app;
        ASSERT_TRUE(app.InitInstance({}));
        app.Frame()->close();
    }
    EXPECT_EQ(ReadFile(m_app + "cal/Patt.sta"), "damaged typical samples");
    // rfind with position 0 can match at the start alone, so this asks whether the file begins
    // with the default count of four and leaves the rest open.
    EXPECT_EQ(ReadFile(m_app + "cal/AngleView.dat").rfind("Num:4\r\n", 0), 0u);
}

TEST_F(FrameTest, AboutShowsItsFiveLinesAndReadsTheNumberOnlyFromAnIdleUsbHead) {
    CVesmarApp app;
    ASSERT_TRUE(app.InitInstance({}));
    std::vector<QString> lines;
    auto runAbout = [&](const std::string& shot) {
        // SendCommand does not return while the modal box is open. The timer is therefore set
        // first and fires inside the box's own event loop, where it copies the lines and closes
        // the box. The captured references stay valid because runAbout is still waiting.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<CAboutDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            lines.clear();
            for (int i = 0; i < CAboutDlg::kLines; ++i) lines.push_back(box->Line(i));
            Shot(*box, shot);
            box->accept();
        });
        // Drops the calls made by the start, so that what is taken afterwards belongs to the About
        // box.
        HeadLog::Take();
        app.Frame()->SendCommand(57664);
    };
    runAbout("about_en.png");
    // Stops here if the box was not found, before the lines are indexed.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "Orvalux HIGH ACCURACY ARRAY SPECTRORADIOMETER");
    // The build text after the prefix changes from build to build and is not compared.
    EXPECT_TRUE(lines[1].startsWith("Ver:   V2.00.225               Build:  ")) << lines[1].toStdString();
    EXPECT_EQ(lines[4], "SN:0612077 USB Driver:1.0.7");
    EXPECT_EQ(HeadLog::Take(), std::vector<std::string>{"SN_Read"});

    // While a test runs the head must not be disturbed: the serial number is neither read nor
    // shown, and the last line shrinks to the driver version. Setting g_bEnglish directly changes
    // the box's language without a new start.
    g_bTesting = 1;
    g_bEnglish = 0;
    runAbout("about_zh.png");
    g_bTesting = 0;
    g_bEnglish = 1;
    EXPECT_EQ(lines[0], "澄栖高精度快速光谱辐射计测试与分析软件 Orvalux");
    EXPECT_EQ(lines[4], "USB Driver:1.0.7");
    EXPECT_TRUE(HeadLog::Take().empty());
    app.Frame()->close();
}

TEST_F(FrameTest, LanguageCommandsWriteTheFileForTheNextStartAndMarkWhatItSays) {
    UseLanguage(0);
    CVesmarApp app;
    ASSERT_TRUE(app.InitInstance({}));
    CMainFrame* f = app.Frame();
    // The mark follows the language file at the time of the query, not g_bEnglish. This is why the
    // mark moves to 32802 below while the running language stays 0.
    EXPECT_TRUE(f->QueryCommand(32803).checked);
    f->SendCommand(32802);
    EXPECT_EQ(ReadFile(m_app + "set.lang"), "English:1\r\n");
    EXPECT_EQ(g_bEnglish, 0);  // from the next start on
    EXPECT_TRUE(f->QueryCommand(32802).checked);
    EXPECT_FALSE(f->QueryCommand(32803).checked);
    // Any nonzero number, as -1 here, is expected to count as English, not just 1.
    WriteFile(m_app + "set.lang", "English:-1\r\n");
    EXPECT_TRUE(f->QueryCommand(32802).checked);
    // Without the file the mark goes to 32803; LANG is Chinese in this test as well.
    fs::remove(m_app + "set.lang");
    EXPECT_TRUE(f->QueryCommand(32803).checked);
    f->close();
}

TEST_F(FrameTest, CommandsComeFromTheTableWithTheirRules) {
    CVesmarApp app;
    ASSERT_TRUE(app.InitInstance({}));
    CMainFrame* f = app.Frame();

    // The layout's text and key with the feature's handler and rule.
    QAction* a = f->Action(39002);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->text(), "Test Command");
    EXPECT_EQ(a->shortcut(), QKeySequence("Ctrl+Shift+F9"));
    EXPECT_TRUE(f->Menu("help")->actions().contains(a));
    g_testCommandRuns = 0;
    f->SendCommand(39002);
    EXPECT_EQ(g_testCommandRuns, 1);
    // SendCommand obeys the update rule too, not just the menu: EnabledWhenIdle blocks the handler
    // during a test, and the count stays at 1.
    g_bTesting = 1;
    f->SendCommand(39002);
    g_bTesting = 0;
    EXPECT_EQ(g_testCommandRuns, 1);

    // A command that is not present has no entry and no key.
    EXPECT_EQ(f->Action(39003), nullptr);

    // A command whose page is not built yet says so.
    m_messages.clear();
    // 39004 has a layout entry but no handler, so sending it ends in a message instead of doing
    // nothing.
    f->SendCommand(39004);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], "This page is not available.");
    EXPECT_EQ(f->Action(32785)->shortcut(), QKeySequence("F10"));
    f->close();
}

TEST_F(FrameTest, IntegrationBarShowsAndStoresTheDocumentsValues) {
    CVesmarApp app;
    ASSERT_TRUE(app.InitInstance({}));
    CMainFrame* f = app.Frame();
    CVesmarDoc& doc = f->Document();
    CIntegrationBar* bar = f->IntegrationBar();
    // Below the shortest time the bar accepts: the update raises 3.2 to 5 and stores it in the
    // document as well, so showing a value can change it.
    doc.m_fSetIntTime = 3.2f;
    doc.m_bAutoTime = 1;
    doc.m_nAvg = 4;
    for (int item = 0; item < 3; ++item) f->UpdateIntegrationBar(item);
    EXPECT_EQ(bar->TimeEdit()->text(), "5");
    EXPECT_FLOAT_EQ(doc.m_fSetIntTime, 5.0f);
    // Automatic time locks the edit field; clicking the check below releases it and stores 0.
    EXPECT_FALSE(bar->TimeEdit()->isEnabled());
    EXPECT_EQ(bar->AverageEdit()->text(), "4");

    bar->AutoCheck()->click();
    EXPECT_EQ(doc.m_bAutoTime, 0);
    EXPECT_TRUE(bar->TimeEdit()->isEnabled());
    // setText alone is enough: the document follows each change of the text without Enter or a
    // change of focus.
    bar->TimeEdit()->setText("250.5");
    bar->AverageEdit()->setText("8");
    EXPECT_FLOAT_EQ(doc.m_fSetIntTime, 250.5f);
    EXPECT_EQ(doc.m_nAvg, 8);

    g_bTesting = 1;
    // The lock is applied by the updates, so the flag must be set before them. It can be cleared
    // right after, as nothing updates the bar again before the checks. Automatic time is already
    // off, so the locked time field is due to the running test.
    for (int item = 0; item < 3; ++item) f->UpdateIntegrationBar(item);
    g_bTesting = 0;
    EXPECT_FALSE(bar->TimeEdit()->isEnabled());
    EXPECT_FALSE(bar->AutoCheck()->isEnabled());
    EXPECT_FALSE(bar->AverageEdit()->isEnabled());
    f->close();
}

}  // namespace
