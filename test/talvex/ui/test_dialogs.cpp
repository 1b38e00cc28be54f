// The test-information and judgement-basis dialogs, offscreen, driven by
// their control ids, in both languages.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "CChartStatic.h"
#include "CJudgeBasisDlg.h"
#include "CLMView.h"
#include "CTestInfoDlg.h"
#include "platform/profile.h"
#include "talvex/LMDoc.h"
#include "talvex/TalvexGlobals.h"
#include "testsupport/dialog_fixture.h"

using namespace talvex;

namespace {
// Each test gets its own profile object on Talvex.ini in m_dir. The checks on stored values open a
// second Profile on the same path, so they see what reached the file and not just what this object
// holds.
struct DialogsTest : testsupport::DialogTest {
    std::unique_ptr<platform::Profile> profile;
    void SetUp() override {
        DialogTest::SetUp();
        g_bEnglish = 1;
        profile = std::make_unique<platform::Profile>(m_dir + "Talvex.ini");
    }
    static void Set(QWidget& w, const char* id, const QString& text) { Child<QLineEdit>(w, id)->setText(text); }
    // Runs `drive` on the modal dialog once it is up.
    static void WhenModal(std::function<void(QWidget&)> drive) {
        // The zero timer fires only once an event loop runs, which here is the modal dialog's own.
        // So WhenModal has to be called before the call that opens the dialog, since that call
        // blocks until the dialog closes. The lambda holds a copy of `drive` because the parameter
        // is gone by then.
        QTimer::singleShot(0, [drive] {
            QWidget* w = QApplication::activeModalWidget();
            ASSERT_NE(w, nullptr);
            drive(*w);
        });
    }
};
}  // namespace

TEST_F(DialogsTest, JudgeBasisShowsTheBasisAndSwitchesTheManualFields) {
    CJudgeBasisDlg dlg(JudgeBasis{}, profile.get());
    // A default JudgeBasis goes in, so these four texts are its default values.
    EXPECT_EQ(Child<QLineEdit>(dlg, "1016")->text(), "80");
    EXPECT_EQ(Child<QLineEdit>(dlg, "1018")->text(), "120");
    EXPECT_EQ(Child<QLineEdit>(dlg, "1023")->text(), "1000");
    EXPECT_EQ(Child<QLineEdit>(dlg, "1044")->text(), "0");
    EXPECT_FALSE(Child<QLineEdit>(dlg, "1023")->isEnabled());
    // click() toggles the box as a user would, here from off to on.
    Child<QCheckBox>(dlg, "1022")->click();
    EXPECT_TRUE(Child<QLineEdit>(dlg, "1023")->isEnabled());
    for (const char* id : {"1018", "1019", "1020", "1021"}) EXPECT_FALSE(Child<QLineEdit>(dlg, id)->isEnabled()) << id;
    // These two fields stay editable on either basis, manual or not.
    for (const char* id : {"1016", "1044"}) EXPECT_TRUE(Child<QLineEdit>(dlg, id)->isEnabled()) << id;
    for (int english : {0, 1}) {
        g_bEnglish = english;
        CJudgeBasisDlg shot(JudgeBasis{}, nullptr);
        shot.adjustSize();
        ExpectNothingCut(shot, english ? "judgement basis en" : "judgement basis zh");
        Shot(shot, english ? "talvex_judgebasis_en.png" : "talvex_judgebasis_zh.png");
    }
}

TEST_F(DialogsTest, JudgeBasisRefusesValuesOutOfRange) {
    const struct {
        const char* id;
        const char* text;
        const char* message;
    } cases[] = {
        {"1018", "9", "Please enter an integer between 10 and 3600."},
        {"1021", "100", "Please enter an integer between 1 and 99."},
        {"1020", "3601", "Please enter an integer between 10 and 3600."},
        {"1023", "100001", "Please enter a number between 0 and 100000."},
        {"1019", "0", "Please enter an integer between 1 and 99."},
        {"1016", "96", "Please enter an integer between 10 and 95."},
        {"1044", "-1", "Please enter an integer of 0 or more."},
        {"1016", "8.5", "Please enter an integer."},
    };
    // A fresh dialog per case with one field changed, so the single message can only come from
    // that field.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        m_messages.clear();
        JudgeBasis before;
        // 7 differs from the default 0, so the comparison below also catches a refusal that resets
        // the basis to its defaults.
        before.m_iTimeD = 7;
        CJudgeBasisDlg dlg(before, profile.get());
        Set(dlg, c.id, c.text);
        dlg.accept();
        // Rejected is also the result of a QDialog that has not finished yet, so it shows that
        // accept() stopped before closing.
        EXPECT_EQ(dlg.result(), QDialog::Rejected);  // still open
        ASSERT_EQ(m_messages.size(), 1u);
        EXPECT_EQ(m_messages[0], c.message);
        EXPECT_EQ(dlg.Basis(), before);
        EXPECT_FALSE(platform::Profile(m_dir + "Talvex.ini").HasKey("Optine2357", "Flux Time"));
    }
    // Chinese messages.
    g_bEnglish = 0;
    // The last case of the loop left its message here.
    m_messages.clear();
    CJudgeBasisDlg dlg(JudgeBasis{}, profile.get());
    Set(dlg, "1044", "-5");
    dlg.accept();
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], "请输入一个不小于 0 的整数。");
}

