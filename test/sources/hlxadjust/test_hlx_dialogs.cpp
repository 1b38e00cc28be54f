// HLX_Adjust's dialogs offscreen against the source simulator.
#include <AppGlobals.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <fstream>

#include "AcSourceTest.h"
#include "CHLXCalDlg.h"
#include "CHLXDebugDlg.h"
#include "HlxSourceSim.h"
#include "platform/profile.h"
#include "testsupport/dialog_fixture.h"
#include "ui/UiLanguage.h"

// Puts the dialogs on a simulated line through their normal settings: the ini file names COM3 as
// the port and maps COM3 to the simulator's path, so a dialog opens the simulator as it would a
// real port.
class HlxDialogTest : public sim::AcSourceTest<testsupport::DialogTest, sim::HlxSourceSim, CHLXComm, 101> {
protected:
    // The base must be set up first, since it provides the scratch directory and the simulator
    // whose path goes into the ini file.
    void SetUp() override {
        AcSourceTest::SetUp();
        orva::BindUiLanguage(&g_bEnglish);
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before anything reads it.
        std::ofstream(m_dir + "HLX_Adjust.ini") << "[Ports]\r\nCOM3=" << sim->Path() << "\r\n[HLX]\r\nCom=COM3\r\n";
        Serial::SetPortsProfile(m_dir + "HLX_Adjust.ini");
    }
    // The ports profile and the language binding are static state that would outlast this test, so
    // both are undone before the base removes what they refer to.
    void TearDown() override {
        Serial::SetPortsProfile("");
        orva::BindUiLanguage(nullptr);
        AcSourceTest::TearDown();
    }
    static void Click(QWidget& w, const char* id) { Child<QPushButton>(w, id)->click(); }
    static QString Text(QWidget& w, const char* id) { return Child<QLineEdit>(w, id)->text(); }
};

TEST_F(HlxDialogTest, MainDialogSetsSwitchesAndReads) {
    CHLXCalDlg dlg(m_dir);
    dlg.Comm().Port().SetTimeScale(0.1);
    // The dialog is never shown here, so isVisible would be false for every child. isVisibleTo
    // tells whether the button would appear along with the dialog.
    EXPECT_FALSE(Child<QPushButton>(dlg, "1018")->isVisibleTo(&dlg));
    Child<QRadioButton>(dlg, "1006")->setChecked(true);
    Child<QLineEdit>(dlg, "1008")->setText("150.5");
    Click(dlg, "1002");
    EXPECT_EQ(Messages(), std::vector<std::string>{"Voltage Setting Error,Please set again!"});
    // Field 1008 still holds the refused 150.5, yet only the message for 1015 appears: its range
    // is checked first and the click ends there.
    Child<QLineEdit>(dlg, "1015")->setText("66");
    ClearMessages();
    Click(dlg, "1002");
    EXPECT_EQ(Messages(), std::vector<std::string>{"Please enter a number between 45 and 65."});
    // Neither refused click sent a frame.
    EXPECT_TRUE(sim->Log().empty());

    ClearMessages();
    Child<QLineEdit>(dlg, "1008")->setText("150");
    Child<QLineEdit>(dlg, "1015")->setText("60");
    Click(dlg, "1002");
    // The exchange goes on in the runner after the click returns, so the log and the fields may be
    // read only once it is idle.
    ASSERT_TRUE(dlg.Runner().WaitIdle());
    EXPECT_EQ(sim->LastFrame(), "S:0:150.0:0:60.00/");
    Click(dlg, "1003");
    ASSERT_TRUE(dlg.Runner().WaitIdle());
    Click(dlg, "1038");
    ASSERT_TRUE(dlg.Runner().WaitIdle());
    // The readings fit together: 150.0 V times 0.375 A times 0.980 is 55.125, shown as 55.1 W.
    EXPECT_EQ(Text(dlg, "1039"), "150.0V");
    EXPECT_EQ(Text(dlg, "1040"), "0.375A");
    EXPECT_EQ(Text(dlg, "1041"), "60.00Hz");
    EXPECT_EQ(Text(dlg, "1042"), "55.1W");
    EXPECT_EQ(Text(dlg, "1043"), "0.980");
    EXPECT_EQ(Text(dlg, "1044"), "");
    EXPECT_TRUE(Messages().empty());

    // Refused while outputting: one box and no "[Set]" failure.
    Click(dlg, "1002");
    ASSERT_TRUE(dlg.Runner().WaitIdle());
    EXPECT_EQ(Messages(), std::vector<std::string>{"Setting Error or Outputing...!"});
    ClearMessages();
    sim->fault = sim::AcSourceSim::Fault::NoAddressReply;
    Click(dlg, "1004");
    ASSERT_TRUE(dlg.Runner().WaitIdle());
    // A failed exchange gives two messages, one from the link and one from the dialog, unlike the
    // refused setting above, which counts as a completed exchange.
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Comm. Fail,Addr.!", "Comm. Fail![Reset]"}));

    // Leaving by this button stores the values, so the profile is opened only afterwards. The
    // frequency is stored with six decimals although the frame carried two.
    Click(dlg, "2");
    platform::Profile p(m_dir + "HLX_Adjust.ini");
    EXPECT_EQ(p.GetString("HLX", "Freq", ""), "60.000000");
    EXPECT_EQ(p.GetInt("HLX", "SeleVol", -1), 0);
    std::ifstream pas(m_dir + "HLX_Adjust.pas");
    std::string line;
    std::getline(pas, line);
    // getline removes the line feed but keeps the carriage return, so this also checks that the
    // line ends in CR LF.
    EXPECT_EQ(line, "DEBUG:OFF\r");
}

