/*
 * Edits a set of LED classes, each with a name, a colour and a lower and upper limit per channel,
 * and loads, saves and exports it. The dialog works on its own m_set: the class_edits functions
 * change it through child dialogs, and FillList then rebuilds the table from it. Table row r
 * stands for class r, which ticking, deleting and modifying rely on, so the table must be refilled
 * after a change to the set. m_bModified marks unsaved edits and makes leaving ask first.
 */
#include "editors/ClassFileDlg.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "AppGlobals.h"
#include "LevelTable.h"
#include "editors/ClassLimitDlg.h"
#include "editors/ClassParamDlg.h"
#include "editors/EditorSupport.h"
#include "platform/message.h"
#include "ui/DialogSupport.h"
#include "ui/UiLanguage.h"

using orva::UiText;

namespace class_edits {

namespace {
// Lends the class's values to the limit dialog and copies them back on acceptance; a cancel leaves
// cls as it was. The fields are set before InitDialog so that it can start from them.
bool RunLimitDlg(QWidget* parent, const CNewLEDClass& set, CNewLED& cls) {
    CClassLimitDlg dlg(set.m_arChannel, parent);
    dlg.m_fLower = cls.m_arLower;
    dlg.m_fUpper = cls.m_arUpper;
    dlg.m_strName = cls.m_strName;
    dlg.m_crColor = cls.m_crColor;
    dlg.InitDialog();
    if (dlg.exec() != QDialog::Accepted) return false;
    cls.m_arLower = dlg.m_fLower;
    cls.m_arUpper = dlg.m_fUpper;
    cls.m_strName = dlg.m_strName;
    cls.m_crColor = dlg.m_crColor;
    return true;
}
}  // namespace

// The new class joins the set after the dialog is accepted, so a cancel returns 0 with the set
// unchanged.
int AddClass(QWidget* parent, CNewLEDClass& set) {
    CNewLED cls = set.MakeNewClass();
    cls.m_strName = "New Class";
    if (!RunLimitDlg(parent, set, cls)) return 0;
    set.m_arClass.push_back(std::move(cls));
    return 1;
}

// Edits a copy and replaces the original on acceptance. An index outside the set returns 0 without
// opening a dialog.
int EditClass(QWidget* parent, CNewLEDClass& set, int index) {
    if (index < 0 || index >= set.GetClassCount()) return 0;
    CNewLED cls = set.m_arClass[size_t(index)];
    if (!RunLimitDlg(parent, set, cls)) return 0;
    set.m_arClass[size_t(index)] = std::move(cls);
    return 1;
}

// The classes are dropped before the parameter dialog opens and do not come back however it
// closes, so the caller has to ask for confirmation first.
int NewFile(QWidget* parent, CNewLEDClass& set) {
    set.m_arClass.clear();
    CClassParamDlg dlg(set, parent);
    dlg.exec();
    return 1;
}

// Rebuilds the table from nothing, which also clears the ticks. Column 0 holds the number and tick
// box, column 1 the name, and channel j goes to column j + 2.
void FillList(const CNewLEDClass& set, QTableWidget* list) {
    list->clear();
    list->setRowCount(0);
    QStringList titles = {QStringLiteral(" SN."), UiText("名称", "Name")};
    // Needs one width per title, as SetColumns receives a bare pointer without a length.
    std::vector<int> widths = {60, 120};
    for (int ch : set.m_arChannel) {
        titles << QString::fromStdString(GetChannelTitle(ch));
        widths.push_back(100);
    }
    list->setColumnCount(int(titles.size()));
    orva::SetColumns(list, titles, widths.data());
    list->setRowCount(set.GetClassCount());
    for (int r = 0; r < set.GetClassCount(); ++r) {
        const CNewLED& cls = set.m_arClass[size_t(r)];
        auto* sn = new QTableWidgetItem(QString::asprintf("%4d", r + 1));
        sn->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        sn->setCheckState(Qt::Unchecked);
        list->setItem(r, 0, sn);
        list->setItem(r, 1, new QTableWidgetItem(QString::fromStdString(cls.m_strName)));
        for (size_t j = 0; j < set.m_arChannel.size(); ++j) {
            // A class may hold fewer limits than the set has channels; a missing one shows as 0.
            const float lo = j < cls.m_arLower.size() ? cls.m_arLower[j] : 0.0f;
            const float hi = j < cls.m_arUpper.size() ? cls.m_arUpper[j] : 0.0f;
            list->setItem(r, int(j) + 2, new QTableWidgetItem(orva::FormatG(lo) + " - " + orva::FormatG(hi)));
        }
    }
}

}  // namespace class_edits

