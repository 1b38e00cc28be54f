// GVK_Tune's dialogs offscreen, driven by their control ids against the
// source simulator.
#include <AppGlobals.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include <filesystem>
#include <fstream>

#include "AcSourceTest.h"
#include "CGVKCalDlg.h"
#include "CGVKCalibDlg.h"
#include "GvkSourceSim.h"
#include "platform/profile.h"
#include "platform/textfile.h"
#include "testsupport/dialog_fixture.h"
#include "ui/AboutDlg.h"
#include "ui/LanguageDlg.h"
#include "ui/UiLanguage.h"

namespace {

// Binary mode keeps "\r\n" as written. The temporary stream closes at the end of the statement, so
// the file is complete before the next line reads it or builds a dialog from it.
void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// A file that cannot be opened reads as an empty string, which then fails the caller's comparison.
std::string Read(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

}  // namespace

// Joins the offscreen dialog fixture to a simulated source at address 67. Dialogs reach it by the
// port name COM2, as a user's settings would, while the tests look at sim directly.
class GvkDialogTest : public sim::AcSourceTest<testsupport::DialogTest, sim::GvkSourceSim, CGVKComm, 67> {
protected:
    // The base goes first: it provides the simulator, whose path is written into the profile, and
    // the profile must exist before a dialog is built on m_dir.
    void SetUp() override {
        AcSourceTest::SetUp();
        // Binds by address, so a test can switch the language by assigning g_bEnglish.
        orva::BindUiLanguage(&g_bEnglish);
        // The profile maps COM2 to the simulator.
        Write(m_dir + "GVK_Tune.ini", "[Ports]\r\nCOM2=" + sim->Path() + "\r\n[GVK]\r\nCom=COM2\r\n");
        Serial::SetPortsProfile(m_dir + "GVK_Tune.ini");
    }
    // Undoes the bindings before the base is torn down, so neither the profile path nor the
    // language pointer carries over into the next test.
    void TearDown() override {
        Serial::SetPortsProfile("");
        orva::BindUiLanguage(nullptr);
        AcSourceTest::TearDown();
    }
    // click() does nothing on a disabled button, so a test that clicks too early sees no command
    // at all.
    static void Click(QWidget& w, const char* id) { Child<QPushButton>(w, id)->click(); }
    static void SetText(QWidget& w, const char* id, const QString& t) { Child<QLineEdit>(w, id)->setText(t); }
    // Runs the event loop while waiting, because results from a worker thread reach the dialog as
    // queued events; a plain sleep would hold them back. The last call of done() decides, so a
    // condition met right at the time limit still counts.
    static bool WaitFor(const std::function<bool()>& done, int ms = 30000) {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 10);
        return done();
    }
};

