/*
 * Shows a single notice window centred over a parent, with a text that any thread may set. The
 * text is guarded by g_textLock, while the window pointer belongs to the user-interface thread, so
 * showing and hiding are handed over through RunOnUiThread. SetInfoText only stores the text; the
 * window reads it whenever it paints.
 */
#include "ui/InfoWnd.h"

#include <QPainter>
#include <QPointer>

#include <mutex>

#include "ui/DrawText.h"
#include "ui/UiLanguage.h"
#include "ui/UiThread.h"

namespace {
std::mutex g_textLock;
QString g_strInfoText;          // under g_textLock
QPointer<CInfoWnd> g_pInfoWnd;  // user-interface thread only

void ShowNow(QWidget* parent) {
    // While a notice is up, another request is ignored, even for a different parent.
    if (g_pInfoWnd || !parent) return;
    auto* wnd = new CInfoWnd(parent);
    g_pInfoWnd = wnd;
    wnd->show();
    wnd->raise();
    // Paints at once instead of waiting for the event loop, so the notice appears even if this
    // thread goes straight into long work.
    wnd->repaint();
}

void HideNow() {
    if (!g_pInfoWnd) return;
    // The parent is fetched before the delete, which also clears g_pInfoWnd; its repaint then
    // removes what the notice covered.
    QPointer<QWidget> parent = g_pInfoWnd->parentWidget();
    delete g_pInfoWnd.data();
    if (parent) parent->repaint();
}
}  // namespace

CInfoWnd::CInfoWnd(QWidget* parent) : QWidget(parent), m_strCaption(orva::UiText("信息", "Information")) {
    setObjectName(QStringLiteral("111"));
    setCursor(Qt::ArrowCursor);
    // The parent must not be null, which ShowNow checks. Child positions are relative to the
    // parent, so its own rectangle is the one to centre in.
    const QRect client = parent->rect();
    setGeometry(client.left() + client.width() / 2 - kWidth / 2, client.top() + client.height() / 2 - kHeight / 2,
                kWidth, kHeight);
}

// What remains inside a one-pixel frame below the caption bar.
QRect CInfoWnd::ClientArea() const { return QRect(1, 1 + kCaptionHeight, kWidth - 2, kHeight - 2 - kCaptionHeight); }

void CInfoWnd::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QFont font = orva::DefaultGuiFont();
    p.setFont(font);
    // Frame and caption bar.
    p.fillRect(rect(), QColor(128, 128, 128));
    const QRect caption(1, 1, kWidth - 2, kCaptionHeight);
    p.fillRect(caption, QColor(0, 0, 128));
    QFont bold = font;
    bold.setBold(true);
    p.setFont(bold);
    p.setPen(Qt::white);
    p.drawText(caption.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter, m_strCaption);
    // The notice, centred a third of the way down.
    const QRect client = ClientArea();
    p.fillRect(client, QColor(192, 192, 192));
    p.setFont(font);
    p.setPen(Qt::black);
    orva::TextAt(p, client.left() + client.width() / 2, client.top() + client.height() / 3, GetInfoText(),
                 orva::TextAlign::Center);
}

// The stored text never shares its buffer with a caller's string: the
// threads that set and read it meet only under the lock.
void SetInfoText(const QString& text) {
    QString own(text.constData(), text.size());
    std::lock_guard<std::mutex> l(g_textLock);
    // `own` was declared before the lock, so the old text it now holds is freed after the lock is
    // released.
    g_strInfoText.swap(own);
}

QString GetInfoText() {
    std::lock_guard<std::mutex> l(g_textLock);
    return QString(g_strInfoText.constData(), g_strInfoText.size());
}

void ShowInfoWnd(QWidget* parent) {
    if (!parent) return;
    // The parent is also the context object, so a queued show is dropped if the parent is
    // destroyed first.
    orva::RunOnUiThread(parent, [parent] { ShowNow(parent); });
}

void HideInfoWnd() {
    // No context is needed: HideNow does nothing when the window is already gone.
    orva::RunOnUiThread(nullptr, [] { HideNow(); });
}

// Null when no notice is up; call it on the user-interface thread only.
CInfoWnd* GetInfoWnd() { return g_pInfoWnd.data(); }
