#pragma once
// Runs a window's instrument commands one at a time on a worker thread, so a
// command that waits out its time-outs never freezes the window. While one
// runs, the wait cursor shows and the controls handed to SetControls are
// disabled; the command's result comes back on the user-interface thread.
// Messages the command shows reach the user-interface thread through the
// message sink, which makes the worker wait for the answer.
//
// The window must not close while Busy(): the destructor waits for the
// command, and a command waiting for a message box would wait for ever.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <thread>
#include <vector>

namespace orva {

class CommandRunner : public QObject {
    Q_OBJECT
public:
    explicit CommandRunner(QObject* parent = nullptr);
    ~CommandRunner() override;

    void SetControls(const QList<QWidget*>& controls);
    bool Busy() const { return m_bBusy; }
    // Starts `work` on the worker and returns at once; `done` runs on the
    // user-interface thread with its result, after the controls are back.
    // False (and nothing runs) while another command is busy.
    bool Run(std::function<int()> work, std::function<void(int)> done = {});
    // Processes events until the command has finished or `ms` have passed;
    // true when idle (for tests and for an orderly close).
    bool WaitIdle(int ms = 30000);

signals:
    void Idle();

private:
    void Finish(int result, std::function<void(int)> done);
    std::thread m_thread;
    bool m_bBusy = false;
    QList<QPointer<QWidget>> m_controls;
    std::vector<QPointer<QWidget>> m_disabled;
};

}  // namespace orva
