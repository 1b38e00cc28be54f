#pragma once
// Electrical values typed in by the operator: current (edit 1192, A), power
// (1193, W), power factor (1024) and voltage (1191, V). Leaving the power
// field derives the power factor; leaving another field derives the power.
// Enter does not close the dialog; button 1112 accepts values whose power the
// voltage and current can give.
#include <QDialog>

class QLineEdit;

class CInputPowerDlg : public QDialog {
    Q_OBJECT
public:
    explicit CInputPowerDlg(QWidget* parent = nullptr);

    float m_fI = 0, m_fP = 0, m_fPF = 0, m_fU = 0;

    void InitDialog();  // shows the members (once, when first shown)
    // Button 1112: checks and closes with OK, or says "Input error!".
    void OnButtonOK();

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // The four fields as numbers; false when one is not a number (nothing said).
    bool Peek(float* i, float* p, float* pf, float* u) const;
    void OnLeaveField(QLineEdit* field);
    void Show(QLineEdit* field, float value);
    QLineEdit *m_pI, *m_pP, *m_pPF, *m_pU;
    bool m_bInitDone = false;
};
