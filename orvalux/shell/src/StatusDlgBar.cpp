/*
 * Builds the status tool bar, a caption and a bold label that starts with the "please wait" text;
 * it can dock only at the top or bottom of the window.
 */
#include "StatusDlgBar.h"

#include <QLabel>

#include "ui/ColorLabel.h"
#include "ui/UiLanguage.h"

using orva::UiText;

CStatusDlgBar::CStatusDlgBar(QWidget* parent) : QToolBar(parent) {
    setObjectName(QStringLiteral("107"));
    setWindowTitle(UiText("状态", "Status"));
    setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);
    addWidget(new QLabel(UiText("状态:", "Status:"), this));
    m_pLabel = new CColorLabel(UiText("正在测试请等待...", "Testing, please wait..."), this);
    m_pLabel->setObjectName(QStringLiteral("1007"));
    m_pLabel->setMinimumWidth(360);
    m_pLabel->SetFontSize(16).SetFontBold(true);
    addWidget(m_pLabel);
}
