#pragma once
// Fonts and text placement for drawings that measure their texts. Geometry
// that depends on text metrics (plot margins, label positions) must come out
// the same on every machine, so drawings never ask for a system font by name:
// they take one of the pinned families below, which the setup script installs
// (fonts-dejavu-core for Latin text, fonts-noto-cjk for Chinese).
#include <QFont>
#include <QString>

class QPainter;

namespace orva {

inline constexpr const char* kPinnedSans = "DejaVu Sans";
inline constexpr const char* kPinnedMono = "DejaVu Sans Mono";
inline constexpr const char* kPinnedSerif = "DejaVu Serif";
inline constexpr const char* kPinnedCjk = "Noto Sans CJK SC";

// A font described the way the drawings describe theirs: a Windows face name
// ("MS Sans Serif", "Courier New", "Times New Roman", "宋体" ...), a height in
// device pixels (negative: the character height; positive: the whole cell,
// ascent plus descent) and a weight from 100 to 900. The face picks the pinned
// family (fixed-pitch, serif or sans); Chinese characters fall back to the
// pinned CJK family.
QFont PinnedFont(const QString& face, int height, int weight = 400);
// The font of labels and small windows: the pinned sans family, 12 pixels.
QFont DefaultGuiFont();

enum class TextAlign { Left, Center, Right };
// Writes text with the top of its cell at y and its left end, centre or right
// end at x, the placement the drawings' coordinates are given in.
void TextAt(QPainter& p, int x, int y, const QString& text, TextAlign align = TextAlign::Left);

}  // namespace orva
