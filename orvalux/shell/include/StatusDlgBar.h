#pragma once
// The status bar under the tool bar: "状态:" and the coloured status text
// (label 1007), which PostStatusText sets from any thread through the frame.
// It docks at the top or the bottom of the main window.
#include <QToolBar>

class CColorLabel;

class CStatusDlgBar : public QToolBar {
    Q_OBJECT
public:
    explicit CStatusDlgBar(QWidget* parent = nullptr);
    CColorLabel* Label() const { return m_pLabel; }

private:
    CColorLabel* m_pLabel;
};
