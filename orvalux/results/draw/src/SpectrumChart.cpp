#include "SpectrumChart.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPen>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <functional>

#include "AppGlobals.h"
#include "DrawSupport.h"
#include "NumHelpers.h"
#include "SpecData.h"
#include "SpecEngine.h"

using orva::TextAlign;
using namespace orva::draw;

namespace {

const QColor kCurveGreen(96, 255, 128);
const QColor kYellow(255, 255, 0);

// What both charts share: fonts, pens, text colour and the plot box.
struct Frame {
    QPen axis, tick, mark;
    QColor text;
    int C = 0, L = 0;
    int left = 0, right = 0;
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    bool print = false;
    // Room to scale a curve against; a box of no width or height has none.
    bool HasArea() const { return x1 > x0 && y1 > y0; }
};

Frame BeginFrame(QPainter& p, int left, int top, int right, int bottom, int print, bool wideLeft) {
    Frame f;
    f.print = print != 0;
    const int h = bottom - top;
    const QString face = QStringLiteral("Courier New");
    if (f.print) {
        p.setFont(orva::PinnedFont(face, std::max(1, h / 25), 600));
        f.axis = QPen(Qt::black, 4);
        f.tick = QPen(Qt::black, 2);
        f.mark = QPen(Qt::black, 2);
        f.text = Qt::black;
    } else {
        p.setFont(orva::PinnedFont(face, std::clamp(h / 20, 16, 32), 500));
        f.axis = QPen(Qt::white, 2);
        f.tick = QPen(Qt::white, 1);
        f.mark = QPen(kYellow, 1);
        f.text = Qt::white;
    }
    p.setPen(f.axis);
    p.setBrush(Qt::NoBrush);
    p.setBackgroundMode(Qt::TransparentMode);
    const Metrics m = FontMetricsOf(p);
    f.C = m.C;
    f.L = m.L;
    f.left = left;
    f.right = right;
    f.x0 = left + (wideLeft ? 6 : 5) * f.C;
    f.x1 = right - 3 * f.C;
    f.y0 = top + 2 * f.L;
    f.y1 = Trunc(bottom - 2.5 * f.L);
    if (f.print) p.drawRect(left, top, right - left, bottom - top);
    return f;
}

// Moves the value axis right when its widest label would not fit left of it,
// so that no label runs off the chart.
void MakeRoomForValues(QPainter& p, Frame& f, const QString& widest) {
    const int need = f.left + Trunc(std::ceil(QFontMetricsF(p.font()).horizontalAdvance(widest))) + 3 * f.C / 4 + f.C / 4;
    if (need > f.x0 && need < f.x1) f.x0 = need;
}

// A text that stays on the chart: its left end at x at most as far right as
// it fits and never left of the chart.
void TextInside(QPainter& p, const Frame& f, int x, int y, const QString& text, const QColor& colour,
                TextAlign align = TextAlign::Left) {
    const int w = Trunc(std::ceil(QFontMetricsF(p.font()).horizontalAdvance(text)));
    int l = align == TextAlign::Left ? x : align == TextAlign::Center ? x - w / 2 : x - w;
    l = std::max(f.left, std::min(l, f.right - w));
    Text(p, l, y, text, colour);
}

// Full scale of the intensity kinds: the largest value (never below 0) plus
// one, rounded up to the next hundred.
float IntensityScale(const std::vector<float>& values) {
    float M = 0;
    for (float v : values)
        if (v > M) M = v;
    return float(std::ceil((double(M) + 1.0) * 0.01) * 100.0);
}

// A record without a spectrum takes the instrument's range on a 1 nm grid. A
// record that holds values keeps its own grid, whatever its flags say, so that
// a drawing never changes what the values mean.
void TakeRangeWhenEmpty(CSpecData& d) {
    if (!d.m_arSpectrum.empty()) return;
    d.m_fSpect1 = g_SpecEngine.m_fWL1;
    d.m_fSpect2 = g_SpecEngine.m_fWL2;
    d.m_fInterval = 1.0f;
}

// The axes, the wavelength labels and title, the caption, the value labels
// and the title of the value axis.
void DrawAxes(QPainter& p, const Frame& f, double wl1, double wl2, const char* wlFmt, const QString& caption,
              bool relative, double S) {
    p.setPen(f.axis);
    p.drawLine(f.x0, f.y0, f.x0, f.y1);
    p.drawLine(f.x0, f.y1, f.x1, f.y1);

    p.setPen(f.tick);
    for (int k = 0; k <= 4; ++k) {
        const int x = f.x0 + (k * (f.x1 - f.x0)) / 4;
        Text(p, x, f.y1 + f.L / 4, Fmt(wlFmt, wl1 + (wl2 - wl1) * k / 4), f.text, TextAlign::Center);
        p.drawLine(x, f.y1, x, f.y1 + f.L / 4);
    }
    Text(p, f.x0 + (f.x1 - f.x0) / 2, f.y1 + 5 * f.L / 4, Lang("波 长(nm)", "Wavelength(nm)"), f.text,
         TextAlign::Center);

    Text(p, f.x1 - 10 * f.C, Trunc(f.y0 - 1.5 * f.L), caption, f.print ? QColor(Qt::black) : kYellow,
         TextAlign::Center);

    const int D = relative ? 6 : 5;
    for (int k = 0; k <= D; ++k) {
        const int yk = f.y1 - k * (f.y1 - f.y0) / D;
        Text(p, f.x0 - 3 * f.C / 4, yk - f.L / 2, Fmt(relative ? "%.1f" : "%.0f", k * S / D), f.text,
             TextAlign::Right);
        p.drawLine(f.x0, yk, f.x0 - f.C / 2, yk);
    }
    const int ty = Trunc(f.y0 - 1.5 * f.L);
    if (g_bEnglish)
        TextInside(p, f, Trunc(f.x0 - (relative ? 1.1 : 5.5) * f.C), ty, relative ? "Spectrum" : "Intensity", f.text,
                   TextAlign::Center);
    else
        TextInside(p, f, Trunc(f.x0 - (relative ? 1.0 : 3.5) * f.C), ty,
                   QString::fromUtf8(relative ? "相对光谱" : "强度"), f.text, TextAlign::Center);
}

// Vertical lines at the marked wavelengths that fall inside the range shown.
void DrawMarks(QPainter& p, const Frame& f, const ChartCursor* cur, double wl1, double wl2, int n) {
    if (!cur || n < 2 || !(wl2 > wl1)) return;
    p.setPen(f.mark);
    const int marks = std::clamp(cur->m_nMarks, 0, int(cur->m_fMarkWL.size()));
    for (int k = 0; k < marks; ++k) {
        const int j = Trunc((cur->m_fMarkWL[size_t(k)] - wl1) * (n - 1) / (wl2 - wl1));
        if (j < 0 || j > n - 1) continue;
        const int x = Trunc(double(j) * (f.x1 - f.x0) / (n - 1) + f.x0 + 0.5);
        p.drawLine(x, f.y0, x, f.y1);
    }
}

// The colour fill under the curve. Step i is the quadrilateral (x_i, bottom),
// (x_i, y_i), (x_i+1, y_i+1), (x_i+1, bottom) filled and outlined in its
// colour, each step over the ones before. The fill is painted column by
// column as those quadrilaterals leave each column: going back from the last
// step that reaches the column, each step shows only above the rows the later
// ones cover. That is one span for most columns, where a polygon a step costs
// a whole column of rows for every one of thousands of steps narrower than a
// pixel.
void FillByColumns(QPainter& p, const std::vector<int>& xs, const std::vector<int>& ys, int bottom,
                   const std::function<QRgb(int)>& colourOf) {
    const int steps = int(xs.size()) - 1;
    // The highest row step i reaches in column X: its outline's top edge over
    // the column's width, or the taller end of a step narrower than a column.
    auto topOf = [&](int i, int X) {
        const double xa = xs[size_t(i)], xb = xs[size_t(i) + 1], ya = ys[size_t(i)], yb = ys[size_t(i) + 1];
        if (xa == xb) return int(std::min(ya, yb));
        auto yAt = [&](double x) { return ya + (yb - ya) * (std::clamp(x, xa, xb) - xa) / (xb - xa); };
        return Trunc(std::floor(std::min(yAt(X - 0.5), yAt(X + 0.5)) + 0.5));
    };
    const QPen pen = p.pen();
    p.setPen(Qt::NoPen);
    int last = 0;  // the last step that starts at or before the column
    for (int X = xs.front(); X <= xs.back(); ++X) {
        while (last + 1 < steps && xs[size_t(last) + 1] <= X) ++last;
        int covered = bottom + 1;  // rows from here down are taken by later steps
        for (int i = last; i >= 0 && xs[size_t(i) + 1] >= X; --i) {
            const int top = topOf(i, X);
            if (top >= covered) continue;
            p.fillRect(X, top, 1, covered - top, QColor(colourOf(i)));
            covered = top;
        }
    }
    p.setPen(pen);
}

// The cursor index of a pixel column, inside 0 .. n - 1.
int IndexOfColumn(const Frame& f, int column, int n) {
    return std::clamp(Trunc(double(column - f.x0) * (n - 1) / (f.x1 - f.x0) + 0.5), 0, n - 1);
}

// The single cursor's line and read-out (screen only, when asked for).
void DrawCursorReadout(QPainter& p, const Frame& f, int x, double wl, const QString& valueEn,
                       const QString& valueZh) {
    p.setPen(f.axis);
    p.drawLine(x, f.y0, x, f.y1);
    if (g_bEnglish) {
        TextInside(p, f, f.x1 - 17 * f.C, f.y0, Fmt("Wavelength(nm):%5.1f", wl), f.text);
        TextInside(p, f, f.x1 - 17 * f.C, f.y0 + f.L, valueEn, f.text);
    } else {
        TextInside(p, f, f.x1 - 16 * f.C, Trunc(f.y0 - 0.3 * f.L), Fmt("波长(nm) : %5.1f", wl), f.text);
        TextInside(p, f, f.x1 - 16 * f.C, Trunc(f.y0 + 0.7 * f.L), valueZh, f.text);
    }
}

}  // namespace

