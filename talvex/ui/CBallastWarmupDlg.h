#pragma once
// "正在调节,请等待...": lights the lamp through the ballast's warm-up exchange
// on a worker thread of its own and closes when the worker reports. Cancel asks
// the worker to stop (final: the ballast then gets the stop command) and the
// dialog stays until the worker has ended.
#include <QDialog>
#include <atomic>
#include <thread>

#include "platform/events.h"

class QPushButton;

namespace talvex {

class CLampSupply;

// The worker's report to its dialog.
inline constexpr int WM_BALLAST_WARMED = 0x4401;

class CBallastWarmupDlg : public QDialog {
    Q_OBJECT
public:
    CBallastWarmupDlg(CLampSupply& supply, QWidget* parent = nullptr);
    ~CBallastWarmupDlg() override;  // stops and joins a worker still running

    // The exchange's code: 0 the lamp is on, nonzero failed, refused or cancelled.
    int Result() const { return m_iResult; }
    QPushButton* CancelButton() const { return m_pCancel; }

protected:
    void showEvent(QShowEvent* e) override;
    void customEvent(QEvent* e) override;
    void reject() override;  // Cancel and Esc
    void closeEvent(QCloseEvent* e) override;

private:
    CLampSupply& m_supply;
    platform::EventSink m_events;  // the worker's way to this dialog
    QPushButton* m_pCancel;
    std::thread m_thread;
    std::atomic<bool> m_bCancelled{false};
    int m_iResult = 1;
    bool m_bDone = false;
};

}  // namespace talvex
