#pragma once
// Plateau's wait dialog and its password dialog. Texts follow the library's
// language flag; every control's object name is its control id.
#include <QDialog>
#include <memory>

#include "WaitCore.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
namespace orva {
class PlotWidget;
}

namespace plateau {

class CPasswordDlg : public QDialog {
    Q_OBJECT
public:
    explicit CPasswordDlg(PlateauState& state, QWidget* parent = nullptr);
    void accept() override;

private:
    void OnModify();
    PlateauState& m_state;
    QLineEdit *m_pPass, *m_pNew, *m_pAffirm;
    QPushButton* m_pModify;
};

class CDlgWait : public QDialog {
    Q_OBJECT
public:
    // clock: the worker's time source (tests); null for the steady tick.
    explicit CDlgWait(PlateauState& state, WaitClock* clock = nullptr, QWidget* parent = nullptr);
    ~CDlgWait() override;

    WaitSettings m_settings;
    bool m_bUnlocked = false;
    int Result() const { return m_pWorker->Result(); }
    bool WorkerRunning() const { return m_pWorker->Running(); }
    orva::PlotWidget* Plot() const { return m_pPlot; }
    // Runs the password dialog for "Modify Set"; tests replace it.
    std::function<bool()> m_askPassword;

    void accept() override;  // OK and Enter
    void reject() override;  // Cancel and Escape

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    bool TakeFields();
    void ShowFields();
    void EnableControls();
    void Redraw();
    void OnStart();
    void OnGo();
    void OnModifySet();

    PlateauState& m_state;
    int m_iEnglish;
    bool m_bEnding = false;
    std::unique_ptr<WaitWorker> m_pWorker;
    QLineEdit *m_pPre, *m_pInterval, *m_pOkTime, *m_pLimit, *m_pStatus, *m_pLogPath;
    QComboBox *m_pType, *m_pDefP;
    QPlainTextEdit* m_pList;
    QLabel *m_pLabelPre, *m_pLabelInterval, *m_pLabelOkTime, *m_pLabelLimit, *m_pExplain;
    QPushButton *m_pStart, *m_pGo, *m_pModifySet, *m_pOk, *m_pCancel;
    orva::PlotWidget* m_pPlot;
};

}  // namespace plateau

extern "C" __attribute__((visibility("default"))) int PlateauUi_RunWait();
