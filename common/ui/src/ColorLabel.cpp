/*
 * A text label with its own colours and font that can flash and can act as a link. The setters
 * return the label, so calls can be chained, and the font setters all edit m_lf and pass it to Qt
 * through RebuildFont. One timer drives the flash by toggling m_iPhase, from which the paint code
 * works out what to show. A left click in link mode turns the text into a URL and gives it to the
 * installed opener or, with none, to the desktop.
 */
#include "ui/ColorLabel.h"

#include <QDesktopServices>
#include <QDir>
#include <QMouseEvent>
#include <QPainter>

#include "ui/DrawText.h"

namespace {
// A function-local static is built on first use, so the opener can be set whatever the order in
// which other static objects are initialised.
CColorLabel::Opener& InstalledOpener() {
    static CColorLabel::Opener opener;
    return opener;
}
}  // namespace

// Hands back the previous opener so the caller can restore it later; an empty one brings back the
// desktop's handling.
CColorLabel::Opener CColorLabel::SetOpener(Opener opener) {
    Opener previous = std::move(InstalledOpener());
    InstalledOpener() = std::move(opener);
    return previous;
}

QUrl CColorLabel::LinkTarget(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return {};
    // A bare mail address names a mail, not a web page of that host.
    if (t.contains('@') && !t.contains('/') && !t.contains(':')) return QUrl(QStringLiteral("mailto:") + t);
    // Qt adds a web scheme to a bare host name, while the name of a file that exists in the
    // current directory becomes a file URL.
    return QUrl::fromUserInput(t, QDir::currentPath());
}

CColorLabel::CColorLabel(QWidget* parent) : CColorLabel(QString(), parent) {}

CColorLabel::CColorLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent),
      m_crText(palette().color(QPalette::WindowText)),
      m_crBk(palette().color(QPalette::Button)),
      m_crFlash(255, 0, 0),
      m_lf(orva::DefaultGuiFont()) {
    setFont(m_lf);
    m_timer.setInterval(500);
    connect(&m_timer, &QTimer::timeout, this, &CColorLabel::OnTimer);
}

CColorLabel& CColorLabel::SetTextColor(const QColor& colour) {
    m_crText = colour;
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, colour);
    setPalette(pal);
    repaint();
    return *this;
}

CColorLabel& CColorLabel::SetBkColor(const QColor& colour) {
    m_crBk = colour;
    return *this;
}

CColorLabel& CColorLabel::SetFontUnderline(bool on) {
    m_lf.setUnderline(on);
    RebuildFont();
    return *this;
}

CColorLabel& CColorLabel::SetFontSize(int size) {
    // A size of zero or less keeps the current size.
    if (size > 0) m_lf.setPixelSize(size);
    RebuildFont();
    return *this;
}

CColorLabel& CColorLabel::SetFontBold(bool bold) {
    m_lf.setWeight(bold ? QFont::Bold : QFont::Normal);
    RebuildFont();
    return *this;
}

void CColorLabel::RebuildFont() {
    setFont(m_lf);
    repaint();
}

CColorLabel& CColorLabel::SetLink(bool on) {
    m_bLink = on;
    return *this;
}

CColorLabel& CColorLabel::SetLinkCursor(const QCursor& cursor) {
    setCursor(cursor);
    m_bLinkCursor = true;
    return *this;
}

CColorLabel& CColorLabel::FlashText(bool on) {
    // Both kinds of flash share one timer and one mode, so starting one ends the other, and
    // switching either off stops whichever is running.
    StopFlash();
    if (on) StartFlash(kFlashText);
    return *this;
}

CColorLabel& CColorLabel::FlashBackground(bool on) {
    StopFlash();
    if (on) StartFlash(kFlashBackground);
    return *this;
}

CColorLabel& CColorLabel::SetFlashColor(const QColor& colour) {
    m_crFlash = colour;
    return *this;
}

void CColorLabel::StartFlash(int mode) {
    // Phase 0 is the first half of the cycle: a background flash shows m_crFlash at once, m_crBk
    // after 500 ms, and repeats every second.
    m_iPhase = 0;
    m_bFlash = true;
    m_iFlashMode = mode;
    m_timer.start();
    update();
}

void CColorLabel::StopFlash() {
    if (!m_bFlash) return;
    m_timer.stop();
    m_bFlash = false;
    m_iPhase = 0;
    update();
}

void CColorLabel::OnTimer() {
    if (!m_bFlash) return;
    m_iPhase ^= 1;
    update();
}

QColor CColorLabel::ShownBackground() const {
    return m_bFlash && m_iFlashMode == kFlashBackground && m_iPhase == 0 ? m_crFlash : m_crBk;
}

void CColorLabel::paintEvent(QPaintEvent* e) {
    {
        // This painter sits in its own block because it must end before QLabel opens another on
        // the same widget; the text then goes over the fill.
        QPainter p(this);
        p.fillRect(rect(), ShownBackground());
    }
    if (IsTextShown()) QLabel::paintEvent(e);
}

void CColorLabel::mousePressEvent(QMouseEvent* e) {
    if (m_bLink && e->button() == Qt::LeftButton) {
        const QUrl url = LinkTarget(text());
        // A failed open is not reported: the label stays as it was.
        if (url.isValid()) {
            const Opener& opener = InstalledOpener();
            if (opener)
                opener(url);
            else
                QDesktopServices::openUrl(url);
        }
    }
    QLabel::mousePressEvent(e);
}
