// Reflectance/transmittance curve chart and CIE mark.
#include "RouDraw.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "AppGlobals.h"
#include "NumHelpers.h"
#include "RouData.h"
#include "SpecEngine.h"
#include "RouDrawSupport.h"
#include "ui/DrawText.h"

using rou_draw::Fmt;
using rou_draw::Text;

namespace {
const QColor kCurve(96, 255, 128);

QString Tr(const char* zh, const char* en) { return QString::fromUtf8(g_bEnglish ? en : zh); }

// A text's anchor moved just enough that the text stays within left..right
// (the chart's own texts never run off its edges, whatever the font's widths).
int Inside(const QPainter& p, int x, const QString& s, orva::TextAlign a, int left, int right) {
    // Rounded up, so a fractional width cannot leave the last pixel outside.
    const int w = static_cast<int>(std::ceil(QFontMetricsF(p.font()).horizontalAdvance(s)));
    const int l = a == orva::TextAlign::Left ? x : a == orva::TextAlign::Center ? x - w / 2 : x - w;
    int shift = 0;
    // The right edge is handled first and the left edge last, so the left wins: with 0..100, a
    // left-aligned text at 90 that is 30 wide moves to 70, while one 120 wide starts at 0 and
    // passes the right edge.
    if (l + w > right) shift = right - (l + w);
    if (l + shift < left) shift = left - l;
    return x + shift;
}

}  // namespace

