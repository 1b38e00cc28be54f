#pragma once
// What Talvex's windows share: the text of a (Chinese, English) pair in the
// interface language, the font of the plot, the OK and Cancel buttons
// of a dialog, the row tables that build a form's controls, whole numbers
// taken from fields, and spin buttons.
#include <QFont>
#include <QString>
#include <functional>

#include "talvex/TalvexGlobals.h"
#include "ui/DrawText.h"

class QDialog;
class QDialogButtonBox;
class QLineEdit;
class QWidget;

namespace talvex {

inline QString T(const char* zh, const char* en) { return QString::fromUtf8(g_bEnglish ? en : zh); }

// The plot's font: pinned families, so the drawing measures the same everywhere.
inline QFont PlotFont() { return orva::DefaultGuiFont(); }

// OK (id 1, default) and Cancel (id 2) wired to the dialog's accept and reject.
QDialogButtonBox* OkCancelButtons(QDialog* dlg);

// An edit for a number: right-aligned, of the given id and width.
QLineEdit* NumberEdit(QWidget* parent, const char* id, int width = 70);

// A whole number from the field within [min, max]; otherwise the standard
// message at that field (focus on it) and false.
bool TakeInt(QLineEdit* edit, int min, int max, int* out);

// Two arrow buttons (object names "up" and "down") in a widget of the given
// id: up reports a change of -1, down of +1, as a spin control's position moves.
QWidget* SpinButtons(QWidget* parent, const char* id, std::function<void(int delta)> onDelta);

// One control of a form: its id, its label pair and where it is kept.
template <class W>
struct FormControl {
    const char* id;
    const char* zh;
    const char* en;
    W** widget;
};

}  // namespace talvex
