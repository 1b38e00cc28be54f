// The two property-sheet kinds: OK applies every page only when all pages
// pass their checks, Cancel applies nothing; button rows and captions.
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/message.h"
#include "ui/MySheet.h"
#include "ui/SheetOthers.h"
#include "ui_test.h"

namespace {

// A page editing one number that must not be negative; the setting changes
// only when the sheet says OK.
class NumberPage : public CPropertyPage {
public:
    NumberPage(const QString& caption, int* setting) : CPropertyPage(caption), m_setting(setting) {
        auto* layout = new QVBoxLayout(this);
        m_edit = new QLineEdit(QString::number(*setting), this);
        m_edit->setObjectName("1001");
        layout->addWidget(m_edit);
    }
    bool OnKillActive() override {
        bool ok = false;
        m_value = m_edit->text().toInt(&ok);
        if (!ok || m_value < 0) {
            platform::ShowMessage("Input error!");
            return false;
        }
        return true;
    }
    void OnOK() override { *m_setting = m_value; }
    void OnSetActive() override { activations++; }
    QLineEdit* m_edit;
    int activations = 0;

private:
    int* m_setting;
    int m_value = 0;
};

class SheetTest : public UiTest {
protected:
    // Runs the sheet modally; `drive` acts once it is on screen.
    static int Run(CPropertySheet& sheet, std::function<void()> drive) {
        QTimer::singleShot(0, &sheet, drive);
        return sheet.DoModal();
    }
    int m_a = 5, m_b = 7;
};

}  // namespace

TEST_F(SheetTest, OkAppliesAllPagesOnlyWhenEveryPagePasses) {
    CMySheet sheet("System Setup", nullptr, 1);
    auto* pageA = new NumberPage("A", &m_a);
    auto* pageB = new NumberPage("B", &m_b);
    sheet.AddPage(pageA);
    sheet.AddPage(pageB);
    const int result = Run(sheet, [&] {
        EXPECT_EQ(sheet.GetActiveIndex(), 1);  // the page asked for first
        EXPECT_EQ(pageB->activations, 1);
        pageA->m_edit->setText("-3");
        pageB->m_edit->setText("70");
        Child<QPushButton>(sheet, "1")->click();
        // Page A refused: it is shown, the sheet stays, nothing applied.
        EXPECT_TRUE(sheet.isVisible());
        EXPECT_EQ(sheet.GetActiveIndex(), 0);
        EXPECT_EQ(m_a, 5);
        EXPECT_EQ(m_b, 7);
        // Leaving a page that refuses is refused as well.
        EXPECT_FALSE(sheet.SetActivePage(1));
        EXPECT_EQ(sheet.GetActiveIndex(), 0);
        pageA->m_edit->setText("50");
        Child<QPushButton>(sheet, "1")->click();
    });
    EXPECT_EQ(result, platform::kIdOk);
    EXPECT_EQ(m_a, 50);
    EXPECT_EQ(m_b, 70);
    EXPECT_EQ(m_messages.size(), 2u);
}

TEST_F(SheetTest, CancelAndEscApplyNothing) {
    for (bool esc : {false, true}) {
        CMySheet sheet("Option");
        auto* page = new NumberPage("A", &m_a);
        sheet.AddPage(page);
        sheet.AddPage(new NumberPage("B", &m_b));
        const int result = Run(sheet, [&] {
            page->m_edit->setText("99");
            sheet.SetActivePage(1);
            if (esc)
                sheet.reject();
            else
                Child<QPushButton>(sheet, "2")->click();
        });
        EXPECT_EQ(result, platform::kIdCancel);
        EXPECT_EQ(m_a, 5);
        EXPECT_EQ(m_b, 7);
    }
}

// OK and Cancel in the language of the moment the sheet is built, side by side
// at the right edge, no Apply; the other kind shows no button row at all.
TEST_F(SheetTest, ButtonRows) {
    for (int english : {1, 0}) {
        m_english = english;
        CMySheet sheet(english ? "System Setup" : "系统设置");
        sheet.AddPage(new NumberPage(english ? "Test" : "测试", &m_a));
        sheet.AddPage(new NumberPage(english ? "Range" : "范围", &m_b));
        m_english = !english;  // a later switch does not reach a built sheet
        sheet.show();
        QCoreApplication::processEvents();
        QPushButton* ok = Child<QPushButton>(sheet, "1");
        QPushButton* cancel = Child<QPushButton>(sheet, "2");
        EXPECT_EQ(ok->text(), english ? "OK" : "确定");
        EXPECT_EQ(cancel->text(), english ? "Cancel" : "取消");
        EXPECT_FALSE(Child<QPushButton>(sheet, "12321")->isVisible());
        EXPECT_TRUE(ok->isVisible());
        EXPECT_LT(ok->geometry().right(), cancel->geometry().left());
        const int rightEdge = cancel->mapTo(&sheet, QPoint(cancel->width(), 0)).x();
        EXPECT_GE(rightEdge, sheet.width() - 20);
        Shot(sheet, english ? "my_sheet_en.png" : "my_sheet_zh.png");

        CSheetOthers others(english ? "Debug" : "调试");
        auto* page = new NumberPage(english ? "Page 1" : "页 1", &m_a);
        others.AddPage(page);
        const int result = Run(others, [&] {
            EXPECT_FALSE(Child<QPushButton>(others, "1")->isVisible());
            EXPECT_FALSE(Child<QPushButton>(others, "2")->isVisible());
            Shot(others, english ? "sheet_others_en.png" : "sheet_others_zh.png");
            others.accept();  // the page closes the sheet itself
        });
        EXPECT_EQ(result, platform::kIdOk);
    }
}
