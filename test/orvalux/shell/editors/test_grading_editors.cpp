// The grading editors offscreen: the level table's grid and legend, typing
// into a bound, the bin dialog's count, the class-file editor's list and its
// ticked rows, the class-limit dialog's ordering, the zone editor adding a
// zone and classifying the test point, and what Exit leaves behind. Every
// editor and dialog is photographed in both languages.
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QTableWidget>

#include "LevelTable.h"
#include "NewLEDClass.h"
#include "NumHelpers.h"
#include "WhiteZoneSet.h"
#include "editor_fixture.h"
#include "editors/ClassFileDlg.h"
#include "editors/ClassLimitDlg.h"
#include "editors/ClassParamDlg.h"
#include "editors/LevelEditDlg.h"
#include "editors/NameInputDlg.h"
#include "editors/ParamSelectDlg.h"
#include "editors/QuickLevelDlg.h"
#include "editors/WhiteClassDlg.h"
#include "platform/profile.h"
#include "ui/ChartStatic.h"

namespace {

// Gives an empty text where the grid holds no item, so an absent cell and a blank one compare
// alike and a wrong position fails the check instead of dereferencing null.
QString Cell(QTableWidget* g, int r, int c) { return g->item(r, c) ? g->item(r, c)->text() : QString(); }

// Tests of the level table's editor. The table and its profile entry must be written before the
// dialog is built, because the constructor reads the path from the profile and loads from it.
class LevelEditorTest : public EditorTest {
protected:
    // A table of CCT in two bins and Ra in one, named in the profile.
    std::string WriteTable() {
        CLevelTable t;
        // The channel numbers decide the headings the tests expect: 15 shows as CCT(K) and 19 as
        // Ra.
        t.AppendLimit(15);
        t.AppendLimit(19);
        // The reference is taken after both appends, since growing the list may move its elements
        // and leave an earlier reference dangling. Only CCT's count is raised; Ra stays with the
        // single bin AppendLimit gives it, which the tests of cell (3, 3) rely on.
        CLevelLimit& cct = t.m_arLimit[0];
        cct.m_nCount = 2;
        cct.m_fLower[0] = 2700;
        cct.m_fUpper[0] = 3000;
        cct.m_fLower[1] = 3000;
        cct.m_fUpper[1] = 3500;
        t.m_arLimit[1].m_fLower[0] = 80;
        t.m_arLimit[1].m_fUpper[0] = 100;
        const std::string path = m_app + "Class/mine.sta";
        // A non-fatal check, because a fatal one returns without a value and cannot stand in a
        // function that returns a string.
        EXPECT_TRUE(t.Save(path));
        platform::Profile(ProfilePath()).WriteString(g_strAppPath, "PathName", path);
        return path;
    }
};

TEST_F(LevelEditorTest, GridAndLegendInBothLanguages) {
    const std::string path = WriteTable();
    for (int english : {1, 0}) {
        g_bEnglish = english;
        // Cleared in each pass, so that the next check proves this dialog took the path from the
        // profile and did not find it left over from the pass before.
        g_strLevel.clear();
        CLevelEditDlg dlg;
        EXPECT_EQ(g_strLevel, path);
        QTableWidget* g = dlg.Grid();
        // Rows 0 and 1 are headers and bin b stands in row b + 2. Column 0 holds the labels, and
        // parameter p has its lower bound in column 1 + 2p and its upper in 2 + 2p. The upper
        // bound of CCT's bin 1 is therefore cell (3, 2), and Ra, parameter 1, starts at column 3.
        EXPECT_EQ(g->rowCount(), 21);
        EXPECT_EQ(g->columnCount(), 37);
        EXPECT_EQ(Cell(g, 0, 0), english ? "Level" : "级别");
        EXPECT_EQ(Cell(g, 0, 1), "CCT(K)");
        EXPECT_EQ(Cell(g, 0, 3), "Ra");
        EXPECT_EQ(Cell(g, 1, 1), "  MIN");
        EXPECT_EQ(Cell(g, 1, 4), "  MAX");
        EXPECT_EQ(Cell(g, 2, 0), english ? "   0" : "   0级");
        EXPECT_EQ(Cell(g, 3, 0), english ? "   1" : "   1级");
        // The expected text is built with the number helper and not spelled out, so the check is
        // about which bound lands in the cell.
        EXPECT_EQ(Cell(g, 3, 2), QString::fromStdString(FormatSignificant(3500, 4)));
        EXPECT_EQ(Cell(g, 2, 3), QString::fromStdString(FormatSignificant(80, 4)));
        EXPECT_EQ(Cell(g, 3, 3), "");  // Ra has one bin
        // The number carries one digit per parameter in table order, so 11 reads as CCT level 1
        // and Ra level 1. It explains the notation only: Ra has no bin 1 in this table.
        EXPECT_EQ(dlg.Legend(), english ? "Example:  Num11  express: CCT(K) Level1; Ra Level1;  * is out."
                                        : "示例说明: 级数11  表示: CCT(K) 第1级; Ra 第1级; 如有*则表明该参数级别未分出!");
        dlg.resize(900, 420);
        dlg.show();
        // Lets the pending layout and paint events run, so the picture shows the grid at its new
        // size.
        QApplication::processEvents();
        Shot(dlg, "level_edit" + Lang());  // a grid of many columns that scrolls by design
        dlg.hide();
    }
}

// Drives the in-place field of the grid through the dialog's own handler, then compares three
// places after Exit: the scratch file with the edit, the chosen file without it, and the profile
// that still names the chosen file.
TEST_F(LevelEditorTest, TypingIntoABoundEditsItAndEnterNeverDiscardsIt) {
    WriteTable();
    CLevelEditDlg dlg;
    dlg.show();
    // Header rows, the level labels and cells past a parameter's bins start nothing.
    for (auto [r, c] : {std::pair{0, 1}, std::pair{1, 2}, std::pair{2, 0}, std::pair{3, 3}, std::pair{2, 5}}) {
        // The handler takes a row and a column, not a mouse position. The five cells are a
        // parameter name, a MAX heading, a level label, Ra's absent bin 1 and the first column
        // past the last parameter.
        dlg.OnGridDblClick(r, c);
        EXPECT_FALSE(dlg.Editing()) << r << "," << c;
    }
    dlg.OnGridDblClick(3, 2);  // CCT, bin 1, upper
    ASSERT_TRUE(dlg.Editing());
    auto* edit = Child<QLineEdit>(dlg, "1115");
    EXPECT_EQ(edit->text(), "3500");
    // The old value comes up wholly selected, so the operator's first key replaces it.
    EXPECT_EQ(edit->selectedText(), "3500");
    edit->clear();
    Type(edit, "3600.5");
    // No Enter has been sent yet: the bound is stored as the text changes, and the cell follows at
    // once.
    EXPECT_FLOAT_EQ(dlg.Table().m_arLimit[0].m_fUpper[1], 3600.5f);
    EXPECT_EQ(Cell(dlg.Grid(), 3, 2), QString::fromStdString(FormatSignificant(3600.5f, 4)));
    // Enter goes to the field first and then to the dialog itself, because a QDialog by default
    // answers Enter by pressing its default button, which could close the window.
    PressEnter(edit);
    PressEnter(&dlg);
    EXPECT_TRUE(dlg.isVisible());  // Enter closes nothing
    dlg.OnGridDblClick(2, 3);  // Ra lower
    // The same pointer serves for the second cell, so the dialog has to move its one edit field
    // about and not create a new one for each cell.
    edit->clear();
    Type(edit, "x");
    EXPECT_EQ(dlg.Table().m_arLimit[1].m_fLower[0], 0.0f);  // not a number stores 0

    // Exit keeps the edits in the scratch copy, not in the file.
    m_nextFile.clear();
    // Button 2 is Exit. The file chooser would answer with an empty name here, so nothing can be
    // saved under a chosen path on the way out.
    Click(dlg, "2");
    EXPECT_FALSE(dlg.isVisible());
    CLevelTable scratch;
    // Load returns 1 on success. This is fatal because the next check indexes into the loaded
    // limits.
    ASSERT_EQ(scratch.Load(m_app + "def1.TEMP"), 1);
    EXPECT_FLOAT_EQ(scratch.m_arLimit[0].m_fUpper[1], 3600.5f);
    CLevelTable file;
    ASSERT_EQ(file.Load(m_app + "Class/mine.sta"), 1);
    EXPECT_FLOAT_EQ(file.m_arLimit[0].m_fUpper[1], 3500.0f);
    // The next start must open the operator's file again, so the profile may not name the scratch
    // copy.
    EXPECT_EQ(platform::Profile(ProfilePath()).GetString(g_strAppPath, "PathName", ""), m_app + "Class/mine.sta");
}

// AddLimit shows two modal dialogs in turn and returns only when both are closed. The answers are
// therefore armed beforehand; each one polls from the modal event loop and ignores a dialog of
// another name, so the second waits while the first is open.
TEST_F(LevelEditorTest, AddingAParameterClampsItsBinCountAndCancellingKeepsOneBin) {
    for (int english : {1, 0}) {
        g_bEnglish = english;
        CLevelTable table;
        bool shotPicker = false;
        OnModal("CParamSelectDlg", [&](QDialog* d) {
            auto* combo = d->findChild<QComboBox*>("1170");
            EXPECT_EQ(combo->count(), 24);
            EXPECT_EQ(combo->itemText(8), english ? "Fe(mW)" : "Φe(mW)");
            // The position in the list is the channel number: entry 15 gives m_iChannel 15 in the
            // finished limit.
            combo->setCurrentIndex(15);
            ExpectNothingCut(*d, "param_select" + Lang());
            Shot(*d, "param_select" + Lang());
            shotPicker = true;
            d->accept();
        });
        OnModal("CQuickLevelDlg", [&](QDialog* d) {
            auto* count = d->findChild<QLineEdit*>("1177");
            auto* bins = d->findChild<QListWidget*>("1038");
            // The count is corrected while it is typed: 12 becomes 10, the list grows to bins 0 to
            // 9, and the last one, 9, becomes current. This happens without a message, as the
            // single message counted at the end shows.
            count->setText("12");
            EXPECT_EQ(count->text(), "10");
            ASSERT_EQ(bins->count(), 10);
            EXPECT_EQ(bins->item(9)->text(), english ? "Level 9:" : " 第 9 级");
            EXPECT_EQ(bins->currentRow(), 9);
            EXPECT_EQ(d->findChild<QLabel*>("1012")->text(), english ? "Level9 Max:" : "第9级最大:");
            count->setText("0");
            EXPECT_EQ(bins->count(), 0);
            d->accept();  // a count of 0 is refused
            EXPECT_TRUE(d->isVisible());
            count->setText("2");
            // The two bound fields belong to the current bin, so bin 0 is selected before they are
            // filled. Button 1019 then stores them.
            bins->setCurrentRow(0);
            d->findChild<QLineEdit*>("1111")->setText("2700");
            d->findChild<QLineEdit*>("1107")->setText("3000");
            d->findChild<QPushButton*>("1019")->click();
            // Accepting must not pick up what stands in the field without the store button, so the
            // lower bound is still 2700 afterwards and not 999.
            d->findChild<QLineEdit*>("1111")->setText("999");  // typed, not stored
            ExpectNothingCut(*d, "quick_level" + Lang());
            Shot(*d, "quick_level" + Lang());
            d->accept();
        });
        ClearMessages();
        ASSERT_EQ(level_edits::AddLimit(nullptr, table), 1);
        // Shows that the picker's answer really ran; its own checks would otherwise be skipped
        // unnoticed.
        EXPECT_TRUE(shotPicker);
        EXPECT_EQ(Messages().size(), 1u);  // the range message of the count 0
        ASSERT_EQ(table.m_arLimit.size(), 1u);
        EXPECT_EQ(table.m_arLimit[0].m_iChannel, 15);
        EXPECT_EQ(table.m_arLimit[0].m_nCount, 2);
        EXPECT_EQ(table.m_arLimit[0].m_fLower[0], 2700.0f);
        EXPECT_EQ(table.m_arLimit[0].m_fUpper[0], 3000.0f);

        // Bins cancelled: the parameter stays with one bin 0..0.
        OnModal("CParamSelectDlg", [](QDialog* d) { d->accept(); });
        OnModal("CQuickLevelDlg", [](QDialog* d) { d->reject(); });
        // The result is 1 although the second dialog was cancelled, because the parameter has been
        // added by then. Its channel is 0, as the picker was accepted on its first entry.
        ASSERT_EQ(level_edits::AddLimit(nullptr, table), 1);
        ASSERT_EQ(table.m_arLimit.size(), 2u);
        EXPECT_EQ(table.m_arLimit[1].m_iChannel, 0);
        EXPECT_EQ(table.m_arLimit[1].m_nCount, 1);
        // A cancelled picker changes nothing.
        OnModal("CParamSelectDlg", [](QDialog* d) { d->reject(); });
        // The result 0 tells the caller that nothing changed, against the 1 of both AddLimit
        // calls.
        EXPECT_EQ(level_edits::RemoveLimit(nullptr, table, -1), 0);
        EXPECT_EQ(table.m_arLimit.size(), 2u);
    }
}

TEST_F(LevelEditorTest, AFailedSaveIsSaidAndOpenTakesTheFileAsTheRunsTable) {
    WriteTable();
    CLevelEditDlg dlg;
    // A folder where a file stands cannot hold the table.
    std::ofstream(m_dir + "plain") << "x";
    // A path below a regular file cannot be created whatever the user's rights are, so the save
    // fails even for an administrator.
    m_nextFile = m_dir + "plain/t.sta";
    Click(dlg, "1098");
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], "Can not save file!");
    // The fixture's chooser records each request, which lets the test check the filter and
    // extension the dialog asked for.
    EXPECT_EQ(m_asks.back().filter, "Class files(*.sta)");
    EXPECT_EQ(m_asks.back().extension, ".sta");

    CLevelTable other;
    other.AppendLimit(11);
    ASSERT_TRUE(other.Save(m_dir + "other.sta"));
    m_nextFile = m_dir + "other.sta";
    Click(dlg, "1003");
    // Opening sets the global path that the run uses, not just the dialog's own copy.
    EXPECT_EQ(g_strLevel, m_dir + "other.sta");
    EXPECT_EQ(Cell(dlg.Grid(), 0, 1), "x");
    // The former table had Ra in this column. With one parameter left, the old heading must be
    // gone and not merely left unused.
    EXPECT_EQ(Cell(dlg.Grid(), 0, 3), "");
}

