// The list view in the running program: a run written by the run-file code
// opened with the options' columns, saved and reopened; delete, copy special
// and check all; the edits of the selected result; the rules while a series
// runs; the grading files' fall-back; the series' seam; screenshots.
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "CellMarks.h"
#include "Exports.h"
#include "GradingGlobals.h"
#include "ParamTree.h"
#include "ReportSettings.h"
#include "ResultList.h"
#include "ShellGlobals.h"
#include "view_fixture.h"

namespace {

// Starts the whole program in a scratch folder, sends the frame its menu commands by number and
// reads the outcome from the list's model, the parameter tree, the recorded messages and the
// document. A test writes "mod.dat" and the profile before Start, because the program reads them
// while starting, and then usually opens a run made by WriteRun. The document holds the results
// and a separate current result, so edits are checked in both. Dialog handlers and message answers
// are set before the command that needs them. The global g_bTesting stands for a running series.
class ListViewTest : public RunViewTest {
protected:
    QStringList Titles() {
        QStringList t;
        for (int c = 0; c < View()->Model().columnCount(); ++c)
            t << View()->Model().headerData(c, Qt::Horizontal).toString();
        return t;
    }
    QString Cell(int row, int col) { return View()->Model().index(row, col).data().toString(); }
    // Writes the check state through the model, the route a click on the box takes in Qt. The
    // document's current result follows it, which the delete test checks.
    void SetChecked(int row, bool on) {
        View()->Model().setData(View()->Model().index(row, 0), on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    }
    // Joins the lines below the group titles, one per row; the titles themselves are left out.
    // Callers search it with contains, so part of a line is enough for a match.
    QString TreeText() {
        QString all;
        QTreeWidget* tree = Frame().ParamTree();
        for (int g = 0; g < tree->topLevelItemCount(); ++g)
            for (int i = 0; i < tree->topLevelItem(g)->childCount(); ++i)
                all += tree->topLevelItem(g)->child(i)->text(0) + "\n";
        return all;
    }
    // The operator clicks a row.
    void Click(int row) {
        // ClearAndSelect with Rows leaves this row as the one selected row. Column 1 is used
        // because column 0 carries the check box.
        View()->selectionModel()->setCurrentIndex(View()->Model().index(row, 1),
                                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // The condition stays false, so Pump handles events until its limit of 50 and whatever the
        // selection set off is done before the caller looks.
        Pump([] { return false; }, 50);
    }
};

TEST_F(ListViewTest, ARunFromTheRunFileCodeShowsEveryResultAndSavesBackUnchanged) {
    Start();
    // The options travel inside the run file, so the change made here decides the columns after
    // opening: dC is added and Ip is left out.
    const std::string path = WriteRun(12, "run.orva", [](COptionData& o) {
        o.m_bShowdC = 1;
        o.m_bShowIp = 0;
    });
    Open(path);
    ASSERT_EQ(View()->Model().rowCount(), 12);
    // The expected columns and texts come from the document's own run through BuildListColumns and
    // FormatListCell. This checks that the view shows them in the right places, not that the
    // formats are right.
    const std::vector<ListColumn> columns = BuildListColumns(Doc().m_List);
    ASSERT_EQ(Titles().size(), int(columns.size()));
    EXPECT_TRUE(Titles().contains("dC"));
    // The title has two leading blanks. contains compares whole strings, so without the blanks
    // this check would pass even with the column shown.
    EXPECT_FALSE(Titles().contains("  Ip"));
    for (int row : {0, 11})
        for (int c = 0; c < int(columns.size()); ++c)
            EXPECT_EQ(Cell(row, c).toStdString(), FormatListCell(Doc().m_List, columns[size_t(c)], row)) << c;
    // Row 11 is the twelfth result: the number is the row plus one, padded to four digits after a
    // blank.
    EXPECT_EQ(Cell(11, 0), " 0012");

    // Nothing changed: closing asks nothing.
    EXPECT_TRUE(Frame().SaveModified());
    EXPECT_TRUE(Messages().empty());

    // Save as, reopen, compare.
    const std::string copy = m_dir + "copy.orva";
    // Takes the place of the file dialog, and checks on the way that the command asks for a save
    // with the run extension.
    DocumentFileChooser() = [&](const FileAsk& ask, QWidget*) {
        EXPECT_TRUE(ask.save);
        EXPECT_EQ(ask.extension, ".orva");
        return copy;
    };
    Frame().SendCommand(57604);
    EXPECT_EQ(Doc().GetPathName(), copy);
    // Both files are read directly with LoadRunFile, so the comparison covers what is on disk and
    // not what the open document holds.
    CSpecDataList original, saved;
    ASSERT_EQ(LoadRunFile(path, original), RunFileStatus::Ok);
    ASSERT_EQ(LoadRunFile(copy, saved), RunFileStatus::Ok);
    ASSERT_EQ(saved.GetCount(), 12);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(FormatSpecialRow(*saved.GetAt(i)), FormatSpecialRow(*original.GetAt(i)));
    EXPECT_EQ(saved.m_Option.m_bShowdC, 1);

    // After a change the prompt comes.
    m_answer = platform::kIdNo;
    // RemoveResults changes the document; the list takes over the new row count with
    // UpdateAllViews.
    Doc().RemoveResults({0});
    Doc().UpdateAllViews();
    EXPECT_EQ(View()->Model().rowCount(), 11);
    // The answer No lets the closing go on without saving. The document therefore stays modified,
    // and the failing save below starts from that state.
    EXPECT_TRUE(Frame().SaveModified());
    EXPECT_EQ(Messages(), std::vector<std::string>{"Save changes to copy.orva?"});

    // A save that fails keeps the previous file and says so.
    ClearMessages();
    const std::string before = ReadFile(copy);
    {
        // The limit lasts to the end of this block. The run of 11 results does not fit under it,
        // so the save fails while "copy.orva" must keep its earlier bytes.
        FileSizeLimit full(1000);
        Frame().SendCommand(57603);
    }
    EXPECT_EQ(ReadFile(copy), before);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Failed to save document.\n" + copy});
    EXPECT_TRUE(Doc().IsModified());
}

TEST_F(ListViewTest, DeleteTakesTheCheckedRowsAndNumbersTheListAgain) {
    Start();
    Open(WriteRun(6));
    // All rows arrive checked at start; check all then clears them.
    EXPECT_EQ(View()->CheckedRows().size(), 6u);
    Frame().SendCommand(32807);
    EXPECT_TRUE(View()->CheckedRows().empty());
    // With no row checked the command asks for a selection instead of a confirmation, although a
    // current row exists.
    Frame().SendCommand(32776);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Please Select!"});
    EXPECT_EQ(Doc().m_List.GetCount(), 6);

    // A click on a check box selects its row too.
    SetChecked(3, true);
    EXPECT_EQ(Doc().GetCurIndex(), 3);
    SetChecked(1, true);
    Click(1);
    EXPECT_EQ(Doc().GetCurIndex(), 1);
    // Result i of a written run has the number i + 1 and a Tc of 6500 + i, so row 1 shows 6501 K.
    EXPECT_TRUE(TreeText().contains("Tc = 6501 K"));
    ClearMessages();
    m_answer = platform::kIdCancel;
    Frame().SendCommand(32776);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Delete?"});
    EXPECT_EQ(Doc().m_List.GetCount(), 6);
    m_answer = platform::kIdOk;
    Frame().SendCommand(32776);
    ASSERT_EQ(Doc().m_List.GetCount(), 4);
    ASSERT_EQ(View()->Model().rowCount(), 4);
    // Column 0 is the position in the list, column 1 the number stored with the result. Rows 1 and
    // 3 of six are gone, so N-00001, N-00003, N-00005 and N-00006 remain and are counted 0001 to
    // 0004.
    for (int r = 0; r < 4; ++r) EXPECT_EQ(Cell(r, 0), QString::asprintf(" %04d", r + 1));
    EXPECT_EQ(Cell(1, 1), "N-00003");
    EXPECT_TRUE(Doc().IsModified());
    // The same row is now another result, and the tree shows that one.
    EXPECT_EQ(Doc().GetCurIndex(), 1);
    EXPECT_EQ(Doc().m_CurItem.m_Data.m_strNumber, "N-00003");
    EXPECT_TRUE(TreeText().contains("Tc = 6502 K"));
    // Rows added after the check marks were cleared arrive unchecked.
    View()->StoreResult(MakeResult(40));
    EXPECT_EQ(View()->Model().rowCount(), 5);
    EXPECT_TRUE(View()->CheckedRows().empty());
}

TEST_F(ListViewTest, CopySpecialPutsExactlyTheCheckedRowsOnTheClipboardHoweverLong) {
    Start();
    Open(WriteRun(1000));
    // Values with many digits: a thousand rows then pass 64 KiB.
    std::string all;
    // The records are changed behind the view's back and the expected text is collected in the
    // same order. Copying reads the records and not the cells, so no refresh is needed.
    for (int i = 0; i < 1000; ++i) {
        CSpecData& d = Doc().m_List.GetAt(i)->m_Data;
        d.m_fU = 220.123f;
        d.m_fI = 0.0123456f;
        d.m_fP = 1234.567f;
        d.m_fPhSpec = 12345.67f;
        all += FormatSpecialRow(d);
    }
    // 64 KiB is 65536 bytes. Without this guard a shorter row format could let the test pass
    // without reaching the long text it is about.
    ASSERT_GT(all.size(), 66537u);
    Frame().SendCommand(32846);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), all);

