/*
 * Edits a grading table, in which each parameter has a list of bins with a lower and an upper
 * limit. The level_edits functions change a table through selection and bin dialogs and return
 * nonzero when the caller has to redraw, which the dialog does with FillGrid and SetLegend. A
 * double click on a limit lays a line edit over the cell, and each change typed there goes
 * straight into m_table and the grid. m_table is the working copy of the file at m_strPath;
 * leaving the dialog stores that path in the profile and in g_strLevel.
 */
#include "editors/LevelEditDlg.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cstdio>
#include <cstdlib>

#include "AppGlobals.h"
#include "GradingGlobals.h"
#include "NumHelpers.h"
#include "editors/EditorSupport.h"
#include "editors/ParamSelectDlg.h"
#include "editors/QuickLevelDlg.h"
#include "platform/appdir.h"
#include "platform/message.h"
#include "platform/profile.h"
#include "ui/UiLanguage.h"

using orva::UiText;

namespace level_edits {

// The titles are listed in table order, so the selected position is also the index into m_arLimit.
// Cancel gives -1.
int PickLimit(QWidget* parent, const CLevelTable& table) {
    std::vector<std::string> titles;
    for (const CLevelLimit& lim : table.m_arLimit) titles.push_back(lim.GetChannelName());
    CParamSelectDlg dlg(titles, parent);
    if (dlg.exec() != QDialog::Accepted) return -1;
    return dlg.m_iSel;
}

// Returns 1 once the parameter is appended, whatever becomes of the bin dialog that follows,
// because the table has changed by then.
int AddLimit(QWidget* parent, CLevelTable& table) {
    std::vector<std::string> titles;
    std::vector<int> channels;
    GetChannelNameList(titles, channels);
    CParamSelectDlg dlg(titles, parent);
    if (dlg.exec() != QDialog::Accepted || dlg.m_iSel < 0 || dlg.m_iSel >= int(channels.size())) return 0;
    // The new parameter stays, with one bin 0..0, when its bins are cancelled.
    EditLimit(parent, table, table.AppendLimit(channels[size_t(dlg.m_iSel)]));
    return 1;
}

int EditLimit(QWidget* parent, CLevelTable& table, int index) {
    // An index of -1 asks the user. A cancelled choice is -1 again and is caught by the range test
    // below.
    if (index == -1) index = PickLimit(parent, table);
    if (index < 0 || index >= int(table.m_arLimit.size())) return 0;
    CLevelLimit& lim = table.m_arLimit[size_t(index)];
    // The bins are edited as copies inside the dialog, so Cancel leaves lim untouched. The result
    // is still 1, which costs the caller no more than a redraw.
    CQuickLevelDlg dlg(parent);
    dlg.m_strTitle = lim.GetChannelName();
    dlg.m_nCount = lim.m_nCount;
    for (int j = 0; j < lim.m_nCount && j < CLevelLimit::kMaxBins; ++j) {
        dlg.m_fLower[j] = lim.m_fLower[j];
        dlg.m_fUpper[j] = lim.m_fUpper[j];
    }
    dlg.InitDialog();
    if (dlg.exec() == QDialog::Accepted) {
        lim.m_nCount = dlg.m_nCount;
        for (int j = 0; j < lim.m_nCount; ++j) {
            lim.m_fLower[j] = dlg.m_fLower[j];
            lim.m_fUpper[j] = dlg.m_fUpper[j];
        }
    }
    return 1;
}

// The index goes to the table as it stands, -1 included after a cancelled choice; the table's own
// result tells the caller whether to redraw.
int RemoveLimit(QWidget* parent, CLevelTable& table, int index) {
    if (index == -1) index = PickLimit(parent, table);
    return table.RemoveLimit(index);
}

}  // namespace level_edits

namespace {
QString Significant(float v) { return QString::fromStdString(FormatSignificant(v, 4)); }
}  // namespace

