#pragma once
// The wavebands of the phosphor efficiency: blue band (edits 1220, 1154) and
// yellow band (1155, 1156) in nm, or automatic bands (check 1002), which
// disables the four edits and their labels. OK needs each band's start below
// its end.
#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;

class CPhosphorBandDlg : public QDialog {
    Q_OBJECT
public:
    explicit CPhosphorBandDlg(QWidget* parent = nullptr);

    int m_bAuto = 1;
    float m_fBlue1 = 380, m_fBlue2 = 500, m_fYellow1 = 500, m_fYellow2 = 780;

    void InitDialog();
    void accept() override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void EnableBands();
    QCheckBox* m_pAuto;
    QLineEdit *m_pBlue1, *m_pBlue2, *m_pYellow1, *m_pYellow2;
    QLabel *m_pBlueLabel, *m_pYellowLabel;
    bool m_bInitDone = false;
};