    // The rows arrived checked, so this clears them all. Rows 0 and 2 are then checked with a gap
    // between them, and row 1 must not slip into the copy.
    Frame().SendCommand(32807);
    SetChecked(0, true);
    SetChecked(2, true);
    Frame().SendCommand(32846);
    const std::string two = FormatSpecialRow(*Doc().m_List.GetAt(0)) + FormatSpecialRow(*Doc().m_List.GetAt(2));
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), two);
    EXPECT_NE(two.find("\r\n"), std::string::npos);
}

TEST_F(ListViewTest, WhileASeriesRunsTheRunIsNeitherEditedNorDeletedButCanBeCopied) {
    // Without this switch the entry 32814 is removed from the menu, and its disabled state below
    // would say nothing about the series.
    WriteFile(m_app + "mod.dat", "POWER MODIFIC:ON\r\n");
    Start();
    Open(WriteRun(3));
    // No series is started; the flag alone is what the commands look at.
    g_bTesting = 1;
    EXPECT_FALSE(Frame().QueryCommand(32776).enabled);
    EXPECT_FALSE(Frame().QueryCommand(32814).enabled);
    EXPECT_FALSE(Frame().QueryCommand(32807).enabled);
    EXPECT_TRUE(Frame().QueryCommand(32846).enabled);
    EXPECT_TRUE(Frame().QueryCommand(32790).enabled);
    Frame().SendCommand(32776);
    // Calling the handler directly shows that it refuses by itself, and not just because the menu
    // entry is disabled. Neither way may even show a message.
    View()->OnDelete();
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(Doc().m_List.GetCount(), 3);
    g_bTesting = 0;
    // The entry comes back with the flag cleared, so it was the series that closed it.
    EXPECT_TRUE(Frame().QueryCommand(32814).enabled);
}

