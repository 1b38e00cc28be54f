/*
 * Turns a look's id into colours: Find picks the table row, LookPalette builds a complete palette
 * from it, and ColorForm applies the look to a single form. An id not in the table gets the
 * colours of look 215.
 */
#include "Looks.h"

#include <QApplication>
#include <QStyle>
#include <QWidget>

namespace rvzconsole {
namespace {

struct Look {
    int id;
    QRgb window, button, text;
};

// Window, button and text colours of each look.
constexpr Look kLooks[] = {
    {205, qRgb(240, 240, 240), qRgb(240, 240, 240), qRgb(0, 0, 0)},        // plain
    {206, qRgb(246, 246, 246), qRgb(235, 233, 237), qRgb(0, 0, 0)},        // office XP
    {207, qRgb(236, 233, 216), qRgb(236, 233, 216), qRgb(0, 0, 0)},        // Windows XP
    {208, qRgb(227, 239, 255), qRgb(195, 218, 249), qRgb(0, 0, 0)},        // office 2003
    {209, qRgb(236, 233, 216), qRgb(228, 226, 213), qRgb(0, 0, 0)},        // studio 2005
    {210, qRgb(233, 236, 250), qRgb(213, 219, 231), qRgb(0, 0, 0)},        // studio 2008
    {215, qRgb(191, 219, 255), qRgb(191, 219, 255), qRgb(0, 0, 0)},        // office 2007 blue
    {216, qRgb(83, 83, 83), qRgb(83, 83, 83), qRgb(255, 255, 255)},        // office 2007 black
    {217, qRgb(208, 212, 221), qRgb(208, 212, 221), qRgb(0, 0, 0)},        // office 2007 silver
    {218, qRgb(196, 202, 217), qRgb(196, 202, 217), qRgb(0, 0, 0)},        // office 2007 aqua
    {219, qRgb(240, 240, 240), qRgb(225, 230, 236), qRgb(0, 0, 0)},        // Windows 7
};

const Look& Find(int id) {
    for (const Look& l : kLooks)
        if (l.id == id) return l;
    // This is a position, not an id: rows added or removed above 215 shift it.
    return kLooks[6];  // the office 2007 look
}

}  // namespace

QPalette LookPalette(int id) {
    const Look& l = Find(id);
    // Starts from the style's own palette and not the current one, so nothing of an earlier look
    // remains.
    QPalette p = QApplication::style()->standardPalette();
    const QColor window(l.window), button(l.button), text(l.text);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::Button, button);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::ButtonText, text);
    // The edge shades follow the button colour: for look 205, 240 grey gives white as Light and
    // 150 grey as Dark.
    p.setColor(QPalette::Light, button.lighter(140));
    p.setColor(QPalette::Dark, button.darker(160));
    // Must come after the text colours above, since setting a role without a group covers the
    // disabled group too. White text, as in look 216, gets the lighter grey to stay readable on
    // the dark window.
    p.setColor(QPalette::Disabled, QPalette::WindowText, text == Qt::white ? QColor(170, 170, 170) : QColor(128, 128, 128));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, p.color(QPalette::Disabled, QPalette::WindowText));
    return p;
}

// Gives a colour for looks 215 to 218 only; with no value the caller picks its own, as ColorForm
// does.
std::optional<QColor> FormColor(int look) {
    if (look >= 215 && look <= 218) return QColor(Find(look).window);
    return std::nullopt;
}

// Changes four roles of the form's palette and keeps the rest. Button takes the background colour
// here, unlike in LookPalette: look 208 gives (227, 239, 255) and not (195, 218, 249).
void ColorForm(QWidget* form, int look) {
    QPalette p = form->palette();
    const QPalette lp = LookPalette(look);
    const QColor back = FormColor(look).value_or(lp.color(QPalette::Window));
    p.setColor(QPalette::Window, back);
    p.setColor(QPalette::Button, back);
    p.setColor(QPalette::WindowText, lp.color(QPalette::WindowText));
    p.setColor(QPalette::ButtonText, lp.color(QPalette::ButtonText));
    form->setPalette(p);
    // A child widget does not paint its Window colour by itself, so without this the new
    // background could stay unseen.
    form->setAutoFillBackground(true);
}

}  // namespace rvzconsole
