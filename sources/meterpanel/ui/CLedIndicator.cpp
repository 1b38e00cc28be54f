/*
 * Paints a round lamp in the lit or dark colour, and asks for a repaint only when the state really
 * changes.
 */
#include "CLedIndicator.h"

#include <QPainter>
#include <QRadialGradient>

CLedIndicator::CLedIndicator(QWidget* parent) : QWidget(parent) { setMinimumSize(16, 16); }

void CLedIndicator::SetLit(bool lit) {
    if (m_bLit == lit) return;
    m_bLit = lit;
    update();
}

void CLedIndicator::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The two pixels leave room for the outline: a 24 by 24 widget gets a circle 22 wide at (1,
    // 1).
    const int d = std::min(width(), height()) - 2;
    const QRectF r((width() - d) / 2.0, (height() - d) / 2.0, d, d);
    const QColor c = m_bLit ? m_crOn : m_crOff;
    QRadialGradient g(r.center() - QPointF(d / 5.0, d / 5.0), d / 1.5);
    g.setColorAt(0, c.lighter(m_bLit ? 170 : 120));
    g.setColorAt(1, c);
    p.setPen(QPen(Qt::darkGray, 1));
    p.setBrush(g);
    p.drawEllipse(r);
}
