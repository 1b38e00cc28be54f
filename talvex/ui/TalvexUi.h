#pragma once
// What Talvex's windows share: the text of a (Chinese, English) pair in the
// interface language, the font of the plot, the OK and Cancel buttons
// of a dialog, and the row tables that build a form's controls.
#include <QFont>
#include <QString>

#include "talvex/TalvexGlobals.h"
#include "ui/DrawText.h"

class QDialog;
class QDialogButtonBox;

namespace talvex {

inline QString T(const char* zh, const char* en) { return QString::fromUtf8(g_bEnglish ? en : zh); }

// The plot's font: pinned families, so the drawing measures the same everywhere.
inline QFont PlotFont() { return orva::DefaultGuiFont(); }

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
