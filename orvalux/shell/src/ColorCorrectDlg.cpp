/*
 * Asks whether the chromaticity correction is used and offers a button to edit its data. The
 * answer travels in m_iChoice: 0 checks "Use", any other value checks "Do not use", and OK writes
 * back 0 or 1. Cancel leaves m_iChoice as it was, while the edit button acts at once, whichever
 * way the dialog is closed.
 */
#include "ColorCorrectDlg.h"

#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "OkCancel.h"
#include "TintShift.h"
#include "ui/UiLanguage.h"

using orva::UiText;

CColorCorrectDlg::CColorCorrectDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("CColorCorrectDlg"));
    setWindowTitle(UiText("色校正", "Chromaticity Correction"));
    m_pUse = new QRadioButton(UiText("使用", "Use"), this);
    m_pUse->setObjectName(QStringLiteral("1113"));
    m_pNotUse = new QRadioButton(UiText("不使用", "Do not use"), this);
    m_pNotUse->setObjectName(QStringLiteral("1114"));
    auto* edit = new QPushButton(UiText("编辑色校正数据...", "Edit correction data..."), this);
    edit->setObjectName(QStringLiteral("1251"));
    // Keeps Enter from pressing this button when it has the focus; without it a push button in a
    // dialog is auto-default.
    edit->setAutoDefault(false);
    connect(edit, &QPushButton::clicked, this, [] { CXY_EditDlg(); });
    auto* top = new QVBoxLayout(this);
    top->addWidget(m_pUse);
    top->addWidget(m_pNotUse);
    top->addWidget(edit);
    top->addWidget(MakeOkCancel(this));
}

void CColorCorrectDlg::InitDialog() {
    // Fills the radios once only, so showing the dialog again does not overwrite what the operator
    // has picked meanwhile.
    if (m_bInitDone) return;
    m_bInitDone = true;
    (m_iChoice == 0 ? m_pUse : m_pNotUse)->setChecked(true);
}

void CColorCorrectDlg::showEvent(QShowEvent* e) {
    InitDialog();
    QDialog::showEvent(e);
}

void CColorCorrectDlg::accept() {
    // OK may come before the dialog was ever shown, when neither radio is checked yet. Without
    // this call an m_iChoice of 0 would then read back as 1.
    InitDialog();
    m_iChoice = m_pUse->isChecked() ? 0 : 1;
    QDialog::accept();
}
