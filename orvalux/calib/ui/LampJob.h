#pragma once
// One lamp measurement at a time on a window's worker: the body measures and
// hands back its record as a copy; the window gets it on its own thread, with
// the wait cursor and its commands held while the body runs.
#include <QObject>
#include <QWidget>

#include <functional>
#include <vector>

#include "calib/CalibWorker.h"
#include "calib/LampCal.h"

namespace calib {

// The framework's OK of a calibration window, object name "1": hidden and
// default, so Enter presses nothing; every other button loses its
// auto-default. Call it after the window's buttons are built.
void HideDefaultButton(QWidget* owner, const QString& text, bool enabled);

class CLampJob {
public:
    // `commands`: ids of the owner's controls that wait while a body runs.
    CLampJob(QWidget* owner, std::vector<const char*> commands);
    ~CLampJob();
    CLampJob(const CLampJob&) = delete;
    CLampJob& operator=(const CLampJob&) = delete;

    bool Busy() const { return m_bBusy; }
    // False (and nothing run) while a body runs.
    bool Run(std::function<LampShot()> body, std::function<void(LampShot&)> done);

private:
    void SetBusy(bool busy);

    QWidget* m_owner;
    std::vector<const char*> m_commands;
    std::vector<std::pair<QWidget*, bool>> m_wasEnabled;
    CCalibWorker m_worker;
    bool m_bBusy = false;
};

}  // namespace calib
