#pragma once
// The one window of RVZ_Term and GVK_Term: the serial port, one parameter
// group for the source, ten named presets, start and reset of the output, and
// the running reading of voltage, current, power and power factor.
//
// Every exchange with the source runs as a job off the user-interface thread
// (LinkJobs): a command while the dialog waits for it (buttons locked, a wait
// cursor), or the reading loop, to which Set parameters and Reset hand their
// requests while it runs. Closing stops the job and closes once it has ended.
#include <QDialog>
#include <QTimer>

#include <functional>

#include "rvzcomm/RVZ1010MComm.h"
#include "rvzterm/LinkJobs.h"
#include "rvzterm/TermFiles.h"
#include "rvzterm/TermSession.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class CColorLabel;
class CIndicatorLamp;

class CRVZPCDlg : public QDialog {
    Q_OBJECT
public:
    // Opens the service dialog (burn-in and calibration) over this one.
    using ServiceOpener = std::function<void(CRVZPCDlg&)>;

    CRVZPCDlg(CRVZ1010MComm& link, const rvzterm::TermVariant& variant, QWidget* parent = nullptr,
              rvzterm::TermClock& clock = rvzterm::SteadyTermClock());
    ~CRVZPCDlg() override;

    void SetServiceOpener(ServiceOpener opener) { m_serviceOpener = std::move(opener); }

    const rvzterm::TermVariant& Variant() const { return m_variant; }
    const rvzterm::TermLimits& Limits() const { return m_limits; }
    const rvzterm::TermPresets& Presets() const { return m_presets; }
    CRVZ1010MComm& Link() { return m_link; }
    bool DebugMode() const { return m_bDebug; }
    bool OutputRunning() const { return m_bRunning; }
    bool Reading() const { return m_bReading; }
    bool JobRunning() const { return m_bJob; }  // until its end has been shown
    int CurrentPreset() const { return m_iPreset; }

    // Closing waits for the running job: it is asked to stop and the dialog
    // closes when it has ended. Every close writes the presets, the profile
    // keys and the limits.
    void done(int result) override;

signals:
    void jobEnded();  // a job has ended and its results are shown

public slots:
    void OnSetParameters();
    void OnStartOutput();
    void OnReset();
    void OnRead();
    void OnStop();
    void OnExitRemote();
    void OnPresets();
    void OnBurnInCal();
    void OnPresetClick(int row);
    void ShowRangeHint();
    void ShowAbout();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void Build();
    void BuildPresetList();
    void ApplyColours();
    // The form from the controls (numbers checked) and the link's port; false
    // when a field does not hold a number (its message shown).
    bool TakeForm(rvzterm::TermForm& f);
    bool Validate(const rvzterm::TermForm& f);
    void ShowForm(const rvzterm::TermForm& f);
    // Whether presets carry the external current values to and from the form.
    bool Extras() const;
    void StorePreset(const rvzterm::TermForm& f);
    void RefreshRow(int row);
    void SetReadingState(bool reading);
    void EnableParameterControls(bool running);
    void ClearReadings();
    void OutputStopped();
    // Runs `work` as the dialog's job; `ended` runs on this thread afterwards.
    bool RunJob(std::function<void(const std::atomic<bool>&)> work, std::function<void()> ended, bool locks);
    void SetLocked(bool locked);
    void SaveOnExit();

    CRVZ1010MComm& m_link;
    const rvzterm::TermVariant& m_variant;
    rvzterm::TermClock& m_clock;
    rvzterm::TermSession m_session;
    rvzterm::LinkJobs m_jobs;
    rvzterm::ReadRequests m_requests;
    rvzterm::TermPresets m_presets;
    rvzterm::TermLimits m_limits;
    rvzterm::TermLimits::Load m_limitsLoad = rvzterm::TermLimits::Load::Missing;
    rvzterm::TermProfile m_profile;
    rvzterm::TermForm m_form;
    ServiceOpener m_serviceOpener;
    int m_iPreset = 0;
    bool m_bDebug = false;
    bool m_bRunning = false;
    bool m_bReading = false;
    bool m_bLocked = false;
    bool m_bJob = false;
    bool m_bClosePending = false;
    bool m_bServicePending = false;
    int m_closeResult = QDialog::Rejected;
    bool m_bShowing = false;
    QTimer m_lampTimer;

    QComboBox* m_pPort = nullptr;
    QTableWidget* m_pList = nullptr;
    CColorLabel* m_pAlarm = nullptr;
    CIndicatorLamp* m_pLamp = nullptr;
};