TEST_F(HlxDialogTest, DebugDialogPulsesChangesTheAddressAndScreenshots) {
    // Written before the main dialog is constructed, because its debug button depends on this
    // file.
    std::ofstream(m_dir + "HLX_Adjust.pas") << "DEBUG:ON\r\n";
    CHLXCalDlg main(m_dir);
    EXPECT_TRUE(Child<QPushButton>(main, "1018")->isVisibleTo(&main));
    CHLXDebugDlg dlg(comm);
    // Every wait becomes 1 ms whatever length was asked for, so two cycles fit easily into the
    // time limit below.
    dlg.Pulse().SetSleep([](int) { std::this_thread::sleep_for(std::chrono::milliseconds(1)); });
    Child<QLineEdit>(dlg, "1033")->setText("100");
    Click(dlg, "1037");
    EXPECT_EQ(Messages(), std::vector<std::string>{"Please enter a number between 0 and 99."});

    ClearMessages();
    Child<QLineEdit>(dlg, "1033")->setText("60");
    Click(dlg, "1043");
    EXPECT_FALSE(Child<QPushButton>(dlg, "1043")->isEnabled());
    EXPECT_FALSE(Child<QPushButton>(dlg, "2")->isEnabled());
    EXPECT_FALSE(Child<QPushButton>(dlg, "1037")->isEnabled()) << "no address change while the test holds the line";
    EXPECT_TRUE(Child<QPushButton>(dlg, "1024")->isEnabled());
    // One timer limits both loops below, 30 seconds in all. They must process events, or the label
    // and the buttons would never show the pulse's progress.
    QElapsedTimer t;
    t.start();
    while (Child<QLabel>(dlg, "1035")->text().toInt() < 2 && t.elapsed() < 30000) QApplication::processEvents();
    Click(dlg, "1024");
    EXPECT_FALSE(Child<QPushButton>(dlg, "1024")->isEnabled());
    while (dlg.Busy() && t.elapsed() < 30000) QApplication::processEvents();
    // One more round delivers what was posted just as the pulse ended, before the buttons are
    // checked.
    QApplication::processEvents();
    // At least 2, not exactly 2: another cycle may finish between the loop's last look and the
    // stop.
    EXPECT_GE(Child<QLabel>(dlg, "1035")->text().toInt(), 2);
    EXPECT_TRUE(Child<QPushButton>(dlg, "1037")->isEnabled());
    EXPECT_TRUE(Child<QPushButton>(dlg, "1043")->isEnabled());
    EXPECT_FALSE(sim->OutputOn());
    EXPECT_TRUE(Messages().empty());

    Child<QLineEdit>(dlg, "1033")->setText("7");
    Click(dlg, "1037");
    ASSERT_TRUE(dlg.Runner().WaitIdle());
    // The question before the change is recorded as a message too, so a successful change leaves
    // two.
    EXPECT_EQ(Messages(), (std::vector<std::string>{"确定修改地址码?一般请不要修改仪器地址码?",
                                                    "修改地址码成功,请设定软件中的地址码为新的地址码!"}));
    EXPECT_EQ(sim->LastFrame(), "A:07/");
    Click(dlg, "2");
    EXPECT_EQ(platform::Profile(m_dir + "HLX_Adjust.ini").GetInt("Debug", "NewAddr", -1), 7);

    for (int english : {1, 0}) {
        // The language is set before the dialogs are built, so each pair is constructed and
        // checked in one language.
        g_bEnglish = english;
        const std::string lang = english ? "en" : "zh";
        CHLXCalDlg m(m_dir);
        ExpectNothingCut(m, "HLX_Adjust " + lang);
        Shot(m, "hlxadjust_main_" + lang + ".png");
        CHLXDebugDlg d(m.Comm());
        ExpectNothingCut(d, "debug " + lang);
        Shot(d, "hlxadjust_debug_" + lang + ".png");
    }
}
