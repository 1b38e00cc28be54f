// The main frame and view against the framed source simulator, offscreen.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTimer>
#include <cmath>

#include "CAboutDlg.h"
#include "CSevenSegment.h"
#include "RvzSourceSim.h"
#include "rvzconsole/LetterLink.h"
#include "rvzconsole/ControlIds.h"
#include "ui_fixture.h"

using namespace rvzconsole;
using rvztest::ConsoleUiTest;
using Fault = sim::RvzFrameSim::Fault;

// A click only starts an exchange with the simulator; the outcome arrives while events are
// processed. Each step therefore waits with Until before its results are checked, and a missing
// answer fails after four seconds instead of hanging.
TEST_F(ConsoleUiTest, FramedSourceOnThePortChosenAtLogin) {
    CMainFrame& f = Open("RVZ1030 V200(65)", "COM2");
    EXPECT_EQ(f.windowTitle(), "RVZ1030 V200(65)(COM2)");
    CRVZConsoleView& v = *f.View();
    // Kind 2: no external current, no harmonic analysis; the memory slot waits for remote.
    EXPECT_FALSE(Id(v, ids::kOuterIFactor)->isEnabled());
    EXPECT_FALSE(Id(v, ids::kHamonicEn)->isEnabled());
    EXPECT_FALSE(Id(v, ids::kSettingsM)->isEnabled());

    Click(v, ids::kEnterRemote);
    // The wait is for the window's button, not for dev.Remote(): the simulator changes state
    // before the window has processed the answer.
    ASSERT_TRUE(Until([&] { return Id(v, ids::kExitRemote)->isEnabled(); }));
    EXPECT_TRUE(dev.Remote());  // COM2 led to the simulator
    EXPECT_FALSE(Id(v, ids::kEnterRemote)->isEnabled());

    dev.SetMeasurement({219.96f, 0.45678f, 0.99f, 50.0f, 100.06f, 0, 0, 0, 0, 0, 0});
    SetText(v, ids::kVoltageUpper, "150");
    SetText(v, ids::kOutputVoltage, "120");
    Click(v, ids::kStartOutput);
    ASSERT_TRUE(Until([&] { return dev.OutputOn() && !Id(v, ids::kStartOutput)->isEnabled(); }));
    // Offset 1 + 8 skips one leading byte and two four-byte floats, so this is the third float of
    // the data. SimFloat gives 0 when the data is too short, which fails the comparison as well.
    EXPECT_EQ(rvztest::SimFloat(dev.LastData(0x21), 1 + 8), 120.0f);
    // The displays cut digits off instead of rounding: 0.45678 becomes 0.456, 219.96 becomes 219.9
    // and 100.06 becomes 100.0, where rounding would give 0.457, 220.0 and 100.1. The frequency
    // differs: 50.0 from the source is held as 50.015.
    ASSERT_TRUE(Until([&] { return std::fabs(v.Display(kCurrent)->Value() - 0.456) < 1e-9; }));
    EXPECT_NEAR(v.Display(kVoltage)->Value(), 219.9, 1e-9);
    EXPECT_NEAR(v.Display(kFrequency)->Value(), 50.015, 1e-6);
    EXPECT_NEAR(v.Display(kPower)->Value(), 100.0, 1e-9);
    EXPECT_EQ(v.Display(kFrequency)->Decimals(), 2);

    Click(v, ids::kReset);
    // Both halves are needed, since the simulator switches its output off before the window has
    // cleared its displays.
    ASSERT_TRUE(Until([&] { return !dev.OutputOn() && v.Display(kCurrent)->Value() == 0.0; }));
    EXPECT_TRUE(Id(v, ids::kStartOutput)->isEnabled());
    EXPECT_TRUE(Messages().empty());
}

TEST_F(ConsoleUiTest, ClosingStopsBothThreadsAndLeavesRemoteOnlyOnTheCurrentLink) {
    CMainFrame& f = Open("RVZ1030 V200(400)");
    Click(*f.View(), ids::kEnterRemote);
    ASSERT_TRUE(Until([&] { return dev.Remote(); }));
    // CloseFrame runs the event loop until the window has hidden and then destroys it, so the
    // checks below see the state after the shutdown.
    ASSERT_TRUE(CloseFrame());
    EXPECT_FALSE(dev.Remote());
    // Context hands the frame both links whatever the model, so an empty record here means the
    // model's kind kept it off the other one.
    EXPECT_EQ(letter.Letters(), "");  // the letter link was never asked
    // The form's values were written back.
    EXPECT_EQ(profile->GetString("RVZConsoleView", "m_fOutputVoltage", ""), "60");
}