// ---- class sets ---------------------------------------------------------------------------

class ClassEditorTest : public EditorTest {
protected:
    // Four classes with the same bounds, told apart by name only. The bounds follow the order of
    // the channels: 2700 to 3000 for channel 15 and 80 to 100 for channel 19. This editor finds
    // its file through the global path, so no profile entry is written.
    void WriteSet() {
        CNewLEDClass set;
        set.m_arChannel = {15, 19};
        for (const char* name : {"A", "B", "C", "D"}) {
            CNewLED c = set.MakeNewClass();
            c.m_strName = name;
            c.m_arLower = {2700, 80};
            c.m_arUpper = {3000, 100};
            set.m_arClass.push_back(c);
        }
        g_strLEDClassType = m_app + "Class/mine.NCL";
        ASSERT_TRUE(set.Save(g_strLEDClassType));
    }
};

TEST_F(ClassEditorTest, TheListShowsTheClassesAndDeletingTickedRowsRemovesThemAll) {
    WriteSet();
    for (int english : {1, 0}) {
        g_bEnglish = english;
        CClassFileDlg dlg;
        QTableWidget* list = dlg.List();
        // The serial number, the name and one column for each of the two channels. The headings
        // are a real table header here, so class i stands in row i, unlike in the level grid.
        ASSERT_EQ(list->columnCount(), 4);
        EXPECT_EQ(list->horizontalHeaderItem(0)->text(), " SN.");
        EXPECT_EQ(list->horizontalHeaderItem(1)->text(), english ? "Name" : "名称");
        EXPECT_EQ(list->horizontalHeaderItem(2)->text(), "CCT(K)");
        ASSERT_EQ(list->rowCount(), 4);
        EXPECT_EQ(Cell(list, 0, 0), "   1");
        EXPECT_EQ(Cell(list, 2, 1), "C");
        EXPECT_EQ(Cell(list, 1, 2), "2700 - 3000");
        dlg.resize(860, 360);
        dlg.show();
        QApplication::processEvents();
        ExpectNothingCut(dlg, "class_file" + Lang());
        Shot(dlg, "class_file" + Lang());
        dlg.hide();
    }
    g_bEnglish = 1;
    CClassFileDlg dlg;
    // Two rows that are not neighbours are ticked. Deleting A moves C from index 2 to 1, so a
    // deletion that used the old indices would take D instead; B and D must remain.
    dlg.List()->item(0, 0)->setCheckState(Qt::Checked);
    dlg.List()->item(2, 0)->setCheckState(Qt::Checked);
    // m_answer is what the next message box returns. Cancel has to leave all four classes in
    // place.
    m_answer = platform::kIdCancel;
    Click(dlg, "1018");
    EXPECT_EQ(dlg.Set().GetClassCount(), 4);
    m_answer = platform::kIdOk;
    Click(dlg, "1018");
    ASSERT_EQ(dlg.Set().GetClassCount(), 2);
    EXPECT_EQ(dlg.Set().m_arClass[0].m_strName, "B");
    EXPECT_EQ(dlg.Set().m_arClass[1].m_strName, "D");
    EXPECT_TRUE(dlg.Modified());
    PressEnter(&dlg);
    dlg.show();
    // Leaving with edits asks first; Cancel stays.
    ClearMessages();
    m_answer = platform::kIdCancel;
    Click(dlg, "2");
    EXPECT_EQ(Messages(), std::vector<std::string>{"Are you sure?"});
    EXPECT_TRUE(dlg.isVisible());
    // Saving does not change the file the run reads.
    m_nextFile = m_dir + "saved.NCL";
    Click(dlg, "1098");
    // Saving clears the modified state, so the steps that follow run on a set without pending
    // edits.
    EXPECT_FALSE(dlg.Modified());
    EXPECT_EQ(g_strLEDClassType, m_app + "Class/mine.NCL");
    // A cancelled open turns the run's file to the new file of the program directory.
    m_nextFile.clear();
    Click(dlg, "1048");
    EXPECT_EQ(g_strLEDClassType, m_app + "Class\\new.ncl");
    // The export says when it fails.
    ClearMessages();
    m_nextFile = m_dir + "plain/x.CSV";
    std::ofstream(m_dir + "plain") << "x";
    Click(dlg, "1180");
    EXPECT_EQ(Messages(), std::vector<std::string>{"Export fail!"});
}

