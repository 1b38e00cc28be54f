// The Options sheet and its three pages, and the test-information dialog:
// OK applies every page at once and rebuilds the list, Cancel changes nothing
// (a colour chosen on the colour page included), the ultraviolet switch only
// for heads from 200 nm, the export step's leading number; screenshots.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "Option1.h"
#include "Option2.h"
#include "Option3.h"
#include "OptionsEdit.h"
#include "ShellGlobals.h"
#include "TestInfoDlg.h"
#include "ui/MySheet.h"
#include "view_fixture.h"

namespace {

// Fills in the option pages by control number and checks which values reach the document's options
// and the program's globals. FromProgram gathers the current values in an OptionsEdit, the pages
// work on that shared object, and Apply writes it out. Some tests go through the menu command and
// the whole sheet, others build a single page and call its handlers. The colour chooser and the
// logo editor are replaceable functions shared by the program, so they have to be put back
// afterwards.
class OptionsTest : public RunViewTest {
protected:
    void TearDown() override {
        // The chooser belongs to the class and not to a page, so one left here would answer for
        // the next test too.
        COption3::Chooser() = nullptr;
        RunViewTest::TearDown();
    }
    // Chooses red for every colour asked.
    static void ChooseRed() {
        // Returning true reports the colour as confirmed.
        COption3::Chooser() = [](QColor& c, QWidget*) {
            c = QColor(255, 0, 0);
            return true;
        };
    }
};

TEST_F(OptionsTest, OkAppliesEveryPageAndRebuildsTheList) {
    Start();
    Open(WriteRun(3));
    ChooseRed();
    const int columns = View()->Model().columnCount();
    // The controls of all three pages are reached in one pass without switching pages. The button
    // "1" accepts the sheet, "2" in the second visit cancels it.
    OnNextModal([](QWidget* sheet) {
        sheet->findChild<QComboBox*>("1074")->setCurrentText("2.0 nm");
        sheet->findChild<QLineEdit*>("1195")->setText("Lab 3");
        sheet->findChild<QCheckBox*>("1254")->setChecked(true);
        sheet->findChild<QCheckBox*>("1242")->setChecked(true);
        sheet->findChild<QPushButton*>("1206")->click();
        sheet->findChild<QPushButton*>("1")->click();
    });
    Frame().SendCommand(32782);
    // A reference to the live options, so the check after Cancel reads their state at that moment.
    const COptionData& o = Doc().m_List.m_Option;
    EXPECT_FLOAT_EQ(o.m_fExportStep, 2.0f);
    EXPECT_EQ(o.m_bShowdC, 1);
    EXPECT_EQ(g_strCompany, "Lab 3");
    EXPECT_EQ(g_iPrintPh, 1);
    // Colours are stored with red in the lowest byte: QColor(255, 0, 0) becomes 0x0000FF.
    EXPECT_EQ(g_crFailText, 0x0000FF);
    // Ticking one more column adds exactly one. The count is awaited through the event loop
    // instead of being read at once.
    ASSERT_TRUE(Pump([&] { return View()->Model().columnCount() == columns + 1; }));

    // Cancel keeps everything, a colour chosen on the way included.
    COption3::Chooser() = [](QColor& c, QWidget*) {
        c = QColor(0, 255, 0);
        return true;
    };
    OnNextModal([](QWidget* sheet) {
        sheet->findChild<QCheckBox*>("1254")->setChecked(false);
        // This button sets the background colour. It must still be white after Cancel, although
        // green was confirmed in the chooser.
        sheet->findChild<QPushButton*>("1207")->click();
        sheet->findChild<QPushButton*>("2")->click();
    });
    Frame().SendCommand(32782);
    EXPECT_EQ(o.m_bShowdC, 1);
    EXPECT_EQ(g_crFailBk, 0xFFFFFF);
    // These globals outlive the program object, so they are set back by hand for later tests.
    g_crFailText = 0;
    g_strCompany = "OSTRELIN";
    g_iPrintPh = 0;
}

TEST_F(OptionsTest, TheUltravioletSwitchExistsForHeadsFromTwoHundredNanometresOnly) {
    Start();
    for (float start : {380.0f, 200.0f}) {
        // Set before the edit and the page are built, so that both see the same head.
        g_SpecEngine.m_fWL1 = start;
        COptionData options;
        options.m_bShowUVPara = 1;
        OptionsEdit edit = OptionsEdit::FromProgram(options);
        COption2 page(edit);
        page.show();
        auto* uv = page.findChild<QCheckBox*>("1183");
        EXPECT_EQ(uv->isVisible(), start == 200.0f);
        // A hidden box can still be checked from code. With the stored option on as well, the 0
        // expected for 380 nm shows that the head decides and not the box.
        uv->setChecked(true);
        // Leaving the page moves its controls into the edit. There is no sheet here to do it, so
        // it is called directly before Apply.
        page.OnKillActive();
        COptionData out;
        edit.Apply(out);
        EXPECT_EQ(out.m_bShowUVPara, start == 200.0f ? 1 : 0) << start;
    }
    g_SpecEngine.m_fWL1 = 380.0f;
    // A text without a leading number gives 0, the empty text included.
    for (const auto& [text, step] : std::vector<std::pair<std::string, float>>{
             {"0.1 nm", 0.1f}, {"5 nm", 5.0f}, {"nm", 0.0f}, {"", 0.0f}})
        EXPECT_FLOAT_EQ(OptionsEdit::LeadingNumber(text), step) << text;
}

TEST_F(OptionsTest, TheLogoLinkOpensTheProgramsLogoWhenTheLogoIsPrinted) {
    Start();
    std::string opened;
    // Records the path instead of opening an editor.
    COption1::Editor() = [&](const std::string& path) { opened = path; };
    OptionsEdit edit = OptionsEdit::FromProgram(COptionData());
    COption1 page(edit);
    page.show();
    page.findChild<QCheckBox*>("1077")->setChecked(false);
    EXPECT_FALSE(page.findChild<QWidget*>("1079")->isEnabled());
    EXPECT_FALSE(page.findChild<QWidget*>("1078")->isEnabled());
    page.findChild<QCheckBox*>("1077")->setChecked(true);
    page.OnEditLogo();
    EXPECT_EQ(opened, m_app + "logo.bmp");
    COption1::Editor() = nullptr;
}

TEST_F(OptionsTest, PagesAndTheTestInformationDialogInBothLanguages) {
    for (int english : {1, 0}) {
        // Set before the sheet and the dialog are built, since their texts are chosen at that
        // point.
        g_bEnglish = english;
        OptionsEdit edit = OptionsEdit::FromProgram(COptionData());
        CMySheet sheet(orva::UiText("选项", "Option"));
        sheet.AddPage(new COption1(edit));
        sheet.AddPage(new COption2(edit));
        sheet.AddPage(new COption3(edit));
        const char* names[] = {"options_report", "options_display", "options_colours"};
        for (int i = 0; i < 3; ++i) {
            // Each page is brought to the front before it is measured and pictured.
            sheet.SetActivePage(i);
            ExpectNothingCut(sheet, names[i]);
            Shot(sheet, names[i] + Lang());
        }
        sheet.reject();

        CTestInfoDlg dlg;
        // Every text gets its own value, so an edit landing in the wrong place would show: control
        // 1014 belongs to text 7, and text 1 must stay.
        for (int k = 0; k < kTestInfoTextCount; ++k) dlg.m_texts.text[k] = "text " + std::to_string(k);
        ExpectNothingCut(dlg, "test information");
        Shot(dlg, "test_info" + Lang());
        dlg.findChild<QLineEdit*>("1014")->setText("remark");
        dlg.findChild<QPushButton*>("1")->click();
        EXPECT_EQ(dlg.m_texts.text[7], "remark");
        EXPECT_EQ(dlg.m_texts.text[1], "text 1");
    }
}

}  // namespace