TEST_F(ConsoleUiTest, TheExitButtonClosesTheProgram) {
    CMainFrame& f = Open("RVZ1005");
    Click(*f.View(), ids::kExitProgram);
    // Waits directly instead of using CloseFrame, which would call close() itself and hide a
    // button that does nothing.
    ASSERT_TRUE(Until([&] { return !f.isVisible(); }));
    EXPECT_EQ(letter.Letters(), "E");  // a letter model leaves remote on its own link
    EXPECT_TRUE(dev.Requests().empty());
    frame.reset();
}

TEST_F(ConsoleUiTest, LetterModelFormAndPresetSelection) {
    Parameter p;
    p.m_fOutputFrequence = 55;
    p.m_fOutputVoltage = 110;
    p.m_fOuterIFactor = 2.5f;
    p.m_iRangeU = 1;
    p.m_bOuterISample = true;
    p.m_bVoltageEn = 1;
    g_PresetStore.Add(p, "Lamp A");
    g_PresetStore.SaveSettingsFile(m_dir + kSettingsFile);
    // With the store emptied, the single entry found in the list below must have been read from
    // the file.
    g_PresetStore.Clear();
    CMainFrame& f = Open("RVZ1020");
    CRVZConsoleView& v = *f.View();
    EXPECT_FALSE(Id(v, ids::kOuterUSample)->isEnabled());
    EXPECT_EQ(Id(v, ids::kAlarmCurrent)->toolTip(), "可设范围：0A - 18.4A");
    EXPECT_EQ(Id(v, ids::kAlarmPower)->toolTip(), "可设范围：0W - 2020W");
    auto* presets = Id<QComboBox>(v, ids::kSettingsName);
    ASSERT_EQ(presets->count(), 1);  // loaded from the program folder
    EXPECT_EQ(presets->currentIndex(), -1);
    presets->setCurrentIndex(0);
    // Qt sends activated for a user's choice but not for setCurrentIndex, so the signal is sent by
    // hand to make the view load the preset into its form.
    emit presets->activated(0);
    EXPECT_EQ(v.Form().m_fOutputVoltage, 110.0f);
    EXPECT_EQ(v.Form().m_iRangeU, 1);
    EXPECT_FALSE(v.Form().m_bOuterISample == false);
    EXPECT_EQ(v.Form().m_fOuterIFactor, 2.5f);  // kept: sampling outside is allowed here
    EXPECT_TRUE(Id(v, ids::kOuterIFactor)->isEnabled());
    EXPECT_EQ(Id<QLineEdit>(v, ids::kOutputFrequence)->text(), "55");

    // Burn-in shows its seconds in the status pane; off it reads FREE.
    EXPECT_EQ(f.InfoPane()->text(), "FREE");
    Id<QCheckBox>(v, ids::kBurnIn)->click();
    // Refreshes the pane at once. Only the ending of the text is compared, because the number of
    // seconds depends on how long the test has run.
    f.OnUpdateInfo();
    EXPECT_TRUE(f.InfoPane()->isEnabled());
    EXPECT_TRUE(f.InfoPane()->text().endsWith(" s"));
}

TEST_F(ConsoleUiTest, LooksAreAppliedCheckedAndKept) {
    CMainFrame& f = Open("RVZ1030 V200(65)");
    // The scratch profile holds no look yet, so 210 is the default.
    EXPECT_EQ(f.Look(), 210);
    f.Command(216)->trigger();
    EXPECT_TRUE(f.Command(216)->isChecked());
    EXPECT_FALSE(f.Command(215)->isChecked());
    EXPECT_EQ(f.View()->palette().color(QPalette::Window), QColor(83, 83, 83));
    // Read while the frame is still open: the look is stored when it is chosen, not at closing.
    EXPECT_EQ(profile->GetInt("Workspace", "ApplicationLook", 0), 216);
    ASSERT_TRUE(CloseFrame());
    CMainFrame& again = Open("RVZ1030 V200(65)");
    EXPECT_EQ(again.Look(), 216);
    again.OnLook(210);
}

