// RVZ_Term's and GVK_Term's main dialog offscreen against the source
// simulator: start, reading, set and reset at the line's real speed with the
// user-interface thread never held up, closing while reading, presets and
// checks, the GVK_Term build's differences, the start-up choice, screenshots.
#include <QComboBox>
#include <QRadioButton>
#include <QTableWidget>

#include <filesystem>
#include <fstream>

#include "AboutDlg.h"
#include "LanguageDlg.h"
#include "RVZPCDlg.h"
#include "TermApp.h"
#include "dialog_test.h"
#include "platform/profile.h"
#include "ui/IndicatorLamp.h"

using namespace rvzterm;

namespace {

// Runs the main dialog against the source simulator. The fixture's scratch folder serves as
// program and profile folder, so presets, limits and ini files persist from one dialog to the next
// within a test and start afresh for the next test.
class MainDlgTest : public term_test::TermDialogTest {
protected:
    // A form inside the default limits (the presets' lower voltage 0 is not).
    void ValidForm(CRVZPCDlg& dlg) {
        // The simulator's path is entered as the port name and is also what the dialog stores
        // under "Com" when it closes.
        Child<QComboBox>(dlg, "1000")->setCurrentText(QString::fromStdString(dev.Path()));
        Type(dlg, "1006", "2");
    }
    bool Exists(const char* name) { return std::filesystem::exists(m_dir + name); }
};

TEST_F(MainDlgTest, StartReadSetAndResetAtLineSpeedWithoutHoldingTheWindow) {
    // Sets the line's speed; the fixture has left the link's waits at their real length, so the
    // timing here is not scaled down.
    dev.baud = 2400;
    CRVZPCDlg dlg(link, RvzTermVariant());
    dlg.show();
    ValidForm(dlg);
    auto* lamp = Child<CIndicatorLamp>(dlg, "1024");
    // isVisible is false for a child of a hidden window, so this check says something only because
    // the dialog was shown before.
    EXPECT_FALSE(lamp->isVisible());

    // Each step's exchange waits on a source that holds its answer: the test,
    // on the window's thread, running its event loop meanwhile shows that the
    // window does not wait for the line. Were it to, the held answer would
    // come after the link gave up, and a message would tell of the failure.
    dev.HoldReplies(true);
    Click(dlg, "1014");
    // Holding() turns true once a command has arrived and its answer is being kept back, which
    // pins the dialog in the middle of an exchange for the next check.
    ASSERT_TRUE(Until([&] { return dev.Holding(); }));
    EXPECT_FALSE(Child<QPushButton>(dlg, "1015")->isEnabled()) << "commands wait for the running one";
    dev.HoldReplies(false);
    // The first reading in the field marks the end of the start sequence, so the checks below find
    // the output and the reading loop both running.
    ASSERT_TRUE(Until([&] { return Child<QLineEdit>(dlg, "1016")->text() == "220.5"; }));
    // The first eight letters are compared; the reading loop keeps adding more behind them.
    EXPECT_EQ(dev.Letters().substr(0, 8), "MRMDZSMG");
    EXPECT_TRUE(dlg.OutputRunning());
    EXPECT_TRUE(dlg.Reading());
    EXPECT_TRUE(lamp->isVisible());
    EXPECT_TRUE(lamp->IsRunning());
    EXPECT_TRUE(Child<QPushButton>(dlg, "1013")->isEnabled());
    for (const char* id : {"1000", "1014", "1026", "1002", "1003", "1001"})
        EXPECT_FALSE(Child<QWidget>(dlg, id)->isEnabled()) << id;
    // The output voltage stays open during a run, since it can be changed while reading, as the
    // next step does; the port and the preset list above are locked.
    EXPECT_TRUE(Child<QWidget>(dlg, "1007")->isEnabled());
    EXPECT_EQ(Child<QLineEdit>(dlg, "1018")->text(), "0.250");
    ExpectNothingCut(dlg, "RVZ_Term_RVZPCDlg_running_zh.png");
    Shot(dlg, "RVZ_Term_RVZPCDlg_running_zh.png");

    // Set parameters while reading: 'T' from the reading loop, the preset row follows.
    Type(dlg, "1007", "110");
    Click(dlg, "1013");
    ASSERT_TRUE(Until([&] { return dev.Letters().find('T') != std::string::npos; }));
    // A second wait, because the letter reaches the source before the window has put the new value
    // into its preset row.
    ASSERT_TRUE(Until([&] { return Child<QTableWidget>(dlg, "1001")->item(0, 2)->text() == "110.0"; }));
    for (const auto& c : dev.Commands()) {
        if (c.letter == 'T') {
            // Values travel without a decimal point: the 110 typed in 1007 is the 1100 here, in
            // tenths. The wait above made sure that the loop meets at least one 'T'.
            EXPECT_EQ(c.data, "0500:1100:2000:0500:1/");
        }
    }

    // Held again around the reset, so this exchange too must leave the window's thread free.
    dev.HoldReplies(true);
    Click(dlg, "1015");
    ASSERT_TRUE(Until([&] { return dev.Holding(); }));
    dev.HoldReplies(false);
    ASSERT_TRUE(Until([&] { return !dlg.Reading(); }));
    // 'R' being the last letter shows that the reading loop sent nothing after the reset.
    EXPECT_EQ(dev.Letters().back(), 'R');
    EXPECT_FALSE(dev.OutputOn());
    EXPECT_FALSE(dlg.OutputRunning());
    EXPECT_FALSE(lamp->isVisible());
    EXPECT_EQ(Child<QLineEdit>(dlg, "1016")->text(), "");
    EXPECT_TRUE(Child<QWidget>(dlg, "1014")->isEnabled());
    EXPECT_FALSE(Child<QWidget>(dlg, "1013")->isEnabled());
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(MainDlgTest, ClosingWhileReadingStopsTheReadingFirst) {
    {
        CRVZPCDlg dlg(link, RvzTermVariant());
        dlg.show();
        ValidForm(dlg);
        // Starts the reading loop without switching the output on, which is enough to keep a job
        // running while the window is being closed.
        dlg.OnRead();
        ASSERT_TRUE(Until([&] { return dev.Readings() >= 1; }));
        Click(dlg, "2");
        EXPECT_TRUE(dlg.isVisible()) << "closes once the reading has ended";
        ASSERT_TRUE(Until([&] { return !dlg.isVisible(); }));
        EXPECT_FALSE(dlg.JobRunning());
    }
    // Nothing was saved by a button in this test, so both files come from closing the dialog.
    EXPECT_TRUE(Exists("SettingPC.dat"));
    EXPECT_TRUE(Exists("Limit.set"));
    const platform::Profile ini = platform::Profile::ForIniFile("RVZ_Term.ini");
    // The section is called "GVK_Term" in RVZ_Term's ini file as well; the two programs differ by
    // the file name.
    EXPECT_EQ(ini.GetString("GVK_Term", "Com", ""), dev.Path());
    EXPECT_EQ(ini.GetInt("GVK_Term", "Sele", -1), 0);
}

TEST_F(MainDlgTest, PresetsChecksAndTheChosenRow) {
    {
        CRVZPCDlg dlg(link, RvzTermVariant());
        dlg.show();
        auto* list = Child<QTableWidget>(dlg, "1001");
        EXPECT_EQ(list->item(0, 2)->text(), "220.0");
        EXPECT_EQ(list->item(1, 3)->text(), "60.00");
        list->setCurrentCell(3, 0);
        EXPECT_EQ(dlg.CurrentPreset(), 3);
        EXPECT_EQ(Child<QLineEdit>(dlg, "1007")->text(), "110");
        // Rows count from 0 and the default names from 1, so row 3 is "Setting_04".
        EXPECT_EQ(Child<QLineEdit>(dlg, "1012")->text(), "Setting_04");
        Type(dlg, "1006", "2");
        Type(dlg, "1012", "灯 A");
        Type(dlg, "1004", "55.5");
        // 1027 stores the form in the chosen row. The list shows the frequency with two decimals,
        // 55.5 as 55.50, and the stored preset takes the new lower voltage too.
        Click(dlg, "1027");
        EXPECT_EQ(list->item(3, 1)->text(), "灯 A");
        EXPECT_EQ(list->item(3, 3)->text(), "55.50");
        EXPECT_EQ(dlg.Presets().entries[3].voltLow, 2.0f);

        // The first failing check, and a field that holds no number.
        Child<QComboBox>(dlg, "1023")->setCurrentIndex(0);
        Type(dlg, "1007", "200");
        Click(dlg, "1027");
        // The voltage goes back into range first, so that the text "abc" is the only thing left to
        // refuse.
        Type(dlg, "1007", "100");
        Type(dlg, "1004", "abc");
        Click(dlg, "1014");
        // Each refused click gives one message, since checking stops at the first fault; no job is
        // started for either.
        EXPECT_EQ(m_messages, (std::vector<std::string>{"电压超量程,设定有误!", "请输入一个数字。"}));
        EXPECT_FALSE(dlg.JobRunning());
        EXPECT_EQ(Child<QWidget>(dlg, "1008")->toolTip(), "可设范围:0.0A - 9.2A");
        EXPECT_EQ(Child<QWidget>(dlg, "1004")->toolTip(), "可设范围:45.0Hz - 100.0Hz");
        dlg.reject();
    }
    // The next start opens the row chosen last, with what was stored.
    CRVZPCDlg again(link, RvzTermVariant());
    // The first dialog is closed and destroyed by now, so row and name come from the stored files.
    EXPECT_EQ(again.CurrentPreset(), 3);
    EXPECT_EQ(Child<QLineEdit>(again, "1012")->text(), "灯 A");
}

// Another instrument than the RVZ1010M, and GVK_Term: no 'Z' ever.
TEST_F(MainDlgTest, NoZWithoutTheExternalCurrentControls) {
    CRVZ1010MComm::SetTimeScale(0.05);
    // Set before the dialog is built, which then comes up with its external current controls
    // disabled.
    link.m_bOtherModel = 1;
    {
        CRVZPCDlg dlg(link, RvzTermVariant());
        for (const char* id : {"1010", "1029", "1030"}) EXPECT_FALSE(Child<QWidget>(dlg, id)->isEnabled());
        ValidForm(dlg);
        Click(dlg, "1014");
        ASSERT_TRUE(Until([&] { return dlg.Reading(); }));
        Click(dlg, "1015");
        ASSERT_TRUE(Until([&] { return !dlg.Reading() && !dlg.JobRunning(); }));
        // Checked a second time because a reset gives the locked controls back, and these three
        // must not come along.
        for (const char* id : {"1010", "1029", "1030"}) EXPECT_FALSE(Child<QWidget>(dlg, id)->isEnabled()) << id;
        dlg.reject();
    }
    // The RVZ1010M starts with MRMDZS; here the 'Z' between 'D' and 'S' is missing.
    EXPECT_EQ(dev.Letters().substr(0, 5), "MRMDS");
    // Back to the RVZ1010M, so that in the second half the missing 'Z' is due to the GVK_Term
    // variant and not to the model.
    link.m_bOtherModel = 0;
    dev.ClearCommands();
    CRVZPCDlg gvk(link, GvkTermVariant());
    ValidForm(gvk);
    Click(gvk, "1014");
    ASSERT_TRUE(Until([&] { return gvk.Reading(); }));
    gvk.OnStop();
    ASSERT_TRUE(Until([&] { return !gvk.JobRunning(); }));
    EXPECT_EQ(dev.Letters().find('Z'), std::string::npos);
    EXPECT_EQ(dev.Letters().substr(0, 5), "MRMDS");
}

// GVK_Term: no external current, service or model controls, fixed limits,
// no debug switch, presets of eleven values, no "Limit.set".
TEST_F(MainDlgTest, GvkTermBuild) {
    std::ofstream(m_dir + "RVZ_Term.pas") << "DEBUG:ON\n";
    // Both files lie ready before the dialog opens. The limits end at 60 Hz, so the upper limit of
    // 450 further down shows that GVK_Term did not take them.
    std::ofstream(m_dir + "Limit.set") << "Freq     :45 60 Hz\nVol.     :1 2 V\nAlarmCurr:0 1 A\nAlarmCurr:0 1 A\nAlarmPow :0 1 W\n";
    {
        CRVZPCDlg dlg(link, GvkTermVariant());
        // These controls do not exist in GVK_Term, whereas RVZ_Term with another instrument keeps
        // the external current ones and disables them.
        for (const char* id : {"1010", "1028", "1029", "1030"}) EXPECT_EQ(dlg.findChild<QWidget*>(id), nullptr) << id;
        EXPECT_EQ(dlg.windowTitle(), "GVK_Term 变频电源软件 1.01 版   -  澄栖(OSTRELIN)");
        EXPECT_FALSE(dlg.DebugMode());
        EXPECT_EQ(dlg.Limits().freqUpper, 450.0f);
        EXPECT_EQ(Child<QWidget>(dlg, "1002")->toolTip(), "可设范围:40.0Hz - 450.0Hz");
        dlg.reject();
    }
    // The size is 14 + 10 * (11 + 44) = 564 bytes; the 44 are eleven values of four bytes for each
    // of the ten presets.
    EXPECT_EQ(std::filesystem::file_size(m_dir + "SettingPC.dat"), 14u + 10u * (11u + 44u));
    const platform::Profile ini = platform::Profile::ForIniFile("GVK_Term.ini");
    EXPECT_TRUE(ini.HasKey("GVK_Term", "Com"));
    // The counter-check in the same folder: RVZ_Term obeys both files, so they were readable all
    // along.
    CRVZPCDlg rvz(link, RvzTermVariant());
    EXPECT_TRUE(rvz.DebugMode());
    EXPECT_EQ(rvz.Limits().freqUpper, 60.0f);
    // This dialog was never shown, so isVisible would be false; isVisibleTo asks whether the
    // button would appear together with it.
    EXPECT_TRUE(Child<QWidget>(rvz, "1028")->isVisibleTo(&rvz));
}

// RVZ_Term, then GVK_Term, then RVZ_Term in one folder: each keeps its presets.
TEST_F(MainDlgTest, BothProgramsInOneFolderKeepTheirPresets) {
    // One complete program run: open, edit, close. reject() makes the dialog write its files, and
    // it is destroyed before the next run reads them.
    const auto run = [&](const TermVariant& v, const std::function<void(CRVZPCDlg&)>& edit) {
        CRVZPCDlg dlg(link, v);
        edit(dlg);
        dlg.reject();
    };
    run(RvzTermVariant(), [&](CRVZPCDlg& d) {
        Type(d, "1006", "2");
        // GVK_Term has no control 1010, so this value can get lost if that program writes the
        // presets without it; the third run looks for it.
        Type(d, "1010", "12.5");
        Click(d, "1027");
    });
    run(GvkTermVariant(), [&](CRVZPCDlg& d) {
        EXPECT_EQ(Child<QLineEdit>(d, "1006")->text(), "2");
        Child<QTableWidget>(d, "1001")->setCurrentCell(1, 0);
        Type(d, "1007", "115");
        // Row 1 still has its own lower voltage of 0, which is outside the limits and would have
        // the save refused.
        Type(d, "1006", "2");
        Click(d, "1027");
    });
    run(RvzTermVariant(), [&](CRVZPCDlg& d) {
        // GVK_Term chose row 1, yet RVZ_Term comes back to row 0: each keeps the chosen row in its
        // own ini file, while the 115 below arrives through the shared presets.
        EXPECT_EQ(d.CurrentPreset(), 0);
        EXPECT_EQ(Child<QLineEdit>(d, "1010")->text(), "12.5");
        EXPECT_EQ(d.Presets().entries[1].voltOut, 115.0f);
    });
    EXPECT_TRUE(m_messages.empty());
}

// The service dialog opens only once the reading has ended.
TEST_F(MainDlgTest, ServiceDialogWaitsForTheReadingToEnd) {
    // The switch that puts RVZ_Term into debug mode, in which the service button 1028 is offered.
    std::ofstream(m_dir + "RVZ_Term.pas") << "DEBUG:ON\n";
    CRVZPCDlg dlg(link, RvzTermVariant());
    dlg.show();
    ValidForm(dlg);
    // Starts as true so that the check below passes only if the opener has run and found no job.
    bool opened = false, wasReading = true;
    int readings = 0;
    // Stands in for the service dialog and notes the state at the moment it would have opened.
    dlg.SetServiceOpener([&](CRVZPCDlg& d) {
        opened = true;
        wasReading = d.JobRunning();
        readings = dev.Readings();
    });
    dlg.OnRead();
    ASSERT_TRUE(Until([&] { return dev.Readings() >= 1; }));
    Click(dlg, "1028");
    ASSERT_TRUE(Until([&] { return opened; }));
    EXPECT_FALSE(wasReading);
    // The readings are counted on the source's side, so a loop still running would raise the
    // number during this pause even though no events are processed.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(dev.Readings(), readings) << "nothing reads while the service dialog talks";
}

TEST_F(MainDlgTest, LanguageAndInstrumentChoice) {
    const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::string saved[3];
    // A variable that is not set is remembered as empty, and the end of the test removes the empty
    // ones again.
    for (int i = 0; i < 3; ++i) saved[i] = getenv(names[i]) ? getenv(names[i]) : "";
    // LC_ALL takes precedence over the other two, so setting it alone decides the language of the
    // environment.
    setenv("LC_ALL", "zh_CN.UTF-8", 1);
    int asked = 0;
    // Takes the place of running the dialog: it picks English and the other instrument, accepts,
    // and counts how often it was asked.
    auto chooseEnglishOther = [&](CLanguageDlg& d) {
        ++asked;
        Child<QRadioButton>(d, "1020")->click();
        Child<QRadioButton>(d, "1091")->click();
        return int(QDialog::Accepted);
    };
    EXPECT_TRUE(ChooseLanguage(RvzTermVariant(), link, chooseEnglishOther));
    EXPECT_EQ(g_bEnglish, 1);
    EXPECT_EQ(CRVZ1010MComm::s_bEnglish, 1);
    EXPECT_EQ(link.m_bOtherModel, 1);
    // Cancelling makes the function return false instead of going on with a default.
    EXPECT_FALSE(ChooseLanguage(RvzTermVariant(), link, [&](CLanguageDlg&) { return int(QDialog::Rejected); }));
    // GVK_Term asks for the language only.
    EXPECT_TRUE(ChooseLanguage(GvkTermVariant(), link, [&](CLanguageDlg& d) {
        EXPECT_EQ(d.findChild<QWidget*>("1090"), nullptr);
        EXPECT_EQ(d.windowTitle(), "选择语言");
        return int(QDialog::Accepted);
    }));
    // The dialog was accepted untouched, so the choice offered under a Chinese locale is Chinese,
    // even with English in force before.
    EXPECT_EQ(g_bEnglish, 0);
    // With "set.lang" nobody is asked and the model is the RVZ1010M.
    std::ofstream(m_dir + "set.lang") << "English:-1\n";
    // Language and model stand at 0 and 1 before this call, so both results below show a change
    // made without the chooser.
    EXPECT_TRUE(ChooseLanguage(RvzTermVariant(), link, chooseEnglishOther));
    EXPECT_EQ(g_bEnglish, 1);
    EXPECT_EQ(link.m_bOtherModel, 0);
    setenv("LC_ALL", "de_DE.UTF-8", 1);  // not Chinese: English, never asked
    // The file decides before the locale is looked at, so it has to go for the locale to count.
    std::filesystem::remove(m_dir + "set.lang");
    EXPECT_TRUE(ChooseLanguage(RvzTermVariant(), link, chooseEnglishOther));
    EXPECT_EQ(g_bEnglish, 1);
    // The chooser was passed to three calls, but just the first, under a Chinese locale and
    // without the file, asked it.
    EXPECT_EQ(asked, 1);
    for (int i = 0; i < 3; ++i) {
        if (saved[i].empty())
            unsetenv(names[i]);
        else
            setenv(names[i], saved[i].c_str(), 1);
    }
    setlocale(LC_ALL, "de_DE.UTF-8");
    // Must follow the line before, which sets every category: German numbers use a decimal comma,
    // and the C functions would then read and write numbers that way.
    setlocale(LC_NUMERIC, "C");
}

TEST_F(MainDlgTest, ScreenshotsOfBothProgramsInBothLanguages) {
    // Has RVZ_Term show its service button in the pictures; GVK_Term ignores the file.
    std::ofstream(m_dir + "RVZ_Term.pas") << "DEBUG:ON\n";
    for (const TermVariant* v : {&RvzTermVariant(), &GvkTermVariant()}) {
        for (int english : {0, 1}) {
            // The language is set before the three dialogs are built, since they take their texts
            // from it; the fixture's TearDown returns it to Chinese.
            SetTermLanguage(english);
            const std::string suffix = english ? "_en.png" : "_zh.png";
            const std::string prog = v->program;
            CRVZPCDlg dlg(link, *v);
            dlg.show();
            // Lets the pending layout and show events run, so that the texts are measured at their
            // final sizes.
            QCoreApplication::processEvents();
            ExpectNothingCut(dlg, prog + "_RVZPCDlg" + suffix);
            Shot(dlg, prog + "_RVZPCDlg" + suffix);
            EXPECT_EQ(dlg.windowTitle().toStdString(), english ? v->captionEn : v->captionZh);
            CLanguageDlg lang(*v);
            lang.show();
            ExpectNothingCut(lang, prog + "_LanguageDlg" + suffix);
            Shot(lang, prog + "_LanguageDlg" + suffix);
            CAboutDlg about(*v);
            about.show();
            ExpectNothingCut(about, prog + "_AboutDlg" + suffix);
            Shot(about, prog + "_AboutDlg" + suffix);
            dlg.reject();
        }
    }
}

}  // namespace
