/*
 * Runs one measurement on a worker thread and hands its record back on the owner's thread. Run
 * marks the job busy and starts the body; a posted function then joins the worker, ends the busy
 * state and calls done. SetBusy keeps the enabled states it finds, so a control that was already
 * disabled stays so afterwards.
 */
#include "LampJob.h"

#include <QApplication>
#include <QPushButton>

#include <memory>

#include "PageForm.h"
#include "ui/UiThread.h"

namespace calib {

void HideDefaultButton(QWidget* owner, const QString& text, bool enabled) {
    auto* ok = new QPushButton(text, owner);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    ok->setEnabled(enabled);
    ok->hide();
    for (QPushButton* b : owner->findChildren<QPushButton*>()) b->setAutoDefault(false);
}

CLampJob::CLampJob(QWidget* owner, std::vector<const char*> commands)
    : m_owner(owner), m_commands(std::move(commands)) {
    orva::PrepareUiThread();
}

CLampJob::~CLampJob() {
    m_worker.RequestStop();
    m_worker.Join();
    // Override cursors stack, so the one pushed for an unfinished job is popped here.
    if (m_bBusy) QApplication::restoreOverrideCursor();
}

bool CLampJob::Run(std::function<LampShot()> body, std::function<void(LampShot&)> done) {
    if (m_bBusy) return false;
    SetBusy(true);
    m_worker.Start([this, body = std::move(body), done = std::move(done)](const std::atomic<bool>&) {
        auto shot = std::make_shared<LampShot>(body());
        orva::RunOnUiThread(m_owner, [this, shot, done] {
            m_worker.Join();
            // The saved states go back before done runs, so done can enable a control of the list
            // or start another job.
            SetBusy(false);
            done(*shot);
        });
    });
    return true;
}

void CLampJob::SetBusy(bool busy) {
    m_bBusy = busy;
    if (busy) {
        m_wasEnabled.clear();
        for (const char* id : m_commands)
            if (QWidget* w = Find<QWidget>(m_owner, id)) {
                m_wasEnabled.emplace_back(w, w->isEnabled());
                w->setEnabled(false);
            }
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        for (const auto& [w, on] : m_wasEnabled) w->setEnabled(on);
        m_wasEnabled.clear();
        QApplication::restoreOverrideCursor();
    }
}

}  // namespace calib
