#pragma once
// The start-up picture over the main window. It ends at its time-out, at the
// first key or mouse button pressed anywhere in the program (that press goes
// no further), or with the main window. User-interface thread only.
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class CSplashWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDefaultTimeoutMs = 1750;

    // Whether a splash may be shown at all (off until enabled).
    static void EnableSplash(bool enable);
    // Shows `picture` centred over the main frame (or on the screen while the
    // frame is not visible yet) for `timeoutMs`, unless splashes are disabled,
    // one is shown already or there is no picture.
    static void ShowSplash(QWidget* mainFrame, const QPixmap& picture, int timeoutMs = kDefaultTimeoutMs);
    // With a splash shown: a key or mouse-button press hides it and is taken
    // (true); everything else passes (false). The splash filters the
    // program's events through this while it is shown.
    static bool FilterMessage(QEvent* e);
    static void HideSplash();
    // The splash on screen, or null.
    static CSplashWindow* Current();

    const QPixmap& Picture() const { return m_Bitmap; }
    const QTimer& Timer() const { return m_timer; }

protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    CSplashWindow(QWidget* owner, const QPixmap& picture, int timeoutMs);

    QPixmap m_Bitmap;
    QTimer m_timer;
    QPointer<QWidget> m_owner;
};
