/*
 * Shows the presets of a PresetStore in a table and, in a strip at its left, the fields a new
 * preset is made from. Input goes through TakeFields, which checks the numbers and fills m_values
 * and m_strName; OnInsert then adds these to the store. After an insertion or deletion FillList
 * rebuilds the table from the store, so a row number is also a store index. The store changes at
 * once, while the dialog writes the file only in OnSave and accept.
 */
#include "CSettingsDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

#include "CButtonEx.h"
#include "CToolTipEdit.h"
#include "platform/message.h"
#include "rvzconsole/ConsoleText.h"
#include "rvzconsole/PresetStore.h"
#include "rvzconsole/ViewSettings.h"
#include "ui/DialogSupport.h"

namespace rvzconsole {
namespace {

QString T(const char* zh, const char* en) { return QString::fromStdString(Text(zh, en)); }

void Tell(const std::string& text, platform::MsgIcon icon = platform::MsgIcon::Warning) {
    platform::ShowMessage(text, platform::MsgButtons::Ok, icon, kAppTitle);
}

}  // namespace

// The store is held by reference and must outlive the dialog; the path is kept as the dialog's own
// string. The size is set last because it depends on the finished group and the filled list.
CSettingsDlg::CSettingsDlg(PresetStore& store, std::string path, QWidget* parent)
    : QDialog(parent), m_store(store), m_path(std::move(path)) {
    setObjectName("CSettingsDlg");
    setWindowTitle(T("预设参数管理", "Preset manager"));
    // The three numbers set here lie inside the ranges TakeFields accepts, so an untouched form
    // passes the check and can be inserted as "Temp1" while that name is free.
    m_values = ViewSettings::Defaults();
    m_values.m_fOutputFrequence = 60;
    m_values.m_fOutputVoltage = 50;
    m_values.m_fOuterIFactor = 1;

    m_pGroup = new QGroupBox(T("参数", "Parameters"), this);
    m_pGroup->setObjectName("1053");
    auto* form = new QFormLayout;
    form->setRowWrapPolicy(QFormLayout::WrapAllRows);  // labels above their fields in the narrow strip
    // The tips of the number fields repeat the limits passed to TakeFloat in TakeFields; change
    // both together.
    auto edit = [this](int id, const QString& tip) {
        auto* e = new CToolTipEdit(this);
        e->setObjectName(QString::number(id));
        e->SetToolTipText(tip);
        return e;
    };
    m_pName = edit(1033, T("不能为空，不能重复", "Not empty, not used yet"));
    m_pRange = new QComboBox(this);
    m_pRange->setObjectName("1034");
    // The order counts: TakeFields stores index 1 as m_iRangeU = 1, which FillList shows as 0-300
    // V.
    m_pRange->addItems({"0-150V", "0-300V"});
    m_pFrequence = edit(1035, "45 - 60");
    m_pVoltage = edit(1036, "15 - 300");
    m_pFactor = edit(1037, "0.1 - 99.9");
    m_pName->setText(QString::fromStdString(m_strName));
    m_pFrequence->setText(orva::FormatG(m_values.m_fOutputFrequence));
    m_pVoltage->setText(orva::FormatG(m_values.m_fOutputVoltage));
    m_pFactor->setText(orva::FormatG(m_values.m_fOuterIFactor));
    form->addRow(T("预设编号：", "Preset name:"), m_pName);
    form->addRow(T("电压档位：", "Voltage range:"), m_pRange);
    form->addRow(T("输出频率：", "Output frequency:"), m_pFrequence);
    form->addRow(T("输出电压：", "Output voltage:"), m_pVoltage);
    form->addRow(T("外电流系数：", "External current factor:"), m_pFactor);
    auto check = [this](int id, const char* zh, const char* en) {
        auto* c = new QCheckBox(T(zh, en), this);
        c->setObjectName(QString::number(id));
        return c;
    };
    m_pOuterU = check(1027, "电压外部采样", "Voltage sampled outside");
    m_pOuterI = check(1028, "电流外部采样", "Current sampled outside");
    m_pCurrentEn = check(1029, "过流恒定功能", "Constant over-current");
    m_pVoltageEn = check(1038, "电压自动调整", "Voltage auto-adjustment");
    m_pHamonic = check(1042, "谐波分析功能", "Harmonic analysis");
    // The widgets were created as children of the dialog; putting them into this layout makes them
    // children of m_pGroup, so they move with the strip.
    auto* inner = new QVBoxLayout(m_pGroup);
    inner->addLayout(form);
    for (QCheckBox* c : {m_pOuterU, m_pOuterI, m_pCurrentEn, m_pVoltageEn, m_pHamonic}) inner->addWidget(c);
    // Spare height collects here, which keeps the buttons at the bottom of the strip.
    inner->addStretch();
    auto* buttons = new QGridLayout;
    struct Row {
        int id;
        const char *zh, *en;
        void (CSettingsDlg::*slot)();
    };
    const Row rows[] = {{1039, "删除一行", "Delete row", &CSettingsDlg::OnDelete},
                        {1040, "插入新行", "Insert row", &CSettingsDlg::OnInsert},
                        {1041, "保存修改", "Save", &CSettingsDlg::OnSave},
                        {1, "完成退出", "Done", &CSettingsDlg::accept}};
    int i = 0;
    for (const Row& r : rows) {
        auto* b = new CButtonEx(T(r.zh, r.en), this);
        b->setObjectName(QString::number(r.id));
        b->SetFrameLook(true);
        buttons->addWidget(b, i / 2, i % 2);
        connect(b, &QPushButton::clicked, this, r.slot);
        ++i;
    }
    inner->addLayout(buttons);

    m_pList = new QTableWidget(this);
    m_pList->setObjectName("1025");
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pList->setShowGrid(true);
    m_pList->horizontalHeader()->setSectionsMovable(true);
    m_pList->verticalHeader()->hide();
    // The list must be filled before its minimum width is read. That width only serves to size the
    // window and is then released, so that resizeEvent alone decides how wide the list is.
    FillList();
    const int listWidth = m_pList->minimumWidth();
    m_pList->setMinimumWidth(0);
    // With 5 pixels of margin on both sides, the strip of 210 and a gap of 5, the list ends up
    // listWidth + 5 wide. The 10 added to the group's height are its upper and lower margins.
    resize(210 + listWidth + 20, std::max(420, m_pGroup->sizeHint().height() + 10));
    setMinimumSize(210 + listWidth + 20, m_pGroup->sizeHint().height() + 10);
}

// Group and list are in no layout, so this is where they get their place. Both pointers must be
// set before the first resize event arrives, which is why the constructor resizes at its end.
void CSettingsDlg::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    // The group takes a strip 210 pixels wide at the left, the list the rest.
    const QRect r = rect().adjusted(5, 5, -5, -5);
    m_pGroup->setGeometry(r.left(), r.top(), 210, r.height());
    // In a window 1150 wide r is 1140 wide, so the list starts at x = 220 and is 925 wide, ending
    // 5 pixels before the edge.
    m_pList->setGeometry(r.left() + 210 + 5, r.top() + 5, r.width() - 210 - 5, r.height() - 5);
}