void DrawSpectrum(CSpecData& d, QPainter& p, int left, int top, int right, int bottom, ChartCursor* cur,
                  const QString& caption, int print, int scaleText, int scaleKind) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    TakeRangeWhenEmpty(d);
    const bool relative = d.m_iDrawMode == 0;
    Frame f = BeginFrame(p, left, top, right, bottom, print, !relative);
    const double S = relative ? 1.2 : IntensityScale(d.m_arSpectrum);
    MakeRoomForValues(p, f, Fmt(relative ? "%.1f" : "%.0f", S));
    const int n = int(d.m_arSpectrum.size());
    const double start = d.m_fSpect1, end = d.m_fSpect2;
    const bool hasSpectrum = d.m_bSpecValid && n > 0;

    if (hasSpectrum && n >= 11 && f.HasArea()) {
        std::vector<int> xs(static_cast<size_t>(n)), ys(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            xs[size_t(i)] = Trunc(double(i) * (f.x1 - f.x0) / (n - 1) + f.x0 + 0.5);
            ys[size_t(i)] = Trunc(f.y1 - (f.y1 - f.y0) * double(d.m_arSpectrum[size_t(i)]) / S + 0.5);
        }
        const int type = cur ? cur->m_iDrawType : 0;
        if (type == 0) {
            QPolygon line(n);
            for (int i = 0; i < n; ++i) line.setPoint(i, xs[size_t(i)], ys[size_t(i)]);
            p.setPen(QPen(kCurveGreen, f.print ? 2 : 1));
            p.drawPolyline(line);
        } else if (type == 1) {
            // Each step in the colour of its wavelength; a range narrower
            // than 100 nm is all curve green.
            const bool green = end - start < 100.0;
            FillByColumns(p, xs, ys, f.y1, [&](int i) {
                if (green) return kCurveGreen.rgb();
                int r = 0, g = 0, b = 0;
                WaveToRGB(float(start + i * double(d.m_fInterval)), &r, &g, &b);
                return qRgb(r, g, b);
            });
        }

        if (cur && cur->m_iSelStart != cur->m_iSelEnd) {
            // A band between two pixel columns, dragged either way.
            int i1 = IndexOfColumn(f, cur->m_iSelStart, n), i2 = IndexOfColumn(f, cur->m_iSelEnd, n);
            if (i1 > i2) std::swap(i1, i2);
            if (!f.print && cur->m_bShowCur) {
                p.setPen(f.axis);
                p.drawLine(xs[size_t(i1)], f.y0, xs[size_t(i1)], f.y1);
                p.drawLine(xs[size_t(i2)], f.y0, xs[size_t(i2)], f.y1);
                const QString ee = Utf8(FormatSignificant(d.BandSum(i1, i2), 4));
                const double w1 = start + i1 * double(d.m_fInterval), w2 = start + i2 * double(d.m_fInterval);
                if (g_bEnglish) {
                    Text(p, f.x1 - 17 * f.C, f.y0 + f.L, "Ee:" + ee + "mW", f.text);
                    Text(p, f.x1 - 16 * f.C, Trunc(f.y0 - 0.3 * f.L), Fmt("WL:%.1f-%.1fnm", w1, w2), f.text);
                } else {
                    Text(p, f.x1 - 16 * f.C, Trunc(f.y0 + 0.7 * f.L), QString::fromUtf8("辐射通量:") + ee + "mW",
                         f.text);
                    Text(p, f.x1 - 16 * f.C, Trunc(f.y0 - 0.3 * f.L), Fmt("波长:%.1f-%.1fnm", w1, w2), f.text);
                }
            }
        } else if (cur) {
            // A single cursor: from its pixel column when asked, always kept
            // on the data and written back.
            int i = cur->m_bFromPixel ? IndexOfColumn(f, cur->m_iPixelX, n) : cur->m_iCursor;
            i = std::clamp(i, 0, n - 1);
            cur->m_iCursor = i;
            if (!f.print && cur->m_bShowCur) {
                const double v = d.m_arSpectrum[size_t(i)];
                DrawCursorReadout(p, f, xs[size_t(i)], start + i * double(d.m_fInterval),
                                  relative ? Fmt("Spectrum :%5.4f", v) : Fmt("Intensity :%5.0f", v),
                                  relative ? Fmt("相对光谱 : %5.4f", v) : Fmt("强度     : %5.0f", v));
            }
        }

        if (scaleText) {
            QString scale;
            if (scaleKind == 0) scale = Fmt("1.0 = %.3emW/nm", double(d.m_fAbsK));
            if (scaleKind == 6) scale = Fmt("1.0 = %.3emW/m2/nm", double(d.m_fAbsK));
            Text(p, f.x1 - 18 * f.C, Trunc(f.y0 - 1.2 * f.L), scale, f.text);
        }
    }

    DrawAxes(p, f, start, end, "%.0f", hasSpectrum ? caption : QString(), relative, S);
    if (d.m_iDrawMode == 2 && hasSpectrum && f.HasArea()) DrawMarks(p, f, cur, start, end, n);
    p.restore();
}

