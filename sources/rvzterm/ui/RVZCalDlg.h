#pragma once
// The hand calibration of an RVZ1010M: enter the voltage or current
// calibration mode, select a range, send the value an external standard shows;
// and the calibration of the external current input. Each command runs off
// the user-interface thread while the dialog waits for it (wait cursor).
#include <QDialog>

#include "rvzcomm/RVZ1010MComm.h"
#include "rvzterm/LinkJobs.h"

class CRVZCalDlg : public QDialog {
    Q_OBJECT
public:
    explicit CRVZCalDlg(CRVZ1010MComm& link, QWidget* parent = nullptr);
    ~CRVZCalDlg() override;

    int Mode() const { return m_mode; }  // -1 none, 0 voltage, 1 current
    bool Busy() const { return m_bCommand; }  // until its end has been shown
    void done(int result) override;  // closes once a running command has ended

signals:
    void commandEnded();

public slots:
    void OnEnterVoltageCal();
    void OnExitVoltageCal();
    void OnEnterCurrentCal();
    void OnExitCurrentCal();
    void OnSelectRange();
    void OnCalibrate();
    void OnExternalCal();

private:
    void UpdateButtons(int mode, bool entered);
    // Enters or leaves a calibration mode with the command; the controls follow.
    void SwitchMode(int (CRVZ1010MComm::*command)(), int mode, bool enter);
    // Sends the standard value of the field as `kind` ('U', 'I' or 'X') when
    // it lies within 0..max, else shows `range`.
    void SendValue(const char* id, int kind, double max, const char* range, const char* failure);
    // Runs the command; on success `succeeded`, else the message, on this thread.
    void Run(std::function<int()> command, std::function<void()> succeeded, const char* failure);
    void SetBusy(bool busy);

    CRVZ1010MComm& m_link;
    rvzterm::LinkJobs m_jobs;
    int m_mode = -1;
    bool m_bCommand = false;
    bool m_bClosePending = false;
    int m_closeResult = QDialog::Rejected;
};