// The dialog is built once, outside the loop, so the second pass starts from the channels of the
// first.
TEST_F(ClassEditorTest, NewFileChoosesTheChannelsOfAnEmptiedSet) {
    WriteSet();
    CClassFileDlg dlg;
    for (int english : {1, 0}) {
        g_bEnglish = english;
        // The set keeps its channels; the dialog adds to them and deletes.
        std::vector<int> expected = dlg.Set().m_arChannel;
        // With the file's channels 15 and 19, the first pass expects 15, 19, 11, 5 and the second
        // 15, 19, 11, 5, 11, 5.
        expected.push_back(11);
        expected.push_back(5);
        OnModal("CClassParamDlg", [&](QDialog* d) {
            auto* combo = d->findChild<QComboBox*>("1008");
            EXPECT_EQ(combo->count(), 24);
            auto* list = d->findChild<QListWidget*>("1038");
            const int before = list->count();
            combo->setCurrentIndex(11);
            d->findChild<QPushButton*>("1017")->click();
            d->findChild<QPushButton*>("1017")->click();  // twice is allowed
            combo->setCurrentIndex(5);
            d->findChild<QPushButton*>("1017")->click();
            ASSERT_EQ(list->count(), before + 3);
            // Row `before` is the first of the two entries for channel 11. Removing it leaves one
            // 11 and the 5 behind the channels that were there already, which is the expected
            // list.
            list->setCurrentRow(before);
            d->findChild<QPushButton*>("1018")->click();
            ExpectNothingCut(*d, "class_param" + Lang());
            Shot(*d, "class_param" + Lang());
            d->reject();  // the channels stand however the dialog closes
        });
        Click(dlg, "1005");
        EXPECT_EQ(dlg.Set().m_arChannel, expected);
        EXPECT_EQ(dlg.Set().GetClassCount(), 0);
        // The serial number and the name come before the channels: 6 columns in the first pass and
        // 8 in the second.
        EXPECT_EQ(dlg.List()->columnCount(), int(expected.size()) + 2);
    }
}

