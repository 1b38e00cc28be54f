/*
 * Draws a colour's distance from a standard tolerance ellipse, on screen and in print. Both forms
 * first let ChooseSdcmEllipse settle the ellipse and the distance, draw frame and grid, and then
 * build a Placement that turns x, y into pixels of the window starting at the ellipse's m_fxs,
 * m_fys. DrawEllipse uses it for centre and outlines, and the point's cross comes last, on top.
 * The ellipses are read in place from g_ColorStandard, so that array must not change during a
 * drawing.
 */
#include "SdcmChart.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

#include "AppGlobals.h"
#include "ColorStandard.h"
#include "DrawSupport.h"

using namespace orva::draw;

namespace {

// The ellipse of `steps` around its centre, 72 segments of 5 degrees or every
// other one for the dashed outline. The corners are placed from the centre's
// exact position and rounded once to the nearest pixel, so the outline passes
// within a pixel of every colour at that distance; cutting the centre and
// each offset toward zero apart would put it up to two pixels off.
void Outline(QPainter& p, const CSdcmEllipse& e, double cx, double cy, int sx, int sy, int steps, bool dashed) {
    // Degrees to radians, pi / 180.
    const double deg = 0.01745328;
    auto point = [&](double phi, QPoint& out) {
        // This is g11 cos² + 2 g12 sin cos + g22 sin² written with the double angle: the squared
        // step measure per unit of length in direction phi.
        const double q = (e.m_fg11 * (1 + std::cos(2 * phi)) + e.m_fg22 * (1 - std::cos(2 * phi))) * 0.5 +
                         e.m_fg12 * std::sin(2 * phi);
        // Coefficients that are no ellipse in this direction give no outline there.
        if (!(q > 0) || !std::isfinite(q)) return false;
        // The radius in x, y units: q = 25 and 5 steps give 0.05 / 5 = 0.01.
        const double r = steps * 0.01 / std::sqrt(q);
        // floor(v + 0.5) also rounds negative positions to the nearest pixel: -2.7 becomes -3,
        // where cutting v + 0.5 toward zero would give -2.
        out = QPoint(Trunc(std::floor(cx + sx * r * std::cos(phi) + 0.5)), Trunc(std::floor(cy - sy * r * std::sin(phi) + 0.5)));
        return true;
    };
    // Each segment runs from theta - 5 to theta, so the solid outline covers -4 to 356 degrees and
    // closes. Steps of 10 leave a 5 degree gap after each of the 36 dashes.
    for (int theta = 1; theta <= 356; theta += dashed ? 10 : 5) {
        QPoint a, b;
        if (point((theta - 5) * deg, a) && point(theta * deg, b)) p.drawLine(a, b);
    }
}

// Centre mark, both outlines and the point's cross of a chart whose window
// starts at pixel (x0, yTop) with `h` pixels for the 0.04 of y.
struct Placement {
    // sx and sy are pixels per unit of x and y, not sizes in pixels.
    int x0, yTop, h, sx, sy;
    const CSdcmEllipse* e;
    // Unrounded, for Outline, which does its own rounding; Map cuts to whole pixels and serves the
    // centre mark and the cross. Both subtract y from h because rows grow downward.
    QPointF Exact(double x, double y) const { return QPointF(x0 + (x - e->m_fxs) * sx, yTop + (h - (y - e->m_fys) * sy)); }
    QPoint Map(double x, double y) const {
        return QPoint(x0 + Trunc((x - e->m_fxs) * sx), yTop + Trunc(h - (y - e->m_fys) * sy));
    }
    // The point held to the window's 0.03 x 0.04.
    QPoint MapLimited(double x, double y) const {
        const double lx = std::clamp(x, double(e->m_fxs), double(e->m_fxs) + 0.03);
        const double ly = std::clamp(y, double(e->m_fys), double(e->m_fys) + 0.04);
        return Map(lx, ly);
    }
};

// Leaves its pen in force, so a caller sets the cross pen after this call.
void DrawEllipse(QPainter& p, const Placement& at, const QPen& pen, int radius, int step1, int step2) {
    p.setPen(pen);
    p.drawEllipse(at.Map(at.e->m_fx, at.e->m_fy), radius, radius);
    const QPointF c = at.Exact(at.e->m_fx, at.e->m_fy);
    Outline(p, *at.e, c.x(), c.y(), at.sx, at.sy, step1, false);
    Outline(p, *at.e, c.x(), c.y(), at.sx, at.sy, step2, true);
}

void Cross(QPainter& p, QPoint c, int arm) {
    p.drawLine(c.x() - arm, c.y(), c.x() + arm, c.y());
    p.drawLine(c.x(), c.y() - arm, c.x(), c.y() + arm);
}

QString CentreText(const CSdcmEllipse& e) {
    return Fmt("x=%.3f y=%.3f %s", double(e.m_fx), double(e.m_fy), e.m_strName.c_str());
}

}  // namespace

// A distance pointer of null is allowed; with no ellipses it receives 0.
int ChooseSdcmEllipse(float x, float y, int ellipse, float* distance) {
    const CSdcmEllipseArray& all = g_ColorStandard.m_arSdcm;
    const int count = int(all.size());
    int chosen = -1;
    float best = 0;
    if (ellipse >= 0 && ellipse < count) {
        chosen = ellipse;
        best = all[size_t(ellipse)].Distance(x, y);
    } else {
        for (int k = 0; k < count; ++k) {
            const float dk = all[size_t(k)].Distance(x, y);
            // The first ellipse is taken whatever its distance, so the initial 0 in `best` is not
            // compared. The strict < keeps the earlier of equals: 3.2, 1.8, 1.8 chooses index 1.
            if (chosen < 0 || dk < best) {
                chosen = k;
                best = dk;
            }
        }
    }
    if (distance) *distance = best;
    return chosen;
}

