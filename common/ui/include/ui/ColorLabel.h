#pragma once
// The text label of the dialogs: its own text colour, background colour and
// font, chained setters, flashing of the text or of the background, and a
// link mode in which a click opens whatever the text names (a web address, a
// mail address, a file). Widgets of the user-interface thread only.
#include <QColor>
#include <QFont>
#include <QLabel>
#include <QTimer>
#include <QUrl>

#include <functional>

class CColorLabel : public QLabel {
    Q_OBJECT
public:
    // Opens a link's target; true when it was handed on. The default opens
    // the address with the desktop's handler for it, passed as one argument
    // (never through a shell command line). Tests install their own.
    using Opener = std::function<bool(const QUrl&)>;
    // Installs an opener for every label; an empty one restores the default.
    // Returns the previous one.
    static Opener SetOpener(Opener opener);
    // The address a label with this text opens.
    static QUrl LinkTarget(const QString& text);

    explicit CColorLabel(QWidget* parent = nullptr);
    explicit CColorLabel(const QString& text, QWidget* parent = nullptr);

    // Redraws at once.
    CColorLabel& SetTextColor(const QColor& colour);
    // Takes effect at the next repaint.
    CColorLabel& SetBkColor(const QColor& colour);
    // Each rebuilds the font and redraws at once. The size is the character
    // height in pixels; face and weight stay.
    CColorLabel& SetFontUnderline(bool on);
    CColorLabel& SetFontSize(int size);
    CColorLabel& SetFontBold(bool bold);
    // With link mode on, a left click opens the label's text.
    CColorLabel& SetLink(bool on);
    // The cursor over the label (a pointing hand suits links).
    CColorLabel& SetLinkCursor(const QCursor& cursor);
    // Flashing every 500 ms: the text shows and hides (text mode), or the
    // background alternates with the flash colour (background mode). Turning
    // either off, or switching mode, stops the current flashing first. The
    // text itself is never changed: a text set while flashing is the one
    // that flashes.
    CColorLabel& FlashText(bool on);
    CColorLabel& FlashBackground(bool on);
    CColorLabel& SetFlashColor(const QColor& colour);

    enum FlashMode { kNoFlash = 0, kFlashText = 1, kFlashBackground = 2 };
    QColor TextColor() const { return m_crText; }
    QColor BkColor() const { return m_crBk; }
    QColor FlashColor() const { return m_crFlash; }
    bool IsLink() const { return m_bLink; }
    bool HasLinkCursor() const { return m_bLinkCursor; }
    int GetFlashMode() const { return m_bFlash ? m_iFlashMode : kNoFlash; }
    // What the next paint shows.
    bool IsTextShown() const { return !(m_bFlash && m_iFlashMode == kFlashText && m_iPhase == 1); }
    QColor ShownBackground() const;
    const QTimer& FlashTimer() const { return m_timer; }

public slots:
    // One flash step (the flash timer's tick).
    void OnTimer();

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    void RebuildFont();
    void StartFlash(int mode);
    void StopFlash();

    QColor m_crText, m_crBk, m_crFlash;
    QFont m_lf;
    bool m_bLink = false;
    bool m_bLinkCursor = false;
    bool m_bFlash = false;
    int m_iFlashMode = kFlashText;
    int m_iPhase = 0;
    QTimer m_timer;
};
