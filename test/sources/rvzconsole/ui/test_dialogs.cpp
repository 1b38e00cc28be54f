// The login and the preset manager, offscreen.
#include <QComboBox>
#include <QTableWidget>
#include <filesystem>

#include "CLoginDlg.h"
#include "CSettingsDlg.h"
#include "testsupport/bytes.h"
#include "ui_fixture.h"

using namespace rvzconsole;
using rvztest::ConsoleUiTest;

// The first dialog lives in its own block, so it is gone before the profile is read and before
// `again` is built. What the second dialog shows can therefore only come from the scratch profile,
// which SetUp creates fresh for the test.
TEST_F(ConsoleUiTest, LoginRefusesTheSeparatorAndStoresTheModelItTook) {
    {
        CLoginDlg dlg(*profile, "");
        EXPECT_EQ(Id<QComboBox>(dlg, 1001)->currentText(), "RVZ1020");  // the default model
        EXPECT_EQ(Id<QComboBox>(dlg, 1002)->currentText(), "COM1");
        // setCurrentIndex takes this entry like a model, although it is just a row of 24 dashes;
        // the refusal has to come from the click on 1061.
        Id<QComboBox>(dlg, 1001)->setCurrentIndex(5);  // the separator line
        dlg.show();
        Click(dlg, 1061);
        EXPECT_EQ(Messages(), std::vector<std::string>{"请选择型号！"});
        // QDialog starts out with the result Rejected, so this check, and not the result, tells a
        // refusal that keeps the window open from one that closes it.
        EXPECT_TRUE(dlg.isVisible());
        Click(dlg, 1062);  // Exit after the refusal
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
    }
    // The refused separator was stored; the next login shows it and refuses it again.
    EXPECT_EQ(profile->GetString("Login", "DeviceType", ""), std::string(24, '-'));
    CLoginDlg again(*profile, "");
    EXPECT_EQ(Id<QComboBox>(again, 1001)->currentIndex(), 5);
    // On a combo box that is not editable, setCurrentText selects the entry with exactly this text
    // and does nothing if there is none, so Model() below also proves the spelling in the list.
    Id<QComboBox>(again, 1001)->setCurrentText("RVZ1060 V200(400)");
    Id<QComboBox>(again, 1002)->setCurrentText("COM2");
    again.show();
    Click(again, 1061);
    EXPECT_EQ(again.result(), QDialog::Accepted);
    EXPECT_EQ(again.Model(), "RVZ1060 V200(400)");
    EXPECT_EQ(again.Port(), "COM2");
}

TEST_F(ConsoleUiTest, LoginWithAModelTheListDoesNotHaveChoosesNone) {
    profile->WriteString("Login", "DeviceType", "RVZ9999");
    CLoginDlg dlg(*profile, "http://example.org/");
    EXPECT_EQ(Id<QComboBox>(dlg, 1001)->currentIndex(), -1);
    EXPECT_NE(Id<QWidget>(dlg, 1003), nullptr);  // the link to the maker's page
    dlg.show();
    // An unknown stored model leaves index -1, which is accepted with an empty model, while the
    // separator at index 5 is refused.
    Click(dlg, 1061);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.Model(), "");
    EXPECT_EQ(ApplyModelTable(dlg.Model()).kind, kKindUnknown);
    // The title is the model followed by the port in brackets, so an empty model leaves just the
    // brackets.
    EXPECT_EQ(FrameTitle(dlg.Model(), dlg.Port()), "(COM1)");
}

TEST_F(ConsoleUiTest, LoginScreenshots) {
    for (int english : {0, 1}) {
        // The language is set before the dialog is built, which then comes up with its texts in
        // it. The loop ends on English; the fixture's TearDown sets it back to 0.
        g_bEnglish = english;
        CLoginDlg dlg(*profile, "http://example.org/");
        ExpectNothingCut(dlg, english ? "login en" : "login zh");
        Shot(dlg, english ? "rvzconsole_login_en.png" : "rvzconsole_login_zh.png");
    }
}

