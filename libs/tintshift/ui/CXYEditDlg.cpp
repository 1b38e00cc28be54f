/*
 * Lets the operator edit the correction table through a list and a set of entry fields. Selecting
 * a row copies its entry into the members and shows them; Add and Modify go the other way, from
 * the controls through TakeFields into the table, and then rebuild the list. List rows and table
 * indices must therefore stay equal. The table is changed at once by each button, so closing the
 * dialog does not undo anything. The profile holds only the contents of the entry fields between
 * sessions, and the chosen method stays in m_iMode without being written to the table here.
 */
#include <QCheckBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "CXYDialogs.h"
#include "CXYTable.h"
#include "platform/message.h"
#include "platform/profile.h"
#include "platform/textfile.h"
#include "ui/DialogSupport.h"

namespace {
const char* kSection = "EditData";

// The literals are UTF-8, hence the explicit conversion for both languages.
QString T(int english, const char* zh, const char* en) { return QString::fromUtf8(english ? en : zh); }

QString F4(double v) { return QString::fromStdString(platform::FormatC("%.4f", v)); }

platform::Profile LibraryProfile() { return platform::Profile::ForIniFile("TintShift.ini"); }
}  // namespace

// Rebuilds the whole list from the table, so the ticks and the current row are lost; callers
// select a row again where they need one.
void FillCxyList(const CXYTable& table, QTableWidget* list, int english) {
    // Clearing and refilling can change the current cell. Unblocked, that signal would reach
    // OnSelChanged in the middle of the rebuild and overwrite the entry fields.
    QSignalBlocker block(list);
    list->clear();
    list->setRowCount(0);
    const QStringList cols = {T(english, "序号", "SN"),
                              T(english, "使用 ?", "Use ?"),
                              T(english, "测试 x", "Test x"),
                              T(english, "测试 y", "Test y"),
                              "u'",
                              "v'",
                              T(english, "标准 x", "Standard x"),
                              T(english, "标准 y", "Standard y"),
                              "u'",
                              "v'",
                              table.m_iMode == 0 ? T(english, "限值 xy", "Limit xy") : T(english, "限值 u'v'", "Limit u'v'"),
                              T(english, "备注", "Remarks")};
    // One width for each heading above, in the same order; a new column needs an entry in both and
    // a cell below.
    const int widths[] = {50, 70, 80, 80, 80, 80, 80, 80, 80, 80, 80, 200};
    orva::SetColumns(list, cols, widths);
    list->setRowCount(table.GetCount());
    for (int i = 0; i < table.GetCount(); i++) {
        float tu, tv, su, sv;
        // The u', v' columns are computed for display only; the table stores x, y.
        XyToUvPrime(table.m_fTestX[i], table.m_fTestY[i], &tu, &tv);
        XyToUvPrime(table.m_fStaX[i], table.m_fStaY[i], &su, &sv);
        auto* sn = new QTableWidgetItem(QString::asprintf("%02d", i + 1));
        // Only this first column can be ticked. OnDelete collects the ticked rows from it,
        // independently of the selected row.
        sn->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        sn->setCheckState(Qt::Unchecked);
        list->setItem(i, 0, sn);
        // The order follows the headings from the second column on, which is why the cells go to
        // column c + 1 below.
        QStringList cells = {table.m_iUse[i] ? T(english, "是", "Yes") : T(english, "否", "No"),
                             F4(table.m_fTestX[i]),
                             F4(table.m_fTestY[i]),
                             F4(tu),
                             F4(tv),
                             F4(table.m_fStaX[i]),
                             F4(table.m_fStaY[i]),
                             F4(su),
                             F4(sv),
                             F4(table.m_fLimit[i]),
                             QString::fromStdString(table.m_strNames[i])};
        for (int c = 0; c < cells.size(); c++) {
            auto* it = new QTableWidgetItem(cells[c]);
            it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            list->setItem(i, c + 1, it);
        }
    }
}

