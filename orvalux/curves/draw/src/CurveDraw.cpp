// The plot of one curve: axes with their ticks and labels, the points joined
// by straight lines and, on screen, a cross on one point.
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <functional>

#include "AppGlobals.h"
#include "CurvePaint.h"
#include "NumHelpers.h"
#include "platform/textfile.h"
#include "curves/CurveDraw.h"

using namespace curves::paint;

namespace {

// One axis: its tick count, the label of tick i and its title.
struct Axis {
    // At least 2 for an axis that is drawn, because BeginPlot divides by ticks - 1.
    int ticks = 0;
    std::function<std::string(int)> label;
    std::string title;
};

// An axis of equal steps with a tick at both ends, so 10 intervals make 11 ticks; from 0 to 50,
// tick 3 is labelled 15. The label function captures by value because it is called after this
// function has returned.
Axis LinearAxis(double lo, double hi, int intervals, bool integral, std::string title) {
    return {intervals + 1,
            [=](int i) {
                const double v = lo + i * (hi - lo) / intervals;
                return integral ? platform::FormatC("%.0f", v) : FormatSignificant(float(v), 3);
            },
            std::move(title)};
}

struct Plot {
    int l = 0, t = 0, r = 0, b = 0;  // the plot area
    int h = 0, w = 0;                // line height and average character width
    QPen tick;
};

// Fonts, pens, the plot area and both axes; the curve pen is left in force.
Plot BeginPlot(QPainter& dc, int left, int top, int right, int bottom, int print, const Axis& xAxis,
               const Axis& yAxis) {
    // Paper text scales freely with the rectangle, while screen text is held to 16 to 32: a height
    // of 200 would give 10 and gets 16, a height of 400 gives 20.
    const int height = print ? (bottom - top) / 15 : std::clamp((bottom - top) / 20, 16, 32);
    // The font comes first because all margins below are multiples of its metrics.
    const Metrics m = UseFont(dc, height, print ? 600 : 500);
    Plot p;
    p.h = m.L, p.w = m.C;
    const QColor ink = print ? Qt::black : Qt::white;
    const QPen axes(ink, print ? 4 : 2);
    p.tick = QPen(ink, print ? 2 : 1);
    if (print) {
        p.l = left + 8 * p.w, p.r = right - 3 * p.w, p.t = top + 2 * p.h + p.w;
        p.b = Trunc(bottom - 2.5 * p.h) - p.w;
        dc.setPen(p.tick);
        dc.setBrush(Qt::NoBrush);
        dc.drawRect(left, top, right - left, bottom - top);
    } else {
        p.l = left + 7 * p.w, p.r = right - 2 * p.w, p.t = top + 2 * p.h, p.b = Trunc(bottom - 2.5 * p.h);
    }
    dc.setPen(axes);
    dc.drawLine(p.l, p.t, p.l, p.b);
    dc.drawLine(p.l, p.b, p.r, p.b);

    const int width = p.r - p.l, plotHeight = p.b - p.t;
    for (int i = 0; i < xAxis.ticks; ++i) {
        // Multiplying before dividing keeps rounding from adding up: with a width of 503 and 11
        // ticks the last lands at 503, where a rounded step of 50 would end at 500.
        const int x = p.l + i * width / (xAxis.ticks - 1);
        dc.setPen(p.tick);
        dc.drawLine(x, p.b, x, p.b + p.h / 4);
        Put(dc, x, p.b + p.h / 4, xAxis.label(i), ink, orva::TextAlign::Center);
    }
    // One line height below the tick labels, which start at p.h / 4 under the axis.
    Put(dc, p.r - 6 * p.w, p.b + 5 * p.h / 4, xAxis.title, ink, orva::TextAlign::Center);
    for (int j = 0; j < yAxis.ticks; ++j) {
        // Device y grows downwards, so tick 0 sits on the bottom line and later ticks are
        // subtracted from it.
        const int y = p.b - j * plotHeight / (yAxis.ticks - 1);
        dc.setPen(p.tick);
        dc.drawLine(p.l, y, p.l - p.w / 2, y);
        Put(dc, p.l - 3 * p.w / 4, y - p.h / 2, yAxis.label(j), ink, orva::TextAlign::Right);
    }
    Put(dc, p.l, Trunc(p.t - 1.5 * p.h), yAxis.title, ink, orva::TextAlign::Center);
    // Set last, because the ticks changed the pen and DrawPoints draws its lines with whatever pen
    // is in force.
    dc.setPen(QPen(print ? Qt::black : QColor(0, 255, 0), print ? 2 : 1));
    return p;
}

// The points (x and y as fractions of the plot area) joined in order.
void DrawPoints(QPainter& dc, const Plot& p, int count, const std::function<double(int)>& fx,
                const std::function<double(int)>& fy, int markIndex, int print) {
    // Maps fractions to device points; 0 is the left or bottom edge and 1 the right or top.
    // Nothing is clipped here, so a fraction outside 0..1 lands outside the plot area.
    auto at = [&](int k) {
        return QPoint(p.l + Trunc(fx(k) * (p.r - p.l)), p.b - Trunc(fy(k) * (p.b - p.t)));
    };
    // A single point gives no line, and a count of 0 never calls fx or fy.
    for (int k = 1; k < count; ++k) dc.drawLine(at(k - 1), at(k));
    // An index of -1 or past the end draws no mark. The cross comes after the lines, so it lies on
    // top and its red pen does not colour them.
    if (markIndex >= 0 && markIndex < count) {
        dc.setPen(QPen(QColor(255, 0, 0), print ? 2 : 1));
        const QPoint c = at(markIndex);
        const int s = p.h / 4;
        dc.drawLine(c.x() - s, c.y() - s, c.x() + s, c.y() + s);
        dc.drawLine(c.x() - s, c.y() + s, c.x() + s, c.y() - s);
    }
}

// A range without width gives 0 instead of a division by zero, which puts a constant quantity on
// the axis.
double Fraction(double v, double lo, double hi) { return hi > lo ? (v - lo) / (hi - lo) : 0.0; }

// A missing column is treated as an empty one; the static vector keeps the returned reference
// valid.
const std::vector<float>& ColumnOrEmpty(const std::vector<float>* c) {
    static const std::vector<float> kNone;
    return c ? *c : kNone;
}

std::string CurrentTitle() { return Lang("电流IF (mA)", "IF (mA)"); }

}  // namespace