CLevelEditDlg::CLevelEditDlg(QWidget* parent) : EditorDialog(parent) {
    setObjectName(QStringLiteral("CLevelEditDlg"));
    setWindowTitle(UiText("参数分级编辑", "Parameter Grading Edit"));
    // Starts with the file in use when the dialog was last left, or the default file when the
    // profile has no entry.
    m_strPath = OpenAppProfile().GetString(g_strAppPath, "PathName", g_strAppPath + kDefaultLevelFile);

    m_pGrid = new QTableWidget(kRows, kColumns, this);
    m_pGrid->setObjectName(QStringLiteral("1124"));
    m_pGrid->horizontalHeader()->hide();
    m_pGrid->verticalHeader()->hide();
    // The table's own cell editing is off, because typing goes through m_pEdit and has to reach
    // m_table.
    m_pGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pGrid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    m_pGrid->horizontalHeader()->setDefaultSectionSize(64);
    m_pGrid->setMinimumSize(760, 300);
    m_pEdit = new editors::GridTypeIn(m_pGrid, "1115");
    m_pLegend = new QLabel(this);
    m_pLegend->setObjectName(QStringLiteral("1088"));
    m_pLegend->setWordWrap(true);

    auto* buttons = new QHBoxLayout;
    const editors::ButtonDef defs[] = {
        {"1017", "添加参数(&A)", "&Add Parameter"},   {"1019", "修改参数(&M)", "&Modify Parameter"},
        {"1018", "删除参数(&D)", "&Delete Parameter"}, {"1003", "选择分级文件(&O)", "&Open Grading File"},
        {"1098", "保存文件(&S)", "&Save File"},        {"2", "退出(&E)", "&Exit"},
    };
    for (const auto& d : defs) buttons->addWidget(editors::MakeButton(this, d));
    auto* top = new QVBoxLayout(this);
    top->addWidget(m_pGrid);
    top->addWidget(m_pLegend);
    top->addLayout(buttons);

    // Finds a button by the object name that MakeButton took from the id, so each id used here
    // must occur in defs.
    auto button = [this](const char* id) { return findChild<QPushButton*>(QString::fromLatin1(id)); };
    connect(button("1017"), &QPushButton::clicked, this, &CLevelEditDlg::OnAdd);
    connect(button("1019"), &QPushButton::clicked, this, &CLevelEditDlg::OnModify);
    connect(button("1018"), &QPushButton::clicked, this, &CLevelEditDlg::OnDelete);
    connect(button("1003"), &QPushButton::clicked, this, &CLevelEditDlg::OnOpen);
    connect(button("1098"), &QPushButton::clicked, this, &CLevelEditDlg::OnSave);
    connect(button("2"), &QPushButton::clicked, this, &CLevelEditDlg::reject);
    connect(m_pGrid, &QTableWidget::cellDoubleClicked, this, &CLevelEditDlg::OnGridDblClick);
    connect(m_pEdit, &editors::GridTypeIn::Typed, this, &CLevelEditDlg::OnTyped);

    if (m_strPath != g_strLevel) g_strLevel = m_strPath;
    m_table.Load(m_strPath);
    FillGrid();
    SetLegend();
}

void CLevelEditDlg::SetCell(int row, int column, const QString& text) {
    QTableWidgetItem* item = m_pGrid->item(row, column);
    // A cell has no item until one is set; later calls reuse it.
    if (!item) {
        item = new QTableWidgetItem;
        m_pGrid->setItem(row, column, item);
    }
    item->setText(text);
}

// Column 0 holds the level labels, parameter i has its MIN in column 2i+1 and its MAX in 2i+2, and
// bin j is in row j+2 below two heading rows. Bin 3 of parameter 1 is therefore in row 5, columns
// 3 and 4. OnGridDblClick reverses this mapping, so the two must change together.
void CLevelEditDlg::FillGrid() {
    // Ends typing first, since m_iLimit and m_iBin may point to a parameter or bin that is no
    // longer there.
    m_bEditing = false;
    m_pEdit->End();
    const int n = int(m_table.m_arLimit.size());
    // A table of more than 18 parameters widens the grid.
    m_pGrid->setColumnCount(std::max(kColumns, 2 * n + 1));
    // Blanks the whole grid, or values from a longer table would remain.
    for (int r = 0; r < m_pGrid->rowCount(); ++r)
        for (int c = 0; c < m_pGrid->columnCount(); ++c) SetCell(r, c, QString());
    SetCell(0, 0, UiText("级别", "Level"));
    for (int i = 0; i < n; ++i) {
        const CLevelLimit& lim = m_table.m_arLimit[size_t(i)];
        SetCell(0, 2 * i + 1, QString::fromStdString(lim.GetChannelName()));
        SetCell(1, 2 * i + 1, QStringLiteral("  MIN"));
        SetCell(1, 2 * i + 2, QStringLiteral("  MAX"));
        for (int j = 0; j < lim.m_nCount; ++j) {
            // Each parameter writes the labels for its own bins, so column 0 reaches down to the
            // longest list.
            SetCell(j + 2, 0, QString::asprintf(g_bEnglish ? "%4d" : "%4d级", j));
            SetCell(j + 2, 2 * i + 1, Significant(lim.m_fLower[j]));
            SetCell(j + 2, 2 * i + 2, Significant(lim.m_fUpper[j]));
        }
    }
}

QString CLevelEditDlg::Legend() const { return m_pLegend->text(); }

