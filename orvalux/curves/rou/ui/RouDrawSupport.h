#pragma once
// Small helpers of the reflectance/transmittance drawings.
#include <QColor>
#include <QPainter>
#include <QString>

#include <cstdio>

#include "ui/DrawText.h"

namespace rou_draw {

template <class... A>
QString Fmt(const char* fmt, A... a) {
    char buf[256];
    std::snprintf(buf, sizeof buf, fmt, a...);
    return QString::fromUtf8(buf);
}

// Text in its own colour; the pen in force is put back afterwards.
inline void Text(QPainter& p, int x, int y, const QString& s, const QColor& c,
                 orva::TextAlign a = orva::TextAlign::Left) {
    const QPen pen = p.pen();
    p.setPen(c);
    orva::TextAt(p, x, y, s, a);
    p.setPen(pen);
}

}  // namespace rou_draw