CXYEditDlg::CXYEditDlg(CXYTable& table, int english, int chartEnglish, QWidget* parent)
    : QDialog(parent), m_table(table), m_iEnglish(english), m_iChartEnglish(chartEnglish) {
    setObjectName("CXYEditDlg");
    setWindowTitle(T(english, "编辑", "Edit"));
    // The entry fields start with the values kept in the profile, or with the defaults given here.
    // The mode is taken from the table instead, because it is stored with the entries.
    platform::Profile prof = LibraryProfile();
    m_fx = float(prof.GetFloat(kSection, "m_fx", 0.4));
    m_fy = float(prof.GetFloat(kSection, "m_fy", 0.3));
    m_fStax = float(prof.GetFloat(kSection, "m_fStax", 0.4));
    m_fStay = float(prof.GetFloat(kSection, "m_fStay", 0.3));
    m_fLimitXY = float(prof.GetFloat(kSection, "m_fLimitXY", 0.004));
    m_strName = prof.GetString(kSection, "m_strName", "");
    m_bUseCorrect = prof.GetInt(kSection, "m_bUseCorrect", 0);
    m_iMode = table.m_iMode;

    m_pList = new QTableWidget(this);
    m_pList->setObjectName("6000");
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Single selection gives Modify one target row; deleting several rows goes by the ticks.
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pList->setShowGrid(true);
    m_pList->verticalHeader()->hide();
    m_pList->horizontalHeader()->setSectionsMovable(true);
    m_pList->setMinimumHeight(200);

    auto edit = [&](const char* id) {
        auto* e = new QLineEdit(this);
        e->setObjectName(id);
        return e;
    };
    m_pTestX = edit("6001");
    m_pTestY = edit("6002");
    m_pStaX = edit("6003");
    m_pStaY = edit("6004");
    m_pLimit = edit("6005");
    m_pName = edit("6006");
    m_pUse = new QCheckBox(T(english, "使用此校正", "Use This Correct"), this);
    m_pUse->setObjectName("6009");
    m_pModeXY = new QRadioButton(T(english, "xy 方法", "xy method"), this);
    m_pModeXY->setObjectName("6012");
    m_pModeUV = new QRadioButton(T(english, "u'v' 方法", "u'v' method"), this);
    m_pModeUV->setObjectName("6013");
    m_pLimitLabel = new QLabel(this);
    m_pLimitLabel->setObjectName("6014");

    auto button = [&](const char* id, const char* zh, const char* en) {
        auto* b = new QPushButton(T(english, zh, en), this);
        b->setObjectName(id);
        // Keeps Enter in an entry field from pressing one of these buttons, as a dialog's
        // auto-default button would be.
        b->setAutoDefault(false);
        return b;
    };
    QPushButton* add = button("6007", "添加", "Add");
    QPushButton* modify = button("6008", "修改", "Modify");
    QPushButton* del = button("6010", "删除", "Delete");
    QPushButton* draw = button("6011", "画图...", "Draw...");
    QPushButton* ok = button("1", "确定", "OK");
    QPushButton* close = button("2", "关闭(&C)", "&Close");

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(T(english, "测试值(x,y):", "Test(x,y):"), this), 0, 0);
    grid->addWidget(m_pTestX, 0, 1);
    grid->addWidget(m_pTestY, 0, 2);
    grid->addWidget(new QLabel(T(english, "标准值(x,y):", "Standard(x,y):"), this), 1, 0);
    grid->addWidget(m_pStaX, 1, 1);
    grid->addWidget(m_pStaY, 1, 2);
    grid->addWidget(m_pLimitLabel, 2, 0);
    grid->addWidget(m_pLimit, 2, 1);
    grid->addWidget(m_pUse, 2, 2);
    grid->addWidget(new QLabel(T(english, "备注:", "Remarks:"), this), 3, 0);
    grid->addWidget(m_pName, 3, 1, 1, 2);
    grid->addWidget(m_pModeXY, 0, 3);
    grid->addWidget(m_pModeUV, 1, 3);
    auto* buttons = new QGridLayout;
    buttons->addWidget(add, 0, 0);
    buttons->addWidget(modify, 0, 1);
    buttons->addWidget(del, 0, 2);
    buttons->addWidget(draw, 1, 0);
    buttons->addWidget(ok, 1, 1);
    buttons->addWidget(close, 1, 2);
    auto* bottom = new QHBoxLayout;
    bottom->addLayout(grid, 1);
    bottom->addLayout(buttons);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(m_pList, 1);
    lay->addLayout(bottom);

    // Connected before the list is first filled; the blocker in FillCxyList keeps that filling
    // from reaching the handler.
    connect(m_pList, &QTableWidget::currentCellChanged, this, [this](int, int, int, int) { OnSelChanged(); });
    connect(add, &QPushButton::clicked, this, &CXYEditDlg::OnAdd);
    connect(modify, &QPushButton::clicked, this, &CXYEditDlg::OnModify);
    connect(del, &QPushButton::clicked, this, &CXYEditDlg::OnDelete);
    connect(draw, &QPushButton::clicked, this, &CXYEditDlg::OnDraw);
    // The clicked signal comes only from the operator, so ShowFields can set the radio buttons
    // without running OnMode.
    connect(m_pModeXY, &QRadioButton::clicked, this, &CXYEditDlg::OnMode);
    connect(m_pModeUV, &QRadioButton::clicked, this, &CXYEditDlg::OnMode);
    // A refused field keeps the dialog open. Accepting adds no entry to the table.
    connect(ok, &QPushButton::clicked, this, [this] {
        if (TakeFields()) accept();
    });
    connect(close, &QPushButton::clicked, this, &CXYEditDlg::reject);

    FillCxyList(m_table, m_pList, m_iEnglish);
    ShowFields();
    UpdateLimitLabel();
}

