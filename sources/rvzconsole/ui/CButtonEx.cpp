/*
 * Turns the button's flags (down, checked, enabled, focus, mouse position) into one drawing state
 * and paints the button from it. paintEvent asks CurrentState for the state and ImageFor for its
 * picture, then draws in layers: image or background, caption, edges. Enter and leave events keep
 * the mouse flag that CurrentState reads. Images and the caption font also decide the size hint,
 * so changing them refreshes the layout as well as the picture.
 */
#include "CButtonEx.h"

#include <QEnterEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace {
constexpr int kIconSize = 32;
}

CButtonEx::CButtonEx(const QString& text, QWidget* parent, Kind kind) : QPushButton(text, parent), m_kind(kind) {
    // The caption's face is the Part of the look; a system without it takes the CJK face.
    m_textFont.setFamilies({QStringLiteral("宋体"), QStringLiteral("Noto Sans CJK SC")});
    m_textFont.setPointSize(9);
    // Check and radio kinds keep a checked state. Auto-exclusion makes Qt uncheck the other radio
    // buttons of the same parent.
    setCheckable(kind != kPush);
    setAutoExclusive(kind == kRadio);
    setAttribute(Qt::WA_Hover);
}

// The size hint takes the largest image of all states, so a new image may change the layout even
// when its state is not the one showing.
void CButtonEx::SetBitmap(State s, const QPixmap& bitmap) {
    m_bitmaps[s] = bitmap;
    updateGeometry();
    update();
}
void CButtonEx::SetIcon(State s, const QIcon& icon) {
    m_icons[s] = icon;
    updateGeometry();
    update();
}
void CButtonEx::SetTextFont(const QString& face, int pointSize) {
    m_textFont.setFamilies({face, QStringLiteral("Noto Sans CJK SC")});
    m_textFont.setPointSize(pointSize);
    updateGeometry();
    update();
}
void CButtonEx::SetTextColor(const QColor& c) {
    m_crText = c;
    update();
}
void CButtonEx::SetBackColor(const QColor& c) {
    m_crBack = c;
    update();
}
void CButtonEx::SetDrawText(bool on) {
    m_bDrawText = on;
    update();
}
void CButtonEx::SetDrawEdges(bool on) {
    m_bDrawEdges = on;
    update();
}
void CButtonEx::SetFocusEdge(bool on) {
    m_bFocusEdge = on;
    update();
}
void CButtonEx::SetFrameLook(bool on) {
    m_bFrameLook = on;
    update();
}
void CButtonEx::SetCursorShape(const QCursor& cursor) { setCursor(cursor); }

// The order of the tests sets the priority. A push button is disabled first, then down, hovered,
// focused; being down without focus gives kSelected. For the other kinds checked comes before
// disabled, so a disabled but checked box still draws as pressed.
CButtonEx::State CButtonEx::CurrentState() const {
    const bool pressed = isDown();
    if (m_kind == kPush) {
        if (!isEnabled()) return kDisabled;
        if (pressed) return hasFocus() ? kPressed : kSelected;
        if (!m_bMouseOutside) return kHover;
        return hasFocus() ? kFocused : kNormal;
    }
    if (pressed || isChecked()) return kPressed;
    if (!isEnabled()) return kDisabled;
    return m_bMouseOutside ? kNormal : kHover;
}

// A bitmap wins over an icon for the same state; with neither, the result is a null pixmap, which
// the callers test for.
QPixmap CButtonEx::StateImage(State s) const {
    if (!m_bitmaps[s].isNull()) return m_bitmaps[s];
    if (!m_icons[s].isNull()) return m_icons[s].pixmap(kIconSize, kIconSize);
    return {};
}

QPixmap CButtonEx::ImageFor(State s) const {
    QPixmap p = StateImage(s);
    // Hovering a checked check box or radio button shows it pressed.
    if (p.isNull() && s == kHover && m_kind != kPush && isChecked()) p = StateImage(kPressed);
    // The normal image stands in for any state without its own, so setting that one alone is
    // enough for a button that looks the same throughout.
    if (p.isNull()) p = StateImage(kNormal);
    return p;
}

// With 32-pixel square images and a caption 60 wide and 12 high this gives 32 * 2 + 60 + 16 = 140
// wide and max(32, 12 + 10) = 32 high.
QSize CButtonEx::sizeHint() const {
    QFontMetrics fm(m_textFont);
    const QSize text = fm.size(Qt::TextShowMnemonic, this->text());
    int imageW = 0, imageH = 0;
    for (int s = 0; s < kStateCount; ++s) {
        QPixmap p = StateImage(static_cast<State>(s));
        imageW = std::max(imageW, p.width());
        imageH = std::max(imageH, p.height());
    }
    // The image sits at the left edge and the caption in the middle: room for both sides.
    return {imageW * 2 + text.width() + 16, std::max(imageH, text.height() + 10)};
}

void CButtonEx::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r = rect();
    p.setClipRect(r);
    const State s = CurrentState();
    const QPixmap image = ImageFor(s);
    if (image.isNull()) {
        if (m_bFrameLook) {
            p.setPen(Qt::black);
            p.setBrush(Qt::NoBrush);
            // A one-pixel outline reaches one pixel past the rectangle's width and height, so it
            // is shrunk to keep the right and bottom lines inside the clip.
            p.drawRect(r.adjusted(0, 0, -1, -1));
        } else {
            p.fillRect(r, m_crBack.value_or(palette().color(QPalette::Button)));
        }
    } else {
        p.drawPixmap(0, 0, image);  // at the top left corner
    }
    if (m_bDrawText) {
        QRect tr = r;
        // The caption moves one pixel right and down to look pushed in; under the frame look it
        // stays put.
        if (s == kPressed && !m_bFrameLook) tr.translate(1, 1);
        p.setFont(m_textFont);
        p.setPen(s == kDisabled ? palette().color(QPalette::Disabled, QPalette::WindowText) : m_crText);
        p.drawText(tr, Qt::AlignCenter | Qt::TextShowMnemonic, text());
    }
    if (m_bDrawEdges) {
        const QColor light = palette().color(QPalette::Light), dark = palette().color(QPalette::Dark);
        // Raised and sunken edges are the same four lines with the two colours swapped.
        auto edge = [&p](QRect e, const QColor& topLeft, const QColor& bottomRight) {
            p.setPen(topLeft);
            p.drawLine(e.topLeft(), e.topRight());
            p.drawLine(e.topLeft(), e.bottomLeft());
            p.setPen(bottomRight);
            p.drawLine(e.bottomLeft(), e.bottomRight());
            p.drawLine(e.topRight(), e.bottomRight());
        };
        if (s == kHover || (s == kFocused && m_bFocusEdge)) edge(r.adjusted(0, 0, -1, -1), light, dark);
        if (s == kPressed) edge(r.adjusted(0, 0, -1, -1), dark, light);
    }
}

void CButtonEx::enterEvent(QEnterEvent* e) {
    m_bMouseOutside = false;
    update();
    QPushButton::enterEvent(e);
}

void CButtonEx::leaveEvent(QEvent* e) {
    m_bMouseOutside = true;
    if (m_bDrawEdges) update();
    QPushButton::leaveEvent(e);
}
