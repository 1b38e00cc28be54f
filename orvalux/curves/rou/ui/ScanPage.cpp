// The scan pages' shared behaviour.
#include "ScanPage.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>

#include "AppGlobals.h"
#include "RouScanner.h"
#include "SpecEngine.h"

// Sets up a page on its first showing and guards it while Busy() is true. Each show puts the
// page's event filter on the top-level window, where Close and Esc are swallowed during work; the
// page's own close is refused likewise. The first picture is queued once, so it runs after the
// show event has returned. The label helpers serve the derived pages.
void CScanPage::showEvent(QShowEvent* e) {
    CPropertyPage::showEvent(e);
    if (QWidget* top = window(); top != this) top->installEventFilter(this);
    if (m_bShown) return;
    m_bShown = true;
    QMetaObject::invokeMethod(this, [this] { FirstDraw(); }, Qt::QueuedConnection);
}

bool CScanPage::eventFilter(QObject* watched, QEvent* e) {
    // The filter stays installed when idle; events then pass on to the base class.
    if (Busy() && watched == window()) {
        if (e->type() == QEvent::Close) {
            e->ignore();
            return true;
        }
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) return true;
    }
    return CPropertyPage::eventFilter(watched, e);
}

void CScanPage::closeEvent(QCloseEvent* e) {
    if (Busy()) e->ignore();
    else CPropertyPage::closeEvent(e);
}

QString CScanPage::Tr(const char* zh, const char* en) { return QString::fromUtf8(g_bEnglish ? en : zh); }

QLabel* CScanPage::LinkLabel(const char* id, const QString& text, std::function<void()> onClick) {
    // The text is escaped because the label holds markup, where a "<" would otherwise start a tag.
    auto* l = Named(
        new QLabel(QStringLiteral("<a href=\"go\" style=\"color: rgb(0,0,255);\">%1</a>").arg(text.toHtmlEscaped()), this),
        id);
    l->setCursor(Qt::PointingHandCursor);
    connect(l, &QLabel::linkActivated, this, [fn = std::move(onClick)] { fn(); });
    return l;
}

QLabel* CScanPage::RangeLabel(const CSpecEngine& e) {
    // A lower limit under 1 ms gets two decimals, as 0.05 would otherwise print as 0.
    const QString text = e.m_fIntTimeMin >= 1
                             ? QString::asprintf(g_bEnglish ? "Inegral T(%.0f-%.0fms)" : "积分时间(%.0f-%.0fms)",
                                                 e.m_fIntTimeMin, e.m_fIntTimeMax)
                             : QString::asprintf(g_bEnglish ? "Inegral T(%.2f-%.0fms)" : "积分时间(%.2f-%.0fms)",
                                                 e.m_fIntTimeMin, e.m_fIntTimeMax);
    return Named(new QLabel(text, this), "1094");
}

void CScanPage::ShowPeak(QLabel* label, float peak, int maxAD, bool fullIsWeak) {
    bool strong = false;
    label->setText(QString::fromStdString(PeakText(peak, maxAD, &strong)));
    // PeakText calls a full-scale peak strong, so it is reset here for callers that treat
    // saturation as bad: 4095 with maxAD 4096 turns red.
    if (fullIsWeak && peak >= static_cast<float>(maxAD - 1)) strong = false;
    label->setStyleSheet(strong ? "color: rgb(0,0,255); text-decoration: underline;"
                                : "color: rgb(255,0,0); text-decoration: underline;");
}