// Reads everything into locals first, so a refused field leaves all the members as they were. The
// chain stops at the first refusal, and later fields are not looked at. The four coordinates must
// lie between 0 and 1, the limit is read without a range, and 40 is the bound given for the
// remark.
bool CXYEditDlg::TakeFields() {
    float tx, ty, sx, sy, lim;
    std::string name;
    if (!orva::TakeFloat(m_pTestX, 0, 1, m_iEnglish, &tx) || !orva::TakeFloat(m_pTestY, 0, 1, m_iEnglish, &ty) ||
        !orva::TakeFloat(m_pStaX, 0, 1, m_iEnglish, &sx) || !orva::TakeFloat(m_pStaY, 0, 1, m_iEnglish, &sy) ||
        !orva::TakeFloat(m_pLimit, m_iEnglish, &lim) || !orva::TakeText(m_pName, 40, m_iEnglish, &name))
        return false;
    m_fx = tx, m_fy = ty, m_fStax = sx, m_fStay = sy, m_fLimitXY = lim, m_strName = name;
    m_bUseCorrect = m_pUse->isChecked() ? 1 : 0;
    m_iMode = m_pModeUV->isChecked() ? 1 : 0;
    return true;
}

// The controls show the members through FormatG, so a later TakeFields reads back the displayed
// text and not the stored float.
void CXYEditDlg::ShowFields() {
    m_pTestX->setText(orva::FormatG(m_fx));
    m_pTestY->setText(orva::FormatG(m_fy));
    m_pStaX->setText(orva::FormatG(m_fStax));
    m_pStaY->setText(orva::FormatG(m_fStay));
    m_pLimit->setText(orva::FormatG(m_fLimitXY));
    m_pName->setText(QString::fromStdString(m_strName));
    m_pUse->setChecked(m_bUseCorrect != 0);
    m_pModeXY->setChecked(m_iMode == 0);
    m_pModeUV->setChecked(m_iMode == 1);
}

void CXYEditDlg::UpdateLimitLabel() {
    m_pLimitLabel->setText(m_iMode == 0 ? T(m_iEnglish, "x 和 y 限值:", "Limit x and y:")
                                        : T(m_iEnglish, "u' 和 v' 限值:", "Limit u' and v':"));
}

// Selects a row without running OnSelChanged, so the entry fields keep what the operator typed.
// The caller has to keep m_iCurrent in step itself, as OnAdd does. A row outside the list is
// ignored.
void CXYEditDlg::SelectRow(int row) {
    if (row < 0 || row >= m_pList->rowCount()) return;
    QSignalBlocker block(m_pList);
    m_pList->setCurrentCell(row, 0);
    m_pList->selectRow(row);
    m_pList->scrollToItem(m_pList->item(row, 0));
}