TEST_F(ClassEditorTest, TheLimitDialogOrdersTheBoundsAndShowsTheColour) {
    for (int english : {1, 0}) {
        g_bEnglish = english;
        CClassLimitDlg dlg({15, 19});
        // The colour is set before InitDialog, which fills the controls from the members; the
        // swatch text checked below comes from this value.
        dlg.m_crColor = OrvaRGB(0, 0, 255);
        dlg.InitDialog();
        EXPECT_EQ(dlg.List()->count(), 2);
        EXPECT_EQ(dlg.List()->currentRow(), 0);
        EXPECT_EQ(dlg.List()->item(0)->text(), "CCT(K)              0 - 0");
        // The bounds are entered the wrong way round, 5 as the lower and 2 as the upper. Storing
        // swaps them, in the members as well as in the list text.
        dlg.findChild<QLineEdit*>("1381")->setText("5");
        dlg.findChild<QLineEdit*>("1382")->setText("2");
        Click(dlg, "1019");
        EXPECT_EQ(dlg.m_fLower[0], 2.0f);
        EXPECT_EQ(dlg.m_fUpper[0], 5.0f);
        EXPECT_EQ(dlg.List()->item(0)->text(), "CCT(K)              2 - 5");
        EXPECT_EQ(dlg.findChild<CClassSwatch*>("1265")->Text(), "RGB=(0,0,255)");
        // Takes the place of the colour chooser, which would otherwise wait for the operator.
        // Returning true means that a colour was chosen.
        ClassColourChoice() = [](QWidget*, uint32_t* c) {
            *c = OrvaRGB(255, 128, 0);
            return true;
        };
        // Emits the swatch's signal by name, so no mouse event with a position is needed.
        QMetaObject::invokeMethod(dlg.findChild<CClassSwatch*>("1265"), "clicked");
        EXPECT_EQ(dlg.m_crColor, OrvaRGB(255, 128, 0));
        dlg.show();
        QApplication::processEvents();
        ExpectNothingCut(dlg, "class_limit" + Lang());
        Shot(dlg, "class_limit" + Lang());
        ClearMessages();
        m_answer = platform::kIdCancel;
        dlg.reject();  // modified: asks, and Cancel stays
        EXPECT_EQ(Messages().size(), 1u);
        EXPECT_TRUE(dlg.isVisible());
        m_answer = platform::kIdOk;
        // Hiding closes the window without going through reject, which would ask about the changes
        // again.
        dlg.hide();
    }
    // The hook is global and outlives the test, so it is reset for the tests that follow.
    ClassColourChoice() = nullptr;
}

