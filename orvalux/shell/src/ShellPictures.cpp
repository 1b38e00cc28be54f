/*
 * Draws the shell's icons and splash picture with QPainter, so that only the program icon looks
 * for a file. The 16 pixel icons and the fallback program icon start from Blank, a transparent
 * square, and are painted in pixel coordinates. DrawSpectrumGlyph scales to the rectangle it is
 * given and so serves a tab icon, the splash picture and the program icon alike. A name or
 * resource number that is not known yields a null icon.
 */
#include "ShellPictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cstring>

#include "AppGlobals.h"
#include "platform/path.h"
#include "ui/DrawText.h"

namespace {

// A new QPixmap has undefined content, so it must be cleared before shapes are drawn that do not
// cover it.
QPixmap Blank(int size) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    return pm;
}

// Fills a bell curve with a violet to red gradient running from left to right. Two cubic curves
// meet at the top in the middle of the rectangle: for (1, 2, 14, 12) the foot runs from x = 1 to
// 15 at y = 14 and the peak is at x = 1 + 7 = 8, y = 2.
void DrawSpectrumGlyph(QPainter& p, const QRectF& r) {
    QLinearGradient g(r.topLeft(), r.topRight());
    g.setColorAt(0.0, QColor(120, 0, 200));
    g.setColorAt(0.25, QColor(0, 80, 255));
    g.setColorAt(0.45, QColor(0, 200, 80));
    g.setColorAt(0.65, QColor(250, 220, 0));
    g.setColorAt(1.0, QColor(230, 0, 0));
    QPainterPath path;
    path.moveTo(r.left(), r.bottom());
    path.cubicTo(r.left() + r.width() * 0.35, r.bottom(), r.left() + r.width() * 0.4, r.top(),
                 r.left() + r.width() * 0.5, r.top());
    path.cubicTo(r.left() + r.width() * 0.6, r.top(), r.left() + r.width() * 0.65, r.bottom(), r.right(), r.bottom());
    path.closeSubpath();
    p.fillPath(path, g);
}

}  // namespace

QIcon CommandIcon(const char* name) {
    // strcmp must not be given a null pointer, so this test has to come first.
    if (!name) return {};
    QPixmap pm = Blank(16);
    // Declared after the pixmap, the painter is destroyed before it on every return; a pixmap must
    // outlive its painter.
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 40), 1));
    if (!std::strcmp(name, "new")) {
        p.setBrush(Qt::white);
        p.drawPolygon(QPolygonF({{3, 1}, {10, 1}, {13, 4}, {13, 15}, {3, 15}}));
    } else if (!std::strcmp(name, "open")) {
        p.setBrush(QColor(240, 200, 80));
        p.drawRect(QRectF(1, 4, 14, 10));
        p.drawLine(QPointF(1, 4), QPointF(5, 2));
    } else if (!std::strcmp(name, "save")) {
        p.setBrush(QColor(60, 90, 170));
        p.drawRect(QRectF(2, 2, 12, 12));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4, 2, 8, 5));
    } else if (!std::strcmp(name, "print")) {
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(QRectF(1, 6, 14, 6));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4, 1, 8, 5));
        p.drawRect(QRectF(4, 10, 8, 5));
    } else if (!std::strcmp(name, "single")) {
        p.setBrush(QColor(0, 150, 0));
        p.drawPolygon(QPolygonF({{4, 2}, {13, 8}, {4, 14}}));
    } else if (!std::strcmp(name, "continuous")) {
        p.setBrush(QColor(0, 150, 0));
        p.drawPolygon(QPolygonF({{1, 2}, {8, 8}, {1, 14}}));
        p.drawPolygon(QPolygonF({{8, 2}, {15, 8}, {8, 14}}));
    } else if (!std::strcmp(name, "stop")) {
        p.setBrush(QColor(200, 0, 0));
        p.drawRect(QRectF(3, 3, 10, 10));
    } else if (!std::strcmp(name, "about")) {
        p.setBrush(QColor(40, 90, 200));
        p.drawEllipse(QRectF(1, 1, 14, 14));
        p.setPen(QPen(Qt::white, 2));
        p.drawLine(QPointF(8, 7), QPointF(8, 12));
        p.drawPoint(QPointF(8, 4.5));
    } else {
        return {};
    }
    return QIcon(pm);
}

