#pragma once
// The fonts Talvex's drawings measure: pinned to a family the setup installs,
// so positions come out the same on every machine.
#include <QFont>

namespace talvex {

inline QFont PlotFont() {
    QFont f(QStringLiteral("Noto Sans CJK SC"));
    f.setPixelSize(12);
    return f;
}

}  // namespace talvex
