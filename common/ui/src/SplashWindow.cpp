#include "ui/SplashWindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

namespace {
bool g_bShowSplash = false;
QPointer<CSplashWindow> g_pSplashWnd;
}  // namespace

void CSplashWindow::EnableSplash(bool enable) { g_bShowSplash = enable; }

CSplashWindow* CSplashWindow::Current() { return g_pSplashWnd.data(); }

void CSplashWindow::ShowSplash(QWidget* mainFrame, const QPixmap& picture, int timeoutMs) {
    if (!g_bShowSplash || g_pSplashWnd || picture.isNull()) return;
    auto* splash = new CSplashWindow(mainFrame, picture, timeoutMs);
    g_pSplashWnd = splash;
    splash->show();
    splash->raise();
    splash->repaint();
}

CSplashWindow::CSplashWindow(QWidget* owner, const QPixmap& picture, int timeoutMs)
    : QWidget(owner, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_Bitmap(picture),
      m_owner(owner) {
    setObjectName(QStringLiteral("CSplashWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setCursor(Qt::ArrowCursor);
    setFixedSize(m_Bitmap.deviceIndependentSize().toSize());
    QRect area;
    if (owner && owner->isVisible()) {
        area = owner->frameGeometry();
    } else {
        QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
        if (screen) area = screen->availableGeometry();
    }
    if (area.isValid()) move(area.center() - rect().center());
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [] { HideSplash(); });
    m_timer.start(std::max(0, timeoutMs));
    qApp->installEventFilter(this);
}

void CSplashWindow::HideSplash() {
    CSplashWindow* splash = g_pSplashWnd.data();
    if (!splash) return;
    g_pSplashWnd = nullptr;
    // Possibly inside the splash's own event filter: gone from the screen and
    // from the filters now, deleted once the event is done.
    qApp->removeEventFilter(splash);
    splash->m_timer.stop();
    splash->hide();
    splash->deleteLater();
    if (splash->m_owner) splash->m_owner->update();
}

bool CSplashWindow::FilterMessage(QEvent* e) {
    if (!g_pSplashWnd || !e) return false;
    switch (e->type()) {
        case QEvent::ShortcutOverride:
            // Claimed for the key press that follows, so that no shortcut of
            // the window beneath fires on the key that ends the splash.
            e->accept();
            return true;
        case QEvent::KeyPress: HideSplash(); return true;
        case QEvent::MouseButtonPress:
        case QEvent::NonClientAreaMouseButtonPress: {
            const Qt::MouseButton b = static_cast<QMouseEvent*>(e)->button();
            if (b != Qt::LeftButton && b != Qt::RightButton && b != Qt::MiddleButton) return false;
            HideSplash();
            return true;
        }
        default: return false;
    }
}

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void* addr);
#endif

bool CSplashWindow::eventFilter(QObject*, QEvent* e) {
#if defined(__SANITIZE_THREAD__)
    // As an application filter this sees an event a worker posted through the
    // event bridge before the receiver's own filter tells ThreadSanitizer of
    // Qt's hand-off (Qt's locks are invisible to it): tell it here as well.
    __tsan_acquire(e);
#endif
    return FilterMessage(e);
}

void CSplashWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawPixmap(0, 0, m_Bitmap);
}