QIcon PaneIcon(int resource) {
    QPixmap pm = Blank(16);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    switch (resource) {
        case 147:  // SDCM: nested ellipses
            p.setPen(QPen(QColor(200, 0, 0), 1));
            p.drawEllipse(QRectF(1, 4, 14, 8));
            p.drawEllipse(QRectF(4, 6, 8, 4));
            break;
        case 146:  // CIE 1931: the horseshoe
        case 184: {  // CIE 1976
            QPainterPath path;
            path.moveTo(3, 14);
            // Both diagrams share this outline; only the first curve's control point differs, at x
            // = 6 for 146 and x = 9 for 184. closeSubpath adds the straight edge from (14, 8) back
            // to (3, 14).
            path.cubicTo(0, 2, resource == 146 ? 6 : 9, 0, 14, 8);
            path.closeSubpath();
            QLinearGradient g(0, 0, 16, 16);
            g.setColorAt(0, QColor(0, 200, 80));
            g.setColorAt(0.6, QColor(250, 200, 0));
            g.setColorAt(1, QColor(120, 0, 200));
            p.fillPath(path, g);
            break;
        }
        case 150: DrawSpectrumGlyph(p, QRectF(1, 2, 14, 12)); break;
        default: return {};
    }
    return QIcon(pm);
}

// The position in the list matters: CParamTree::FillParamTree takes image 5 for groups and image 4
// for value lines. Image 5 is the only rectangle; 0 to 4 are discs that differ in colour.
QList<QIcon> TreeImages() {
    static const QColor kColours[6] = {QColor(0, 128, 255), QColor(0, 160, 0),  QColor(255, 128, 0),
                                       QColor(160, 0, 160), QColor(128, 0, 64), QColor(0, 96, 160)};
    QList<QIcon> images;
    for (int i = 0; i < 6; ++i) {
        QPixmap pm = Blank(16);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(kColours[i].darker(), 1));
        p.setBrush(kColours[i]);
        if (i == 5)
            p.drawRect(QRectF(2, 3, 12, 10));  // a group
        else
            p.drawEllipse(QRectF(4, 4, 8, 8));  // a value line
        images.push_back(QIcon(pm));
    }
    return images;
}

// The gradient covers the whole pixmap, so no clearing is needed first. The glyph spans x = 30 to
// 409, which leaves 30 pixels on each side of the 439, and y = 120 to 210, between the second and
// third text lines. The texts are centred on x = 219, half the width rounded down.
QPixmap SplashPicture() {
    QPixmap pm(439, 255);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient bg(0, 0, 0, 255);
    bg.setColorAt(0, QColor(18, 38, 82));
    bg.setColorAt(1, QColor(6, 12, 30));
    p.fillRect(pm.rect(), bg);
    DrawSpectrumGlyph(p, QRectF(30, 120, 379, 90));
    p.setPen(Qt::white);
    p.setFont(orva::PinnedFont(QStringLiteral("Arial"), -44, 700));
    orva::TextAt(p, 219, 26, QStringLiteral("Orvalux"), orva::TextAlign::Center);
    p.setFont(orva::PinnedFont(QStringLiteral("Arial"), -14, 400));
    orva::TextAt(p, 219, 84, QStringLiteral("ARRAY SPECTRORADIOMETER"), orva::TextAlign::Center);
    p.setPen(QColor(200, 210, 230));
    p.setFont(orva::PinnedFont(QStringLiteral("Arial"), -12, 400));
    orva::TextAt(p, 219, 224, QStringLiteral("OSTRELIN"), orva::TextAlign::Center);
    return pm;
}

QIcon ProgramIcon() {
    QIcon icon(QString::fromStdString(AppFile("orvalux.svg")));
    // Constructing a QIcon from a path reports no failure, so the test is whether it can deliver a
    // 32 pixel picture. If not, a 64 pixel one is drawn: a rounded dark square with the spectrum
    // glyph inside.
    if (!icon.pixmap(32, 32).isNull()) return icon;
    QPixmap pm = Blank(64);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(18, 38, 82));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 10, 10);
    DrawSpectrumGlyph(p, QRectF(8, 16, 48, 36));
    return QIcon(pm);
}
