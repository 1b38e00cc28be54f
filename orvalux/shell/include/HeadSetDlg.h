#pragma once
// The head's sensitivity range (combo 1130) and colour mode (combo 1198, fast
// or precise) for the reflectance and transmittance tests. Reads profile
// section "SET_ORVA_TR" when built; the range then follows the engine's
// current one. Its owners store both indices after OK.
#include <QDialog>

class QComboBox;

class CHeadSetDlg : public QDialog {
    Q_OBJECT
public:
    explicit CHeadSetDlg(QWidget* parent = nullptr);

    int m_iBin = 0;
    int m_iMode = 0;

    void InitDialog();
    void accept() override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    QComboBox *m_pRange, *m_pMode;
    bool m_bInitDone = false;
};
