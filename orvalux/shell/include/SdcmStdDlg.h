#pragma once
// The colour-tolerance standard: one of the standard SDCM ellipses of the
// colour standards, or "Auto" (the nearest one), from list 1038; the first and
// second SDCM step (edits 1193 and 1194, 1 to 7) with their spin buttons 1091
// and 1188 (each with an "up" and a "down" arrow).
#include <QDialog>

class QLineEdit;
class QListWidget;

class CSdcmStdDlg : public QDialog {
    Q_OBJECT
public:
    explicit CSdcmStdDlg(QWidget* parent = nullptr);

    int m_nStd = 0;    // number of standards; the choice of "Auto"
    int m_iStd = 0;    // the chosen list index
    int m_iStep1 = 5;
    int m_iStep2 = 6;

    void InitDialog();
    void accept() override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    QWidget* MakeSpin(const char* id, QLineEdit* edit);
    QListWidget* m_pList;
    QLineEdit *m_pStep1, *m_pStep2;
    bool m_bInitDone = false;
};