TEST_F(DialogsTest, JudgeBasisOkWritesTheProfile) {
    CJudgeBasisDlg dlg(JudgeBasis{}, profile.get());
    Child<QCheckBox>(dlg, "1022")->click();
    Set(dlg, "1023", "1234.56");
    Set(dlg, "1044", "30");
    Set(dlg, "1016", "90");
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(m_messages.empty());
    EXPECT_EQ(dlg.Basis().m_bManual, 1);
    EXPECT_EQ(dlg.Basis().m_iTimeD, 30);
    const platform::Profile stored(m_dir + "Talvex.ini");
    // The end flux is stored with one decimal: 1234.56 becomes "1234.6".
    EXPECT_EQ(stored.GetString("Optine2357", "EndFlux", ""), "1234.6");
    EXPECT_EQ(stored.GetInt("Optine2357", "Manual", -1), 1);
    EXPECT_EQ(stored.GetInt("Optine2357", "Time_D", -1), 30);
    EXPECT_EQ(stored.GetInt("Optine2357", "Up Time Per", -1), 90);
    JudgeBasis reread;
    reread.Load(stored);
    // Loading gives the rounded number, not the 1234.56 that was typed.
    EXPECT_EQ(reread.m_fEndFlux, 1234.6f);
}

TEST_F(DialogsTest, ViewKeepsTheBasisWhenTheDialogIsCancelledAfterARefusal) {
    CLMDoc doc;
    doc.m_Judge.m_iFluxTime = 300;
    CLMView view(doc, profile.get());
    view.resize(800, 600);
    view.OnInitialUpdate();
    // Button "1" is OK and "2" is Cancel. The field holds a valid 600 at the moment of cancelling,
    // so the 300 expected below shows that neither the refused 5 nor the later 600 got through.
    WhenModal([this](QWidget& dlg) {
        Set(dlg, "1018", "5");
        Child<QPushButton>(dlg, "1")->click();  // refused: the dialog stays
        Set(dlg, "1018", "600");
        Child<QPushButton>(dlg, "2")->click();
    });
    view.OnJudgeBasis();
    // The one message is for the 5; cancelling adds none.
    EXPECT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(doc.m_Judge.m_iFluxTime, 300);
    EXPECT_EQ(view.Chart()->m_Judge.m_iFluxTime, 300);

    WhenModal([this](QWidget& dlg) {
        Set(dlg, "1018", "600");
        Child<QPushButton>(dlg, "1")->click();
    });
    view.OnJudgeBasis();
    EXPECT_EQ(doc.m_Judge.m_iFluxTime, 600);
    // The chart keeps its own copy of the basis, so an accepted dialog has to update both the
    // document and the chart.
    EXPECT_EQ(view.Chart()->m_Judge.m_iFluxTime, 600);
}

TEST_F(DialogsTest, TestInfoTakesTheFieldsOnOkOnly) {
    CLMDoc doc;
    doc.m_strModel = "Z-1000";
    doc.m_strTemperature = "22.3";
    CLMView view(doc, nullptr);
    WhenModal([this](QWidget& dlg) {
        // Control ids are per dialog: 1016 is the model here, but a number from 10 to 95 in the
        // judgement dialog.
        EXPECT_EQ(Child<QLineEdit>(dlg, "1016")->text(), "Z-1000");
        Set(dlg, "1016", "灯-7");
        Set(dlg, "1021", "25.0");
        Child<QPushButton>(dlg, "2")->click();
    });
    view.OnTestInfo();
    // The dialog was cancelled, so the typed model is dropped.
    EXPECT_EQ(doc.m_strModel, "Z-1000");
    WhenModal([this](QWidget& dlg) {
        Set(dlg, "1016", "灯-7");
        Set(dlg, "1021", "25.0");
        Set(dlg, "1018", "2024-06-11");
        Child<QPushButton>(dlg, "1")->click();
    });
    view.OnTestInfo();
    EXPECT_EQ(doc.m_strModel, "灯-7");
    EXPECT_EQ(doc.m_strTemperature, "25.0");
    EXPECT_EQ(doc.m_strDate, "2024-06-11");

    for (int english : {0, 1}) {
        g_bEnglish = english;
        CTestInfoDlg dlg;
        dlg.m_strModel = "Z-1000";
        dlg.m_strNumber = "411001";
        dlg.m_strDate = "2024-06-11";
        dlg.m_strTester = "Torvek";
        // The members were set after the dialog was built, so they have to be copied into the
        // controls before the picture is taken.
        dlg.ShowMembers();
        dlg.adjustSize();
        // Nothing above sets this field; 65 is what the dialog itself starts with.
        EXPECT_EQ(Child<QLineEdit>(dlg, "1022")->text(), "65");
        ExpectNothingCut(dlg, english ? "test info en" : "test info zh");
        Shot(dlg, english ? "talvex_testinfo_en.png" : "talvex_testinfo_zh.png");
    }
}
