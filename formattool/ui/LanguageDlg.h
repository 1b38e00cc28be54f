#pragma once
// The language choice at the first start on a Chinese system (no "set.lang"
// yet): Chinese or English; OK without a choice means English, Cancel ends
// the program.
#include <QDialog>

class QRadioButton;

class CLanguageDlg : public QDialog {
    Q_OBJECT
public:
    explicit CLanguageDlg(QWidget* parent = nullptr);
    int English() const;  // 1 unless Chinese was chosen

private:
    QRadioButton* m_pChinese;
    QRadioButton* m_pEnglish;
};
