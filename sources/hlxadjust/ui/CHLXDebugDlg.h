#pragma once
// HLX_Adjust's debug dialog: the source's new address and the pulsed-output
// test, which runs on its own thread while only Stop is enabled.
#include "HlxPulse.h"
#include "ui/CommandDialog.h"

class CHLXComm;
class QLabel;
class QLineEdit;
class QPushButton;

class CHLXDebugDlg : public orva::CommandDialog {
    Q_OBJECT
public:
    explicit CHLXDebugDlg(CHLXComm& comm, QWidget* parent = nullptr);

    HlxPulse& Pulse() { return m_pulse; }
    // A pulse test or a command is under way (until its end has reached the window).
    bool Busy() const override { return m_bPulsing || m_runner.Busy(); }
    int NewAddress() const { return m_iNewAddr; }

public slots:
    void OnChangeAddress();
    void OnStartPulse();
    void OnStopPulse();
    void reject() override;  // Exit

private:
    bool TakeValues();
    void EnableControls(bool running);

    CHLXComm& m_comm;
    int m_iNewAddr = 60;
    int m_iOnMs = 1000, m_iOffMs = 2000;
    bool m_bPulsing = false;
    HlxPulse m_pulse;
    QLineEdit *m_pNewAddr, *m_pOn, *m_pOff;
    QPushButton *m_pChange, *m_pStart, *m_pStop, *m_pExit;
    QLabel* m_pCount;
};