void DrawSDCMChart(QPainter& p, int valid, int left, int top, int right, int bottom, float x, float y, int ellipse,
                   int step1, int step2) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    const int W = right - left, H = bottom - top;
    p.setFont(orva::PinnedFont(QStringLiteral("MS Sans Serif"), std::clamp(H / 18, 16, 32), 500));
    const QPen frame(Qt::white, 2), cross(Qt::red, 2), grid(Qt::white, 1, Qt::DotLine), outline(Qt::cyan, 1);
    float distance = 0;
    // Runs even when `valid` is 0, so an automatic choice still depends on the x, y passed in.
    const int k = ChooseSdcmEllipse(x, y, ellipse, &distance);

    const int gx = W / 9, gy = H / 12;
    p.setPen(frame);
    const QPoint corners[5] = {{left + gx, top + gy}, {left + gx, top + 11 * H / 12}, {left + 8 * W / 9, top + 11 * H / 12},
                               {left + 8 * W / 9, top + gy}, {left + gx, top + gy}};
    p.drawPolyline(corners, 5);
    p.setPen(grid);
    for (int i = 2; i <= 7; ++i) p.drawLine(left + i * W / 9, top + gy, left + i * W / 9, top + 11 * H / 12);
    for (int i = 2; i <= 10; ++i) p.drawLine(left + gx, top + i * H / 12, left + 8 * W / 9, top + i * H / 12);

    // With no ellipse there is no window origin to map from, and the chart ends with frame and
    // grid.
    if (k >= 0) {
        const CSdcmEllipse& e = g_ColorStandard.m_arSdcm[size_t(k)];
        // The factors are 1 / 0.03 and 1 / 0.04. With W = 900 and H = 600, gx is 100 and gy is 50,
        // so sx = 23333 and sy = 12500; 0.01 in x is about 233 pixels.
        const Placement at{left + gx, top + gy, 10 * gy, Trunc(7 * gx * 33.333333333333336), Trunc(10 * gy * 25.0),
                           &e};
        const QColor white(Qt::white);
        if (valid)
            Text(p, left + W / 6, top + Trunc(H * 0.02),
                 g_bEnglish ? Fmt("   %5.1f SDCM", double(distance)) : Fmt("色容差: %5.1f SDCM", double(distance)),
                 white);
        Text(p, left + W / 6 - 10, top + 9 * H / 10 + 5, CentreText(e), white);
        DrawEllipse(p, at, outline, 3, step1, step2);
        if (valid) {
            p.setPen(cross);
            // A colour outside the window gets its cross on the nearest edge, while the distance
            // text keeps the value of the true x, y.
            Cross(p, at.MapLimited(x, y), 5);
        }
    }
    p.restore();
}

void DrawSDCMDiagram(QPainter& p, int left, int top, int right, int bottom, float x, float y, int ellipse, int step1,
                     int step2) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setBackgroundMode(Qt::TransparentMode);
    const int W = right - left, H = bottom - top, g = W / 8, h = H / 10;
    p.setFont(orva::PinnedFont(QStringLiteral("MS Sans Serif"), std::max(1, H / 22), 600));
    const QPen frame(Qt::black, 2), cross(Qt::red, 3), grid(Qt::black, 2, Qt::DashLine), outline(Qt::blue, 2);
    float distance = 0;
    const int k = ChooseSdcmEllipse(x, y, ellipse, &distance);

    p.setPen(frame);
    p.drawRect(left, top, W, H);
    p.drawRect(left + g, top + h, W - 2 * g, H - 2 * h);
    p.setPen(grid);
    // Six columns over 0.03 and eight rows over 0.04 make each grid cell 0.005 in both directions.
    for (int i = 1; i <= 5; ++i) {
        const int gxk = Trunc(i * double(W - 2 * g) / 6 + left + g);
        p.drawLine(gxk, top + h, gxk, bottom - h);
    }
    for (int i = 1; i <= 7; ++i) {
        const int gyk = Trunc(i * double(H - 2 * h) / 8 + top + h);
        p.drawLine(left + g, gyk, right - g, gyk);
    }

    if (k >= 0) {
        const CSdcmEllipse& e = g_ColorStandard.m_arSdcm[size_t(k)];
        // The same mapping with the print margins: W = 800 and H = 1000 make g and h 100, and both
        // scales 20000 pixels per unit.
        const Placement at{left + g, top + h, 8 * h, Trunc(6 * g * 33.333333333333336), Trunc(8 * h * 25.0), &e};
        const int tx = left + W / 6 - W / 20;
        Text(p, tx, top + Trunc(0.03 * H),
             g_bEnglish ? Fmt("  %5.1f SDCM", double(distance)) : Fmt("色容差 %5.1f SDCM", double(distance)),
             Qt::black);
        Text(p, tx, bottom - Trunc(0.075 * H), CentreText(e), Qt::black);
        DrawEllipse(p, at, outline, W / 70, step1, step2);
        p.setPen(cross);
        Cross(p, at.MapLimited(x, y), H / 50);
    }
    p.restore();
}