TEST_F(GvkDialogTest, MainDialogSetsReadsAndReportsFailures) {
    CGVKCalDlg dlg(m_dir);
    dlg.Comm().Port().SetTimeScale(0.1);
    EXPECT_FALSE(Child<QPushButton>(dlg, "1018")->isVisibleTo(&dlg)) << "calibration is for debug mode only";
    EXPECT_FALSE(Child<QRadioButton>(dlg, "1012")->isVisibleTo(&dlg));
    EXPECT_TRUE(Child<QRadioButton>(dlg, "1011")->isVisibleTo(&dlg));
    EXPECT_FALSE(Child<QLineEdit>(dlg, "1015")->isEnabled()) << "the frequency is typed for Var only";
    EXPECT_EQ(Child<QComboBox>(dlg, "1000")->currentText(), "COM2");

    // Out of the range's voltages: refused before any byte goes out.
    Child<QRadioButton>(dlg, "1007")->setChecked(true);
    // Just above the limit: 300 is accepted with the same radio button further down.
    SetText(dlg, "1008", "300.1");
    Click(dlg, "1002");
    Child<QRadioButton>(dlg, "1006")->setChecked(true);
    SetText(dlg, "1008", "200");
    Click(dlg, "1002");
    // One refusal from each of the two clicks, with the same text.
    EXPECT_EQ(Messages(), std::vector<std::string>(2, "Voltage Set error,Please modify!"));
    EXPECT_TRUE(sim->Log().empty());

    ClearMessages();
    Child<QRadioButton>(dlg, "1007")->setChecked(true);
    SetText(dlg, "1008", "300");
    // Unlike setChecked(), click() also emits clicked, as a user's press does.
    Child<QRadioButton>(dlg, "1009")->click();
    EXPECT_TRUE(Child<QLineEdit>(dlg, "1015")->isEnabled());
    SetText(dlg, "1015", "400");
    Click(dlg, "1002");
    // Looked at before WaitIdle, while the command started by the click is still being handled.
    EXPECT_FALSE(Child<QPushButton>(dlg, "1028")->isEnabled()) << "the buttons wait for the command";
    ASSERT_TRUE(dlg.Runner().WaitIdle());
    EXPECT_TRUE(Child<QPushButton>(dlg, "1028")->isEnabled());
    // Radio button 1009 goes out as 0 in the third field, with the typed 400 as the last one. The
    // same 0 is saved as SeleFreq on exit.
    EXPECT_EQ(sim->LastFrame(), std::string("S:1:300.0:0:400.0\xFF"));
    Click(dlg, "1003");
    ASSERT_TRUE(dlg.Runner().WaitIdle());
    Click(dlg, "1028");
    ASSERT_TRUE(dlg.Runner().WaitIdle());
    // The power fits the other readings: 300 V times 0.75 A times the power factor 0.98 is 220.5
    // W.
    EXPECT_EQ(Child<QLabel>(dlg, "1037")->text(), "400.00Hz 300.000V,0.750A,220.50W");
    Shot(dlg, "gvktune_main_en.png");

    // The source refuses a setting while its output is on: one box, no communication failure.
    Click(dlg, "1002");
    ASSERT_TRUE(dlg.Runner().WaitIdle());
    EXPECT_EQ(Messages(), std::vector<std::string>{"Please press OFF!"});

    // A silent source: the command's message, then the dialog's with the step.
    ClearMessages();
    g_bEnglish = 0;
    sim->fault = sim::AcSourceSim::Fault::Silent;
    Click(dlg, "1004");
    ASSERT_TRUE(dlg.Runner().WaitIdle());
    // Two boxes in a fixed order: the link reports what went wrong on the line, then the dialog
    // names the step in brackets.
    EXPECT_EQ(Messages(), (std::vector<std::string>{"没有读取到反码!", "通讯失败,请重试或检查通讯连接![Reset]"}));
    g_bEnglish = 1;

    // Exit keeps the members of the last command, and rewrites the debug file.
    SetText(dlg, "1008", "12");
    Click(dlg, "2");
    platform::Profile p(m_dir + "GVK_Tune.ini");
    // The 12 typed just before was not used by a command, so the saved voltage is still the 300 of
    // the last setting.
    EXPECT_EQ(p.GetString("GVK", "Vol", ""), "300.000000");
    EXPECT_EQ(p.GetInt("GVK", "SeleFreq", -1), 0);
    EXPECT_EQ(p.GetString("GVK", "Freq", ""), "400.000000");
    // No such file existed, so these are the defaults. The six flags follow the radio buttons 1009
    // to 1014: the third is 1, and 1011 was visible; the fourth is 0, and 1012 was hidden.
    EXPECT_EQ(Read(m_dir + "GVK_Tune.pas"), "DEBUG:OFF\r\nSet Freq:1 1 1 0 0 0\r\n");
}

