/*
 * Edits the list of named coefficients and picks one of them. m_list holds names and coefficients
 * in two parallel arrays, while m_s holds the current name, coefficient and row. Add, Modify and
 * Delete change both arrays, rebuild the combo through Refill and write the file at once. Cancel
 * therefore does not undo list changes; it only leaves the choice in the profile as it was.
 */
#include "SelfKSelectDlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

#include "AppGlobals.h"
#include "PageForm.h"
#include "platform/profile.h"
#include "platform/textfile.h"
#include "ui/DialogSupport.h"

using calib::Ctl;
using calib::Find;
using calib::SetField;

namespace {

const char* const kListFile = "cal\\self_k_list.dat";

const calib::CtlSpec kControls[] = {
    {Ctl::Combo, "1208", "", "", 0, 0, 1, 3},
    {Ctl::Label, "", "灯类型:", "Lamp type:", 1, 0},
    {Ctl::Edit, "1174", "", "", 1, 1, 1, 2},
    {Ctl::Label, "", "自吸收系数:", "Coefficient:", 2, 0},
    {Ctl::Edit, "1207", "", "", 2, 1, 1, 2},
    {Ctl::Button, "1017", "增加", "Add", 3, 0},
    {Ctl::Button, "1019", "修改", "Modify", 3, 1},
    {Ctl::Button, "1018", "删除", "Delete", 3, 2},
    {Ctl::Button, "1", "确定", "OK", 4, 1},
    {Ctl::Button, "2", "取消", "Cancel", 4, 2},
};

}  // namespace

CSelfKSelectDlg::CSelfKSelectDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("CSelfKSelectDlg"));
    setWindowTitle(calib::Text("自吸收系数选择", "Self-Absorption Coefficients"));
    auto* grid = new QGridLayout(this);
    calib::BuildControls(this, grid, kControls);
    // Push buttons in a QDialog are auto-default, so without this Enter in a field could press one
    // of them, for instance Add.
    for (QPushButton* b : findChildren<QPushButton*>()) b->setAutoDefault(false);
    Find<QComboBox>(this, "1208")->setMinimumWidth(300);
    // `activated` fires only when the user picks an entry, so the clear() and setCurrentIndex() in
    // Refill do not reach OnSelChange and overwrite the fields.
    connect(Find<QComboBox>(this, "1208"), &QComboBox::activated, this, &CSelfKSelectDlg::OnSelChange);
    connect(Find<QPushButton>(this, "1017"), &QPushButton::clicked, this, &CSelfKSelectDlg::OnAdd);
    connect(Find<QPushButton>(this, "1019"), &QPushButton::clicked, this, &CSelfKSelectDlg::OnModify);
    connect(Find<QPushButton>(this, "1018"), &QPushButton::clicked, this, &CSelfKSelectDlg::OnDelete);
    connect(Find<QPushButton>(this, "1"), &QPushButton::clicked, this, &CSelfKSelectDlg::accept);
    connect(Find<QPushButton>(this, "2"), &QPushButton::clicked, this, &CSelfKSelectDlg::reject);

    // Opening: the list (empty when there is no file yet) and the last choice.
    m_s.Load(OpenAppProfile());
    m_list.Load(AppFile(kListFile));
    Refill(m_s.m_iSele);
    ShowFields();
}

// The coefficient must lie between 0.001 and 1000. If it is refused, neither the name nor the
// coefficient in m_s changes. The name is taken unchecked and may be empty or already in the list.
bool CSelfKSelectDlg::ReadFields() {
    float k = 0;
    if (!orva::TakeFloat(Find<QLineEdit>(this, "1207"), 0.001, 1000, g_bEnglish, &k)) return false;
    m_s.m_fK = k;
    m_s.m_strName = Find<QLineEdit>(this, "1174")->text().toStdString();
    return true;
}

void CSelfKSelectDlg::ShowFields() {
    SetField(this, "1174", m_s.m_strName);
    SetField(this, "1207", platform::FormatC("%g", double(m_s.m_fK)));
}

// A row outside the list, such as 3 in a list of three, leaves the combo with nothing selected.
void CSelfKSelectDlg::Refill(int select) {
    auto* combo = Find<QComboBox>(this, "1208");
    combo->clear();
    for (int i = 0; i < m_list.Size(); ++i) combo->addItem(QString::fromStdString(m_list.ItemText(i)));
    combo->setCurrentIndex(select >= 0 && select < m_list.Size() ? select : -1);
}

void CSelfKSelectDlg::SaveList() { m_list.Save(AppFile(kListFile)); }

void CSelfKSelectDlg::OnSelChange() {
    m_s.m_iSele = Find<QComboBox>(this, "1208")->currentIndex();
    if (m_s.m_iSele < 0 || m_s.m_iSele >= m_list.Size()) return;
    m_s.m_strName = m_list.m_arName[size_t(m_s.m_iSele)];
    m_s.m_fK = m_list.m_arK[size_t(m_s.m_iSele)];
    ShowFields();
}

// Always appends, so adding an existing name gives a second row. Both arrays must grow together,
// because a row is found by the same index in each.
void CSelfKSelectDlg::OnAdd() {
    if (!ReadFields()) return;
    m_list.m_arK.push_back(m_s.m_fK);
    m_list.m_arName.push_back(m_s.m_strName);
    m_s.m_iSele = m_list.Size() - 1;
    Refill(m_s.m_iSele);
    SaveList();
}

void CSelfKSelectDlg::OnModify() {
    if (!ReadFields()) return;
    // The row is read from the combo again. With nothing selected the list and its file stay
    // unchanged, though m_s has already taken over the fields.
    m_s.m_iSele = Find<QComboBox>(this, "1208")->currentIndex();
    if (m_s.m_iSele < 0 || m_s.m_iSele >= m_list.Size()) return;
    m_list.m_arK[size_t(m_s.m_iSele)] = m_s.m_fK;
    m_list.m_arName[size_t(m_s.m_iSele)] = m_s.m_strName;
    Refill(m_s.m_iSele);
    SaveList();
}

void CSelfKSelectDlg::OnDelete() {
    m_s.m_iSele = Find<QComboBox>(this, "1208")->currentIndex();
    if (m_s.m_iSele < 0 || m_s.m_iSele >= m_list.Size()) return;
    m_list.m_arK.erase(m_list.m_arK.begin() + m_s.m_iSele);
    m_list.m_arName.erase(m_list.m_arName.begin() + m_s.m_iSele);
    // The selection stays at the same position or moves to the new last row: deleting row 2 of
    // three selects row 1, and deleting the only row gives -1. The fields keep the deleted entry's
    // values, so Add can bring it back.
    m_s.m_iSele = std::min(std::max(m_s.m_iSele, 0), m_list.Size() - 1);
    Refill(m_s.m_iSele);
    SaveList();
}

// The fields decide, not the selected row: an edited coefficient is returned by K() and saved even
// if it was never added to the list. A refused number keeps the dialog open.
void CSelfKSelectDlg::accept() {
    if (!ReadFields()) return;
    platform::Profile profile = OpenAppProfile();
    m_s.Save(profile);
    QDialog::accept();
}
