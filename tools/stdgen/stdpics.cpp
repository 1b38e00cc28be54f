// Draws the two chromaticity diagram backgrounds of the program directory,
// "CIE1931.bmp" and "CIE1976.bmp", from the CIE 1931 colour-matching functions:
// the spectral locus (with the gamut filled in approximate colours), the
// Planckian locus, a grid and the axes. The marks drawn over these pictures
// place a chromaticity by a fixed mapping; the pictures use the same one:
//   CIE 1931 (W x H): e = trunc(0.99 W), f = trunc(0.99 H);
//                     x -> (x + 0.1) e,  y -> f - (y + 0.1) f / 1.1
//   CIE 1976 (W x H): box a = trunc(0.05 W), b = trunc(0.94 W),
//                     c = trunc(0.12 H), d = trunc(0.923 H);
//                     u' -> a + (b - a) u' / 0.7,  v' -> d - (d - c) v' / 0.6
// Usage: stdpics <data/cie folder> <program directory>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <iostream>

#include "cietable.h"

namespace {

struct XY {
    double x, y;
};

// Chromaticity of a spectrum given on 360..830 nm by 1 nm.
XY Chromaticity(const stdgen::CieTable& cmf, const std::function<double(int)>& spd)
{
    double X = 0, Y = 0, Z = 0;
    for (int wl = 360; wl <= 830; ++wl) {
        const double s = spd(wl);
        X += s * cmf.At(wl, 0);
        Y += s * cmf.At(wl, 1);
        Z += s * cmf.At(wl, 2);
    }
    const double sum = X + Y + Z;
    return {X / sum, Y / sum};
}

XY Planck(const stdgen::CieTable& cmf, double T)
{
    return Chromaticity(cmf, [T](int wl) {
        const double l = wl * 1e-9;
        return 1.0 / (std::pow(l, 5) * (std::exp(1.4388e-2 / (l * T)) - 1.0));
    });
}

XY ToUV(XY p)
{
    const double d = -2.0 * p.x + 12.0 * p.y + 3.0;
    return {4.0 * p.x / d, 9.0 * p.y / d};
}

// Colour of a chromaticity for the gamut fill: linear sRGB of (x, y, Y = 1),
// scaled to its largest channel, lightened and gamma-encoded.
QColor GamutColour(XY p)
{
    const double X = p.x / p.y, Y = 1.0, Z = (1.0 - p.x - p.y) / p.y;
    double r = 3.2406 * X - 1.5372 * Y - 0.4986 * Z;
    double g = -0.9689 * X + 1.8758 * Y + 0.0415 * Z;
    double b = 0.0557 * X - 0.2040 * Y + 1.0570 * Z;
    const double low = std::min({r, g, b});
    if (low < 0) r -= low, g -= low, b -= low;
    const double high = std::max({r, g, b});
    if (high > 0) r /= high, g /= high, b /= high;
    auto enc = [](double c) {
        c = 0.35 + 0.65 * c;  // pastel: the marks must stay visible on top
        c = c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
        return std::clamp(static_cast<int>(c * 255.0 + 0.5), 0, 255);
    };
    return QColor(enc(r), enc(g), enc(b));
}

const QColor kLocus(0, 0, 160);
const QColor kPlanck(0, 0, 0);
const QColor kGrid(200, 200, 200);
const QColor kText(60, 60, 60);

struct Diagram {
    int W, H;
    std::function<QPointF(XY)> map;      // chromaticity (x, y) -> pixel
    std::function<XY(QPointF)> unmap;    // pixel -> chromaticity (x, y)
};

void DrawDiagram(const stdgen::CieTable& cmf, const Diagram& dg, const std::string& path, bool uv,
                 const std::function<void(QPainter&)>& grid)
{
    QImage img(dg.W, dg.H, QImage::Format_RGB32);
    img.fill(Qt::white);

    // Spectral locus 380..700 nm (beyond 700 nm the chromaticity hardly moves).
    QPolygonF locus;
    std::vector<XY> pts;
    for (int wl = 380; wl <= 700; ++wl) {
        const XY p = Chromaticity(cmf, [wl](int w) { return w == wl ? 1.0 : 0.0; });
        pts.push_back(p);
        locus << dg.map(p);
    }

    // Gamut fill inside the locus and the purple line.
    QPainterPath area;
    area.addPolygon(locus);
    area.closeSubpath();
    for (int py = 0; py < dg.H; ++py)
        for (int px = 0; px < dg.W; ++px)
            if (area.contains(QPointF(px + 0.5, py + 0.5))) img.setPixelColor(px, py, GamutColour(dg.unmap(QPointF(px + 0.5, py + 0.5))));

    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    grid(p);

    QPen pen(kLocus, 2);
    p.setPen(pen);
    p.drawPolyline(locus);
    p.drawLine(locus.first(), locus.last());
    QFont font = p.font();
    font.setPixelSize(10);
    p.setFont(font);
    for (int wl : {460, 480, 490, 500, 510, 520, 540, 560, 580, 600, 620, 700}) {
        const QPointF q = locus[wl - 380];
        p.setPen(QPen(kLocus, 4));
        p.drawPoint(q);
        p.setPen(kText);
        const double dx = wl < 500 ? -26 : (wl <= 520 ? -8 : 6);
        const double dy = wl < 500 ? 4 : (wl <= 520 ? -6 : 0);
        p.drawText(q + QPointF(dx, dy), QString::number(wl));
    }

    // Planckian locus 1000 K .. 100000 K with a few temperatures marked.
    QPolygonF planck;
    for (double T = 1000; T <= 100000; T *= 1.02) planck << dg.map(Planck(cmf, T));
    p.setPen(QPen(kPlanck, 1));
    p.drawPolyline(planck);
    for (int T : {1500, 2000, 3000, 4000, 6500, 10000}) {
        const QPointF q = dg.map(Planck(cmf, T));
        p.drawLine(q + QPointF(0, -3), q + QPointF(0, 3));
        if (T == 2000 || T == 4000 || T == 10000) p.drawText(q + QPointF(-10, 14), QString("%1K").arg(T));
    }
    p.end();
    (void)uv;
    if (!img.save(QString::fromStdString(path), "BMP")) throw std::runtime_error("cannot write " + path);
    std::cout << "stdpics: wrote " << path << "\n";
}

}  // namespace