// Draws in layers: the print border, the curve, the cursor with its readout, then axes, ticks and
// titles. The margins come from the label font's metrics, so the plot area x0..x1, y0..y1 follows
// the font size. The view may be null, which gives a plain line without a cursor.
void DrawCurve(CRouData& r, QPainter& p, int left, int top, int right, int bottom, RouChartView* view,
               const QString& title, int print) {
    p.save();
    const int h = bottom - top;
    // Printed text scales freely with the height, while screen text is held to 16..32: a height of
    // 400 gives 20, and 200 gives 16 rather than 10.
    const QFont labelFont =
        orva::PinnedFont("Courier New", print ? h / 18 : std::clamp(h / 20, 16, 32), print ? 600 : 500);
    const QFont titleFont = orva::PinnedFont("Courier New", print ? h / 15 : std::clamp(h / 20, 16, 32), 600);
    const QColor ink = print ? Qt::black : Qt::white;
    const QColor titleInk = print ? QColor(Qt::black) : QColor(255, 255, 0);
    const QPen axes(ink, print ? 4 : 2);
    const QPen ticks(ink, print ? 2 : 1);
    p.setBackgroundMode(Qt::TransparentMode);
    p.setBrush(Qt::NoBrush);
    if (print) {
        p.setPen(axes);
        p.drawRect(left, top, right - left, bottom - top);
    }
    p.setFont(labelFont);
    // Measured for the painter's device, since a printer's resolution gives other pixel sizes than
    // the screen's.
    const QFontMetrics fm(labelFont, p.device());
    const int t = fm.height() + fm.leading(), w = std::max(1, fm.averageCharWidth());
    const int x0 = left + (r.m_iKind == 0 ? 6 : 5) * w, x1 = right - 3 * w;
    // Two lines above hold the titles. Below, the wavelength numbers start at t/4 and the axis
    // title at 5t/4, ending at 9t/4, within the 2.5t reserved.
    const int y0 = top + 2 * t, y1 = static_cast<int>(bottom - 2.5 * t);

    // Must come before the axis labels read m_fWL1 and m_fWL2, because a record without data gets
    // its range here.
    const RouCurveScale s = RouCurveScaleOf(r, g_SpecEngine.m_fWL1, g_SpecEngine.m_fWL2);
    size_t count = 0;
    const float* values = RouCurveValues(r, &count);
    const int n = s.points;
    if (r.m_bHaveData && s.drawable > 1) {
        // The loops stop at m, the drawable points, while x positions are computed from n, the
        // points of the whole scale.
        const int m = s.drawable;
        const bool filled = view && view->m_iDrawType == 1;
        if (!filled) {
            QPolygon line;
            for (int i = 0; i < m; ++i)
                line << QPoint(RouCurveX(i, n, x0, x1), RouCurveY(values[i], s.fullScale, y0, y1));
            p.setPen(print ? QPen(Qt::black, 2) : QPen(kCurve, 1));
            p.drawPolyline(line);
        } else {
            const bool wave = RouFillInWavelengthColours(r);
            // Each strip is a four-cornered shape from the base line y1 up to two neighbouring
            // values, so m points give m - 1 strips and values[i + 1] stays inside the drawable
            // part.
            for (int i = 0; i + 1 < m; ++i) {
                QColor c = kCurve;
                if (wave) {
                    int cr = 0, cg = 0, cb = 0;
                    // The strip takes the colour of its left sample: a start of 380 with step 5
                    // gives 390 at i = 2.
                    WaveToRGB(r.m_fWL1 + i * r.m_fStep, &cr, &cg, &cb);
                    c = QColor(cr, cg, cb);
                }
                const int xa = RouCurveX(i, n, x0, x1), xb = RouCurveX(i + 1, n, x0, x1);
                QPolygon q;
                q << QPoint(xa, y1) << QPoint(xa, RouCurveY(values[i], s.fullScale, y0, y1))
                  << QPoint(xb, RouCurveY(values[i + 1], s.fullScale, y0, y1)) << QPoint(xb, y1);
                // The outline takes the fill's colour too, so no borders show between the strips.
                p.setPen(c);
                p.setBrush(c);
                p.drawPolygon(q);
            }
            p.setBrush(Qt::NoBrush);
        }
        if (view && !print) {
            // Applies the pending click before m_iCursor is used below; the limit is the smaller
            // of the scale's and the curve's point counts.
            RouApplyCursor(*view, std::min(n, m), x0, x1);
            if (view->m_bShowCursor) {
                const int cx = RouCurveX(view->m_iCursor, n, x0, x1);
                p.setPen(axes);
                p.drawLine(cx, y0, cx, y1);
                const float v = values[view->m_iCursor];
                // The inverse of the sample index: cursor 40 with step 5 from 380 reads 580.0 nm.
                const float wl = view->m_iCursor * r.m_fStep + r.m_fWL1;
                QString second;
                if (g_bEnglish) {
                    second = r.m_iKind == 3   ? Fmt("Spectrum :%5.4f", v)
                             : r.m_iKind == 0 ? Fmt("Intensity :%5.0f", v)
                             : Fmt(r.m_iKind == 2 ? "Transmittance :%5.4f" : "Reflectance :%5.4f", v);
                    const QString first = Fmt("Wavelength(nm):%5.1f", wl);
                    // Both lines share the smaller of their two fitted positions, so they stay
                    // left-aligned with each other while the longer one still fits.
                    const int x = std::min(Inside(p, x1 - 17 * w, first, orva::TextAlign::Left, left, right),
                                           Inside(p, x1 - 17 * w, second, orva::TextAlign::Left, left, right));
                    Text(p, x, y0, first, ink);
                    Text(p, x, y0 + t, second, ink);
                } else {
                    second = r.m_iKind == 3   ? Fmt("相对光谱 : %5.4f", v)
                             : r.m_iKind == 0 ? Fmt("    强度 : %5.0f", v)
                             : Fmt(r.m_iKind == 2 ? "   透射率: %5.4f" : "   反射率: %5.4f", v);
                    const QString first = Fmt("波长(nm) : %5.1f", wl);
                    const int x = std::min(Inside(p, x1 - 16 * w, first, orva::TextAlign::Left, left, right),
                                           Inside(p, x1 - 16 * w, second, orva::TextAlign::Left, left, right));
                    Text(p, x, static_cast<int>(y0 - 0.3 * t), first, ink);
                    Text(p, x, static_cast<int>(y0 + 0.7 * t), second, ink);
                }
            }
        }
    }
    // Drawn after the curve so that filled strips do not cover the axes.
    p.setPen(axes);
    p.drawLine(x0, y0, x0, y1);
    p.drawLine(x0, y1, x1, y1);
    p.setPen(ticks);
    for (int k = 0; k <= 4; ++k) {
        // Multiplying before dividing puts the fifth tick exactly on x1 despite integer
        // arithmetic. A range of 380..780 is labelled 380, 480, 580, 680, 780.
        const int x = x0 + k * (x1 - x0) / 4;
        p.drawLine(x, y1, x, y1 + t / 4);
        Text(p, x, y1 + t / 4, Fmt("%.0f", r.m_fWL1 + (r.m_fWL2 - r.m_fWL1) * k * 0.25), ink,
             orva::TextAlign::Center);
    }
    Text(p, x0 + (x1 - x0) / 2, y1 + 5 * t / 4, Tr("波 长(nm)", "Wavelength(nm)"), ink, orva::TextAlign::Center);
    for (int j = 0; j <= s.intervals; ++j) {
        // Counts upwards from the base line: with y1 = 300, y0 = 100 and 5 intervals, j = 2 lies
        // at 220 and j = 5 exactly on y0.
        const int y = y1 - j * (y1 - y0) / s.intervals;
        p.drawLine(x0, y, x0 - w / 2, y);
        Text(p, x0 - 3 * w / 4, y - t / 2, QString::fromStdString(RouValueLabel(r.m_iKind, j, s)), ink,
             orva::TextAlign::Right);
    }
    p.setFont(titleFont);
    const int ty = static_cast<int>(y0 - 1.5 * t);
    if (r.m_bHaveData && !title.isEmpty()) Text(p, x1 - 10 * w, ty, title, titleInk, orva::TextAlign::Center);
    const QString lamp = QString::fromStdString(g_strLampName);
    QString valueTitle, chartTitle;
    int vx = x0 - w;
    if (g_bEnglish) {
        static const char* names[4] = {"Intensity", "Reflectance", "Transmittance", "Spectrum"};
        // The clamp keeps a kind outside 0..3 from indexing past the four names.
        valueTitle = names[std::clamp(r.m_iKind, 0, 3)];
        vx = r.m_iKind == 3 ? static_cast<int>(x0 - 1.1 * w) : static_cast<int>(x0 - 5.5 * w);
        if (r.m_iKind == 3) chartTitle = "Standard Lamp" + lamp;
    } else {
        static const char* names[4] = {"  强度", "  反射率", "  透射率", "  相对光谱"};
        valueTitle = QString::fromUtf8(names[std::clamp(r.m_iKind, 0, 3)]);
        if (r.m_iKind == 0) vx = static_cast<int>(x0 - 3.5 * w);
        if (r.m_iKind == 3) chartTitle = QString::fromUtf8("在标准") + lamp + QString::fromUtf8("光源下");
        if (r.m_iKind == 1) chartTitle = QString::fromUtf8("光谱反射率");
        if (r.m_iKind == 2) chartTitle = QString::fromUtf8("光谱透射率");
    }
    // The value title is centred near the axis and may be wider than the left margin, so it is
    // shifted back inside the rectangle.
    Text(p, Inside(p, vx, valueTitle, orva::TextAlign::Center, left, right), ty, valueTitle, titleInk,
         orva::TextAlign::Center);
    if (!chartTitle.isEmpty()) Text(p, x0 + (x1 - x0) / 2, ty, chartTitle, titleInk, orva::TextAlign::Center);
    p.restore();
}