TEST_F(ConsoleUiTest, PresetManagerInsertsDeletesAndSaves) {
    const std::string path = m_dir + kSettingsFile;
    CSettingsDlg dlg(g_PresetStore, path);
    dlg.show();
    QTableWidget* list = dlg.List();
    // The ASSERTs inside Click return from Click alone, not from the test, so the row count is
    // asserted separately before the cells are read.
    Click(dlg, 1040);  // "Temp1" with the dialog's starting values
    ASSERT_EQ(list->rowCount(), 1);
    EXPECT_EQ(list->item(0, 0)->text(), "Temp1");
    EXPECT_EQ(list->item(0, 1)->text(), "0-150 V");
    EXPECT_EQ(list->item(0, 2)->text(), "60");
    EXPECT_EQ(list->item(0, 5)->text(), "内部采样");
    EXPECT_EQ(list->item(0, 9)->text(), "关闭");

    Click(dlg, 1040);  // again: refused, the name emptied
    EXPECT_EQ(Messages().back(), "序号已经存在，请换一个再存！");
    EXPECT_EQ(Id<QLineEdit>(dlg, 1033)->text(), "");
    // The refused duplicate cleared the name field, so the same button now meets the check for an
    // empty name.
    Click(dlg, 1040);
    EXPECT_EQ(Messages().back(), "序号不能为空！");

    SetText(dlg, 1033, "temp1");  // differs in case only: a name of its own
    Id<QComboBox>(dlg, 1034)->setCurrentIndex(1);
    // These two boxes and the range choice show up in the list as columns 5, 8 and 1, and after
    // the reload as m_bOuterISample, m_bHamonicEn and m_iRangeU.
    Id<QAbstractButton>(dlg, 1028)->setChecked(true);
    Id<QAbstractButton>(dlg, 1042)->setChecked(true);
    SetText(dlg, 1036, "220");
    Click(dlg, 1040);
    ASSERT_EQ(list->rowCount(), 2);
    EXPECT_EQ(list->item(1, 1)->text(), "0-300 V");
    EXPECT_EQ(list->item(1, 3)->text(), "220");
    EXPECT_EQ(list->item(1, 5)->text(), "外部采样");
    EXPECT_EQ(list->item(1, 8)->text(), "开启");

    // A value outside its range is refused with the standard message.
    SetText(dlg, 1035, "70");
    // A new, non-empty name, so neither of the two name checks can be the reason for the refusal;
    // only the 70 above the limit of 60 is left.
    SetText(dlg, 1033, "T3");
    Click(dlg, 1040);
    EXPECT_EQ(Messages().back(), "请输入一个介于 45 和 60 之间的数字。");
    EXPECT_EQ(list->rowCount(), 2);
    SetText(dlg, 1035, "50");

    // Qt keeps the selection and the current cell apart, so both are cleared to leave no chosen
    // row.
    list->clearSelection();
    list->setCurrentCell(-1, -1);
    Click(dlg, 1039);  // nothing chosen: nothing deleted
    EXPECT_EQ(list->rowCount(), 2);
    EXPECT_FALSE(std::filesystem::exists(path));  // nothing written yet

    Click(dlg, 1041);
    EXPECT_EQ(Messages().back(), "保存成功！");
    // A second store reads the file back, so the comparison does not touch the dialog's own store.
    // The load returns 1 for success, not a count: the file holds two presets here.
    PresetStore saved;
    ASSERT_EQ(saved.LoadSettingsFile(path), 1);
    EXPECT_EQ(saved.Names(), (std::vector<std::string>{"Temp1", "temp1"}));
    Parameter p;
    ASSERT_TRUE(saved.Find("temp1", p));
    EXPECT_EQ(p.m_iRangeU, 1);
    EXPECT_TRUE(p.m_bOuterISample);
    EXPECT_EQ(p.m_bHamonicEn, 1);
    EXPECT_EQ(p.m_fOutputVoltage, 220.0f);

    list->selectRow(0);
    Click(dlg, 1039);
    ASSERT_EQ(list->rowCount(), 1);
    EXPECT_EQ(list->item(0, 0)->text(), "temp1");
    Click(dlg, 1);  // done: written without a message
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    ASSERT_EQ(saved.LoadSettingsFile(path), 1);
    EXPECT_EQ(saved.Count(), 3);  // loading appends: two before, one now
}

TEST_F(ConsoleUiTest, PresetManagerScreenshots) {
    Parameter p;
    p.m_fOutputFrequence = 50;
    p.m_fOutputVoltage = 220;
    p.m_fOuterIFactor = 1;
    g_PresetStore.Add(p, "Temp1");
    // The same p goes in twice, so the second preset keeps the frequency, voltage and factor set
    // above and differs by these three fields and its name.
    p.m_iRangeU = 1;
    p.m_bOuterISample = true;
    p.m_bVoltageEn = 1;
    g_PresetStore.Add(p, "预设二");
    for (int english : {0, 1}) {
        g_bEnglish = english;
        CSettingsDlg dlg(g_PresetStore, m_dir + kSettingsFile);
        ExpectNothingCut(dlg, english ? "presets en" : "presets zh");
        Shot(dlg, english ? "rvzconsole_presets_en.png" : "rvzconsole_presets_zh.png");
    }
}