void CXYEditDlg::OnSelChanged() {
    int row = m_pList->currentRow();
    // Stored before the range check, so that losing the selection sets it to -1 and Modify then
    // has no target.
    m_iCurrent = row;
    if (row < 0 || row >= m_table.GetCount()) return;
    // The mode stays as the radio buttons show it; the entry's values replace the fields.
    m_iMode = m_pModeUV->isChecked() ? 1 : 0;
    float lim;
    m_table.GetEntry(row, &m_strName, &m_fx, &m_fy, &m_fStax, &m_fStay, &lim, &m_bUseCorrect);
    m_fLimitXY = lim;
    ShowFields();
}

void CXYEditDlg::OnAdd() {
    if (!TakeFields()) return;
    m_table.Add(m_strName, m_fx, m_fy, m_fStax, m_fStay, m_fLimitXY, m_bUseCorrect);
    FillCxyList(m_table, m_pList, m_iEnglish);
    // Add appends, so the new entry is the last row. The blocked selection does not set
    // m_iCurrent, and the next line does it so that Modify acts on the new entry.
    SelectRow(m_table.GetCount() - 1);
    m_iCurrent = m_table.GetCount() - 1;
}

void CXYEditDlg::OnModify() {
    if (!TakeFields()) return;
    // With no row selected m_iCurrent is -1, which the table refuses, and the list stays as it is.
    if (m_table.Modify(m_iCurrent, m_strName, m_fx, m_fy, m_fStax, m_fStay, m_fLimitXY, m_bUseCorrect) < 0) return;
    FillCxyList(m_table, m_pList, m_iEnglish);
    // The rebuild dropped the selection; this restores it on the same row, and m_iCurrent is still
    // valid because no index moved.
    SelectRow(m_iCurrent);
}

void CXYEditDlg::OnDelete() {
    // Rows are gathered in ascending order before anything is deleted. Without a tick the question
    // is not asked.
    std::vector<int> ticked;
    for (int r = 0; r < m_pList->rowCount(); r++)
        if (m_pList->item(r, 0) && m_pList->item(r, 0)->checkState() == Qt::Checked) ticked.push_back(r);
    if (ticked.empty()) return;
    if (platform::ShowMessage2(m_iEnglish, "确定删除吗?", "Are you sure delete?", platform::MsgButtons::OkCancel,
                               platform::MsgIcon::Question) != platform::kIdOk)
        return;
    // Runs from the highest index down, because each deletion moves the later entries. With rows 1
    // and 3 ticked, deleting 1 first would turn the old row 4 into row 3 and remove the wrong
    // entry.
    for (auto it = ticked.rbegin(); it != ticked.rend(); ++it) m_table.Delete(*it);
    FillCxyList(m_table, m_pList, m_iEnglish);
    // The old index may now mean another entry or none, so Modify does nothing until a row is
    // selected or an entry added.
    m_iCurrent = -1;
}

void CXYEditDlg::OnDraw() {
    CXYChartDlg chart(m_table, m_iChartEnglish, this);
    // When the callback is set it receives the built chart in place of the modal run, so no
    // operator is needed to close it. The chart exists only until this method returns.
    if (m_onChart) {
        m_onChart(chart);
        return;
    }
    chart.exec();
}

void CXYEditDlg::OnMode() {
    TakeFields();
    // Read again because TakeFields leaves m_iMode alone when a field is refused, while the label
    // must still follow the radio button. The limit's number is not converted between the two
    // methods.
    m_iMode = m_pModeUV->isChecked() ? 1 : 0;
    UpdateLimitLabel();
}

// Writes the members as last taken from the controls or from a selected row. The key names must
// match those the constructor reads. The mode is left out because it belongs to the table.
void CXYEditDlg::WriteProfile() {
    platform::Profile prof = LibraryProfile();
    prof.WriteFloat(kSection, "m_fx", m_fx, "%g");
    prof.WriteFloat(kSection, "m_fy", m_fy, "%g");
    prof.WriteFloat(kSection, "m_fStax", m_fStax, "%g");
    prof.WriteFloat(kSection, "m_fStay", m_fStay, "%g");
    prof.WriteFloat(kSection, "m_fLimitXY", m_fLimitXY, "%g");
    prof.WriteString(kSection, "m_strName", m_strName);
    prof.WriteInt(kSection, "m_bUseCorrect", m_bUseCorrect);
}

void CXYEditDlg::reject() {
    WriteProfile();
    QDialog::reject();
}
