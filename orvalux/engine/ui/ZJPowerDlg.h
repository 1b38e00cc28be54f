#pragma once
// The ZJ DC supply's control panel and the wait box that runs a set operation
// on a worker thread while the operator may cancel.
#include <QDialog>
#include <thread>

#include "Supplies.h"
#include "platform/events.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CZJPowerDlg;

// "正在调节,请等待...": runs the panel's SetUI with the panel's settings on its
// own thread (a reset after a cancel); closes when the thread reports. The ZJ
// panel and Talvex's test start run it.
class CSupplyAdjustDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kAdjustDone = 0x4400;
    CSupplyAdjustDlg(CZJPanel& panel, QWidget* parent);
    ~CSupplyAdjustDlg() override;  // joins the worker

    int m_iResult = 1;  // 0 set, 1 failed, 2 stopped
    float m_fVoltage = 0, m_fCurrent = 0;
    std::string m_strVoltage, m_strCurrent;
    QPushButton* CancelButton() const { return m_pCancel; }

protected:
    void showEvent(QShowEvent* e) override;
    void customEvent(QEvent* e) override;
    void reject() override;  // the cancel button and Esc: ask the thread to stop

private:
    void SupplyAdjustThread();
    CZJPanel& m_panel;
    platform::EventSink m_events;  // the worker's way to this box
    QPushButton* m_pCancel;
    std::thread m_thread;
    bool m_bDone = false;
};

class CZJPowerDlg : public QDialog {
    Q_OBJECT
public:
    // `profilePath`: the program's profile (section "ZJ"); `appDir`: where range.dat lives.
    CZJPowerDlg(const std::string& profilePath, const std::string& appDir, QWidget* parent = nullptr);

    CZJPanel& Panel() { return m_panel; }
    QLineEdit* VoltageEdit() const { return m_pVoltage; }
    QLineEdit* CurrentEdit() const { return m_pCurrent; }
    QLineEdit* VoltageReading() const { return m_pVolRead; }
    QLineEdit* CurrentReading() const { return m_pCurRead; }
    QComboBox* PortCombo() const { return m_pPort; }
    QComboBox* ModeCombo() const { return m_pMode; }
    QLabel* RangeLabel() const { return m_pRange; }

public slots:
    void OnRead();
    void OnSet();
    void OnReset();
    void OnSpinVoltage(int delta);
    void OnSpinCurrent(int delta);
    void reject() override;  // "退出(&C)"

private:
    bool TakeValues();  // false when an edit does not hold a number
    void ShowValues();
    CZJPanel m_panel;
    std::string m_strProfile;
    QComboBox *m_pPort, *m_pMode;
    QLineEdit *m_pVoltage, *m_pCurrent, *m_pVolRead, *m_pCurRead;
    QRadioButton *m_pU, *m_pI;
    QLabel* m_pRange;
};
