#pragma once
// The test information of a result: eleven texts (model 1006, number 1043,
// maker 1011, temperature 1009, humidity 1010, tester 1012, test time 1013,
// remark 1014, sample name 1174, standard and method 1046, sample state 1045).
// The caller fills m_texts before running it and takes them back on OK.
#include <QDialog>

#include "VesmarDoc.h"

class QLineEdit;

class CTestInfoDlg : public QDialog {
    Q_OBJECT
public:
    explicit CTestInfoDlg(QWidget* parent = nullptr);

    TestInfoTexts m_texts;  // in the order of kTestInfoFields

    void InitDialog();  // shows m_texts (once, when first shown)
    void accept() override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    QLineEdit* m_pEdits[kTestInfoTextCount] = {};
    bool m_bInitDone = false;
};
