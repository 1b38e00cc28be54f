/*
 * A blinking lamp drawn as a square or an oval in a bright and a dark shade. The timer calls
 * OnTimer, which flips the shade and asks for a repaint, and paintEvent passes the current state
 * to Draw. A period of 0 stands for a stopped lamp, so the last period is kept apart in
 * m_savedPeriod for Restart.
 */
#include "ui/IndicatorLamp.h"

#include <QPainter>

namespace {

struct Shades {
    int id;
    QColor on, off;
};
const Shades kShades[] = {
    {CIndicatorLamp::kRed, QColor(250, 0, 0), QColor(150, 0, 0)},
    {CIndicatorLamp::kGreen, QColor(0, 250, 0), QColor(0, 150, 0)},
    {CIndicatorLamp::kBlue, QColor(0, 0, 250), QColor(0, 0, 150)},
    {CIndicatorLamp::kYellow, QColor(200, 200, 0), QColor(150, 150, 0)},
};

const Shades& ShadesOf(int colour) {
    for (const Shades& s : kShades)
        if (s.id == colour) return s;
    // An unknown colour id falls back to the first entry, red.
    return kShades[0];
}

}  // namespace

CIndicatorLamp::CIndicatorLamp(QWidget* parent) : QWidget(parent) {
    connect(&m_timer, &QTimer::timeout, this, &CIndicatorLamp::OnTimer);
}

QColor CIndicatorLamp::OnColor(int colour) { return ShadesOf(colour).on; }
QColor CIndicatorLamp::OffColor(int colour) { return ShadesOf(colour).off; }

// Setup records the period for Restart, while Start alone does not. After Setup with 500 and Start
// with 200, Restart goes back to 500; with a Stop in between, it uses 200, because Stop saves the
// running period.
void CIndicatorLamp::Setup(int colour, int shape, int period) {
    m_savedPeriod = period;
    Start(colour, shape, period);
}

void CIndicatorLamp::Start(int colour, int shape, int period) {
    m_colour = colour;
    m_shape = shape;
    m_period = period > 0 ? period : 0;
    // A period of 0 is a stopped lamp, never a timer that fires without pause.
    if (m_period > 0)
        m_timer.start(m_period);
    else
        m_timer.stop();
}

void CIndicatorLamp::Restart() { Start(m_colour, m_shape, m_savedPeriod); }

void CIndicatorLamp::Stop() {
    // Without this check a second Stop would overwrite the saved period with 0, and Restart would
    // have nothing to run with.
    if (!IsRunning()) return;
    m_savedPeriod = m_period;
    m_period = 0;
}

void CIndicatorLamp::OnTimer() {
    if (!IsRunning()) return;
    // The first tick after a start shows the dark shade.
    m_lit = m_phase == 1;
    // Phase 0 gives the dark shade and phase 1 the bright one, so a full blink takes two ticks:
    // one second at a period of 500 ms.
    m_phase = m_lit ? 0 : 1;
    m_bTicked = true;
    update();
}

void CIndicatorLamp::paintEvent(QPaintEvent*) {
    if (!IsRunning() || !m_bTicked) return;
    QPainter p(this);
    Draw(p, rect(), m_colour, m_shape, m_lit);
}

// Works only from its arguments and restores the painter afterwards. Any shape other than kSquare
// is drawn as an oval.
void CIndicatorLamp::Draw(QPainter& p, const QRect& client, int colour, int shape, bool on) {
    p.save();
    const QColor fill = on ? OnColor(colour) : OffColor(colour);
    const QBrush brush(fill);
    const int w = client.width(), h = client.height();
    const int left = client.left(), top = client.top();
    if (shape == kSquare) {
        p.fillRect(client, brush);
        p.setPen(QPen(QColor(128, 128, 128), 1));
        // The corners are the last pixels inside the area: a lamp 20 wide starting at 0 has its
        // right edge at 19.
        const QPoint bl(left, top + h - 1), tl(left, top), tr(left + w - 1, top), br(left + w - 1, top + h - 1);
        p.drawLine(bl, tl);
        p.drawLine(tl, tr);
        p.setPen(QPen(QColor(192, 192, 192), 1));
        p.drawLine(tr, br);
        p.drawLine(br, bl);
    } else {
        p.setRenderHint(QPainter::Antialiasing, true);
        const QRectF oval(left, top, w - 1, h - 1);
        p.setBrush(brush);
        p.setPen(QPen(fill, 1));
        p.drawEllipse(oval);
        p.setPen(QPen(QColor(128, 128, 128), 2));
        p.drawEllipse(oval);
        // This thinner light line runs along the middle of the wider grey one, so grey remains
        // visible on both sides of it.
        p.setPen(QPen(QColor(192, 192, 192), 1));
        p.drawEllipse(oval);
        // The lit rim: from the bottom centre anticlockwise to the top right.
        p.setPen(QPen(Qt::white, 1));
        p.setBrush(Qt::NoBrush);
        // Qt counts angles in sixteenths of a degree, anticlockwise from three o'clock: the arc
        // starts at -90 and spans 135, ending at 45.
        p.drawArc(oval, -90 * 16, 135 * 16);
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(left + 4, top + 4, 2, 2));
    }
    p.restore();
}