TEST_F(ListViewTest, TheSelectedResultsTestInformationAndElectricalValuesAreEdited) {
    WriteFile(m_app + "mod.dat", "POWER MODIFIC:ON\r\n");
    Start();
    Open(WriteRun(4));
    Click(2);
    ASSERT_EQ(Doc().GetCurIndex(), 2);
    ASSERT_EQ(Doc().m_CurItem.m_Data.m_strNumber, "N-00003");
    // Cleared so that the modified flag checked below can come from the edit alone.
    Doc().SetModifiedFlag(false);

    // The handler must be in place before the command is sent: the dialog holds the command until
    // its button is clicked, and the click happens in here.
    OnNextModal([](QWidget* dlg) {
        EXPECT_EQ(dlg->findChild<QLineEdit*>("1043")->text(), "N-00003");
        dlg->findChild<QLineEdit*>("1009")->setText("24.5");
        dlg->findChild<QLineEdit*>("1043")->setText("N-00100");
        dlg->findChild<QPushButton*>("1")->click();
    });
    Frame().SendCommand(32790);
    const CSpecData& r = Doc().m_List.GetAt(2)->m_Data;
    // The ambient temperature is kept twice, as a number and as the typed text, and one edit has
    // to change both.
    EXPECT_FLOAT_EQ(r.m_fEnvT, 24.5f);
    EXPECT_EQ(r.m_strT, "24.5");
    // The edited number goes to the result and also becomes the number the document proposes next.
    EXPECT_EQ(Doc().m_strNextNumber, "N-00100");
    EXPECT_EQ(Cell(2, 1), "N-00100");
    EXPECT_TRUE(Doc().IsModified());

    // Checked before the edit, so that finding the line afterwards proves the tree was filled
    // again.
    EXPECT_FALSE(TreeText().contains("U = 110.0 V"));
    OnNextModal([](QWidget* dlg) {
        dlg->findChild<QLineEdit*>("1191")->setText("110");
        dlg->findChild<QLineEdit*>("1192")->setText("0.5");
        // The power is stored as typed and not worked out from the other two: 110 times 0.5 would
        // be 55.
        dlg->findChild<QLineEdit*>("1193")->setText("50");
        dlg->findChild<QPushButton*>("1112")->click();
    });
    Frame().SendCommand(32814);
    EXPECT_FLOAT_EQ(Doc().m_List.GetAt(2)->m_Data.m_fU, 110.0f);
    EXPECT_FLOAT_EQ(Doc().m_CurItem.m_Data.m_fP, 50.0f);
    // The tree shows the edited record although its row stayed the same.
    EXPECT_TRUE(TreeText().contains("U = 110.0 V"));
    EXPECT_EQ(View()->CheckedRows().size(), 4u);  // the operator's marks stay
}

