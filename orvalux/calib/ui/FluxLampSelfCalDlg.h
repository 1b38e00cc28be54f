#pragma once
// Flux from the spectrum alone, calibrated against a flux lamp of known
// value: the lamp is measured without the current factor, and Save stores the
// known value over the measured one as the engine's flux-lamp factor
// ("Cal\FluxLampSelfCal.dat"), in force for every later test.
//
// The factor's use is switched off while the lamp is measured and comes back
// as it was however the measurement ends. A measured value of 0 or below is
// refused: no factor can come from it.
#include <QDialog>

#include "LampJob.h"
#include "SpecData.h"

class CSpecEngine;

class CFluxLampSelfCalDlg : public QDialog {
    Q_OBJECT
public:
    explicit CFluxLampSelfCalDlg(CSpecEngine& engine, QWidget* parent = nullptr);
    ~CFluxLampSelfCalDlg() override;

    void accept() override {}  // Enter closes nothing
    void reject() override;    // the exit button: nothing is written

    bool Busy() const { return m_job.Busy(); }

private:
    bool ReadFields();
    void ShowFields();
    void OnCalibrate();
    void OnSaveCal();
    void RestoreUse();

    CSpecEngine& m_engine;
    calib::CLampJob m_job;
    float m_fStdFlux = 1000.0f;
    std::string m_strDesc = "D204";
    std::string m_strTime;
    CSpecData m_SpecData;
    int m_iSavedUse = -1;  // the use flag while a measurement has it off
};
