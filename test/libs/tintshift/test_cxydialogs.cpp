#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>
#include <clocale>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

#include "CXYDialogs.h"
#include "CXYTable.h"
#include "TintShift.h"
#include "platform/archive.h"
#include "platform/message.h"
#include "platform/profile.h"
#include "testsupport/dialog_fixture.h"
#include "ui/PlotWidget.h"

namespace fs = std::filesystem;

namespace {

class CxyDialogs : public testsupport::DialogTest {
protected:
    static void SetFields(QWidget& d, const char* tx, const char* ty, const char* sx, const char* sy, const char* lim,
                          const char* name) {
        Child<QLineEdit>(d, "6001")->setText(tx);
        Child<QLineEdit>(d, "6002")->setText(ty);
        Child<QLineEdit>(d, "6003")->setText(sx);
        Child<QLineEdit>(d, "6004")->setText(sy);
        Child<QLineEdit>(d, "6005")->setText(lim);
        Child<QLineEdit>(d, "6006")->setText(name);
    }
};

CXYTable FiveEntries() {
    CXYTable t;
    t.m_iMode = 0;
    for (int i = 0; i < 5; i++)
        t.Add(std::string(1, 'e') += char('1' + i), 0.30f + 0.01f * i, 0.31f + 0.005f * i, 0.305f + 0.01f * i, 0.31f, 0.004f,
              i % 2);
    return t;
}

}  // namespace

TEST_F(CxyDialogs, AddModifyDeleteAndScreenshots) {
    for (int english : {1, 0}) {
        CXYTable table = FiveEntries();
        CXYEditDlg dlg(table, english, english);
        dlg.show();
        auto* list = Child<QTableWidget>(dlg, "6000");
        ASSERT_EQ(list->rowCount(), 5);
        EXPECT_EQ(list->item(0, 1)->text(), english ? "No" : "否");
        EXPECT_EQ(list->item(1, 2)->text(), "0.3100");

        // Add: the new row is the last one and is selected.
        SetFields(dlg, "0.45", "0.41", "0.44", "0.40", "0.01", "Lamp A");
        Child<QCheckBox>(dlg, "6009")->setChecked(true);
        Child<QPushButton>(dlg, "6007")->click();
        ASSERT_EQ(table.GetCount(), 6);
        EXPECT_EQ(table.m_strNames[5], "Lamp A");
        EXPECT_FLOAT_EQ(table.m_fStaY[5], 0.40f);
        EXPECT_EQ(table.m_iUse[5], 1);
        EXPECT_EQ(list->rowCount(), 6);
        EXPECT_EQ(list->currentRow(), 5);

        // Selecting a row shows its entry; Modify replaces it.
        list->setCurrentCell(2, 3);
        EXPECT_EQ(Child<QLineEdit>(dlg, "6006")->text(), "e3");
        EXPECT_EQ(Child<QLineEdit>(dlg, "6001")->text(), "0.32");
        Child<QLineEdit>(dlg, "6006")->setText("changed");
        Child<QPushButton>(dlg, "6008")->click();
        EXPECT_EQ(table.m_strNames[2], "changed");
        EXPECT_EQ(list->currentRow(), 2);

        // A coordinate outside 0..1 stops Add with the range message.
        m_messages.clear();
        Child<QLineEdit>(dlg, "6003")->setText("1.5");
        Child<QPushButton>(dlg, "6007")->click();
        EXPECT_EQ(table.GetCount(), 6);
        ASSERT_EQ(m_messages.size(), 1u);
        EXPECT_EQ(m_messages[0], english ? "Please enter a number between 0 and 1." : "请输入一个介于 0 和 1 之间的数字。");
        // So does a remark of 41 characters.
        Child<QLineEdit>(dlg, "6003")->setText("0.5");
        Child<QLineEdit>(dlg, "6006")->setText(QString(41, 'r'));
        Child<QPushButton>(dlg, "6007")->click();
        EXPECT_EQ(table.GetCount(), 6);
        Child<QLineEdit>(dlg, "6006")->setText("ok");

        Shot(dlg, english ? "tintshift_edit_en.png" : "tintshift_edit_zh.png");

        // Chart: the test points, axes ranged on them with 5 % of the span to spare.
        bool charted = false;
        dlg.m_onChart = [&](CXYChartDlg& chart) {
            chart.show();
            orva::PlotWidget* plot = chart.Plot();
            EXPECT_EQ(plot->objectName(), "6010");
            EXPECT_EQ(plot->Points().size(), 6);
            EXPECT_NEAR(plot->XMin(), 0.30 - 0.0075, 1e-6);
            EXPECT_NEAR(plot->XMax(), 0.45 + 0.0075, 1e-6);
            EXPECT_NEAR(plot->YMax(), 0.41 + 0.005, 1e-6);
            EXPECT_EQ(chart.windowTitle(), english ? "Chart" : "图");
            Shot(chart, english ? "tintshift_chart_en.png" : "tintshift_chart_zh.png");
            charted = true;
        };
        Child<QPushButton>(dlg, "6011")->click();
        EXPECT_TRUE(charted);

        // Delete rows 2 and 4 (ticked): exactly those go, the rest keep their order.
        m_messages.clear();
        list->item(1, 0)->setCheckState(Qt::Checked);
        list->item(3, 0)->setCheckState(Qt::Checked);
        Child<QPushButton>(dlg, "6010")->click();
        ASSERT_EQ(m_messages.size(), 1u);
        EXPECT_EQ(m_messages[0], english ? "Are you sure delete?" : "确定删除吗?");
        ASSERT_EQ(table.GetCount(), 4);
        EXPECT_EQ(table.m_strNames[0], "e1");
        EXPECT_EQ(table.m_strNames[1], "changed");
        EXPECT_EQ(table.m_strNames[2], "e5");
        EXPECT_EQ(table.m_strNames[3], "Lamp A");
        // Nothing ticked: no question, nothing deleted.
        m_messages.clear();
        Child<QPushButton>(dlg, "6010")->click();
        EXPECT_TRUE(m_messages.empty());
        EXPECT_EQ(table.GetCount(), 4);
        // Cancel on the question keeps the rows.
        m_answer = platform::kIdCancel;
        list->item(0, 0)->setCheckState(Qt::Checked);
        Child<QPushButton>(dlg, "6010")->click();
        EXPECT_EQ(table.GetCount(), 4);
        m_answer = platform::kIdOk;

        // The mode radio drives the limit label.
        Child<QRadioButton>(dlg, "6013")->click();
        EXPECT_EQ(Child<QLabel>(dlg, "6014")->text(), english ? "Limit u' and v':" : "u' 和 v' 限值:");
        dlg.reject();
        EXPECT_EQ(dlg.m_iMode, 1);
    }
    // "&Close" wrote the seven profile keys; the next editor starts from them.
    platform::Profile prof = platform::Profile::ForIniFile("TintShift.ini");
    EXPECT_EQ(prof.GetString("EditData", "m_strName", "?"), "ok");
    EXPECT_EQ(prof.GetString("EditData", "m_fStax", "?"), "0.5");
    CXYTable t;
    CXYEditDlg again(t);
    EXPECT_EQ(again.findChild<QLineEdit*>("6003")->text(), "0.5");
}