TEST_F(GvkDialogTest, DebugModeShowsCalibrationAndEveryFrequencyAndScreenshots) {
    // Four of the six flags are 0, yet all six radio buttons must show: debug mode overrides the
    // list. The file is written first because the dialog takes its mode from it when built.
    Write(m_dir + "GVK_Tune.pas", "DEBUG:ON\r\nSet Freq:0 1 0 0 0 1\r\n");
    for (int english : {1, 0}) {
        g_bEnglish = english;
        // Built anew for each language, after g_bEnglish is set, so every text is laid out and
        // measured in that language.
        CGVKCalDlg dlg(m_dir);
        EXPECT_TRUE(Child<QPushButton>(dlg, "1018")->isVisibleTo(&dlg));
        for (const char* id : {"1009", "1010", "1011", "1012", "1013", "1014"})
            EXPECT_TRUE(Child<QRadioButton>(dlg, id)->isVisibleTo(&dlg)) << id;
        const std::string lang = english ? "en" : "zh";
        ExpectNothingCut(dlg, "GVK_Tune " + lang);
        Shot(dlg, "gvktune_main_debug_" + lang + ".png");

        orva::AboutDlg about(orva::UiText("关于 GVK_Tune", "About GVK_Tune"),
                             orva::UiText("GVK_Tune 1.02 版", "GVK_Tune Version 1.02"), orva::kMakerWebAddress);
        ExpectNothingCut(about, "about " + lang);
        Shot(about, "gvktune_about_" + lang + ".png");

        // Works on the main dialog's own link and table, so it must not outlive dlg; being
        // declared later, it is destroyed first.
        CGVKCalibDlg calib(dlg.Comm(), dlg.Table(), m_dir);
        ExpectNothingCut(calib, "calibration " + lang);
        Shot(calib, "gvktune_calibration_" + lang + ".png");
    }
    orva::LanguageDlg language("GVK_Tune");
    EXPECT_TRUE(Child<QRadioButton>(language, "1019")->isChecked()) << "Chinese is preselected";
    Shot(language, "gvktune_language.png");
}

class GvkCalibDialogTest : public GvkDialogTest {
protected:
    // Kept outside the dialog, which works on it by reference: a test can change a pair behind the
    // dialog's back and see what a command or a file does to it.
    CGVKCalTable table;
};

TEST_F(GvkCalibDialogTest, AutomaticCalibrationFillsTheListAndLocksTheButtons) {
    CGVKCalibDlg dlg(comm, table, m_dir);
    // Set before the run starts, so that the settling delays cost no test time.
    dlg.AutoCal().SetSleep([](int) {});
    EXPECT_FALSE(Child<QPushButton>(dlg, "1024")->isEnabled());
    EXPECT_EQ(Child<QComboBox>(dlg, "1020")->count(), 24);
    EXPECT_EQ(Child<QComboBox>(dlg, "1020")->currentText(), "QW2010/S");
    EXPECT_EQ(Child<QTableWidget>(dlg, "1019")->item(0, 2)->text(), "1.000000");

    Click(dlg, "1018");
    // Running: only Stop; the address cannot change under the run.
    for (const char* id : {"1018", "1025", "1026", "1027", "1028", "1034", "2"})
        EXPECT_FALSE(Child<QPushButton>(dlg, id)->isEnabled()) << id;
    EXPECT_TRUE(Child<QPushButton>(dlg, "1024")->isEnabled());
    ASSERT_TRUE(WaitFor([&] { return !dlg.Busy(); }));
    // Busy() can turn false while the closing message or the button updates are still queued; one
    // more round delivers them before the checks.
    QApplication::processEvents();
    EXPECT_EQ(Messages(), std::vector<std::string>{"OK!"});
    EXPECT_TRUE(Child<QPushButton>(dlg, "1034")->isEnabled());
    EXPECT_FALSE(Child<QPushButton>(dlg, "1024")->isEnabled());
    EXPECT_EQ(Child<QProgressBar>(dlg, "1029")->value(), 0);
    EXPECT_EQ(Child<QLabel>(dlg, "1035")->text(), "");
    // Group 3, range 1 belongs to the last of the eight passes, so a right value here shows that
    // the run got to its end.
    EXPECT_NEAR(table.m_fK[3][1], sim::GvkSourceSim::TrueK(3, 1), sim::GvkSourceSim::TrueK(3, 1) * 1e-4);
    auto* list = Child<QTableWidget>(dlg, "1019");
    // Columns 2 and 3 hold K and B of range 0, columns 4 and 5 those of range 1.
    EXPECT_EQ(list->item(3, 4)->text().toStdString(), platform::FormatC("%.6f", table.m_fK[3][1]));
    Shot(dlg, "gvktune_calibration_done_en.png");

    // Save and open again; a file of another type is refused with its tag.
    const std::string file = m_dir + "SN=000001.GVK";
    // Replaces the file chooser, and gives the same path for saving and for opening.
    dlg.m_chooseFile = [&](bool) { return QString::fromStdString(file); };
    Click(dlg, "1025");
    // 9 bytes of tag, 16 floats of 4 bytes and four labels with a length byte each: 9 + 64 + 23 =
    // 96.
    ASSERT_EQ(std::filesystem::file_size(file), 96u);
    const float k = table.m_fK[3][1];
    // Overwrites the pair so that opening the file has something to bring back. The comparison is
    // exact, since the file holds the float's own bytes.
    table.SetPair(1, 3, 1.0f, 0.0f);
    Click(dlg, "1026");
    EXPECT_EQ(table.m_fK[3][1], k);
    std::string bytes = Read(file);
    // Byte 0 is the tag's length, so byte 8 is its last letter: "GVKCal_A" becomes "GVKCal_B".
    bytes[8] = 'B';
    Write(file, bytes);
    ClearMessages();
    Click(dlg, "1026");
    EXPECT_EQ(Messages(), std::vector<std::string>{"打开文件类型错误!\nGVKCal_B"});
    EXPECT_EQ(table.m_fK[3][1], k);
}

