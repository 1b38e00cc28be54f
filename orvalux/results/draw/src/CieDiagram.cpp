/*
 * Places a colour on the CIE 1931 and CIE 1976 pictures in two ways. The mark functions take the
 * values from a record, use the rectangle only for its size, and add blue texts and a cross to a
 * picture that is already there. The diagram functions take plain coordinates and draw at the
 * rectangle's own position: picture first, then border, caption, texts and cross, so that the
 * picture covers none of them. Both 1976 forms share UvBox, which keeps their mapping the same.
 */
#include "CieDiagram.h"

#include <QPainter>
#include <QPen>

#include "ColorStandard.h"
#include "DrawSupport.h"
#include "SpecData.h"

using orva::TextAlign;
using namespace orva::draw;

namespace {

const QColor kBlue(0, 0, 255);

void Cross(QPainter& p, int x, int y, int arm) {
    p.drawLine(x - arm, y, x + arm, y);
    p.drawLine(x, y - arm, x, y + arm);
}

// The plot box of the CIE 1976 picture inside a rectangle.
struct UvBox {
    int a, b, c, d;
    // A 1000 x 1000 rectangle at (0, 0) gives a = 50, b = 940, c = 120 and d = 923.
    UvBox(int left, int top, int right, int bottom) {
        const int W = right - left, H = bottom - top;
        a = Trunc(0.05 * W + left);
        b = Trunc(right - 0.06 * W);
        c = Trunc(0.12 * H + top);
        d = Trunc(bottom - 0.077 * H);
    }
    // 1.4285715 is 1 / 0.7, so in that box u' = 0.35 is halfway: 445 + 50 + 0.5 is cut to column
    // 495.
    int X(double u) const { return Trunc((b - a) * u * 1.4285715 + a + 0.5); }
    // Rows grow downward, so v' is taken off the bottom edge; v' = 0.6 reaches row 120, the top
    // edge.
    int Y(double v) const { return Trunc(d - (d - c) * v * 1.6666666 + 0.5); }
};

void MarkStyle(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(kBlue, 2));
    p.setBrush(Qt::NoBrush);
    p.setBackgroundMode(Qt::TransparentMode);
}

// Font, pen, the picture over the rectangle, and the caption of a printed diagram.
void BeginDiagram(QPainter& p, const std::unique_ptr<IImageObject>& picture, int left, int top, int right,
                  int bottom) {
    const int W = right - left, H = bottom - top;
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setFont(orva::PinnedFont(QStringLiteral("Courier New"), std::max(1, H / 20), 800));
    p.setBrush(Qt::NoBrush);
    // Without a loaded picture the rest of the diagram is still drawn.
    if (picture && picture->IsLoaded()) picture->Draw(&p, left, top, W, H, 0, 0);
    // Stays in force on return: the callers draw border, box lines and cross with it.
    p.setPen(QPen(Qt::black, 3));
}

// The opaque mode puts a white cell behind the caption; transparent mode must come back, or the
// later texts would blot out the picture too.
void Caption(QPainter& p, int left, int top, int H, const QString& text) {
    p.setBackgroundMode(Qt::OpaqueMode);
    p.setBackground(Qt::white);
    Text(p, left, top + H / 150, text, Qt::black);
    p.setBackgroundMode(Qt::TransparentMode);
}

}  // namespace

// Both limits are inclusive: 1000 gives "Tc <= 1000K", while 6503.6 is rounded to "Tc = 6504K".
QString TcText(float tc) {
    if (tc <= 1000.0f) return QStringLiteral("Tc <= 1000K");
    if (tc >= 100000.0f) return QStringLiteral("Tc >= 100000K");
    return Fmt("Tc = %.0fK", double(tc));
}

void DrawCIE1931Mark(const CSpecData& d, QPainter& p, int left, int top, int right, int bottom) {
    // Tested before save(), so the early return leaves no saved state behind.
    if (!d.m_bSpecValid) return;
    p.save();
    MarkStyle(p);
    const int W = right - left, H = bottom - top;
    const int e = Trunc(W - W * 0.01), f = Trunc(H - H * 0.01);
    Text(p, e - e / 20, f / 20, Fmt("x = %.4f y = %.4f", double(d.m_fx), double(d.m_fy)), kBlue, TextAlign::Right);
    Text(p, e - e / 10, f / 8, TcText(d.m_fCCT), kBlue, TextAlign::Right);
    // 0.90909094 is 1 / 1.1, the span of y. With W = H = 1000, e and f are 990, and x = y = 0.3333
    // lands on column 429, row 600.
    Cross(p, Trunc((d.m_fx + 0.1) * e + 0.5), Trunc(f - (d.m_fy + 0.1) * f * 0.90909094 + 0.5), 5);
    p.restore();
}

void DrawCIE1976Mark(const CSpecData& d, QPainter& p, int left, int top, int right, int bottom) {
    if (!d.m_bSpecValid) return;
    p.save();
    MarkStyle(p);
    const UvBox box(0, 0, right - left, bottom - top);
    Text(p, box.b - (box.b - box.a) / 20, box.c + (box.d - box.c) / 20,
         Fmt("u'= %.4f v'= %.4f", double(d.m_fu), double(d.m_fv)), kBlue, TextAlign::Right);
    Text(p, box.b - (box.b - box.a) / 10, box.c + (box.d - box.c) / 8, TcText(d.m_fCCT), kBlue, TextAlign::Right);
    Cross(p, box.X(d.m_fu), box.Y(d.m_fv), 5);
    p.restore();
}

void DrawCIE1931Diagram(QPainter& p, int left, int top, int right, int bottom, float x, float y, float tc) {
    p.save();
    const int W = right - left, H = bottom - top;
    BeginDiagram(p, g_ColorStandard.m_Pic1931, left, top, right, bottom);
    p.drawRect(left, top, W, H);
    Caption(p, left, top, H, QStringLiteral("CIE1931  OSTRELIN   "));
    Text(p, right - W / 20, top + H / 20, Fmt("x = %.4f y = %.4f", double(x), double(y)), Qt::black,
         TextAlign::Right);
    Text(p, right - W / 10, top + H / 8, TcText(tc), Qt::black, TextAlign::Right);
    Cross(p, Trunc((x + 0.1) * W + left + 0.5), Trunc(bottom - (y + 0.1) * H * 0.90909094 + 0.5), W / 30);
    p.restore();
}

void DrawCIE1976Diagram(QPainter& p, int left, int top, int right, int bottom, float u, float v, float tc) {
    p.save();
    const int W = right - left, H = bottom - top;
    BeginDiagram(p, g_ColorStandard.m_Pic1976, left, top, right, bottom);
    const UvBox box(left, top, right, bottom);
    p.drawLine(box.a, box.c, box.a, box.d);
    p.drawLine(box.a, box.d, box.b, box.d);
    p.drawLine(box.b, box.d, box.b, box.c);
    p.drawRect(left, top, W, H);
    Caption(p, left, top, H, QStringLiteral("CIE1976 OSTRELIN"));
    Text(p, box.b - (box.b - box.a) / 20, box.c + (box.d - box.c) / 20,
         Fmt("u'= %.4f v'= %.4f", double(u), double(v)), Qt::black, TextAlign::Right);
    Text(p, box.b - (box.b - box.a) / 10, box.c + (box.d - box.c) / 8, TcText(tc), Qt::black, TextAlign::Right);
    Cross(p, box.X(u), box.Y(v), (box.b - box.a) / 30);
    p.restore();
}