int main(int argc, char** argv)
{
    const char* usage =
        "usage: stdpics <cie table folder> <program directory>\n"
        "Draws the CIE 1931 and CIE 1976 diagram pictures CIE1931.bmp and CIE1976.bmp\n"
        "into the program directory from the published colour-matching functions.\n";
    if (const int exitCode = stdgen::CheckArguments(argc, argv, usage); exitCode >= 0) return exitCode;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    const std::string src = std::string(argv[1]) + "/";
    const std::string dst = std::string(argv[2]) + "/";
    try {
        const stdgen::CieTable cmf = stdgen::ReadCieTable(src + "cie1931_2deg_cmf_1nm.csv");

        {   // CIE 1931: x -0.1..0.9, y -0.1..1.0 over e x f pixels.
            const int W = 400, H = 440;
            const double e = std::trunc(W - W * 0.01), f = std::trunc(H - H * 0.01);
            Diagram dg{W, H, [=](XY c) { return QPointF((c.x + 0.1) * e, f - (c.y + 0.1) * f * 0.90909094); },
                       [=](QPointF q) { return XY{q.x() / e - 0.1, (f - q.y()) / (f * 0.90909094) - 0.1}; }};
            DrawDiagram(cmf, dg, dst + "CIE1931.bmp", false, [&](QPainter& p) {
                QFont font = p.font();
                font.setPixelSize(10);
                p.setFont(font);
                for (int i = 0; i <= 8; ++i) {
                    const double v = i * 0.1;
                    p.setPen(kGrid);
                    p.drawLine(dg.map({v, -0.1}), dg.map({v, 1.0}));
                    p.drawLine(dg.map({-0.1, v}), dg.map({0.9, v}));
                    p.setPen(kText);
                    p.drawText(dg.map({v, 0.0}) + QPointF(-8, 12), QString::number(v, 'f', 1));
                    if (i > 0) p.drawText(dg.map({0.0, v}) + QPointF(-22, 4), QString::number(v, 'f', 1));
                }
                p.setPen(QPen(kText, 1));
                p.drawLine(dg.map({0.0, 0.0}), dg.map({0.9, 0.0}));
                p.drawLine(dg.map({0.0, 0.0}), dg.map({0.0, 1.0}));
                p.drawText(dg.map({0.85, 0.0}) + QPointF(0, -4), "x");
                p.drawText(dg.map({0.0, 0.95}) + QPointF(4, 0), "y");
            });
        }
        {   // CIE 1976: u' 0..0.7, v' 0..0.6 over the box.
            const int W = 400, H = 380;
            const double a = std::trunc(0.05 * W), b = std::trunc(W - 0.06 * W);
            const double c = std::trunc(0.12 * H), d = std::trunc(H - 0.077 * H);
            auto toPix = [=](XY uv) { return QPointF((b - a) * uv.x * 1.4285715 + a, d - (d - c) * uv.y * 1.6666666); };
            Diagram dg{W, H, [=](XY xy) { return toPix(ToUV(xy)); },
                       [=](QPointF q) {
                           const double u = (q.x() - a) / ((b - a) * 1.4285715);
                           const double v = (d - q.y()) / ((d - c) * 1.6666666);
                           const double den = 6.0 * u - 16.0 * v + 12.0;
                           return XY{9.0 * u / den, 4.0 * v / den};
                       }};
            DrawDiagram(cmf, dg, dst + "CIE1976.bmp", true, [&](QPainter& p) {
                QFont font = p.font();
                font.setPixelSize(10);
                p.setFont(font);
                for (int i = 0; i <= 7; ++i) {
                    const double v = i * 0.1;
                    p.setPen(kGrid);
                    p.drawLine(toPix({v, 0.0}), toPix({v, 0.6}));
                    if (i <= 6) p.drawLine(toPix({0.0, v}), toPix({0.7, v}));
                    p.setPen(kText);
                    p.drawText(toPix({v, 0.0}) + QPointF(-8, 12), QString::number(v, 'f', 1));
                    if (i > 0 && i <= 6) p.drawText(toPix({0.0, v}) + QPointF(-20, 4), QString::number(v, 'f', 1));
                }
                p.drawText(toPix({0.65, 0.0}) + QPointF(0, -4), "u'");
                p.drawText(toPix({0.0, 0.57}) + QPointF(4, 0), "v'");
            });
        }
    } catch (const std::exception& e) {
        std::cerr << "stdpics: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
