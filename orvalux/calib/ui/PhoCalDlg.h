#pragma once
// Relative brightness of phosphor samples: a reference phosphor of known
// relative brightness is measured, and the entered value over the photometric
// value of its spectrum becomes the factor of the current sensitivity range
// in the engine (written to "CAL\Pho.cal" on Save). The check measures again
// and again and shows the calibrated relative brightness.
//
// The tables hold ranges 0 to 2; at any other range the calibration and the
// check are refused with a message.
#include <QDialog>
#include <QTimer>

#include "LampJob.h"
#include "SpecData.h"
#include "calib/LampCal.h"

class CSpecEngine;

class CPhoCalDlg : public QDialog {
    Q_OBJECT
public:
    explicit CPhoCalDlg(CSpecEngine& engine, QWidget* parent = nullptr);

    void accept() override {}  // Enter closes nothing
    void reject() override;    // the exit button, Esc and the close box

    bool Busy() const { return m_job.Busy(); }
    bool Checking() const { return m_bChecking; }
    float IntTime() const { return m_fIntTime; }

private:
    bool ReadFields();
    bool RangeHeld();
    // Measures; `done` gets the shot after the times are taken over.
    void Measure(std::function<void(calib::LampShot&)> done);
    void OnCalibrate();
    void OnCheck();
    void OnTimer();
    void ShowCheck(const calib::LampShot& shot);
    void StopCheck();
    void OnSave();

    CSpecEngine& m_engine;
    calib::CLampJob m_job;
    calib::PhoCalSettings m_s;
    float m_fStaPho = 1000.0f;
    CSpecData m_SpecData;
    float m_fIntTime = -1;   // none yet
    float m_fLastTime = -1;
    bool m_bChecking = false;
    bool m_bCloseAfter = false;
    QTimer m_timer;
};