void DrawCIE1931Mark(const CRouData& r, QPainter& p, int left, int top, int right, int bottom) {
    if (!r.m_bHaveData) return;
    p.save();
    const int W = right - left, H = bottom - top;
    // Width and height less one percent; texts and cross are placed from the painter's origin,
    // with left and top entering only through the size.
    const int e = static_cast<int>(W - 0.01 * W), f = static_cast<int>(H - 0.01 * H);
    const QColor blue(0, 0, 255);
    p.setBackgroundMode(Qt::TransparentMode);
    Text(p, e - e / 20, f / 20, Fmt("x = %.4f y = %.4f", r.m_fX, r.m_fY), blue, orva::TextAlign::Right);
    Text(p, e - e / 10, f / 8, QString::fromStdString(RouTcText(r.m_fCCT)), blue, orva::TextAlign::Right);
    // Both axes start at -0.1, and y is turned over because pixels count downwards. In a 400 by
    // 400 rectangle e and f are 396, so (0.4, 0.45) lands at pixel (198, 198).
    const int cx = static_cast<int>((r.m_fX + 0.1) * e + 0.5);
    const int cy = static_cast<int>(f - (r.m_fY + 0.1) * f * 0.90909094 + 0.5);
    p.setPen(QPen(blue, 2));
    p.drawLine(cx - 5, cy, cx + 5, cy);
    p.drawLine(cx, cy - 5, cx, cy + 5);
    p.restore();
}

