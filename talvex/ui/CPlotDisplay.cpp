/*
 * Fits, lays out and paints six curves against elapsed time, with up to five value axes beside
 * them. SetData stores the readings and fits the ranges; Draw derives the rest anew from those
 * ranges and the target rectangle. PlotArea reserves room for the axis bands, DrawYAxis and
 * DrawXAxis fill it, and ChannelPolyline reduces a curve to pixel points. Measuring and drawing
 * share the same font, tick and band helpers, so a change in one of them must reach both or axes
 * and labels will overlap.
 */
#include "CPlotDisplay.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>

#include "TalvexUi.h"

namespace talvex {
namespace {

constexpr int kAxisBand = 62;  // least width of one value axis beside the plot
constexpr int kTick = 6;       // from the axis line to its tick labels
constexpr int kTitleGap = 6;   // around an axis title, apart from labels and the next axis
// Which side each value axis stands on, inner axes first.
constexpr bool kAxisOnLeft[CPlotDisplay::kYAxes] = {true, false, true, false, false};

// Rounds span / maxTicks up to 1, 2, 5 or 10 times a power of ten. A span of 100 with 7 ticks
// gives raw 14.3 and mag 10, so the step is 20. The span must be above zero because its logarithm
// is taken.
double NiceStep(double span, int maxTicks) {
    const double raw = span / std::max(maxTicks, 1);
    const double mag = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * mag >= raw) return m * mag;
    // Reached when rounding in pow or log10 leaves raw just above 10 x mag.
    return 10.0 * mag;
}

// Takes the first step of the table that cuts the span into at most maxTicks parts, so ticks fall
// on round clock times. One hour with 7 ticks: 300 s would give 12 parts, 600 s gives 6, so 600 is
// taken.
double TimeStep(double span, int maxTicks) {
    static const double steps[] = {1,    2,    5,    10,    15,    30,    60,    120,   300,    600,
                                   900,  1800, 3600, 7200,  10800, 21600, 43200, 86400, 172800, 432000,
                                   864000};
    for (double s : steps)
        if (span / s <= maxTicks) return s;
    // Past the table the span is counted in days. More than ten days fall to each tick here, so
    // NiceStep answers 20 or more and the step stays a whole number of days.
    return NiceStep(span / 86400.0, maxTicks) * 86400.0;
}

// Hours are not wrapped at 24: 90061 seconds reads 25:01:01.
QString Clock(double seconds) {
    const long long s = llround(seconds);
    return QString::asprintf("%lld:%02lld:%02lld", s / 3600, (s / 60) % 60, s % 60);
}

// A usable range whatever the axis holds.
void Usable(double& min, double& span) {
    if (!std::isfinite(min)) min = 0.0;
    // Written as a negated comparison so that NaN is caught along with zero and negative spans.
    if (!(span > 0.0) || !std::isfinite(span)) span = 1.0;
}

// Calls f(value, label) for each tick of a value axis drawn `height` pixels tall.
template <class F>
void ForEachTick(double min, double span, int height, F&& f) {
    Usable(min, span);
    // At most one step per 40 pixels, and never fewer than two allowed: 400 pixels and a span of
    // 100 give steps of 10.
    const double step = NiceStep(span, std::max(2, height / 40));
    // Starts at the first multiple of step not below min: min 3, span 20 and step 5 give 5, 10, 15
    // and 20. The small tolerance keeps a tick at the very end that added-up rounding would push
    // out, and a sum that merely comes close to zero is labelled 0.
    for (double v = std::ceil(min / step) * step; v <= min + span + step * 1e-9; v += step)
        f(v, QString::number(std::fabs(v) < step * 1e-6 ? 0.0 : v, 'g', 6));
}

}  // namespace

CPlotDisplay::CPlotDisplay(QWidget* parent) : QWidget(parent) {
    // Qt need not erase the widget first, because Draw fills the whole rectangle before anything
    // else, even when the plot is too small to show.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CPlotDisplay::SetData(int interval, std::array<std::vector<float>, kChannels> ys) {
    // An interval of at least 1 keeps the time span, a divisor in the drawing code, above zero.
    m_nInterval = std::max(interval, 1);
    size_t longest = 0;
    for (int c = 0; c < kChannels; ++c) {
        // Only the readings are replaced; title, colour, axis and visibility of the channel stay.
        m_channels[size_t(c)].y = std::move(ys[size_t(c)]);
        longest = std::max(longest, m_channels[size_t(c)].y.size());
    }
    m_xMin = 0.0;
    // n points enclose n - 1 intervals: 61 points 10 s apart span 600 s. With one point or none
    // the span is a single interval.
    m_xSpan = longest > 1 ? double(longest - 1) * m_nInterval : double(m_nInterval);
    // Runs after all channels are stored, since one axis may serve several of them.
    for (int a = 0; a < kYAxes; ++a) FitYAxis(a);
    update();
}

