#pragma once
// The choice at the first start on a Chinese system (no "set.lang" yet): the
// interface language and, in RVZ_Term, the instrument (the RVZ1010M or
// another model, which has no external current controls). Cancel ends the
// program.
#include <QDialog>

#include "rvzterm/TermVariant.h"

class QRadioButton;

class CLanguageDlg : public QDialog {
    Q_OBJECT
public:
    explicit CLanguageDlg(const rvzterm::TermVariant& variant, QWidget* parent = nullptr);
    int English() const;     // 1 when English was chosen
    int OtherModel() const;  // 1 when an instrument other than the RVZ1010M was chosen

private:
    QRadioButton* m_pEnglish = nullptr;
    QRadioButton* m_pOther = nullptr;
};