void DrawIntensityChart(CSpecData& d, QPainter& p, int left, int top, int right, int bottom, ChartCursor* cur,
                        const QString& caption, int print) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    TakeRangeWhenEmpty(d);
    const bool relative = d.m_iDrawMode == 0;
    Frame f = BeginFrame(p, left, top, right, bottom, print, true);
    const double S = IntensityScale(d.m_arSpectrum);
    MakeRoomForValues(p, f, Fmt(relative ? "%.1f" : "%.0f", S));
    const int count = int(d.m_arSpectrum.size());
    const double step = d.m_fInterval;
    const double wl1 = cur ? cur->m_fStartWL : d.m_fSpect1, wl2 = cur ? cur->m_fEndWL : d.m_fSpect2;
    const bool hasSpectrum = d.m_bSpecValid && count > 0;

    // The window's points, cut to the values the record holds.
    int first = 0, n = 0;
    if (hasSpectrum && step > 0) {
        first = std::clamp(Trunc((wl1 - d.m_fSpect1) / step + 0.5), 0, count - 1);
        n = std::clamp(Trunc((wl2 - wl1) / step + 1.5), 0, count - first);
    }
    if (n >= 2 && f.HasArea()) {
        QPolygon line(n);
        for (int i = 0; i < n; ++i)
            line.setPoint(i, Trunc(double(i) * (f.x1 - f.x0) / (n - 1) + f.x0 + 0.5),
                          Trunc(f.y1 - (f.y1 - f.y0) * double(d.m_arSpectrum[size_t(first + i)]) / S + 0.5));
        p.setPen(QPen(kCurveGreen, f.print ? 2 : 1));
        p.drawPolyline(line);

        if (cur) {
            int i = cur->m_bFromPixel ? IndexOfColumn(f, cur->m_iPixelX, n) : cur->m_iCursor;
            i = std::clamp(i, 0, n - 1);
            cur->m_iCursor = i;
            if (!f.print && cur->m_bShowCur) {
                const double v = d.m_arSpectrum[size_t(first + i)];
                DrawCursorReadout(p, f, line.point(i).x(), wl1 + i * step, Fmt("Intensity :%5.0f", v),
                                  Fmt("强度     : %5.0f", v));
            }
        }
    }

    DrawAxes(p, f, wl1, wl2, "%.1f", hasSpectrum ? caption : QString(), relative, S);
    if (d.m_iDrawMode == 2 && n >= 2 && f.HasArea()) DrawMarks(p, f, cur, wl1, wl2, n);
    p.restore();
}
