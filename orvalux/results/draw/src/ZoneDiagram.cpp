/*
 * Draws the white zones of a set as closed outlines on an x/y chart, with tick labels, a cross at
 * the current point and that point's class. Font metrics fix the margins first, the plot size in
 * pixels then gives the value range, and two mappings turn values into pixels for everything drawn
 * after. A pending pick runs those mappings backwards and stores the result in the set, so drawing
 * can change the set it is given.
 */
#include "ZoneDiagram.h"

#include "WhiteZoneSet.h"

#include <platform/textfile.h>

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <QString>

#include <algorithm>

namespace {

enum class Align { Left, Center, Right };

// Text with its top at y and its left edge, centre or right edge at x, as the
// drawing has always placed its labels.
void TextAt(QPainter& p, int x, int y, const QString& text, Align align) {
    const QFontMetrics fm(p.font());
    const int w = fm.horizontalAdvance(text);
    int left = x;
    if (align == Align::Center) left = x - w / 2;
    if (align == Align::Right) left = x - w;
    // One pixel of spare width and TextDontClip keep the last glyph whole when it reaches past its
    // measured advance.
    p.drawText(QRect(left, y, w + 1, fm.height()), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text);
}

}  // namespace

void DrawWhiteZoneDiagram(CWhiteZoneSet& set, QPainter& p, int left, int top, int right, int bottom, int highlight,
                          int print) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setBackgroundMode(Qt::TransparentMode);
    p.setBrush(Qt::NoBrush);

    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setWeight(QFont::DemiBold);
    QPen framePen, highlightPen, pointPen;
    QColor textColour;
    if (print) {
        // Printed text scales with the area: a height of 1500 gives 50 pixels. The floor of 1
        // keeps the size valid for very small areas.
        font.setPixelSize(std::max(1, (bottom - top) / 30));
        framePen = QPen(Qt::black, 3);
        highlightPen = QPen(QColor(0, 0, 255), 6);
        pointPen = QPen(Qt::black, 3);
        textColour = Qt::black;
    } else {
        font.setPixelSize(15);
        framePen = QPen(Qt::white, 1);
        highlightPen = QPen(QColor(0, 255, 255), 2);
        pointPen = QPen(Qt::red, 2);
        textColour = Qt::white;
    }
    // TextAt measures with the painter's font, so this must come before any label is drawn.
    p.setFont(font);
    if (print) {
        p.setPen(framePen);
        p.drawRect(QRect(QPoint(left, top), QPoint(right, bottom)));
    }

    const QFontMetrics fm(font);
    const int L = fm.lineSpacing();
    const int W = fm.averageCharWidth();
    // The plot leaves room for the tick labels ("0.40") left of it and below it,
    // in whichever font, so that none is cut at the edge.
    const int labelW = fm.horizontalAdvance(QStringLiteral("0.00"));
    // Labels end W / 5 left of the axis, so this margin lets the widest one start just inside the
    // left edge.
    const int pl = left + std::max(print ? 5 * W : 3 * W, labelW + W / 5 + 1);
    const int pr = right - 2 * W;
    const int pt = print ? top + 3 * L : top + L;
    const int pb = bottom - std::max(print ? 3 * L : L, L / 8 + fm.height() + 1);
    const int pw = pr - pl;
    const int ph = pb - pt;

    // The range depends on the plot size, so the margins must be settled first. Both spans are
    // divisors below and must not be zero.
    const ZoneDiagramRange r = set.DiagramRange(pw, ph);
    const float sx = r.xmax - r.xmin;
    const float sy = r.ymax - r.ymin;
    // With pl 50, pw 400 and a range of 0.25 to 0.75, x = 0.375 lands on pixel 150. mapY subtracts
    // from pb because pixel rows grow downwards.
    auto mapX = [&](float x) { return pl + static_cast<int>((x - r.xmin) * static_cast<float>(pw) / sx); };
    auto mapY = [&](float y) { return pb - static_cast<int>((y - r.ymin) * static_cast<float>(ph) / sy); };

    p.setPen(framePen);
    p.drawRect(QRect(QPoint(pl, pt), QPoint(pr, pb)));

    // Ticks every 0.01, labelled every 0.1, wherever they fall inside the ranges.
    p.setPen(QPen(textColour));
    // Counting in whole hundredths avoids summing rounding errors and keeps the test for labelled
    // ticks exact.
    for (int k = 0; k <= 100; ++k) {
        const float v = static_cast<float>(k) / 100.0f;
        const QString label = QString::fromStdString(platform::FormatC("%.2f", static_cast<double>(v)));
        if (v >= r.xmin && v <= r.xmax) {
            const int px = mapX(v);
            p.setPen(framePen);
            if (k % 10 == 0) {
                p.drawLine(px, pb - L / 2, px, pb);
                p.setPen(textColour);
                TextAt(p, px, pb + L / 8, label, Align::Center);
            } else {
                p.drawLine(px, pb - L / 3, px, pb);
            }
        }
        if (v >= r.ymin && v <= r.ymax) {
            const int py = mapY(v);
            p.setPen(framePen);
            if (k % 10 == 0) {
                p.drawLine(pl + L / 2, py, pl, py);
                p.setPen(textColour);
                TextAt(p, pl - W / 5, py - L / 2, label, Align::Right);
            } else {
                p.drawLine(pl + L / 3, py, pl, py);
            }
        }
    }

    for (size_t i = 0; i < set.m_arZone.size(); ++i) {
        const CWhiteZone& z = set.m_arZone[i];
        // Corners without a partner coordinate are ignored. A highlight matching no index, such as
        // -1, leaves all zones plain.
        const size_t n = std::min(z.m_arX.size(), z.m_arY.size());
        const bool hl = static_cast<int>(i) == highlight;
        p.setPen(hl ? highlightPen : framePen);
        if (n > 0) {
            QPolygon poly;
            for (size_t c = 0; c < n; ++c) poly << QPoint(mapX(z.m_arX[c]), mapY(z.m_arY[c]));
            poly << poly.front();
            p.drawPolyline(poly);
        }
        if (hl) {
            p.setPen(textColour);
            TextAt(p, pr, pt - L, QString::fromStdString(z.m_strName), Align::Right);
        }
    }

    // Must run before the cross and the class text, which both use the point. Rows count down from
    // ymax: with pt 20, ph 200 and y from 0.3 to 0.5, a pick at row 70 gives 0.45.
    if (set.m_bPickPending && pw > 0 && ph > 0) {
        set.m_fCurX = r.xmin + static_cast<float>(set.m_ptPick.x - pl) * sx / static_cast<float>(pw);
        set.m_fCurY = r.ymax - static_cast<float>(set.m_ptPick.y - pt) * sy / static_cast<float>(ph);
    }

    // A point outside the range shows at the plot's edge, while Classify still gets its real
    // coordinates. The min and max keep the clamp bounds ordered when the area is too small for
    // its margins.
    const int cx = std::clamp(mapX(set.m_fCurX), std::min(pl, pr), std::max(pl, pr));
    const int cy = std::clamp(mapY(set.m_fCurY), std::min(pt, pb), std::max(pt, pb));
    p.setPen(pointPen);
    p.drawLine(cx - W, cy, cx + W, cy);
    p.drawLine(cx, cy + W, cx, cy - W);

    p.setPen(textColour);
    TextAt(p, pl, pt - L, QStringLiteral("CLASS: ") + QString::fromStdString(set.Classify(set.m_fCurX, set.m_fCurY)),
           Align::Left);
    p.restore();
}
