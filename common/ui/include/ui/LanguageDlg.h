#pragma once
// The language choice of the companion programs at their first start on a
// Chinese system (dialog 132): Chinese (preselected) or English; Cancel ends
// the program.
#include <QDialog>

class QRadioButton;

namespace orva {

class LanguageDlg : public QDialog {
    Q_OBJECT
public:
    explicit LanguageDlg(const QString& caption, QWidget* parent = nullptr);
    int English() const;  // 1 when English is chosen

private:
    QRadioButton* m_pChinese;
    QRadioButton* m_pEnglish;
};

// The interface language at start: English on a system that is not Chinese;
// on a Chinese one the language file "set.lang", or the choice of the dialog
// when there is none. False when the operator cancelled the choice.
bool ChooseStartLanguage(const QString& caption, int* english);

}  // namespace orva
