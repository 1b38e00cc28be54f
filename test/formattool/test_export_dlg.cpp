// FormatTool's dialogs offscreen: settings kept between runs, the folder
// chooser, a batch run from the button on its worker, the language choice,
// and screenshots in both languages.
#include <QCheckBox>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <platform/profile.h>

#include "ExportDlg.h"
#include "LanguageDlg.h"
#include "formattool_fixture.h"
#include "testsupport/dialog_fixture.h"

using namespace fmt_test;

namespace {

// Stands on the dialog fixture instead of FormatToolTest, so it sets the program directory itself,
// has its own Folder and does not load the colour tables. The language starts as Chinese for each
// test, which decides the message texts expected below.
struct ExportDlgTest : testsupport::DialogTest {
    void SetUp() override {
        DialogTest::SetUp();
        platform::SetProgramDir(ORVA_APPDIR);
        g_bEnglish = 0;
    }
    std::string Folder(const std::string& name) {
        std::filesystem::create_directories(m_dir + name);
        return m_dir + name + "/";
    }
};

}  // namespace

// Two dialogs live one after the other, so the second can know the first one's values only from
// the ini file. The first closes by Cancel and the second by Enter; both ways must write the
// settings.
TEST_F(ExportDlgTest, SettingsAreWrittenAtEveryCloseAndShownAtTheNextStart) {
    {
        CExportDlg dlg;
        for (const char* id : {"1196", "1197", "1198"}) EXPECT_TRUE(Child<QCheckBox>(dlg, id)->isChecked());
        Child<QLineEdit>(dlg, "1001")->setText("/data/orva/");
        Child<QLineEdit>(dlg, "1214")->setText("/data/zel out/");
        Child<QCheckBox>(dlg, "1197")->setChecked(false);
        dlg.show();
        Child<QPushButton>(dlg, "2")->click();
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
    }
    platform::Profile ini = platform::Profile::ForIniFile("FormatTool.ini");
    // The default passed here is 1, so a 0 can come only from a stored value. The check box 1197
    // belongs to the key CDI.
    EXPECT_EQ(ini.GetInt("TALMO_Export", "CDI", 1), 0);
    EXPECT_EQ(ini.GetString("TALMO_Export", "ExZelpath", ""), "/data/zel out/");
    {
        CExportDlg dlg;
        EXPECT_EQ(Child<QLineEdit>(dlg, "1001")->text(), "/data/orva/");
        EXPECT_FALSE(Child<QCheckBox>(dlg, "1197")->isChecked());
        // Enter in a field is the hidden OK: the dialog closes and keeps the field.
        dlg.show();
        Child<QLineEdit>(dlg, "1003")->setText("/data/zel/");
        Child<QLineEdit>(dlg, "1003")->setFocus();
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(Child<QLineEdit>(dlg, "1003"), &enter);
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    }
    // This profile object was opened before the second dialog closed, so it has to read the file
    // again to see the new path.
    ini.Reload();
    EXPECT_EQ(ini.GetString("TALMO_Export", "Zelpath", ""), "/data/zel/");
}

// The chooser is replaced by a function, so no real folder dialog opens. It gets the field's
// folder without the trailing slash and returns one without it; the dialog adds the slash when it
// fills the field.
TEST_F(ExportDlgTest, ChosenFolderIsStoredWithATrailingSlash) {
    CExportDlg dlg;
    QString started;
    dlg.SetFolderChooser([&](QWidget*, const QString& start) {
        started = start;
        return QString::fromStdString(m_dir + "chosen");
    });
    Child<QLineEdit>(dlg, "1213")->setText("/typed/here/");
    Child<QLineEdit>(dlg, "1001")->setText("/before/");
    Child<QPushButton>(dlg, "1004")->click();
    EXPECT_EQ(started, "/before");
    EXPECT_EQ(Child<QLineEdit>(dlg, "1001")->text().toStdString(), m_dir + "chosen/");
    EXPECT_EQ(Child<QLineEdit>(dlg, "1213")->text(), "/typed/here/");  // typed text is kept
    dlg.SetFolderChooser([](QWidget*, const QString&) { return QString(); });  // cancelled
    // An empty answer means cancelled. The field must stay empty and not become "/" through the
    // added slash.
    Child<QPushButton>(dlg, "1248")->click();
    EXPECT_EQ(Child<QLineEdit>(dlg, "1214")->text(), "");
}

// The click returns while the batch is still running, so the test needs an event loop to wait for
// its end. The signal is connected before the click so that it cannot be missed.
TEST_F(ExportDlgTest, ExportRunsOnItsWorkerAndEndsWithTheMessage) {
    const std::string src = Folder("src"), out = Folder("out");
    WriteRun(src + "lamp.orva", {Result("N-1"), Result("N-2")});
    CExportDlg dlg;
    dlg.show();
    Child<QLineEdit>(dlg, "1001")->setText(QString::fromStdString(src));
    Child<QLineEdit>(dlg, "1213")->setText(QString::fromStdString(out));
    Child<QCheckBox>(dlg, "1198")->setChecked(false);
    QEventLoop loop;
    QObject::connect(&dlg, &CExportDlg::batchFinished, &loop, &QEventLoop::quit);
    // Bounds the wait to 20 seconds. If the timer ends the loop first, the check that the batch is
    // no longer running fails instead of the test hanging.
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    Child<QPushButton>(dlg, "1000")->click();
    EXPECT_TRUE(dlg.IsRunning());
    dlg.reject();  // no closing while the batch runs
    EXPECT_TRUE(dlg.isVisible());
    loop.exec();
    ASSERT_FALSE(dlg.IsRunning());
    EXPECT_EQ(m_messages, std::vector<std::string>{"数据导出成功!"});
    // The report of the second result shows that the worker went through the whole document.
    const std::string report = ReadText(out + "lamp_N-2.txt");
    EXPECT_EQ(Sections(report).size(), 6u);  // all but the spectral rows
    EXPECT_EQ(report.find(">> SPECTRAL"), std::string::npos);
}

TEST_F(ExportDlgTest, ScreenshotsInBothLanguages) {
    for (int english : {0, 1}) {
        // Set before the dialogs are built, with new ones in each round. The value left at the end
        // does no harm, since SetUp sets it again.
        g_bEnglish = english;
        CExportDlg dlg;
        Child<QLineEdit>(dlg, "1001")->setText("/data/orva/");
        dlg.show();
        ExpectNothingCut(dlg, english ? "FormatTool_ExportDlg_en.png" : "FormatTool_ExportDlg_zh.png");
        Shot(dlg, english ? "FormatTool_ExportDlg_en.png" : "FormatTool_ExportDlg_zh.png");
        CLanguageDlg lang;
        lang.show();
        ExpectNothingCut(lang, english ? "FormatTool_LanguageDlg_en.png" : "FormatTool_LanguageDlg_zh.png");
        Shot(lang, english ? "FormatTool_LanguageDlg_en.png" : "FormatTool_LanguageDlg_zh.png");
    }
}

// SetUp has set the language to Chinese, so the 1 from an untouched dialog is its own default and
// not the current setting. Clicking the radio button is enough to change the answer; the dialog is
// neither shown nor closed.
TEST_F(ExportDlgTest, LanguageChoiceWithoutAnswerMeansEnglish) {
    CLanguageDlg none;
    EXPECT_EQ(none.English(), 1);
    CLanguageDlg chinese;
    Child<QRadioButton>(chinese, "1019")->click();
    EXPECT_EQ(chinese.English(), 0);
}
