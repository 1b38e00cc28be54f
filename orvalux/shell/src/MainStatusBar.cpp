/*
 * Builds the main window's status bar from labels named after their numeric ids, so a pane can be
 * found again by number. The constructor adds the panes from left to right and then calls
 * UpdatePanes, which copies the calibration and instrument numbers out of g_SpecEngine. Those
 * texts stay as they are until UpdatePanes runs again. The logo pane is apart from this and is
 * added on request, at most once.
 */
#include "MainStatusBar.h"

#include <QFontMetrics>
#include <QLabel>

#include "AppGlobals.h"
#include "SpecEngine.h"
#include "platform/textfile.h"
#include "ui/DrawText.h"
#include "ui/UiLanguage.h"

using orva::UiText;

CMainStatusBar::CMainStatusBar(QWidget* parent) : QStatusBar(parent) {
    setObjectName(QStringLiteral("StatusBar"));
    AddPane(0, UiText("就绪", "Ready"), false);
    QLabel* cal = AddPane(59144, QStringLiteral("--CAL:000--"), true);
    // Measured on a three-digit number plus 12 pixels, so the pane does not change width from one
    // number to the next.
    cal->setMinimumWidth(cal->fontMetrics().horizontalAdvance(cal->text()) + 12);
    QLabel* sn = AddPane(59143, QString(), true);
    // The width of the instrument-number pane is that of its resource text.
    sn->setMinimumWidth(sn->fontMetrics().horizontalAdvance(QStringLiteral("-SN.:607001-128--SN.:607001-128-")));
    // Qt does not tell the state of the lock keys: their panes show their
    // names, greyed.
    AddPane(59137, UiText("大写", "CAP"), true)->setEnabled(false);
    AddPane(59138, UiText("数字", "NUM"), true)->setEnabled(false);
    AddPane(59139, UiText("滚动", "SCRL"), true)->setEnabled(false);
    UpdatePanes();
}

// The status bar owns the label. Permanent panes gather at the right and temporary messages do not
// cover them; the others sit at the left and take the spare width.
QLabel* CMainStatusBar::AddPane(int indicator, const QString& text, bool permanent) {
    auto* pane = new QLabel(text, this);
    pane->setObjectName(QString::number(indicator));
    pane->setFrameStyle(QFrame::Panel | QFrame::Raised);  // popped out
    pane->setAlignment(Qt::AlignCenter);
    if (permanent)
        addPermanentWidget(pane);
    else
        addWidget(pane, 1);
    return pane;
}

// Needs the panes of the constructor, since both are looked up by name. The number is padded to
// three digits: 7 shows as --CAL:007--.
void CMainStatusBar::UpdatePanes() {
    Pane(59144)->setText(QString::fromStdString(platform::FormatC("--CAL:%03d--", g_SpecEngine.m_iListCalSele)));
    Pane(59143)->setText(QString::fromStdString(platform::FormatC(" SN.:%s ", g_SpecEngine.m_strSN.c_str())));
}

bool CMainStatusBar::AddLogoPane() {
    if (m_pLogo) return false;
    const bool english = orva::UiEnglish() != 0;
    m_pLogo = new QLabel(english ? QStringLiteral("OSTRELIN") : QStringLiteral("澄栖光电 OSTRELIN"), this);
    m_pLogo->setObjectName(QStringLiteral("59142"));
    m_pLogo->setProperty("controlId", english ? 80 : 150);
    QFont font = orva::PinnedFont(QStringLiteral("Arial"), 17, 700);
    font.setItalic(true);
    m_pLogo->setFont(font);
    m_pLogo->setFixedWidth(english ? 80 : 150);
    m_pLogo->setFrameStyle(QFrame::NoFrame);
    // Position 0 puts the logo to the left of the ready pane.
    insertWidget(0, m_pLogo);
    return true;
}

QLabel* CMainStatusBar::Pane(int indicator) const { return findChild<QLabel*>(QString::number(indicator)); }
