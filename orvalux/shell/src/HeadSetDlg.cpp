/*
 * Lets the user pick the sensitivity range and the colour mode. The constructor builds the
 * controls, InitDialog fills them once, and accept leaves the chosen indexes in m_iBin and m_iMode
 * for the caller, without writing them to the profile or the engine.
 */
#include "HeadSetDlg.h"

#include <QComboBox>
#include <QFormLayout>
#include <QVBoxLayout>

#include "AppGlobals.h"
#include "FrameSettings.h"
#include "OkCancel.h"
#include "SpecEngine.h"
#include "platform/profile.h"
#include "ui/UiLanguage.h"

using orva::UiText;

CHeadSetDlg::CHeadSetDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("CHeadSetDlg"));
    setWindowTitle(UiText("测试设置", "Head Settings"));
    const platform::Profile p = OpenAppProfile();
    m_iBin = p.GetInt("SET_ORVA_TR", "BIN", 0);
    m_iMode = p.GetInt("SET_ORVA_TR", "MODE", 0);
    m_pRange = new QComboBox(this);
    m_pRange->setObjectName(QStringLiteral("1130"));
    m_pMode = new QComboBox(this);
    m_pMode->setObjectName(QStringLiteral("1198"));
    m_pMode->addItem(UiText("快速测试", "Fast test"));
    m_pMode->addItem(UiText("精确测试", "Precise test"));
    auto* form = new QFormLayout;
    form->addRow(UiText("灵敏度档位:", "Sensitivity range:"), m_pRange);
    form->addRow(UiText("颜色模式:", "Colour mode:"), m_pMode);
    auto* top = new QVBoxLayout(this);
    top->addLayout(form);
    top->addWidget(MakeOkCancel(this));
}

void CHeadSetDlg::InitDialog() {
    // Runs once per dialog: a second pass would add the range names again and undo the user's
    // choice.
    if (m_bInitDone) return;
    m_bInitDone = true;
    for (const std::string& name : SensitivityRangeNames(g_SpecEngine.m_iBinMode, g_bEnglish))
        m_pRange->addItem(QString::fromStdString(name));
    // The engine's current range replaces the one read from the profile; the mode keeps its
    // profile value.
    m_iBin = g_SpecEngine.m_iBin;
    // An index outside the list selects nothing (-1).
    m_pRange->setCurrentIndex(m_iBin >= 0 && m_iBin < m_pRange->count() ? m_iBin : -1);
    m_pMode->setCurrentIndex(m_iMode >= 0 && m_iMode < m_pMode->count() ? m_iMode : -1);
}

void CHeadSetDlg::showEvent(QShowEvent* e) {
    InitDialog();
    QDialog::showEvent(e);
}

void CHeadSetDlg::accept() {
    // Without this, accepting a dialog that was never shown would read an empty range list and
    // return -1.
    InitDialog();
    m_iBin = m_pRange->currentIndex();
    m_iMode = m_pMode->currentIndex();
    QDialog::accept();
}