TEST_F(GvkCalibDialogTest, StopDownloadUploadAddressAndExit) {
    // 100000 is above what a DA value may be, so the whole list is refused, the valid 100
    // included.
    Write(m_dir + "DA.txt", "DA_NUM:2\r\n100\r\n100000\r\n");
    CGVKCalibDlg dlg(comm, table, m_dir);
    EXPECT_EQ(Messages(), std::vector<std::string>{"DA.txt is not valid, the default DA values are used!"});
    // Atomic because the sleep function is called from the calibration's thread.
    std::atomic<int> sleeps{0};
    dlg.AutoCal().SetSleep([&](int) { ++sleeps; });

    ClearMessages();
    Click(dlg, "1018");
    // Pressed without an event round in between. How many pairs were stored by then depends on
    // timing, so only the start of the message is compared.
    Click(dlg, "1024");
    ASSERT_TRUE(WaitFor([&] { return !dlg.Busy(); }));
    QApplication::processEvents();
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].rfind("Calibration not completed", 0), 0u);
    EXPECT_FALSE(sim->OutputOn());

    ClearMessages();
    table.SetPair(0, 2, 321.0f, -12.0f);
    Click(dlg, "1027");
    ASSERT_TRUE(dlg.Runner().WaitIdle());
    EXPECT_EQ(sim->Stored().k[2][0], 321.0f);
    // Changes one number in a copy of what the source holds, so the upload must fetch b[1][1] from
    // the source and cannot pass on the table's old value.
    gvk::Coefficients c = sim->Stored();
    c.b[1][1] = 55.0f;
    sim->SetStored(c);
    Click(dlg, "1028");
    ASSERT_TRUE(dlg.Runner().WaitIdle());
    EXPECT_EQ(table.m_fB[1][1], 55.0f);
    // The question comes before the first "OK!", so it belongs to the download; the upload does
    // not ask.
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Are you sure?", "OK!", "OK!"}));

    ClearMessages();
    SetText(dlg, "1033", "255");
    Click(dlg, "1034");
    EXPECT_EQ(Messages(), std::vector<std::string>{"Please enter a number between 0 and 254."});
    SetText(dlg, "1033", "66");
    Click(dlg, "1034");
    ASSERT_TRUE(dlg.Runner().WaitIdle());
    EXPECT_EQ(sim->LastFrame(), std::string("A:B\xFF"));

    // Exit: the section "Cal" and the DA list; the refused list is kept aside.
    SetText(dlg, "1031", "500");
    Click(dlg, "2");
    platform::Profile p(m_dir + "GVK_Tune.ini");
    // 66 is kept because the address command took it from the field; the delay typed afterwards
    // was not used by a command and is not saved.
    EXPECT_EQ(p.GetInt("Cal", "NewAddr", -1), 66);
    EXPECT_EQ(p.GetInt("Cal", "Delay", -1), 1000) << "the member as it stood";
    // The defaults in use replace the refused list on exit, which is why its original bytes are
    // looked for under ".refused".
    EXPECT_EQ(Read(m_dir + "DA.txt"), "DA_NUM:3\r\n0\r\n30000\r\n60000\r\n");
    EXPECT_EQ(Read(m_dir + "DA.txt.refused"), "DA_NUM:2\r\n100\r\n100000\r\n");
}
