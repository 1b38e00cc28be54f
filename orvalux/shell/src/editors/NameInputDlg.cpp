/*
 * Asks for a single name in a small modal dialog. accept() passes the edit through TakeText with
 * the kMaxLength limit and writes m_strName only when that succeeds, so the caller reads m_strName
 * after the dialog was accepted.
 */
#include "editors/NameInputDlg.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "AppGlobals.h"
#include "editors/EditorSupport.h"
#include "ui/DialogSupport.h"
#include "ui/UiLanguage.h"

using orva::UiText;

CNameInputDlg::CNameInputDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("CNameInputDlg"));
    setWindowTitle(UiText("输入", "Input"));
    m_pEdit = new QLineEdit(QString::fromStdString(m_strName), this);
    m_pEdit->setObjectName(QStringLiteral("1174"));
    auto* top = new QVBoxLayout(this);
    top->addWidget(new QLabel(UiText("输入名称:", "Name:"), this));
    top->addWidget(m_pEdit);
    top->addWidget(editors::MakeButtonRow(this, {{"1", "确定(&O)", "&OK"}, {"2", "取消(&C)", "&Cancel"}}));
}

void CNameInputDlg::accept() {
    std::string name;
    // A refused text returns before QDialog::accept(), so the dialog stays open and m_strName
    // keeps its old value.
    if (!orva::TakeText(m_pEdit, kMaxLength, g_bEnglish, &name)) return;
    m_strName = name;
    QDialog::accept();
}