CClassFileDlg::CClassFileDlg(QWidget* parent) : EditorDialog(parent) {
    setObjectName(QStringLiteral("CClassFileDlg"));
    setWindowTitle(UiText("LED参数分类文件编辑", "LED Class File Edit"));
    m_pList = new QTableWidget(this);
    m_pList->setObjectName(QStringLiteral("1038"));
    m_pList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pList->setShowGrid(true);
    m_pList->verticalHeader()->hide();
    m_pList->horizontalHeader()->setSectionsMovable(true);
    m_pList->setMinimumSize(640, 260);

    auto* buttons = new QVBoxLayout;
    const editors::ButtonDef defs[] = {
        {"1005", "新建文件...", "&New File..."},      {"1048", "选择分级文件(&O)...", "&Open Class File..."},
        {"1098", "保存(&S)...", "&Save..."},          {"1017", "添加分类...", "&Add Class..."},
        {"1018", "删除分类", "&Delete Classes"},      {"1019", "修改分类...", "&Modify Classes..."},
        {"1180", "导出(&E)...", "E&xport..."},        {"2", "退出(&E)", "&Exit"},
    };
    for (const auto& d : defs) buttons->addWidget(editors::MakeButton(this, d));
    buttons->addStretch();
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(UiText("分类数据:", "Class data:"), this));
    left->addWidget(m_pList);
    left->addWidget(new QLabel(UiText("注意:     编辑完成后,请注意保存文件。",
                                      "Note:     save the file when you have finished editing."),
                               this));
    auto* top = new QHBoxLayout(this);
    top->addLayout(left, 1);
    top->addLayout(buttons);

    // Buttons are found by object name, so the ids here must match those in defs; an unknown id
    // would yield a null pointer.
    auto button = [this](const char* id) { return findChild<QPushButton*>(QString::fromLatin1(id)); };
    connect(button("1005"), &QPushButton::clicked, this, &CClassFileDlg::OnNew);
    connect(button("1048"), &QPushButton::clicked, this, &CClassFileDlg::OnOpen);
    connect(button("1098"), &QPushButton::clicked, this, &CClassFileDlg::OnSave);
    connect(button("1017"), &QPushButton::clicked, this, &CClassFileDlg::OnAdd);
    connect(button("1018"), &QPushButton::clicked, this, &CClassFileDlg::OnDelete);
    connect(button("1019"), &QPushButton::clicked, this, &CClassFileDlg::OnModify);
    connect(button("1180"), &QPushButton::clicked, this, &CClassFileDlg::OnExport);
    connect(button("2"), &QPushButton::clicked, this, &CClassFileDlg::reject);
    connect(m_pList, &QTableWidget::currentCellChanged, this, [this](int row) { m_iLastItem = row; });
    connect(m_pList, &QTableWidget::cellDoubleClicked, this, [this](int row) { OnDblClick(row); });

    // The dialog starts with the file named by the global, and the same path becomes the
    // suggestion in the file choosers.
    m_set.Load(g_strLEDClassType);
    m_strPath = g_strLEDClassType;
    Refill();
}

void CClassFileDlg::Refill() { class_edits::FillList(m_set, m_pList); }

// A row without an item counts as not ticked.
bool CClassFileDlg::Ticked(int row) const {
    const QTableWidgetItem* item = m_pList->item(row, 0);
    return item && item->checkState() == Qt::Checked;
}