// ---- white-light zones ---------------------------------------------------------------------

class ZoneEditorTest : public EditorTest {
protected:
    void WriteZones() {
        CWhiteZoneSet set;
        CWhiteZone z;
        z.m_strName = "W1";
        // Zone W1 is the rectangle from 0.40 to 0.45 in x and 0.38 to 0.42 in y. The test point
        // (0.32, 0.33) lies outside it, so a later match can only come from the zone that the test
        // adds.
        z.m_arX = {0.40f, 0.45f, 0.45f, 0.40f};
        z.m_arY = {0.38f, 0.38f, 0.42f, 0.42f};
        set.m_arZone.push_back(z);
        const std::string path = m_app + "Class/mine.WCL";
        ASSERT_TRUE(set.Save(path));
        platform::Profile p(ProfilePath());
        p.WriteString(g_strAppPath, "PathName_WCL", path);
        p.WriteString("White", "X", "0.32");
        p.WriteString("White", "Y", "0.33");
    }
};

TEST_F(ZoneEditorTest, AddingAZoneWithCornersClassifiesTheTestPointAndExitWritesItsFiles) {
    WriteZones();
    for (int english : {1, 0}) {
        g_bEnglish = english;
        CWhiteClassDlg dlg;
        EXPECT_EQ(g_strPathW, m_app + "Class/mine.WCL");
        EXPECT_FLOAT_EQ(dlg.TestX(), 0.32f);
        auto* zones = Child<QTableWidget>(dlg, "1124");
        auto* corners = Child<QTableWidget>(dlg, "1125");
        // Row 0 of both grids is a header, so zone z stands in row z + 1, and so does each corner.
        // Cell (2, 1) of the corners is thus the x of W1's second corner.
        EXPECT_EQ(Cell(zones, 0, 1), english ? "CLASS" : "分级名");
        EXPECT_EQ(Cell(zones, 1, 0), "   1");
        EXPECT_EQ(Cell(corners, 2, 1), "0.4500");

        OnModal("CNameInputDlg", [&](QDialog* d) {
            auto* name = d->findChild<QLineEdit*>("1174");
            EXPECT_EQ(name->text(), "NEW");
            // Fifteen characters, one above the limit. The refusal gives the one message counted
            // after the click, and the dialog stays open for the shorter name.
            name->setText("FIFTEEN_CHARS_X");
            d->accept();  // at most 14
            EXPECT_TRUE(d->isVisible());
            ExpectNothingCut(*d, "name_input" + Lang());
            Shot(*d, "name_input" + Lang());
            name->setText("Z2");
            d->accept();
        });
        ClearMessages();
        Click(dlg, "1017");
        EXPECT_EQ(Messages().size(), 1u);
        ASSERT_EQ(dlg.Set().m_arZone.size(), 2u);
        EXPECT_TRUE(dlg.Set().m_arZone[1].m_arX.empty());
        EXPECT_EQ(Cell(zones, 2, 1), "Z2");

        dlg.OnZoneClick(2, 1);
        ASSERT_EQ(dlg.SelectedZone(), 1);
        // The corners make a triangle. Its slanting side from (0.34, 0.36) to (0.30, 0.30) passes
        // x 0.32 at y 0.33, so the test point lies on the border, up to rounding. The expected Z2
        // therefore also depends on how Classify treats a border point.
        const float xs[] = {0.30f, 0.34f, 0.34f}, ys[] = {0.30f, 0.30f, 0.36f};
        for (int i = 0; i < 3; ++i) {
            Click(dlg, "1021");
            for (int column : {1, 2}) {
                dlg.OnCornerClick(i + 1, column);
                auto* edit = Child<QLineEdit>(dlg, "1115");
                // A corner starts at zero in both coordinates, and its text is selected for typing
                // over.
                EXPECT_EQ(edit->selectedText(), "0.0000");
                edit->clear();
                Type(edit, QString::number(double(column == 1 ? xs[i] : ys[i])));
            }
        }
        EXPECT_EQ(Cell(corners, 3, 2), "0.3600");
        Click(dlg, "1039");
        EXPECT_EQ(dlg.Set().Classify(dlg.TestX(), dlg.TestY()), "Z2");
        // The button hands the dialog's test point to the set, which keeps it as its current
        // point.
        EXPECT_EQ(dlg.Set().m_fCurX, 0.32f);

        // Renaming types over the whole name.
        dlg.OnZoneClick(2, 1);
        Type(Child<QLineEdit>(dlg, "1174"), "R");
        EXPECT_EQ(dlg.Set().m_arZone[1].m_strName, "R");
        EXPECT_EQ(Cell(zones, 2, 1), "R");

        // A click into the diagram moves the test point there.
        dlg.OnDiagramClick(QPoint(60, 60));
        EXPECT_NE(dlg.TestX(), 0.32f);
        // The field shows a rounded text, hence the tolerance.
        EXPECT_NEAR(Child<QLineEdit>(dlg, "1127")->text().toFloat(), dlg.TestX(), 1e-5);
        EXPECT_EQ(dlg.Set().m_bPickPending, 0);
        dlg.show();
        QApplication::processEvents();
        ExpectNothingCut(dlg, "white_class" + Lang());
        Shot(dlg, "white_class" + Lang());
        EXPECT_TRUE(Child<CChartStatic>(dlg, "1089")->HasImage());

        PressEnter(&dlg);
        EXPECT_TRUE(dlg.isVisible());
        Click(dlg, "2");
        CWhiteZoneSet scratch;
        ASSERT_EQ(scratch.Load(m_app + "def2.TEMP"), 1);
        EXPECT_EQ(scratch.m_arZone.size(), 2u);
        const platform::Profile p(ProfilePath());
        // The profile keeps the coordinate as text with six decimals, so the expected string is
        // formatted the same way and not compared as a number.
        EXPECT_EQ(p.GetString("White", "X", ""), QString::asprintf("%f", double(dlg.TestX())).toStdString());
        EXPECT_EQ(p.GetString(g_strAppPath, "PathName_WCL", ""), m_app + "Class/mine.WCL");
        // The file itself keeps its one zone until saved.
        CWhiteZoneSet file;
        ASSERT_EQ(file.Load(m_app + "Class/mine.WCL"), 1);
        EXPECT_EQ(file.m_arZone.size(), 1u);
        // Exit has just stored the moved test point in the profile. The second language pass needs
        // the original point and file again.
        WriteZones();
    }
}

