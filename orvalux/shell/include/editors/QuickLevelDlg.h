#pragma once
// The bins of one level-table parameter: their count (1 to 10) and each bin's
// lower and upper bound. Bounds typed into the two fields are stored into the
// selected bin by the Modify button.
#include <QDialog>
#include <string>

class QLabel;
class QLineEdit;
class QListWidget;

class CQuickLevelDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxBins = 10;

    explicit CQuickLevelDlg(QWidget* parent = nullptr);

    std::string m_strTitle;
    int m_nCount = 1;
    float m_fLower[kMaxBins] = {};
    float m_fUpper[kMaxBins] = {};
    int m_iCur = 0;

    // Shows the members (the caller sets them first).
    void InitDialog();
    void accept() override;

private:
    void RefillBins();
    void OnSelect(int bin);
    void OnModify();

    QLineEdit *m_pTitle, *m_pCount, *m_pLower, *m_pUpper;
    QListWidget* m_pBins;
    QLabel *m_pLowerLabel, *m_pUpperLabel;
    bool m_bShowing = false;
};
