#pragma once
// Small helpers shared by the result drawings: coordinates cut toward zero,
// printf-style texts in the C locale, and texts in a colour of their own
// (the painter's pen stays the line pen around them).
#include <QColor>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <string>

#include "platform/textfile.h"
#include "ui/DrawText.h"

namespace orva::draw {

// Toward zero, as the drawings' coordinates have always been cut; a value no
// device can show (not a number, beyond any page) is held to a finite one.
inline int Trunc(double v) {
    if (!(v == v)) return 0;
    return int(std::clamp(v, -1.0e7, 1.0e7));
}

template <class... A>
QString Fmt(const char* fmt, A... args) {
    return QString::fromStdString(platform::FormatC(fmt, args...));
}

inline QString Utf8(const std::string& s) { return QString::fromStdString(s); }

// The text of a (Chinese, English) pair in the language of the results layer.
QString Lang(const char* zh, const char* en);

// Writes text in `colour` with the top of its cell at y; the pen in force is
// put back afterwards.
inline void Text(QPainter& p, int x, int y, const QString& text, const QColor& colour,
                 orva::TextAlign align = orva::TextAlign::Left) {
    const QPen pen = p.pen();
    p.setPen(colour);
    orva::TextAt(p, x, y, text, align);
    p.setPen(pen);
}

// Line height (height plus external leading) and average character width of
// the painter's font on its device.
struct Metrics {
    int L = 0, C = 0;
};
Metrics FontMetricsOf(QPainter& p);

}  // namespace orva::draw
