/*
 * Runs one command at a time on a worker thread while the window stays responsive. Run disables
 * the controls, shows the wait cursor and starts the worker; the worker then queues Finish on the
 * user-interface thread, which undoes both and passes on the result.
 */
#include "ui/CommandRunner.h"

#include <QApplication>
#include <QElapsedTimer>

#include "ui/UiThread.h"

namespace orva {

CommandRunner::CommandRunner(QObject* parent) : QObject(parent) { PrepareUiThread(); }

CommandRunner::~CommandRunner() {
    // Destroying a joinable std::thread would terminate the program. The queued Finish is dropped
    // with this object, so the cursor is restored here.
    if (m_thread.joinable()) m_thread.join();
    if (m_bBusy) QApplication::restoreOverrideCursor();
}

void CommandRunner::SetControls(const QList<QWidget*>& controls) {
    m_controls.clear();
    for (QWidget* w : controls) m_controls.append(w);
}

bool CommandRunner::Run(std::function<int()> work, std::function<void(int)> done) {
    if (m_bBusy) return false;
    m_bBusy = true;
    m_disabled.clear();
    for (const QPointer<QWidget>& w : m_controls)
        if (w && w->isEnabled()) {
            // Only controls that were enabled are remembered, so Finish does not enable one that
            // was already off.
            w->setEnabled(false);
            m_disabled.push_back(w);
        }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_thread = std::thread([this, work = std::move(work), done = std::move(done)]() mutable {
        const int result = work();
        // The last thing the worker does: hand the end to the window's thread.
        RunOnUiThread(this, [this, result, done = std::move(done)]() mutable { Finish(result, std::move(done)); });
    });
    return true;
}

void CommandRunner::Finish(int result, std::function<void(int)> done) {
    if (m_thread.joinable()) m_thread.join();
    for (const QPointer<QWidget>& w : m_disabled)
        if (w) w->setEnabled(true);
    m_disabled.clear();
    QApplication::restoreOverrideCursor();
    // Cleared before `done` is called, so that `done` can start the next command.
    m_bBusy = false;
    if (done) done(result);
    emit Idle();
}

// Finish arrives as a queued event, so this wait has to process events; merely sleeping would
// never see the busy flag clear.
bool CommandRunner::WaitIdle(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (m_bBusy && timer.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
    return !m_bBusy;
}

}  // namespace orva