TEST_F(ConsoleUiTest, AboutShowsTheInstrumentVersion) {
    CMainFrame& f = Open("RVZ1010M");  // read whatever the kind
    // Opens the box and gives back what its version line says once the read is over.
    auto aboutLine = [&f] {
        QString shown;
        // OnAppAbout returns only after the box is closed, so the work on the box is queued first
        // and runs inside the box's own event loop. Without accept() at its end the call would not
        // come back; `shown` is filled by then.
        QTimer::singleShot(0, [&] {
            auto* box = static_cast<CAboutDlg*>(f.AboutBox());
            // The label's fixed part "仪器版本：" is five characters long, so a longer text means that
            // the version, or the word for unknown, has been added.
            Until([&] { return box->VersionLabel()->text().size() > 5; });
            shown = box->VersionLabel()->text();
            box->accept();
        });
        f.OnAppAbout();
        return shown;
    };
    dev.SetVersion("2.07");
    EXPECT_EQ(aboutLine(), "仪器版本：2.07");
    dev.fault = Fault::Silent;
    EXPECT_EQ(aboutLine(), "仪器版本：未知");
}

TEST_F(ConsoleUiTest, FrameScreenshots) {
    for (int english : {0, 1}) {
        g_bEnglish = english;
        CMainFrame& f = Open("RVZ1020", "COM1");
        ExpectNothingCut(f, english ? "frame en" : "frame zh");
        // The lock-key panes speak the interface language too.
        EXPECT_EQ(Child<QLabel>(f, "SCRL")->text(), english ? "SCRL" : "滚动");
        Shot(f, english ? "rvzconsole_frame_en.png" : "rvzconsole_frame_zh.png");
        f.OnLook(215);
        Shot(f, english ? "rvzconsole_frame_blue_en.png" : "rvzconsole_frame_blue_zh.png");
        // A look is written to the profile as soon as it is chosen, so without this the second
        // pass would open in look 215 and its first picture would be the wrong one.
        f.OnLook(210);
        ASSERT_TRUE(CloseFrame());
    }
}

TEST_F(ConsoleUiTest, ALetterModelSpeaksOnThePortChosenAtLogin) {
    sim::RvzSourceSim source;
    profile->WriteString("Ports", "COM3", source.Path());
    CRVZ1010MComm::SetTimeScale(0.05);
    // The link and the source are locals while the frame is a member of the fixture, so the frame
    // has to be closed before this test returns; CloseFrame below does that.
    CLetterLink real;
    ViewContext ctx = Context("RVZ1010M", "COM3");
    // Replaces the scripted letter link that Context put in, so the commands really travel over
    // COM3 to `source`.
    ctx.letter = &real;
    frame = std::make_unique<CMainFrame>(*profile, std::move(ctx), FrameTitle("RVZ1010M", "COM3"));
    frame->show();
    CRVZConsoleView& v = *frame->View();

    Click(v, ids::kEnterRemote);
    ASSERT_TRUE(Until([&] { return source.Remote() && Id(v, ids::kStartOutput)->isEnabled(); }));
    source.SetReading("120.4", "1.234", "148.6", "0.998");
    Click(v, ids::kStartOutput);
    ASSERT_TRUE(Until([&] { return source.OutputOn(); }));
    // Only the first four letters are compared, since the requests for readings follow them in a
    // number that depends on timing.
    EXPECT_EQ(source.Letters().substr(0, 4), "MDZS");
    ASSERT_TRUE(Until([&] { return std::fabs(v.Display(kCurrent)->Value() - 1.234) < 1e-6; }));
    EXPECT_EQ(v.Display(kCurrent)->Decimals(), 3);
    EXPECT_NEAR(v.Display(kVoltage)->Value(), 120.4, 1e-4);
    EXPECT_NEAR(v.Display(kFrequency)->Value(), 50.0, 1e-9);  // the frequency sent, not read

    ASSERT_TRUE(CloseFrame());
    EXPECT_EQ(source.LocalCommands(), 1);  // only the letter source leaves remote control
    // The framed simulator on COM2 stayed untouched, although the context carries its link too.
    EXPECT_TRUE(dev.Requests().empty());
    EXPECT_TRUE(Messages().empty());
    // The time scale is static and outlives this test, so it goes back to real length for the ones
    // that follow.
    CRVZ1010MComm::SetTimeScale(1.0);
}