// Rebuilds the whole table, so an earlier selection is not carried over. The titles, the widths
// and the cells below share one column order; a new column needs an entry in all three and a
// higher bound in the inner loop.
void CSettingsDlg::FillList() {
    m_pList->clear();
    m_pList->setRowCount(0);
    const QStringList titles = {T("预设编号", "Name"),           T("电压档位", "Range"),
                                T("输出频率", "Frequency"),       T("输出电压", "Voltage"),
                                T("外电流系数", "Current factor"), T("电流外部采样", "Current sampling"),
                                T("电压外部采样", "Voltage sampling"), T("电压自动调整", "Voltage adjustment"),
                                T("谐波分析功能", "Harmonic analysis"), T("过流恒定功能", "Over-current")};
    const int widths[] = {80, 80, 80, 80, 90, 100, 100, 100, 100, 100};
    orva::SetColumns(m_pList, titles, widths);
    const int n = m_store.Count();
    m_pList->setRowCount(n);
    auto sampling = [](bool outside) { return outside ? T("外部采样", "outside") : T("内部采样", "inside"); };
    auto onOff = [](int on) { return on ? T("开启", "on") : T("关闭", "off"); };
    for (int i = 0; i < n; ++i) {
        const Parameter& p = m_store.At(i);
        // Current sampling comes before voltage sampling here, as in the titles, although the
        // checkboxes stand the other way round.
        const QString cells[] = {QString::fromStdString(m_store.Names()[static_cast<size_t>(i)]),
                                 p.m_iRangeU ? QStringLiteral("0-300 V") : QStringLiteral("0-150 V"),
                                 orva::FormatG(p.m_fOutputFrequence),
                                 orva::FormatG(p.m_fOutputVoltage),
                                 orva::FormatG(p.m_fOuterIFactor),
                                 sampling(p.m_bOuterISample),
                                 sampling(p.m_bOuterUSample),
                                 onOff(p.m_bVoltageEn),
                                 onOff(p.m_bHamonicEn),
                                 onOff(p.m_bCurrentEn)};
        for (int c = 0; c < 10; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            item->setTextAlignment(Qt::AlignCenter);
            m_pList->setItem(i, c, item);
        }
    }
}

