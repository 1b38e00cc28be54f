/*
 * Picks Chinese or English text by g_bEnglish, and measures the painter's current font on the
 * painter's own device.
 */
#include "DrawSupport.h"

#include <QFontMetrics>

#include "AppGlobals.h"

namespace orva::draw {

QString Lang(const char* zh, const char* en) { return QString::fromUtf8(g_bEnglish ? en : zh); }

Metrics FontMetricsOf(QPainter& p) {
    const QFontMetrics fm(p.font(), p.device());
    return {fm.height() + fm.leading(), fm.averageCharWidth()};
}

}  // namespace orva::draw