void DrawColorPara(const CRouData& r, QPainter& p, int left, int top, int right, int bottom) {
    p.save();
    // The panel is a grid of 22 by 22 cells, and at() takes fractional cells: 440 pixels wide
    // makes u = 20, so column 3.9 starts at 78. Positions count from the painter's origin.
    const double u = (right - left) / 22.0, v = (bottom - top) / 22.0;
    // An eighth of the height plus one, within 18..32: a height of 160 gives 21.
    p.setFont(orva::PinnedFont("MS Sans Serif", std::clamp(static_cast<int>((bottom - top) * 0.125 + 1), 18, 32), 500));
    p.setBackgroundMode(Qt::TransparentMode);
    const QColor ink = Qt::white;
    auto at = [&](double col, double row, const QString& s, orva::TextAlign a = orva::TextAlign::Left) {
        Text(p, static_cast<int>(col * u), static_cast<int>(row * v), s, ink, a);
    };
    const double rows[5] = {2, 6, 10, 14, 18};
    const char* left1[4] = {"x =", "y =", "u'=", "v'="};
    for (int i = 0; i < 4; ++i) at(0.6, rows[i], left1[i]);
    at(0.4, rows[4], "CCT:");
    const char* en2[5] = {"Domi.WL:", "Purity:", "PeakWL:", "HalfWL:", "RedRatio:"};
    const char* zh2[5] = {"主波长:", "色纯度:", "峰值波长:", "半宽度:", "红色比:"};
    for (int i = 0; i < 5; ++i) at(3.9, rows[i], Tr(zh2[i], en2[i]));
    const QString lamp = QString::fromStdString(g_strLampName);
    if (g_bEnglish) {
        at(9, 3.5, r.m_iKind == 2 ? "Transmittance:" : "Reflectance:");
        at(9, 10.5, "At " + lamp);
    } else {
        at(9, 6.5, QString::fromUtf8(r.m_iKind == 2 ? "透射率：" : "反射率："));
        at(9, 10.5, QString::fromUtf8("在标准") + lamp + QString::fromUtf8("光源下"));
        // This fourth column exists only in the Chinese panel; its last entry is a heading without
        // a value.
        const char* zh4[5] = {"色差:", "色调角:    ", "白度:W=", "黄度:YI=  ", "(CIE1976 L*u*v*)"};
        for (int i = 0; i < 5; ++i) at(15, rows[i], QString::fromUtf8(zh4[i]));
    }
    if (r.m_bHaveData) {
        at(6.5, rows[0], Fmt("%.1fnm", r.m_fDomWL));
        at(6.5, rows[1], Fmt("%.1f%%", r.m_fPurity));
        at(6.5, rows[2], Fmt("%.1fnm", r.m_fPeakWL));
        at(6.5, rows[3], Fmt("%.1fnm", r.m_fHalfWidth));
        at(6.5, rows[4], Fmt("%.1f%%", r.m_fRedRatio));
        const float xy[4] = {r.m_fX, r.m_fY, r.m_fU, r.m_fV};
        // Right-aligned on column 3, so the numbers end on one line whatever their width.
        for (int i = 0; i < 4; ++i) at(3, rows[i], Fmt("%.4f", xy[i]), orva::TextAlign::Right);
        at(3, rows[4], Fmt("%.0fK", r.m_fCCT), orva::TextAlign::Right);
        at(12, 6.5, Fmt("%.3f", r.m_fLumRatio), orva::TextAlign::Right);
        // Same condition as the fourth column's labels, so no value appears without its label.
        if (!g_bEnglish) {
            at(17, rows[0], Fmt("%.2f NBS", r.m_fDeltaE));
            at(17, rows[1], Fmt("%.1f度", r.m_fHue));
            at(17, rows[2], Fmt("%.1f", r.m_fWhiteness));
            at(17, rows[3], Fmt("%.1f", r.m_fYellowness));
        }
    }
    p.restore();
}