// Works on a copy, so a number out of range leaves m_values and m_strName as they were. The checks
// stop at the first field that fails. The name is taken over unchecked; OnInsert tests it.
bool CSettingsDlg::TakeFields() {
    Parameter v = m_values;
    if (!orva::TakeFloat(m_pFrequence, 45, 60, g_bEnglish, &v.m_fOutputFrequence) ||
        !orva::TakeFloat(m_pVoltage, 15, 300, g_bEnglish, &v.m_fOutputVoltage) ||
        !orva::TakeFloat(m_pFactor, 0.1, 99.9, g_bEnglish, &v.m_fOuterIFactor))
        return false;
    v.m_iRangeU = m_pRange->currentIndex() == 1 ? 1 : 0;
    v.m_bOuterUSample = m_pOuterU->isChecked();
    v.m_bOuterISample = m_pOuterI->isChecked();
    v.m_bCurrentEn = m_pCurrentEn->isChecked() ? 1 : 0;
    v.m_bVoltageEn = m_pVoltageEn->isChecked() ? 1 : 0;
    v.m_bHamonicEn = m_pHamonic->isChecked() ? 1 : 0;
    m_values = v;
    m_strName = m_pName->text().toStdString();
    return true;
}

// Adds the fields as a new preset once the numbers are in range and the name is neither empty nor
// taken. A refused name puts the focus back on its field, and a taken one is also cleared.
void CSettingsDlg::OnInsert() {
    if (!TakeFields()) return;
    // Only receives what Find hands back; the answer that counts is whether the name was found.
    Parameter existing;
    if (m_strName.empty()) {
        Tell(Text("序号不能为空！", "The name must not be empty!"));
        m_pName->setFocus();
        return;
    }
    if (m_store.Find(m_strName, existing)) {
        Tell(Text("序号已经存在，请换一个再存！", "The name exists already, please choose another!"));
        m_pName->clear();
        m_pName->setFocus();
        return;
    }
    m_store.Add(m_values, m_strName);
    FillList();
}

void CSettingsDlg::OnDelete() {
    // A table can have a current row without a selected one, so both are asked for; otherwise a
    // row not highlighted could be deleted. The row goes to the store as an index, which holds
    // because FillList puts preset i in row i.
    const int row = m_pList->currentRow();
    const auto selected = m_pList->selectionModel()->selectedRows();
    if (selected.isEmpty() || row < 0 || row >= m_store.Count()) return;
    m_store.Delete(row);
    FillList();
}

// A field out of range stops the save, even though the file is written from the store and not from
// the fields. Success is reported only when SaveSettingsFile returns true.
void CSettingsDlg::OnSave() {
    if (!TakeFields()) return;
    if (m_store.SaveSettingsFile(m_path)) Tell(Text("保存成功！", "Saved!"), platform::MsgIcon::Info);
}

// The file is written before the fields are checked, so a number out of range keeps the dialog
// open with the store already handed to SaveSettingsFile.
void CSettingsDlg::accept() {
    m_store.SaveSettingsFile(m_path);
    if (!TakeFields()) return;
    QDialog::accept();
}

}  // namespace rvzconsole
