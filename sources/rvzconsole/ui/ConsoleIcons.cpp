/*
 * Paints a button's picture in code: a rounded tile whose colour depends on the control id, with a
 * white symbol on top. One switch picks the colour and a second the symbol, so a new button needs
 * a case in both, or it gets the dark red tile with the cross.
 */
#include "ConsoleIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "rvzconsole/ControlIds.h"

namespace rvzconsole {

QIcon ButtonIcon(int id, bool disabled) {
    // The coordinates below are written for a 32-pixel square with its centre at 16; another size
    // would stretch the tile but not the symbols.
    constexpr int n = 32;
    QPixmap pm(n, n);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QColor c;
    switch (id) {
        case ids::kStartOutput: c = QColor(40, 150, 60); break;
        case ids::kReset: c = QColor(200, 50, 40); break;
        case ids::kEnterRemote:
        case ids::kExitRemote: c = QColor(40, 100, 190); break;
        case ids::kSetParameters: c = QColor(220, 140, 20); break;
        case ids::kPresetManager: c = QColor(110, 80, 170); break;
        default: c = QColor(120, 40, 40); break;
    }
    // Grey replaces the colour chosen above, while the symbol stays white and keeps its shape.
    if (disabled) c = QColor(160, 160, 160);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawRoundedRect(QRectF(3, 3, n - 6, n - 6), 6, 6);
    p.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The white brush fills the triangle and the square; the box of the remote pictures clears it
    // to stay an outline.
    p.setBrush(Qt::white);
    QPainterPath path;
    switch (id) {
        case ids::kStartOutput:  // a triangle: run
            path.moveTo(12, 9);
            path.lineTo(23, 16);
            path.lineTo(12, 23);
            path.closeSubpath();
            p.drawPath(path);
            break;
        case ids::kReset:  // a square: stop
            p.drawRect(QRectF(11, 11, 10, 10));
            break;
        case ids::kEnterRemote:  // an arrow into the source
        case ids::kExitRemote:   // and out of it
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(16, 9, 8, 14));
            // Both arrows run between x = 7 and x = 19 at mid-height, and the box begins at x =
            // 16. Entering has its head at 19, inside the box; leaving has it at 7, outside.
            if (id == ids::kEnterRemote) {
                p.drawLine(QPointF(7, 16), QPointF(19, 16));
                p.drawLine(QPointF(15, 12), QPointF(19, 16));
                p.drawLine(QPointF(15, 20), QPointF(19, 16));
            } else {
                p.drawLine(QPointF(19, 16), QPointF(7, 16));
                p.drawLine(QPointF(11, 12), QPointF(7, 16));
                p.drawLine(QPointF(11, 20), QPointF(7, 16));
            }
            break;
        case ids::kSetParameters:  // a tick: send the values
            p.setBrush(Qt::NoBrush);
            p.drawLine(QPointF(9, 16), QPointF(14, 21));
            p.drawLine(QPointF(14, 21), QPointF(23, 10));
            break;
        case ids::kPresetManager:  // a list
            for (int y : {11, 16, 21}) p.drawLine(QPointF(10, y), QPointF(22, y));
            break;
        default:  // a cross: leave
            p.drawLine(QPointF(11, 11), QPointF(21, 21));
            p.drawLine(QPointF(21, 11), QPointF(11, 21));
            break;
    }
    // Painting has to end before the pixmap is copied into the icon, as the painter is still
    // active on it until then.
    p.end();
    return QIcon(pm);
}

}  // namespace rvzconsole
