/*
 * Chooses fonts from a fixed set of families and draws text positioned by its top edge. A
 * requested face name only selects among monospaced, serif and sans; a further family in the list
 * supplies glyphs the first one lacks.
 */
#include "ui/DrawText.h"

#include <QFontMetrics>
#include <QPainter>

namespace orva {

namespace {
const char* FamilyOf(const QString& face) {
    const QString f = face.toLower();
    // The order of the tests matters: monospaced names win first, and "sans" rules out the serif
    // match, so "MS Sans Serif" gets the sans family.
    if (f.contains("courier") || f.contains("mono") || f.contains("fixedsys") || f.contains("terminal") ||
        f.contains("consol"))
        return kPinnedMono;
    if (f.contains("times") || (f.contains("serif") && !f.contains("sans")) || f.contains("roman")) return kPinnedSerif;
    return kPinnedSans;
}
}  // namespace

// A negative height is the character size in pixels (-12 gives 12), a positive one limits the
// whole line cell, and zero gives 12 pixels.
QFont PinnedFont(const QString& face, int height, int weight) {
    QFont font;
    font.setFamilies({QString::fromLatin1(FamilyOf(face)), QString::fromLatin1(kPinnedCjk)});
    font.setWeight(QFont::Weight(qBound(100, weight, 900)));
    if (height < 0) {
        font.setPixelSize(-height);
    } else if (height > 0) {
        // A cell height: the largest character size whose cell fits.
        int px = height;
        font.setPixelSize(px);
        while (px > 1 && QFontMetrics(font).height() > height) font.setPixelSize(--px);
    } else {
        font.setPixelSize(12);
    }
    return font;
}

QFont DefaultGuiFont() { return PinnedFont(QStringLiteral("MS Shell Dlg"), -12); }

void TextAt(QPainter& p, int x, int y, const QString& text, TextAlign align) {
    const QFontMetrics fm(p.font());
    int left = x;
    if (align != TextAlign::Left) {
        const int w = fm.horizontalAdvance(text);
        left = align == TextAlign::Center ? x - w / 2 : x - w;
    }
    // drawText takes the baseline, so the ascent is added to the top edge y. With x 100 and a
    // width of 41, centred text starts at 80 and right-aligned text at 59.
    p.drawText(QPoint(left, y + fm.ascent()), text);
}

}  // namespace orva