TEST_F(ListViewTest, UnreadableGradingPathsFallBackToTheShippedClassFiles) {
    WriteFile(m_dir + "damaged.sta", "not a level table");
    // Two different failures lead to the same fall-back: the zone path names no existing file,
    // while the level path names one whose content is no level table.
    WriteFile(ProfilePath(), "[WHITH PATH]\r\nPathW=/nowhere/zones.WCL\r\nLevel=" + m_dir +
                                 "damaged.sta\r\nLEDClassType=/nowhere/classes.NCL\r\n");
    Start();
    EXPECT_EQ(g_strPathW, m_app + kDefaultZoneFile);
    EXPECT_EQ(g_strLevel, m_app + kDefaultLevelFile);
    EXPECT_FALSE(Doc().m_List.m_WhiteZones.m_arZone.empty());
    EXPECT_FALSE(Doc().m_List.m_LevelTable.m_arLimit.empty());
    EXPECT_EQ(g_strLEDClassType, "/nowhere/classes.NCL");  // not used by level tables
    // The first program has to end here, since the replaced files take effect at the next Start.
    m_pApp.reset();

    // Grading by classes reads the class file instead.
    WriteFile(m_app + "mod.dat", "POWER MODIFIC:OFF\r\nFLUX  MODIFIC:OFF\r\nFLUX GROUP:OFF\r\nSELF MODEK:OFF\r\n"
                                 "UseHLK:OFF\r\nFLUX_PL_MODIFIC:OFF\r\nLevel:1\r\n");
    WriteFile(ProfilePath(), "[WHITH PATH]\r\nLEDClassType=/nowhere/classes.NCL\r\n");
    Start();
    EXPECT_EQ(g_strLEDClassType, m_app + kDefaultClassFile);
    EXPECT_GT(Doc().m_List.m_NewLEDClass.GetClassCount(), 0);
}

TEST_F(ListViewTest, TheSeriesStartsFromTheViewAndStoresItsResultsThere) {
    Start();
    Open(WriteRun(2));
    int started = 0;
    // The registered function stands in for a measurement series. It is handed the view and stores
    // one result, as a series would.
    CVesmarView::SeriesRegistration series([&](CVesmarView& view) {
        ++started;
        view.StoreResult(MakeResult(7));
    });
    Doc().SetModifiedFlag(false);
    Frame().SendCommand(32772);
    // The command posts the start instead of calling it, so the function runs once events are
    // handled.
    ASSERT_TRUE(Pump([&] { return started == 1; }));
    Pump([] { return false; }, 50);
    EXPECT_EQ(View()->Model().rowCount(), 3);
    // A stored result becomes the current one: after two opened results it has index 2, in the
    // document as in the view.
    EXPECT_EQ(Doc().GetCurIndex(), 2);
    EXPECT_EQ(View()->currentIndex().row(), 2);
    EXPECT_EQ(Doc().m_CurItem.m_Data.m_strNumber, "N-00008");
    EXPECT_TRUE(Doc().IsModified());
    EXPECT_TRUE(TreeText().contains("Tc = 6507 K"));
    // A start while a series runs posts nothing.
    g_bTesting = 1;
    Frame().SendCommand(32772);
    // Gives a start that was posted by mistake the time to arrive; without the wait the count
    // would be 1 in any case.
    Pump([] { return false; }, 50);
    EXPECT_EQ(started, 1);
}

TEST_F(ListViewTest, MainWindowWithAFiftyResultRunInBothLanguages) {
    for (int english : {1, 0}) {
        Start(english);
        // The three electrical columns are switched on to make the list wide for the picture and
        // the title check.
        Open(WriteRun(50, "fifty.orva", [](COptionData& o) { o.m_bShowU = o.m_bShowI = o.m_bShowP = 1; }));
        Click(7);
        Frame().resize(1400, 900);
        Pump([] { return false; }, 100);
        EXPECT_EQ(Frame().windowTitle().left(10), "fifty.orva");
        // Every column shows its whole title.
        QHeaderView* header = View()->horizontalHeader();
        // The 8 pixels are room beyond the bare text width, so a title that just fits without
        // margins counts as cut.
        for (int c = 0; c < View()->Model().columnCount(); ++c)
            EXPECT_GT(header->sectionSize(c), header->fontMetrics().horizontalAdvance(Titles().value(c)) + 8)
                << Titles().value(c).toStdString();
        Shot(Frame(), "main_window_50" + Lang());
    }
}

}  // namespace
