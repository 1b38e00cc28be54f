#pragma once
// A small blinking lamp: a circle with a rim and a glint, or a square with a
// bevel, alternating between a bright and a dark shade of its colour at a
// set period. The lamp is drawn by its timer only: a stopped lamp keeps the
// picture of its last tick until something repaints it, and then shows
// nothing. Widget of the user-interface thread only.
#include <QColor>
#include <QTimer>
#include <QWidget>

class QPainter;

class CIndicatorLamp : public QWidget {
    Q_OBJECT
public:
    enum Colour { kRed = 2001, kGreen = 2002, kBlue = 2003, kYellow = 2004 };
    enum Shape { kCircular = 3001, kSquare = 3002 };

    explicit CIndicatorLamp(QWidget* parent = nullptr);

    // Colour, shape and period (ms) kept as the period to resume with; starts blinking.
    void Setup(int colour, int shape, int period);
    // Starts blinking with these; the period to resume with stays.
    void Start(int colour, int shape, int period);
    // Blinks again with the period given at Setup (or kept by Stop).
    void Restart();
    // Ends the blinking: the period is kept for Restart; the picture stays as it is.
    void Stop();

    bool IsRunning() const { return m_period != 0; }
    int Period() const { return m_period; }
    int SavedPeriod() const { return m_savedPeriod; }
    int Phase() const { return m_phase; }
    bool ShowsOn() const { return m_lit; }  // the shade of the last tick
    const QTimer& BlinkTimer() const { return m_timer; }

    // The bright and the dark shade of a colour id (red for an unknown one).
    static QColor OnColor(int colour);
    static QColor OffColor(int colour);
    // The lamp in one shade over the rectangle, on any painter.
    static void Draw(QPainter& p, const QRect& client, int colour, int shape, bool on);

public slots:
    // One blink (the timer's tick): the other shade.
    void OnTimer();

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QTimer m_timer;
    int m_colour = kRed;
    int m_shape = kCircular;
    int m_phase = 0;
    int m_period = 0;
    int m_savedPeriod = 0;
    bool m_lit = false;
    bool m_bTicked = false;  // a tick has chosen a shade to draw
};
