#pragma once
// What Talvex's windows share: the text of a (Chinese, English) pair in the
// interface language, the pinned font of the plot, the OK and Cancel buttons
// of a dialog, and the row tables that build a form's controls.
#include <QFont>
#include <QString>

#include "talvex/TalvexGlobals.h"

class QDialog;
class QDialogButtonBox;

namespace talvex {

inline QString T(const char* zh, const char* en) { return QString::fromUtf8(g_bEnglish ? en : zh); }

// A family the setup installs, so the drawings measure the same everywhere.
inline QFont PinnedFont(int pixelSize, int weight = 400) {
    QFont f(QStringLiteral("Noto Sans CJK SC"));
    f.setPixelSize(pixelSize < 1 ? 1 : pixelSize);
    f.setWeight(QFont::Weight(weight));
    return f;
}
inline QFont PlotFont() { return PinnedFont(12); }

// OK (id 1, default) and Cancel (id 2) wired to the dialog's accept and reject.
QDialogButtonBox* OkCancelButtons(QDialog* dlg);

// One control of a form: its id, its label pair and where it is kept.
template <class W>
struct FormControl {
    const char* id;
    const char* zh;
    const char* en;
    W** widget;
};

}  // namespace talvex