TEST_F(ZoneEditorTest, DeletingTheSelectedZoneKeepsTheIndexAndAFailedSaveKeepsThePath) {
    WriteZones();
    CWhiteClassDlg dlg;
    dlg.OnZoneClick(1, 1);
    m_answer = platform::kIdCancel;
    Click(dlg, "1018");
    EXPECT_EQ(Messages(), std::vector<std::string>{"Delete W1?"});
    EXPECT_EQ(dlg.Set().m_arZone.size(), 1u);
    m_answer = platform::kIdOk;
    Click(dlg, "1018");
    EXPECT_TRUE(dlg.Set().m_arZone.empty());
    // The selected index stays 0 although the list is now empty, so code that uses it has to check
    // the number of zones first.
    EXPECT_EQ(dlg.SelectedZone(), 0);
    EXPECT_EQ(Child<QTableWidget>(dlg, "1125")->rowCount(), 1);  // the header only

    std::ofstream(m_dir + "plain") << "x";
    m_nextFile = m_dir + "plain/z.WCL";
    ClearMessages();
    Click(dlg, "1040");
    EXPECT_EQ(Messages(), std::vector<std::string>{"Can not save file!"});
    EXPECT_EQ(g_strPathW, m_app + "Class/mine.WCL");
    m_nextFile = m_dir + "z.WCL";
    // The same button with a usable path succeeds, and only then does the run's zone path change.
    Click(dlg, "1040");
    EXPECT_EQ(g_strPathW, m_dir + "z.WCL");
}

}  // namespace