TEST_F(CxyDialogs, EditExportSavesTheModeChosenBeforeClose) {
    CXYTable t = FiveEntries();
    ASSERT_EQ(t.Save(m_dir + "CXY.dat"), 1);
    CXY_SetSavePathName(m_dir + "CXY.dat");
    ASSERT_EQ(TintShift_Table().m_iMode, 0);
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        seen = true;
        dlg->findChild<QRadioButton*>("6013")->click();
        dlg->findChild<QPushButton*>("2")->click();
    });
    CXY_EditDlg();
    EXPECT_TRUE(seen);
    EXPECT_EQ(TintShift_Table().m_iMode, 1);
    CXYTable back;
    ASSERT_EQ(back.Load(m_dir + "CXY.dat"), 1);
    EXPECT_EQ(back.m_iMode, 1);
    EXPECT_EQ(back.GetCount(), 5);
}

TEST_F(CxyDialogs, FailedSaveIsReported) {
    // A folder that is a plain file: no temporary file can be made beside the target.
    std::ofstream(m_dir + "notadir") << "x";
    CXY_SetSavePathName(m_dir + "notadir/CXY.dat");
    QTimer::singleShot(0, [&] {
        if (auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dlg->reject();
    });
    m_messages.clear();
    CXY_EditDlg();
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0].rfind("Can not save the file:", 0), 0u);
}

// A table file the library refuses keeps its bytes through start-up and an
// editor closed without a change; a table the operator did edit is saved, the
// refused file kept under a name that says so.
TEST_F(CxyDialogs, RefusedTableFileIsNeverOverwrittenUnasked) {
    const std::string path = m_dir + "CXY.dat";
    std::vector<char> bad = {5, 'C', 'X', 'Y', '_', 'Z', 1, 0, 0, 0};  // another tag
    std::ofstream(path, std::ios::binary).write(bad.data(), std::streamsize(bad.size()));
    auto bytes = [&](const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return std::vector<char>((std::istreambuf_iterator<char>(in)), {});
    };
    TintShift_Table() = FiveEntries();  // what an earlier file gave
    CXY_SetSavePathName(path);
    EXPECT_EQ(TintShift_Table().GetCount(), 5) << "the table stays as it was";
    auto closeEditor = [&](bool addOne) {
        QTimer::singleShot(0, [&, addOne] {
            auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            if (addOne) {
                SetFields(*dlg, "0.3", "0.3", "0.31", "0.3", "0.01", "new");
                dlg->findChild<QPushButton*>("6007")->click();
            }
            dlg->findChild<QPushButton*>("2")->click();
        });
        CXY_EditDlg();
    };
    m_messages.clear();
    closeEditor(false);
    EXPECT_EQ(bytes(path), bad);
    EXPECT_TRUE(m_messages.empty());

    closeEditor(true);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_NE(m_messages[0].find(path + ".refused"), std::string::npos) << m_messages[0];
    EXPECT_EQ(bytes(path + ".refused"), bad);
    CXYTable back;
    bool refused = true;
    ASSERT_EQ(back.Load(path, &refused), 1);
    EXPECT_FALSE(refused);
    EXPECT_EQ(back.GetCount(), 6);
}

// At its default size the editor shows every column whole, in both languages
// and both modes; the chart keeps its extreme points off the frame.
TEST_F(CxyDialogs, NothingIsCutAndChartPointsStayOffTheFrame) {
    for (int en : {1, 0})
        for (int mode : {0, 1}) {
            CXYTable t = FiveEntries();
            t.m_iMode = mode;
            CXYEditDlg dlg(t, en, en);
            ExpectNothingCut(dlg, std::string(en ? "English" : "Chinese") + ", mode " + std::to_string(mode));
        }
    CXYTable t = FiveEntries();
    CXYChartDlg chart(t, 1);
    const orva::PlotWidget* plot = chart.Plot();
    for (int i = 0; i < t.GetCount(); ++i) {
        EXPECT_GT(t.m_fTestX[i], plot->XMin());
        EXPECT_LT(t.m_fTestX[i], plot->XMax());
        EXPECT_GT(t.m_fTestY[i], plot->YMin());
        EXPECT_LT(t.m_fTestY[i], plot->YMax());
    }
}
