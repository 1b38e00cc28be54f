#pragma once
// What the flux calibration and the multi-group flux calibration share: the
// zeros of the photometer's four ranges with the lamp off, the calibration
// reading with its automatic range, the continuous check of the calibrated
// reading, the ZJ supply's panel and the self-absorption coefficient.
//
// Every photometer reading runs on the window's worker, one job at a time;
// the window shows the results when the job hands them back. While a zero or
// a calibration runs, the commands wait and the window does not close; a check
// stops before anything else starts. The window's hidden default button keeps
// Enter from closing it: it closes through its exit button (or Esc, or the
// close box), which writes its settings back.
#include <QDialog>
#include <QTimer>

#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "PageForm.h"
#include "calib/CalibWorker.h"
#include "calib/FluxCal.h"

class CSpecEngine;
class QPushButton;

namespace calib {

// Windows of other calibrations that the flux windows open; their owners
// install them. Until then the buttons that open them are disabled, and the
// photometric calibration command says that the window is not available.
struct FluxWindowHooks {
    // The self-absorption coefficient window, modal, given the coefficient;
    // answers the coefficient it closed with.
    std::function<float(QWidget* parent, float selfK)> selfKSet;
    // The flux-lamp self calibration window, modal.
    std::function<void(QWidget* parent)> lampSelfCal;
};
FluxWindowHooks& FluxWindows();

}  // namespace calib

class CFluxCalWindow : public QDialog {
    Q_OBJECT
public:
    ~CFluxCalWindow() override;

    void accept() override {}  // Enter closes nothing
    void reject() override;    // the exit button, Esc and the close box

    bool Busy() const { return m_bBusy; }
    bool Checking() const { return m_bChecking; }
    float ModeK() const { return m_fModeK; }
    float SelfK() const { return m_fSelfK; }

protected:
    CFluxCalWindow(CSpecEngine& engine, QWidget* parent);
    void Build(std::span<const calib::CtlSpec> controls);

    // The steps of the exit, after the check has stopped.
    virtual void OnExit() = 0;
    // Reads the fields into the members; false (with the field's message) when one does not read.
    virtual bool ReadFields() = 0;
    virtual void ShowFields() = 0;
    // Before each check reading, on the user-interface thread.
    virtual void BeforeCheckReading() {}
    // A press of the check button, before it starts or stops the check.
    virtual void OnCheckPressed() {}
    // The check button's texts; the field the check writes.
    virtual QString CheckText() const = 0;
    virtual const char* CheckField() const = 0;

    // The zeros with the lamp off: `groupFile` writes the seven-line gain file
    // of the multi-group window, otherwise the engine's own.
    void Zero(bool groupFile);
    // One calibration reading (or a probe reading when `probe`) on the worker;
    // `done` gets it on the user-interface thread. A failed reading has shown
    // its message before `done` runs with ok false.
    struct Reading {
        bool ok = false;
        float ad = 0;
        int range = 0;
    };
    void CalibrationReading(int settleMs, bool probe, std::function<void(const Reading&)> done);
    void StopCheck();
    void OpenSupply(float presetCurrent, bool preset);
    void MeasureSelfK();
    // A field read without a message: the value when it reads, else `keep`.
    float QuietFloat(const char* id, float keep) const;
    // Shows a message box of the window's core (text, caption, icon).
    static void Inform(const std::string& text, const std::string& caption, bool error = false);

    CSpecEngine& m_engine;
    float m_fModeK = 1.0f;
    float m_fSelfK = 1.0f;

private:
    void RunJob(std::function<void()> body, std::function<void()> done, bool busy);
    void SetBusy(bool busy);
    void OnCheck();
    void OnTimer();
    void CheckReading(bool first);

    calib::CCalibWorker m_worker;
    int m_iJob = 0;
    bool m_bBusy = false;
    bool m_bChecking = false;
    bool m_bReading = false;  // a check reading is on the worker
    QTimer m_timer;
    std::vector<std::pair<QWidget*, bool>> m_wasEnabled;  // the commands while a job runs
};
