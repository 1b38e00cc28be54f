#pragma once
// Whether the chromaticity correction is used (radio 1113 "use", 1114 "do not
// use"); button 1251 opens the correction table's editor.
#include <QDialog>

class QRadioButton;

class CColorCorrectDlg : public QDialog {
    Q_OBJECT
public:
    explicit CColorCorrectDlg(QWidget* parent = nullptr);

    int m_iChoice = 0;  // 0 use, 1 do not use

    void InitDialog();
    void accept() override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    QRadioButton *m_pUse, *m_pNotUse;
    bool m_bInitDone = false;
};