void DrawCurve(const CCurrVsLData& d, QPainter& dc, int left, int top, int right, int bottom, int type,
               int markIndex, int print) {
    Guard guard(dc);
    const std::vector<float>& values = ColumnOrEmpty(d.Column(type));
    // The shorter length counts, so neither the currents nor the values are read past their end.
    const int count = std::min<int>(d.GetCount(), int(values.size()));
    double clo, chi, vlo, vhi;
    CurveCurrentRange(d.m_arCurrent, &clo, &chi);
    CurveValueRange(values, &vlo, &vhi);
    const Axis current = LinearAxis(clo, chi, 10, true, CurrentTitle());
    // The current-voltage curve stands on its side: current up, voltage along.
    if (type == curvetype::kVoltage && count > 0) {
        const Plot p = BeginPlot(dc, left, top, right, bottom, print,
                                 LinearAxis(vlo, vhi, 5, false, Lang("电压(V)", "Voltage(V)")), current);
        DrawPoints(
            dc, p, count, [&](int k) { return Fraction(values[k], vlo, vhi); },
            [&](int k) { return Fraction(d.m_arCurrent[k], clo, chi); }, markIndex, print);
        return;
    }
    const Plot p =
        BeginPlot(dc, left, top, right, bottom, print, current, LinearAxis(vlo, vhi, 5, false, CurrVsLCurveLabel(type)));
    DrawPoints(
        dc, p, count, [&](int k) { return Fraction(d.m_arCurrent[k], clo, chi); },
        [&](int k) { return Fraction(values[k], vlo, vhi); }, markIndex, print);
}

void DrawCurve(const CCurrVsTData& d, QPainter& dc, int left, int top, int right, int bottom, int type,
               int /*markIndex*/, int print) {
    Guard guard(dc);
    const std::vector<float>& values = ColumnOrEmpty(d.Column(type));
    const int count = std::min<int>(d.GetCount(), int(values.size()));
    double vlo, vhi;
    CurveValueRange(values, &vlo, &vhi);
    const TimeAxis ta = CurveTimeAxis(d.m_fTotalHours);
    const float total = d.m_fTotalHours;
    // Six ticks cut the total into fifths, and the factor turns hours into the displayed unit: 2
    // hours with a factor of 60 give 0, 24, 48 and so on up to 120.
    const Axis time{6, [=](int i) { return platform::FormatC(ta.format, i * total * ta.factor / 5); },
                    Lang(ta.unitZh, ta.unitEn)};
    const Plot p =
        BeginPlot(dc, left, top, right, bottom, print, time, LinearAxis(vlo, vhi, 5, false, CurrVsTCurveLabel(type)));
    // The record gets no time per point, so x follows from the index, the time step and the total;
    // -1 suppresses the mark.
    DrawPoints(
        dc, p, count, [&](int k) { return CurveTimeFraction(k, d.m_fTimeStep, total); },
        [&](int k) { return Fraction(values[k], vlo, vhi); }, -1, print);
}
