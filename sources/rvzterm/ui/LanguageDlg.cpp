/*
 * Builds the first-start dialog from pairs of radio buttons and gives each answer as 0 or 1. The
 * constructor makes one pair for the language and, where the variant offers a model choice, a
 * second pair for the instrument. Only the second button of a pair is kept, and the getters read
 * its state directly, so the answer lives in the widgets and nowhere else.
 */
#include "LanguageDlg.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "TermText.h"

using rvzterm::T;

namespace {

// A group of two radio buttons, the first one checked.
QRadioButton* Pair(QWidget* parent, QVBoxLayout* lay, const QString& title, const char* id0, const QString& text0,
                   const char* id1, const QString& text1) {
    auto* box = new QGroupBox(title, parent);
    auto* bl = new QHBoxLayout(box);
    auto* first = new QRadioButton(text0, box);
    first->setObjectName(id0);
    first->setChecked(true);
    auto* second = new QRadioButton(text1, box);
    second->setObjectName(id1);
    // The group keeps one of the two checked, so an unchecked second button means the first is
    // chosen; the caller needs no pointer to the first.
    auto* group = new QButtonGroup(box);
    group->addButton(first);
    group->addButton(second);
    bl->addWidget(first);
    bl->addWidget(second);
    lay->addWidget(box);
    return second;
}

}  // namespace

CLanguageDlg::CLanguageDlg(const rvzterm::TermVariant& variant, QWidget* parent) : QDialog(parent) {
    setObjectName("132");
    const bool choice = variant.hasModelChoice;
    setWindowTitle(choice ? T("选择", "Select") : T("选择语言", "Select language"));
    auto* lay = new QVBoxLayout(this);
    m_pEnglish = Pair(this, lay, choice ? T("语言", "Language") : T("选择", "Select"), "1019", T("中文版", "Chinese"),
                      "1020", T("英文版", "English"));
    if (choice) m_pOther = Pair(this, lay, T("仪器选择", "Instrument"), "1090", "RVZ1010M", "1091", T("其他", "Other"));
    auto* row = new QHBoxLayout;
    auto* ok = new QPushButton(T("确定(&O)", "&OK"), this);
    ok->setObjectName("1");
    ok->setDefault(true);
    auto* cancel = new QPushButton(choice ? T("取消(&C)", "&Cancel") : T("取消(&O)", "Cancel"), this);
    cancel->setObjectName("2");
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    lay->addLayout(row);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

int CLanguageDlg::English() const { return m_pEnglish->isChecked() ? 1 : 0; }
// m_pOther stays null when the variant has no model choice, and the answer is then 0, the
// RVZ1010M.
int CLanguageDlg::OtherModel() const { return m_pOther && m_pOther->isChecked() ? 1 : 0; }
