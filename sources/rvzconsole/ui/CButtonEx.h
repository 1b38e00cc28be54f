#pragma once
// A button that draws itself from per-state images: a bitmap or an icon for
// each of six states, else its background colour (or a black outline under
// the frame look), its caption centred over it and raised or sunken edges.
// It may act as a push button, a check box or a radio button (radio buttons
// of one parent form one group). A click runs the owner's handler as a plain
// button's does (the clicked signal), exactly once.
#include <QCursor>
#include <QIcon>
#include <QPixmap>
#include <QPushButton>
#include <array>
#include <optional>

class CButtonEx : public QPushButton {
    Q_OBJECT
public:
    enum Kind { kPush, kCheck, kRadio };
    enum State { kNormal = 0, kHover, kFocused, kPressed, kDisabled, kSelected, kStateCount };

    explicit CButtonEx(const QString& text, QWidget* parent = nullptr, Kind kind = kPush);

    Kind ButtonKind() const { return m_kind; }
    void SetBitmap(State s, const QPixmap& bitmap);
    void SetIcon(State s, const QIcon& icon);
    void SetTextFont(const QString& face, int pointSize);
    void SetTextColor(const QColor& c);
    void SetBackColor(const QColor& c);
    void SetDrawText(bool on);
    void SetDrawEdges(bool on);
    void SetFocusEdge(bool on);
    void SetFrameLook(bool on);
    void SetCursorShape(const QCursor& cursor);
    bool FrameLook() const { return m_bFrameLook; }
    bool MouseOutside() const { return m_bMouseOutside; }

    // The state the button draws in now, and the image it takes for a state
    // (null when it has none and draws its colour).
    State CurrentState() const;
    QPixmap ImageFor(State s) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    QPixmap StateImage(State s) const;
    Kind m_kind;
    std::array<QPixmap, kStateCount> m_bitmaps;
    std::array<QIcon, kStateCount> m_icons;
    QFont m_textFont;
    QColor m_crText = Qt::black;
    std::optional<QColor> m_crBack;  // the palette's button colour when unset
    bool m_bDrawText = true;
    bool m_bDrawEdges = true;
    bool m_bFocusEdge = false;
    bool m_bFrameLook = false;
    bool m_bMouseOutside = true;
};