// Takes the common range of all channels on the axis, hidden ones included, so showing or hiding a
// curve does not shift the scale.
void CPlotDisplay::FitYAxis(int axis) {
    // Starting from plus and minus infinity, lo stays above hi when no finite reading turns up;
    // the test for no data relies on that.
    float lo = std::numeric_limits<float>::infinity(), hi = -lo;
    for (const Channel& ch : m_channels) {
        if (ch.axis != axis) continue;
        for (float v : ch.y) {
            if (!std::isfinite(v)) continue;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    }
    Axis& a = m_yAxes[size_t(axis)];
    if (lo > hi) {  // no data
        a.min = 0.0;
        a.span = 1.0;
    } else if (lo == hi) {
        // A constant curve gets a range around it so that it runs mid-height: 100 gives 95 to 105,
        // and 0 gives -0.5 to 0.5.
        a.min = lo - (lo == 0.0f ? 0.5 : std::fabs(lo) * 0.05);
        a.span = 2.0 * (double(lo) - a.min);
    } else {
        a.min = lo;
        a.span = double(hi) - double(lo);
    }
}

// Works out the height first, because it decides the tick count, the ticks decide the labels, and
// the widest label decides how much width each visible axis takes.
QRect CPlotDisplay::PlotArea(const QRect& r) const {
    const QFontMetrics fm(PlotFont());
    // One text line above for the legend, two below for the time labels and the axis title.
    const int top = fm.height() + 10;
    const int bottom = 2 * fm.height() + 12;
    const int height = r.height() - top - bottom;
    int left = 8, right = 8;
    for (int a = 0; a < kYAxes; ++a)
        if (m_yAxes[size_t(a)].visible) (kAxisOnLeft[a] ? left : right) += AxisBand(a, height, fm);
    return r.adjusted(left, top, -right, -bottom);
}

// PlotArea and DrawYAxis must pass the same height and font metrics, or the reserved and the drawn
// band differ.
int CPlotDisplay::AxisBand(int axis, int height, const QFontMetrics& fm) const {
    const Axis& a = m_yAxes[size_t(axis)];
    int labels = 0;
    ForEachTick(a.min, a.span, height,
                [&](double, const QString& label) { labels = std::max(labels, fm.horizontalAdvance(label)); });
    // The title is turned on its side, so its font height counts as width. Labels 50 wide and a
    // font 16 high need 6 + 50 + 6 + 16 + 6 = 84 pixels; short labels fall back to the least
    // width.
    return std::max(kAxisBand, kTick + labels + kTitleGap + fm.height() + kTitleGap);
}

// Walks the readings once, gathering those that share a pixel column and emitting at most four
// points for each column. The result is empty without finite readings or with an area under two
// pixels either way.
std::vector<QPointF> CPlotDisplay::ChannelPolyline(int channel, const QRect& area) const {
    const Channel& ch = m_channels[size_t(channel)];
    std::vector<QPointF> out;
    if (ch.y.empty() || area.width() < 2 || area.height() < 2) return out;
    double ymin = m_yAxes[size_t(ch.axis)].min, yspan = m_yAxes[size_t(ch.axis)].span;
    Usable(ymin, yspan);
    // One less than the width, so the last moment lands on the last pixel column and not beyond
    // it.
    const double xScale = (area.width() - 1) / m_xSpan;
    const double yScale = (area.height() - 1) / yspan;
    const double bottom = area.bottom();
    // Values far outside the axis are pinned just beyond the frame, where the
    // clip cuts them, so the painter never meets huge coordinates.
    const auto toY = [&](float v) {
        return std::clamp(bottom - (double(v) - ymin) * yScale, double(area.top()) - 2.0 * area.height(),
                          bottom + 2.0 * area.height());
    };
    out.reserve(std::min(ch.y.size(), size_t(area.width()) * 4 + 4));
    // One column at a time: its first, lowest, highest and last value. Each
    // column's line from the previous column's last point is the true segment.
    int col = std::numeric_limits<int>::min();
    float first = 0, last = 0, lo = 0, hi = 0;
    // Emits the column gathered so far; before the first column there is nothing to emit.
    const auto flush = [&] {
        if (col == std::numeric_limits<int>::min()) return;
        const double x = area.left() + col;
        out.emplace_back(x, toY(first));
        if (lo != hi) {
            // Down then up, or up then down, whichever ends nearer the last value.
            const bool lowFirst = std::fabs(last - hi) <= std::fabs(last - lo);
            // With low 2, high 9 and last 8 the low goes first, so the line ends its swing at 9,
            // next to 8.
            out.emplace_back(x, toY(lowFirst ? lo : hi));
            out.emplace_back(x, toY(lowFirst ? hi : lo));
        }
        // Left out when the column held one value only, which then gives a single point.
        if (last != first || lo != hi) out.emplace_back(x, toY(last));
    };
    // step is the number of pixels between neighbouring points; below 1, several points share a
    // column.
    const double step = double(m_nInterval) * xScale, start = (0.0 - m_xMin) * xScale;
    const size_t n = ch.y.size();
    const float* y = ch.y.data();
    size_t i = 0;
    while (i < n) {
        // The points of one pixel column: [i, end).
        const int c = int(std::floor(start + double(i) * step));
        size_t end = i + 1;
        if (step < 1.0) {
            // The division only estimates where the column ends; the two loops after it correct
            // rounding by the same floor that chose c. With step 0.25 and start 0, column 2 ends
            // at 3 / 0.25 = 12 and holds points 8 to 11.
            end = std::max(end, size_t(std::ceil((c + 1 - start) / step)));
            while (end > i + 1 && int(std::floor(start + double(end - 1) * step)) != c) --end;
            while (end < n && int(std::floor(start + double(end) * step)) == c) ++end;
            end = std::min(end, n);
        }
        // A missing or infinite reading leaves no mark.
        size_t j = i;
        while (j < end && !std::isfinite(y[j])) ++j;
        // A column without a finite reading is passed over, so the line runs straight from the
        // last finite column to the next.
        if (j < end) {
            // A run that falls in the column already open widens it instead of starting a new one.
            if (c != col) {
                flush();
                col = c;
                first = lo = hi = y[j];
            }
            float l = lo, h = hi, v = y[j];
            for (; j < end; ++j) {
                const float x = y[j];
                if (!std::isfinite(x)) continue;
                l = std::min(l, x);
                h = std::max(h, x);
                v = x;
            }
            lo = l;
            hi = h;
            last = v;
        }
        i = end;
    }
    // The last column is still pending, as the loop flushes only when a new one begins.
    flush();
    return out;
}

// Returns the band so that Draw can set the next axis on the same side beyond it.
int CPlotDisplay::DrawYAxis(QPainter& p, const QRect& area, int axis, int x, bool left) const {
    const Axis& a = m_yAxes[size_t(axis)];
    double min = a.min, span = a.span;
    Usable(min, span);
    const QFontMetrics fm(p.font());
    p.setPen(a.color);
    p.drawLine(x, area.top(), x, area.bottom());
    ForEachTick(min, span, area.height(), [&](double v, const QString& label) {
        // min falls on the bottom pixel row and min + span on the top one, the same mapping as the
        // curves use.
        const int y = area.bottom() - int(std::lround((v - min) / span * (area.height() - 1)));
        p.drawLine(x, y, left ? x - 4 : x + 4, y);
        const int w = fm.horizontalAdvance(label);
        p.drawText(left ? x - kTick - w : x + kTick, y + fm.ascent() / 2 - 1, label);
    });
    // The title runs along the axis, at the outer edge of its band; turned,
    // its glyphs stand from ascent before the base line to descent after it.
    const int band = AxisBand(axis, area.height(), fm);
    p.save();
    const int tx = left ? x - band + kTitleGap + fm.ascent() : x + band - kTitleGap - fm.descent();
    p.translate(tx, area.center().y());
    // After the turn the text reads upwards, and moving along its base line moves up the screen;
    // half its width back centres it on the plot.
    p.rotate(-90);
    p.drawText(-fm.horizontalAdvance(a.title) / 2, 0, a.title);
    p.restore();
    return band;
}

void CPlotDisplay::DrawXAxis(QPainter& p, const QRect& area) const {
    const QFontMetrics fm(p.font());
    // Must stay the same expression as in Draw, or the grid lines miss the time ticks.
    const double step = TimeStep(m_xSpan, std::max(2, area.width() / 90));
    p.setPen(Qt::black);
    for (double t = std::ceil(m_xMin / step) * step; t <= m_xMin + m_xSpan + 1e-9; t += step) {
        const int x = area.left() + int(std::lround((t - m_xMin) / m_xSpan * (area.width() - 1)));
        p.drawLine(x, area.bottom(), x, area.bottom() + 4);
        const QString label = Clock(t);
        p.drawText(x - fm.horizontalAdvance(label) / 2, area.bottom() + 6 + fm.ascent(), label);
    }
    p.drawText(area.center().x() - fm.horizontalAdvance(m_xTitle) / 2, area.bottom() + 8 + fm.height() + fm.ascent(),
               m_xTitle);
}

// Paints from back to front: background, grid, axes, legend, curves, frame. The caller's painter
// state is restored on both ways out.
void CPlotDisplay::Draw(QPainter& p, const QRect& r) const {
    p.save();
    p.setFont(PlotFont());
    p.fillRect(r, m_background);
    const QRect area = PlotArea(r);
    if (area.width() < 2 || area.height() < 2) {
        p.restore();
        return;
    }
    p.fillRect(area, Qt::white);

    // Grid at the time ticks and the ticks of the first visible value axis.
    p.setPen(QPen(QColor(220, 220, 220), 0));
    const double tstep = TimeStep(m_xSpan, std::max(2, area.width() / 90));
    for (double t = std::ceil(m_xMin / tstep) * tstep; t <= m_xMin + m_xSpan + 1e-9; t += tstep) {
        const int x = area.left() + int(std::lround((t - m_xMin) / m_xSpan * (area.width() - 1)));
        p.drawLine(x, area.top(), x, area.bottom());
    }
    // One axis alone gives the horizontal grid, since the ticks of differently scaled axes would
    // not line up.
    for (const Axis& a : m_yAxes) {
        if (!a.visible) continue;
        double min = a.min, span = a.span;
        Usable(min, span);
        ForEachTick(min, span, area.height(), [&](double v, const QString&) {
            const int y = area.bottom() - int(std::lround((v - min) / span * (area.height() - 1)));
            p.drawLine(area.left(), y, area.right(), y);
        });
        break;
    }

    // Value axes, inner ones next to the plot.
    int leftX = area.left() - 1, rightX = area.right() + 1;
    // leftX and rightX move outwards by each band drawn, so the order of the axes settles which
    // stands nearest the plot.
    for (int a = 0; a < kYAxes; ++a) {
        if (!m_yAxes[size_t(a)].visible) continue;
        if (kAxisOnLeft[a]) leftX -= DrawYAxis(p, area, a, leftX, true);
        else rightX += DrawYAxis(p, area, a, rightX, false);
    }
    DrawXAxis(p, area);

    // Legend of the visible channels that hold data.
    const QFontMetrics fm(p.font());
    int lx = area.left();
    for (const Channel& ch : m_channels) {
        if (!ch.visible || ch.y.empty()) continue;
        const int y = r.top() + 5 + fm.height() / 2;
        p.setPen(QPen(ch.color, 2));
        p.drawLine(lx, y, lx + 18, y);
        p.setPen(Qt::black);
        p.drawText(lx + 22, r.top() + 5 + fm.ascent(), ch.title);
        lx += 22 + fm.horizontalAdvance(ch.title) + 16;
    }

    // The curves, clipped to the frame.
    p.setClipRect(area);
    p.setRenderHint(QPainter::Antialiasing, false);
    for (int c = 0; c < kChannels; ++c) {
        const Channel& ch = m_channels[size_t(c)];
        if (!ch.visible) continue;
        const std::vector<QPointF> line = ChannelPolyline(c, area);
        if (line.empty()) continue;
        p.setPen(QPen(ch.color, 0));
        // A polyline of one point draws no segment, so a lone reading is drawn as a dot.
        if (line.size() == 1) p.drawPoint(line[0]);
        else p.drawPolyline(line.data(), int(line.size()));
    }
    p.setClipping(false);
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    // drawRect places its right and bottom edges one pixel past the rectangle's size; shrinking it
    // by one keeps the frame on the area's own pixels.
    p.drawRect(area.adjusted(0, 0, -1, -1));
    p.restore();
}

// Ticks and bands are worked out for this size, not scaled from the widget.
QImage CPlotDisplay::RenderImage(const QSize& size) const {
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(m_background);
    QPainter p(&img);
    Draw(p, QRect(QPoint(0, 0), size));
    return img;
}

void CPlotDisplay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    Draw(p, rect());
}

}  // namespace talvex
