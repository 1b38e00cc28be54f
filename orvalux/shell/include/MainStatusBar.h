#pragma once
// The status bar at the bottom of the main window: the prompt pane, the list
// calibration in use ("--CAL:%03d--", pane 59144), the instrument number
// (" SN.:%s ", pane 59143), the keyboard panes, and the logo pane (59142)
// that the frame adds in front once, shortly after it is created.
#include <QStatusBar>

class QLabel;

class CMainStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit CMainStatusBar(QWidget* parent = nullptr);

    // The panes' texts from the engine (run while the program idles).
    void UpdatePanes();
    // Adds the logo pane at position 0; once only. True when added now.
    bool AddLogoPane();

    QLabel* Pane(int indicator) const;  // 0 (prompt), 59144, 59143, 59137, 59138, 59139, 59142

private:
    QLabel* AddPane(int indicator, const QString& text, bool permanent);
    QLabel* m_pLogo = nullptr;
};