void CClassFileDlg::OnDblClick(int row) {
    m_iLastItem = row;
    class_edits::EditClass(this, m_set, row);
    Refill();
    // Refill has replaced the items, so the row is selected and scrolled to again, provided it
    // still exists.
    if (row < 0 || row >= m_pList->rowCount()) return;
    m_pList->selectRow(row);
    m_pList->setCurrentCell(row, 0);
    m_pList->scrollToItem(m_pList->item(row, 0));
}

void CClassFileDlg::OnNew() {
    // An empty set is replaced without asking.
    if (m_set.GetClassCount() > 0 &&
        platform::ShowMessage2(g_bEnglish, "确定新建文件?", "Are you sure?", platform::MsgButtons::OkCancel,
                               platform::MsgIcon::Info) != platform::kIdOk)
        return;
    class_edits::NewFile(this, m_set);
    Refill();
    m_bModified = true;
}

void CClassFileDlg::OnOpen() {
    const std::string path = editors::ChooseFile(this, false, m_strPath, "Class files(*.NCL)", ".NCL");
    if (path.empty()) {
        m_strPath = g_strAppPath + "Class\\new.ncl";
        g_strLEDClassType = m_strPath;
        return;
    }
    m_strPath = path;
    m_set.Load(m_strPath);
    // The constructor loads from this global, so a dialog opened later starts with this file.
    g_strLEDClassType = m_strPath;
    Refill();
    m_bModified = false;
}

void CClassFileDlg::OnSave() {
    const std::string path = editors::ChooseFile(this, true, m_strPath, "Class files(*.NCL)", ".NCL");
    if (path.empty()) return;
    m_strPath = path;
    // A failed save is reported by the set and leaves the edits marked unsaved.
    if (m_set.Save(m_strPath)) m_bModified = false;
}

void CClassFileDlg::OnAdd() {
    class_edits::AddClass(this, m_set);
    Refill();
    m_bModified = true;
}

void CClassFileDlg::OnDelete() {
    if (platform::ShowMessage2(g_bEnglish, "确定删除打勾的分类?", "Are you sure?", platform::MsgButtons::OkCancel,
                               platform::MsgIcon::Info) != platform::kIdOk)
        return;
    bool removed = false;
    // Runs from the bottom because each removal moves the later classes up. With rows 1 and 3
    // ticked, removing 1 first would put the old row 3 at index 2, and index 3 would hit the wrong
    // class.
    for (int row = m_pList->rowCount() - 1; row >= 0; --row)
        if (Ticked(row) && m_set.RemoveClass(row)) removed = true;
    if (removed) m_bModified = true;
    Refill();
}

void CClassFileDlg::OnModify() {
    if (platform::ShowMessage2(g_bEnglish, "对打勾的分类进行修改?", "Are you sure?", platform::MsgButtons::OkCancel,
                               platform::MsgIcon::Info) != platform::kIdOk)
        return;
    bool ticked = false;
    // Opens one limit dialog after another for the ticked rows. The table is refilled after the
    // loop, since doing it inside would erase the ticks still to be read.
    for (int row = 0; row < m_pList->rowCount(); ++row) {
        if (!Ticked(row)) continue;
        ticked = true;
        class_edits::EditClass(this, m_set, row);
    }
    if (ticked) m_bModified = true;
    Refill();
}

void CClassFileDlg::OnExport() {
    const std::string path = editors::ChooseFile(this, true, "", "Excel Files(*.CSV)", ".CSV");
    if (path.empty()) return;
    // An export leaves the current path and the unsaved mark alone; it does not count as saving.
    if (!m_set.ExportCsv(path))
        platform::ShowMessage2(g_bEnglish, "导出文件失败!", "Export fail!", platform::MsgButtons::Ok,
                               platform::MsgIcon::Error);
}


// QDialog sends Escape and the window's close button here, as the Exit button does, so each of
// them asks before unsaved edits are dropped.
void CClassFileDlg::reject() {
    if (m_bModified && platform::ShowMessage2(g_bEnglish, "确定退出?", "Are you sure?", platform::MsgButtons::OkCancel,
                                              platform::MsgIcon::Info) != platform::kIdOk)
        return;
    QDialog::reject();
}