void CLevelEditDlg::SetLegend() {
    if (m_table.m_arLimit.empty()) {
        m_pLegend->clear();
        return;
    }
    std::string text = g_bEnglish ? "Example:  Num" : "示例说明: 级数";
    // One digit for each parameter: three parameters give "Num111", and the text then explains
    // each digit as Level1 of its parameter.
    for (size_t i = 0; i < m_table.m_arLimit.size(); ++i) text += "1";
    text += g_bEnglish ? "  express: " : "  表示: ";
    for (const CLevelLimit& lim : m_table.m_arLimit) {
        char level[32];
        std::snprintf(level, sizeof level, g_bEnglish ? " Level%d; " : " 第%d级; ", 1);
        text += lim.GetChannelName() + level;
    }
    text += g_bEnglish ? " * is out." : "如有*则表明该参数级别未分出!";
    m_pLegend->setText(QString::fromStdString(text));
}

void CLevelEditDlg::OnGridDblClick(int row, int column) {
    // Row 5, column 4 gives parameter (4-1)/2 = 1 and bin 3, and the odd remainder of 3/2 marks
    // the upper limit.
    const int i = (column - 1) / 2, j = row - 2;
    // Column 0 needs its own test, because (0-1)/2 is 0 in integer division and would pass as
    // parameter 0. The test of i must come before m_arLimit is indexed with it.
    if (column < 1 || row < 2 || i >= int(m_table.m_arLimit.size()) || j >= m_table.m_arLimit[size_t(i)].m_nCount)
        return;
    m_bEditing = true;
    m_iLimit = i;
    m_iBin = j;
    m_bUpper = (column - 1) % 2 == 1;
    m_iRow = row;
    m_iColumn = column;
    m_pGrid->clearSelection();
    m_pGrid->setRangeSelected(QTableWidgetSelectionRange(row, column - 1, row, column), true);
    m_pEdit->Begin(row, column, QString::asprintf("%.f", double(Bound())));
}

// Returns a reference to the limit picked by the last double click, used both to read and to
// store. The indices are not checked here, so they must still fit m_table.
float& CLevelEditDlg::Bound() {
    CLevelLimit& lim = m_table.m_arLimit[size_t(m_iLimit)];
    return m_bUpper ? lim.m_fUpper[m_iBin] : lim.m_fLower[m_iBin];
}

void CLevelEditDlg::OnTyped(const QString& text) {
    // FillGrid clears the flag, after which the stored indices may be out of date.
    if (!m_bEditing) return;
    // Text that is not a number stores 0.
    Bound() = float(std::strtod(text.toUtf8().constData(), nullptr));
    // The cell shows the stored number in rounded form, not the text as typed.
    SetCell(m_iRow, m_iColumn, Significant(Bound()));
    m_pGrid->setRangeSelected(QTableWidgetSelectionRange(m_iRow, m_iColumn - 1, m_iRow, m_iColumn), true);
}

void CLevelEditDlg::OnAdd() {
    if (!level_edits::AddLimit(this, m_table)) return;
    FillGrid();
    SetLegend();
}

void CLevelEditDlg::OnModify() {
    if (!level_edits::EditLimit(this, m_table, -1)) return;
    FillGrid();
    SetLegend();
}

void CLevelEditDlg::OnDelete() {
    if (!level_edits::RemoveLimit(this, m_table, -1)) return;
    FillGrid();
    SetLegend();
}

void CLevelEditDlg::OnOpen() {
    const std::string path = editors::ChooseFile(this, false, m_strPath, "Class files(*.sta)", ".sta");
    // An empty path means no file was chosen, and the current table stays.
    if (path.empty()) return;
    m_strPath = path;
    m_table.Load(m_strPath);
    // The global path follows at once; the profile gets it when the dialog is left.
    g_strLevel = m_strPath;
    FillGrid();
    SetLegend();
}

void CLevelEditDlg::OnSave() {
    const std::string path = editors::ChooseFile(this, true, m_strPath, "Class files(*.sta)", ".sta");
    if (path.empty()) return;
    // The file is replaced only by a complete copy; a failure keeps the old one.
    if (!m_table.Save(path))
        platform::ShowMessage2(g_bEnglish, "不能保存文件!", "Can not save file!", platform::MsgButtons::Ok,
                               platform::MsgIcon::Error);
}


// Exit and Esc both come here. The table is written to def1.TEMP under the application path
// without a question, so changes not stored with Save File do not reach the file at m_strPath.
void CLevelEditDlg::reject() {
    m_table.Save(g_strAppPath + "def1.TEMP");
    OpenAppProfile().WriteString(g_strAppPath, "PathName", m_strPath);
    g_strLevel = m_strPath;
    QDialog::reject();
}

