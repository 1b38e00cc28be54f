#pragma once
// The start-up picture over the main window: gone at its time-out or at the
// first key or mouse button pressed anywhere in the program (that press goes
// no further). User-interface thread only.
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace talvex {

class CSplashWindow : public QWidget {
    Q_OBJECT
public:
    // Whether a splash may be shown at all (off until enabled).
    static void EnableSplash(bool enable);
    // Shows the picture centred over the main frame for timeoutMs, unless
    // splashes are off or one is shown already.
    static void ShowSplash(QWidget* mainFrame, const QPixmap& picture, int timeoutMs);
    // With a splash shown: a key or mouse-button press hides it and is taken.
    static bool FilterMessage(QEvent* e);
    static void HideSplash();
    static CSplashWindow* Current();

protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    CSplashWindow(const QPixmap& picture, int timeoutMs);
    QPixmap m_Bitmap;
    QTimer m_timer;
};

}  // namespace talvex
