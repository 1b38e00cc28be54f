#pragma once
// The information window: a short notice ("Please waiting...") that a dialog
// puts over itself while it works. At most one exists. It is reached through
// the free functions below, which any thread may call: the window itself is
// created, painted and destroyed on the user-interface thread only (a call
// from a worker is queued there, in the order of the calls, and never waits).
#include <QString>
#include <QWidget>

class CInfoWnd : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 300, kHeight = 150, kCaptionHeight = 18;
    explicit CInfoWnd(QWidget* parent);
    // The area below the caption bar.
    QRect ClientArea() const;
    QString Caption() const { return m_strCaption; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_strCaption;
};

// Stores the text the window paints; a window already shown keeps what it
// painted until it is next repainted.
void SetInfoText(const QString& text);
QString GetInfoText();
// Shows the window centred over the parent's client area, unless one is shown
// already (which then stays as it is). Without a parent nothing is shown. A
// parent destroyed before a queued call runs drops the call.
void ShowInfoWnd(QWidget* parent);
// Destroys the window, if any, and repaints its parent.
void HideInfoWnd();
// The window on screen, or null. User-interface thread only.
CInfoWnd* GetInfoWnd();
