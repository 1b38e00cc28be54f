#include "ui/PlotWidget.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace orva {

namespace {
// More ticks than an axis ever shows: the bound of the tick loops.
constexpr int kMaxTicks = 50;

// A "nice" tick step (1, 2 or 5 times a power of ten) for about n ticks.
double NiceStep(double span, int n) {
    if (!(span > 0) || !std::isfinite(span)) return 1;
    double raw = span / n;
    double mag = std::pow(10.0, std::floor(std::log10(raw)));
    double f = raw / mag;
    return (f < 1.5 ? 1 : f < 3 ? 2 : f < 7 ? 5 : 10) * mag;
}

void Widen(double& lo, double& hi) {
    if (!(hi > lo)) {
        double d = lo == 0 ? 1 : std::fabs(lo) * 0.1;
        lo -= d;
        hi += d;
    }
}

// An autoscaled axis keeps its extreme points off the frame: 5 % of the span
// on either side.
void AddMargin(double& lo, double& hi) {
    Widen(lo, hi);
    const double m = 0.05 * (hi - lo);
    if (std::isfinite(m)) {
        lo -= m;
        hi += m;
    }
}
}  // namespace

PlotWidget::PlotWidget(QWidget* parent) : QWidget(parent) {
    setMinimumSize(160, 120);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PlotWidget::Clear() {
    m_points.clear();
    update();
}

void PlotWidget::AddPoint(double x, double y) {
    m_points.append({x, y});
    update();
}

void PlotWidget::SetPoints(const QVector<QPointF>& points) {
    m_points = points;
    update();
}

void PlotWidget::AutoScaleX() {
    if (m_points.isEmpty()) return;
    auto [lo, hi] = std::minmax_element(m_points.begin(), m_points.end(),
                                        [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); });
    m_xMin = lo->x();
    m_xMax = hi->x();
    AddMargin(m_xMin, m_xMax);
    update();
}

void PlotWidget::AutoScaleY() {
    if (m_points.isEmpty()) return;
    auto [lo, hi] = std::minmax_element(m_points.begin(), m_points.end(),
                                        [](const QPointF& a, const QPointF& b) { return a.y() < b.y(); });
    m_yMin = lo->y();
    m_yMax = hi->y();
    AddMargin(m_yMin, m_yMax);
    update();
}

void PlotWidget::AutoScale() {
    AutoScaleX();
    AutoScaleY();
}

void PlotWidget::SetXRange(double min, double max) {
    m_xMin = min;
    m_xMax = max;
    Widen(m_xMin, m_xMax);
    update();
}

void PlotWidget::SetYRange(double min, double max) {
    m_yMin = min;
    m_yMax = max;
    Widen(m_yMin, m_yMax);
    update();
}

void PlotWidget::SetAxisTitles(const QString& x, const QString& y) {
    m_xTitle = x;
    m_yTitle = y;
    update();
}

void PlotWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor(0, 0, 64));
    const QFontMetrics fm = p.fontMetrics();
    const int left = fm.horizontalAdvance(QStringLiteral("-0.00000")) + 8;
    const int bottom = fm.height() * (m_xTitle.isEmpty() ? 1 : 2) + 8;
    // The title of the Y axis has a row of its own above the top tick's
    // label, and the last X label, centred on its tick, keeps to the widget.
    const int top = m_yTitle.isEmpty() ? 10 : fm.height() * 3 / 2 + 4;
    const int right = std::max(14, fm.horizontalAdvance(QString::number(m_xMax, 'g', 6)) / 2 + 4);
    QRectF area(left, top, std::max(10, width() - left - right), std::max(10, height() - bottom - top));

    auto mapX = [&](double x) { return area.left() + (x - m_xMin) / (m_xMax - m_xMin) * area.width(); };
    auto mapY = [&](double y) { return area.bottom() - (y - m_yMin) / (m_yMax - m_yMin) * area.height(); };

    // Grid and tick labels.
    QPen grid(QColor(70, 70, 120), 1, Qt::DotLine);
    p.setFont(font());
    const double xs = NiceStep(m_xMax - m_xMin, 6), ys = NiceStep(m_yMax - m_yMin, 5);
    // Ticks are counted, not stepped until the end: a range far below the
    // precision of its own values, or an endless one, would never be walked out.
    const double x0 = std::ceil(m_xMin / xs) * xs;
    for (int i = 0; i <= kMaxTicks && std::isfinite(x0); i++) {
        const double x = x0 + i * xs;
        if (!(x <= m_xMax + xs * 1e-9)) break;
        double px = mapX(x);
        p.setPen(grid);
        p.drawLine(QPointF(px, area.top()), QPointF(px, area.bottom()));
        p.setPen(Qt::white);
        QString t = QString::number(std::fabs(x) < xs * 1e-9 ? 0.0 : x, 'g', 6);
        p.drawText(QRectF(px - 40, area.bottom() + 2, 80, fm.height()), Qt::AlignHCenter | Qt::AlignTop, t);
    }
    const double y0 = std::ceil(m_yMin / ys) * ys;
    for (int i = 0; i <= kMaxTicks && std::isfinite(y0); i++) {
        const double y = y0 + i * ys;
        if (!(y <= m_yMax + ys * 1e-9)) break;
        double py = mapY(y);
        p.setPen(grid);
        p.drawLine(QPointF(area.left(), py), QPointF(area.right(), py));
        p.setPen(Qt::white);
        QString t = QString::number(std::fabs(y) < ys * 1e-9 ? 0.0 : y, 'g', 5);
        p.drawText(QRectF(0, py - fm.height() / 2.0, left - 4, fm.height()), Qt::AlignRight | Qt::AlignVCenter, t);
    }
    p.setPen(QPen(Qt::white, 1));
    p.drawRect(area);
    if (!m_xTitle.isEmpty())
        p.drawText(QRectF(area.left(), height() - fm.height() - 2, area.width(), fm.height()), Qt::AlignHCenter,
                   m_xTitle);
    if (!m_yTitle.isEmpty()) p.drawText(QPointF(4, fm.ascent()), m_yTitle);

    // The channel, clipped to the plot area.
    p.setClipRect(area.adjusted(-4, -4, 4, 4));
    if (m_bJoin && m_points.size() > 1) {
        QPainterPath path;
        path.moveTo(mapX(m_points[0].x()), mapY(m_points[0].y()));
        for (int i = 1; i < m_points.size(); i++) path.lineTo(mapX(m_points[i].x()), mapY(m_points[i].y()));
        p.setPen(QPen(QColor(255, 255, 0), 1.5));
        p.drawPath(path);
    }
    p.setPen(QPen(QColor(255, 80, 80), 1.5));
    p.setBrush(QColor(255, 80, 80));
    for (const QPointF& pt : m_points) p.drawEllipse(QPointF(mapX(pt.x()), mapY(pt.y())), 2.5, 2.5);
}

}  // namespace orva
