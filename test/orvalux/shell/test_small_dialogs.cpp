// The six small dialogs: each one's rules, driven by control id, and its
// screenshots in both languages.
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include "ColorCorrectDlg.h"
#include "ColorStandard.h"
#include "HeadSetDlg.h"
#include "InputPowerDlg.h"
#include "PhosphorBandDlg.h"
#include "SdcmStdDlg.h"
#include "ShellGlobals.h"
#include "shell_fixture.h"

namespace {

class SmallDialogTest : public ShellTest {
protected:
    static void Leave(QLineEdit* edit) {
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(edit, &out);
    }
    static void PressEnter(QWidget* w) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(w, &key);
    }
    static std::string Lang() { return g_bEnglish ? "_en.png" : "_zh.png"; }
};

TEST_F(SmallDialogTest, InputPowerDerivesThePowerFactorAndRefusesAPowerTheLineCannotGive) {
    for (int english : {1, 0}) {
        g_bEnglish = english;
        CInputPowerDlg dlg;
        dlg.m_fU = 220;
        dlg.m_fI = 0.5f;
        dlg.m_fP = 100;
        dlg.m_fPF = 1;
        dlg.show();
        auto* u = Child<QLineEdit>(dlg, "1191");
        auto* p = Child<QLineEdit>(dlg, "1193");
        auto* pf = Child<QLineEdit>(dlg, "1024");
        Leave(p);
        EXPECT_EQ(pf->text(), "0.909091");
        ExpectNothingCut(dlg, "input_power" + Lang());
        Shot(dlg, "input_power" + Lang());
        m_messages.clear();
        Child<QPushButton>(dlg, "1112")->click();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_TRUE(m_messages.empty());
        EXPECT_FLOAT_EQ(dlg.m_fP, 100);
        EXPECT_NEAR(dlg.m_fPF, 0.909091, 1e-5);
        (void)u;
    }
    g_bEnglish = 1;

    CInputPowerDlg dlg;
    dlg.show();
    auto* u = Child<QLineEdit>(dlg, "1191");
    auto* i = Child<QLineEdit>(dlg, "1192");
    auto* p = Child<QLineEdit>(dlg, "1193");
    auto* pf = Child<QLineEdit>(dlg, "1024");
    // No voltage: leaving the power keeps the power factor.
    pf->setText("0.8");
    p->setText("50");
    Leave(p);
    EXPECT_EQ(pf->text(), "0.8");
    // Leaving another field derives the power.
    u->setText("220");
    i->setText("0.5");
    Leave(u);
    EXPECT_EQ(p->text(), "88");
    p->setText("120");
    Child<QPushButton>(dlg, "1112")->click();
    EXPECT_EQ(m_messages, std::vector<std::string>{"Input error!"});
    EXPECT_TRUE(dlg.isVisible());
    // Enter recomputes the power only while values are typed in; it never closes.
    g_bManualPower = 0;
    PressEnter(&dlg);
    EXPECT_EQ(p->text(), "120");
    g_bManualPower = 1;
    PressEnter(&dlg);
    g_bManualPower = 0;
    EXPECT_EQ(p->text(), "88");
    EXPECT_TRUE(dlg.isVisible());
    m_messages.clear();
    i->setText("half");
    Child<QPushButton>(dlg, "1112")->click();
    EXPECT_EQ(m_messages, std::vector<std::string>{"Please enter a number."});
    EXPECT_TRUE(dlg.isVisible());
}

TEST_F(SmallDialogTest, PhosphorBandsAreDisabledWhileAutomaticAndNeedStartBelowEnd) {
    for (int english : {1, 0}) {
        g_bEnglish = english;
        CPhosphorBandDlg dlg;
        dlg.show();
        auto* check = Child<QCheckBox>(dlg, "1002");
        EXPECT_TRUE(check->isChecked());
        for (const char* id : {"1220", "1154", "1155", "1156"}) EXPECT_FALSE(Child<QLineEdit>(dlg, id)->isEnabled());
        check->setChecked(false);
        for (const char* id : {"1220", "1154", "1155", "1156"}) EXPECT_TRUE(Child<QLineEdit>(dlg, id)->isEnabled());
        ExpectNothingCut(dlg, "phosphor_band" + Lang());
        Shot(dlg, "phosphor_band" + Lang());
    }
    g_bEnglish = 1;
    CPhosphorBandDlg dlg;
    dlg.m_bAuto = 0;
    dlg.show();
    Child<QLineEdit>(dlg, "1220")->setText("450");
    Child<QLineEdit>(dlg, "1154")->setText("450");
    Child<QPushButton>(dlg, "1")->click();
    EXPECT_EQ(m_messages, std::vector<std::string>{"Wavelength error, please modify!"});
    EXPECT_TRUE(dlg.isVisible());
    Child<QLineEdit>(dlg, "1154")->setText("490");
    Child<QPushButton>(dlg, "1")->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.m_bAuto, 0);
    EXPECT_FLOAT_EQ(dlg.m_fBlue1, 450);
    EXPECT_FLOAT_EQ(dlg.m_fBlue2, 490);
}

