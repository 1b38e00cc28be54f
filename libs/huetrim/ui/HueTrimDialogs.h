#pragma once
// HueTrim's dialogs: the password entry that guards the editor, the editor of
// the correction sets and the selection dialog. Texts follow the library's
// language flag; every control's object name is its control id.
#include <QDialog>
#include <functional>
#include <vector>

#include "ColorPhCorrect.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTableWidget;

namespace huetrim {

void FillList(const CColorPhCorrectListData& list, QTableWidget* table, int english);
void FillCombo(const CColorPhCorrectListData& list, QComboBox* combo);

class CPasswordDlg : public QDialog {
    Q_OBJECT
public:
    explicit CPasswordDlg(HueTrimState& state, QWidget* parent = nullptr);
    void accept() override;

private:
    HueTrimState& m_state;
    QLineEdit* m_pEdit;
};

class CHueTrimEditDlg : public QDialog {
    Q_OBJECT
public:
    explicit CHueTrimEditDlg(HueTrimState& state, QWidget* parent = nullptr);
    int m_iCurrent = -1;
    // File choosers of "Open" and "Save As"; tests replace them. Empty = cancelled.
    std::function<QString()> m_chooseOpen, m_chooseSave;
    QTableWidget* List() const { return m_pList; }

    void reject() override;  // "Cancel&&Exit" and Escape
    void accept() override {}  // OK and Enter do nothing

private:
    bool TakeFields(CColorPhCorrectData* d);
    void ShowSet(int i);
    void SelectRow(int row);
    void OnAdd();
    void OnDelete();
    void OnModify();
    void OnSaveExit();
    void OnOpen();
    void OnSaveAs();
    void OnModifyPassword();

    HueTrimState& m_state;
    int m_iEnglish;
    QTableWidget* m_pList;
    QLineEdit *m_pdx, *m_pdy, *m_pdLp, *m_pPhK, *m_pPheK, *m_pName, *m_pRa, *m_pPower, *m_pTc, *m_pDate;
    QLineEdit *m_pNewPass, *m_pAffirm;
    std::vector<CColorPhCorrectData> m_opened;  // the sets as the editor found them
};

class CHueTrimSelectDlg : public QDialog {
    Q_OBJECT
public:
    explicit CHueTrimSelectDlg(HueTrimState& state, QWidget* parent = nullptr);
    void accept() override;

private:
    void UpdateEnabled();
    void ShowDate();
    HueTrimState& m_state;
    QCheckBox* m_pUse;
    QComboBox* m_pCombo;
    QLabel *m_pComboLabel, *m_pDate;
};

}  // namespace huetrim

extern "C" __attribute__((visibility("default"))) int HueTrimUi_Edit();
extern "C" __attribute__((visibility("default"))) int HueTrimUi_Select();
