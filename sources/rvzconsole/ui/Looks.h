#pragma once
// The frame's selectable looks, keyed by their command ids 205..219: a
// palette for every window of the program, and the colour in which the main
// view and the preset manager paint their background, buttons and texts.
#include <QColor>
#include <QPalette>
#include <optional>

class QWidget;

namespace rvzconsole {

inline constexpr int kLookFirst = 205, kLookLast = 219, kDefaultLook = 210;

// The palette of a look; an id outside the table takes the blue office look.
QPalette LookPalette(int look);
// The colour the forms paint their background in under the look, when the
// look has one of its own (the four office colours), else none.
std::optional<QColor> FormColor(int look);
// Gives a form the look's colour (or the palette's when it has none).
void ColorForm(QWidget* form, int look);

}  // namespace rvzconsole
