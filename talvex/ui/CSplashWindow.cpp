/*
 * Shows a picture in a frameless window on top and closes it on a timer or at the first key or
 * button press. ShowSplash creates the window and keeps it in a guarded pointer; closing makes the
 * window delete itself, and the pointer then turns null by itself. The other static functions test
 * that pointer, so they may be called with no splash present.
 */
#include "CSplashWindow.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QScreen>

namespace talvex {
namespace {
bool g_enabled = false;
QPointer<CSplashWindow> g_current;
}  // namespace

void CSplashWindow::EnableSplash(bool enable) { g_enabled = enable; }

CSplashWindow* CSplashWindow::Current() { return g_current.data(); }

CSplashWindow::CSplashWindow(const QPixmap& picture, int timeoutMs)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_Bitmap(picture) {
    setObjectName("CSplashWindow");
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(picture.size());
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &CSplashWindow::close);
    m_timer.start(timeoutMs);
    // A filter on the application sees the events of every object, not just this window's; Qt
    // drops it when the window is destroyed.
    qApp->installEventFilter(this);
}

void CSplashWindow::ShowSplash(QWidget* mainFrame, const QPixmap& picture, int timeoutMs) {
    if (!g_enabled || g_current || picture.isNull()) return;
    auto* w = new CSplashWindow(picture, timeoutMs);
    // A frame not yet visible is no guide to position, so the free area of the primary screen
    // serves, and a fixed rectangle if there is no screen.
    const QRect over = mainFrame && mainFrame->isVisible() ? mainFrame->frameGeometry()
                       : QApplication::primaryScreen()   ? QApplication::primaryScreen()->availableGeometry()
                                                         : QRect(0, 0, 800, 600);
    w->move(over.center() - w->rect().center());
    g_current = w;
    w->show();
}

bool CSplashWindow::FilterMessage(QEvent* e) {
    if (!g_current) return false;
    switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::NonClientAreaMouseButtonPress:
            HideSplash();
            // True stops the event, so the press that dismisses the picture does not also work a
            // control beneath it.
            return true;
        default:
            return false;
    }
}

void CSplashWindow::HideSplash() {
    if (g_current) g_current->close();
}

bool CSplashWindow::eventFilter(QObject*, QEvent* e) { return FilterMessage(e); }

void CSplashWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawPixmap(0, 0, m_Bitmap);
}

}  // namespace talvex
