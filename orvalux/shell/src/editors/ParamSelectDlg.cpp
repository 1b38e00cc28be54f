/*
 * Lets the user pick one entry from a list of titles and hands back its zero-based position. The
 * combo box keeps the order of the titles, so m_iSel, set in accept(), indexes the caller's own
 * vector.
 */
#include "editors/ParamSelectDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "editors/EditorSupport.h"
#include "ui/UiLanguage.h"

using orva::UiText;

CParamSelectDlg::CParamSelectDlg(const std::vector<std::string>& titles, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("CParamSelectDlg"));
    setWindowTitle(UiText("参数", "Parameter"));
    m_pCombo = new QComboBox(this);
    m_pCombo->setObjectName(QStringLiteral("1170"));
    for (const std::string& t : titles) m_pCombo->addItem(QString::fromStdString(t));
    // With no titles the index is -1, and accept() then passes -1 on in m_iSel.
    m_pCombo->setCurrentIndex(titles.empty() ? -1 : 0);
    auto* top = new QVBoxLayout(this);
    top->addWidget(new QLabel(UiText("请选择参数:", "Select a parameter:"), this));
    top->addWidget(m_pCombo);
    top->addWidget(editors::MakeButtonRow(this, {{"1", "确定(&O)", "&OK"}, {"2", "取消(&C)", "&Cancel"}}));
}

void CParamSelectDlg::accept() {
    m_iSel = m_pCombo->currentIndex();
    QDialog::accept();
}