TEST_F(SmallDialogTest, SdcmStandardListsTheEllipsesThenAutoAndKeepsStepsInOneToSeven) {
    ASSERT_EQ(g_ColorStandard.ReadSdcm(m_app), 1);
    const int count = int(g_ColorStandard.m_arSdcm.size());
    ASSERT_GT(count, 0);
    for (int english : {1, 0}) {
        g_bEnglish = english;
        CSdcmStdDlg dlg;
        dlg.m_iStd = count;
        dlg.m_iStep1 = 7;
        dlg.m_iStep2 = 1;
        dlg.show();
        auto* list = Child<QListWidget>(dlg, "1038");
        ASSERT_EQ(list->count(), count + 1);
        EXPECT_EQ(list->item(0)->text().toStdString(), g_ColorStandard.m_arSdcm[0].m_strName);
        EXPECT_EQ(list->item(count)->text(), "Auto");
        EXPECT_EQ(list->currentRow(), count);
        Child<QToolButton>(*Child<QWidget>(dlg, "1091"), "up")->click();
        Child<QToolButton>(*Child<QWidget>(dlg, "1188"), "down")->click();
        EXPECT_EQ(Child<QLineEdit>(dlg, "1193")->text(), "7");
        EXPECT_EQ(Child<QLineEdit>(dlg, "1194")->text(), "1");
        Child<QToolButton>(*Child<QWidget>(dlg, "1188"), "up")->click();
        EXPECT_EQ(Child<QLineEdit>(dlg, "1194")->text(), "2");
        ExpectNothingCut(dlg, "sdcm_std" + Lang());
        Shot(dlg, "sdcm_std" + Lang());
        Child<QPushButton>(dlg, "1")->click();
        EXPECT_EQ(dlg.m_nStd, count);
        EXPECT_EQ(dlg.m_iStd, count);  // "Auto"
        EXPECT_EQ(dlg.m_iStep2, 2);
    }
    g_bEnglish = 1;
    CSdcmStdDlg dlg;
    dlg.show();
    Child<QLineEdit>(dlg, "1193")->setText("8");
    Child<QPushButton>(dlg, "1")->click();
    EXPECT_EQ(m_messages, std::vector<std::string>{"Please enter an integer between 1 and 7."});
    EXPECT_TRUE(dlg.isVisible());
}

TEST_F(SmallDialogTest, ColourCorrectionShowsAndReturnsTheChoice) {
    for (int english : {1, 0}) {
        g_bEnglish = english;
        CColorCorrectDlg dlg;
        dlg.m_iChoice = 1;
        dlg.show();
        EXPECT_TRUE(Child<QRadioButton>(dlg, "1114")->isChecked());
        Child<QRadioButton>(dlg, "1113")->click();
        ExpectNothingCut(dlg, "color_correct" + Lang());
        Shot(dlg, "color_correct" + Lang());
        Child<QPushButton>(dlg, "1")->click();
        EXPECT_EQ(dlg.m_iChoice, 0);
    }
}

TEST_F(SmallDialogTest, HeadSettingsListTheRangesOfTheHeadAndStartAtTheEnginesRange) {
    WriteFile(ProfilePath(), "[SET_ORVA_TR]\r\nBIN=2\r\nMODE=1\r\n");
    g_SpecEngine.m_iBinMode = 3;
    g_SpecEngine.m_iBin = 1;
    const QStringList names[2] = {{"01(高)", "02", "03(低)"}, {"01(High)", "02", "03(Low)"}};
    for (int english : {1, 0}) {
        g_bEnglish = english;
        CHeadSetDlg dlg;
        dlg.show();
        auto* range = Child<QComboBox>(dlg, "1130");
        QStringList items;
        for (int i = 0; i < range->count(); ++i) items << range->itemText(i);
        EXPECT_EQ(items, names[english]);
        EXPECT_EQ(range->currentIndex(), 1);
        EXPECT_EQ(Child<QComboBox>(dlg, "1198")->currentIndex(), 1);
        ExpectNothingCut(dlg, "head_set" + Lang());
        Shot(dlg, "head_set" + Lang());
        range->setCurrentIndex(2);
        Child<QPushButton>(dlg, "1")->click();
        EXPECT_EQ(dlg.m_iBin, 2);
        EXPECT_EQ(dlg.m_iMode, 1);
    }
}

}  // namespace
