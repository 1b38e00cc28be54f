/*
 * Sets the font and writes coloured text for the curve drawings; UseFont's changes stay until the
 * caller's Guard restores the painter.
 */
#include "CurvePaint.h"

#include <QFontMetrics>

#include "AppGlobals.h"

namespace curves::paint {

Metrics UseFont(QPainter& p, int height, int weight) {
    p.setFont(orva::PinnedFont(QStringLiteral("Courier New"), height, weight));
    p.setBackgroundMode(Qt::TransparentMode);
    // Measured on the painter's own device, since a printer's resolution differs from the
    // screen's.
    const QFontMetrics fm(p.font(), p.device());
    return {fm.height() + fm.leading(), fm.averageCharWidth()};
}

std::string Lang(const char* zh, const char* en) { return g_bEnglish ? en : zh; }

void Put(QPainter& p, int x, int y, const std::string& text, const QColor& colour, orva::TextAlign align) {
    const QPen pen = p.pen();
    p.setPen(colour);
    orva::TextAt(p, x, y, QString::fromStdString(text), align);
    p.setPen(pen);
}

}  // namespace curves::paint
