#pragma once
// The external test box's settings window: a modeless single window whose poll
// thread (CExTestBox) turns the fixture's start signal into the main window's
// single-test command and writes each test's PASS/FAIL outputs.
#include <QDialog>
#include <string>

#include "ExTestBox.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CExTestBoxDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kSingleTestCommand = 32772;

    CExTestBoxDlg(const std::string& profilePath, QWidget* parent = nullptr);
    ~CExTestBoxDlg() override;  // stops and joins the poll thread first

    void SetTestResult(int pass) { m_box.SetTestResult(pass); }
    CExTestBox& Box() { return m_box; }
    QCheckBox* UseCheck() const { return m_pUse; }
    QLabel* StatusLabel() const { return m_pStatus; }
    QPushButton* ModifyButton() const { return m_pModify; }
    QComboBox* EdgeCombo() const { return m_pEdge; }
    QLineEdit* DelayEdit() const { return m_pDelay; }

signals:
    // The main window's command (32772, the single test) on the user-interface thread.
    void commandRequested(int id);

public slots:
    void OnModify();
    void OnSettingChanged();
    void reject() override;  // "关闭(&C)": saves valid settings and hides

protected:
    void customEvent(QEvent* e) override;

private:
    bool TakeValues(ExTestBoxSettings& s) const;
    void ShowSettings(const ExTestBoxSettings& s);
    std::string m_strProfile;
    CExTestBox m_box;
    QCheckBox* m_pUse;
    QComboBox *m_pEdge, *m_pPort, *m_pFail1, *m_pFail2, *m_pPass1, *m_pPass2;
    QLineEdit *m_pDelayFail, *m_pDelayPass, *m_pDelay, *m_pMaxSN;
    QLabel* m_pStatus;
    QPushButton* m_pModify;
};

// The one window (null when there is none).
extern CExTestBoxDlg* g_pExTestBox;
// Creates the window on the first call and returns it; later calls return the same one.
CExTestBoxDlg* ShowExTestBox(QWidget* parent, const std::string& profilePath);
// Destroys the window (its thread stopped first) and clears g_pExTestBox.
void CloseExTestBox();
