/*
 * Shows and edits the document's integration time, automatic mode and average count in a toolbar.
 * Update carries one value from the document to its control, and the three slots carry user input
 * back at once, without an apply step. The controls are locked while a test runs, so the state has
 * to be refreshed through Update when testing starts or ends.
 */
#include "IntegrationBar.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include "AppGlobals.h"
#include "VesmarDoc.h"
#include "platform/textfile.h"
#include "ui/UiLanguage.h"

using orva::UiText;

CIntegrationBar::CIntegrationBar(CVesmarDoc& doc, QWidget* parent) : QToolBar(parent), m_doc(doc) {
    setObjectName(QStringLiteral("105"));
    setWindowTitle(UiText("积分时间", "Integration"));
    setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);
    addWidget(new QLabel(UiText("积分时间(ms):", "Integration time (ms):"), this));
    m_pTime = new QLineEdit(this);
    m_pTime->setObjectName(QStringLiteral("1001"));
    m_pTime->setFixedWidth(70);
    addWidget(m_pTime);
    m_pAuto = new QCheckBox(UiText("自动积分", "Auto integration"), this);
    m_pAuto->setObjectName(QStringLiteral("1002"));
    addWidget(m_pAuto);
    addWidget(new QLabel(UiText(" 平均:", " Average:"), this));
    m_pAverage = new QLineEdit(this);
    m_pAverage->setObjectName(QStringLiteral("1003"));
    m_pAverage->setFixedWidth(40);
    addWidget(m_pAverage);
    connect(m_pAuto, &QCheckBox::clicked, this, &CIntegrationBar::OnAutoClicked);
    connect(m_pTime, &QLineEdit::textChanged, this, &CIntegrationBar::OnTimeChanged);
    connect(m_pAverage, &QLineEdit::textChanged, this, &CIntegrationBar::OnAverageChanged);
    // The signals are already connected, so text set here also passes through the slots into the
    // document.
    UpdateAll();
}

// The item is 0 for the time, 1 for the automatic mode and 2 for the average; other numbers do
// nothing.
void CIntegrationBar::Update(int item) {
    const bool idle = g_bTesting == 0;
    switch (item) {
        case 0:
            // The minimum of 5 ms is put into the document itself, not just shown: a stored 3
            // becomes 5.
            if (m_doc.m_fSetIntTime < 5.0f) m_doc.m_fSetIntTime = 5.0f;
            m_pTime->setText(QString::fromStdString(platform::FormatC("%.0f", m_doc.m_fSetIntTime)));
            // The time can be typed only when automatic mode is off and no test runs.
            m_pTime->setEnabled(!m_doc.m_bAutoTime && idle);
            break;
        case 1:
            m_pAuto->setChecked(m_doc.m_bAutoTime != 0);
            m_pAuto->setEnabled(idle);
            break;
        case 2:
            m_pAverage->setText(QString::number(m_doc.m_nAvg));
            m_pAverage->setEnabled(idle);
            break;
        default: break;
    }
}

void CIntegrationBar::UpdateAll() {
    for (int i = 0; i < 3; ++i) Update(i);
}

void CIntegrationBar::OnAutoClicked() {
    // The document's flag is flipped and the box then set from it. setChecked does not emit
    // clicked, so this slot is not entered again.
    m_doc.m_bAutoTime = m_doc.m_bAutoTime ? 0 : 1;
    m_pAuto->setChecked(m_doc.m_bAutoTime != 0);
    m_pTime->setEnabled(!m_doc.m_bAutoTime);
}

// As the C library converts them: what is not a number counts as 0.
void CIntegrationBar::OnTimeChanged(const QString& text) {
    float v = 0;
    if (platform::ScanC(text.toStdString().c_str(), "%f", &v) != 1) v = 0;
    // Each keystroke is stored unchecked: typing 120 stores 1, 12 and 120. The minimum is applied
    // at the next Update(0), so it does not disturb typing.
    m_doc.m_fSetIntTime = v;
}

void CIntegrationBar::OnAverageChanged(const QString& text) {
    int v = 0;
    if (platform::ScanC(text.toStdString().c_str(), "%d", &v) != 1) v = 0;
    m_doc.m_nAvg = v;
}
