#pragma once
// Flux and illuminance calibration of the photometer head: zero with the
// lamp off, light the standard lamp, enter its flux (or illuminance) and
// calibrate; the factor turns the range-normalised reading into lm (or lx).
// The check shows the calibrated reading continuously; Save stores the factor
// in "CAL\Flux.cal". Leaving without saving gives the engine back the factor
// it had when the window opened.
#include "FluxCalWindow.h"

class CFluxCalDlg : public CFluxCalWindow {
    Q_OBJECT
public:
    // Takes the correction factor and the self-absorption coefficient from the engine.
    explicit CFluxCalDlg(CSpecEngine& engine, QWidget* parent = nullptr);

    float FluxK() const { return m_fFluxK; }
    float SavedFluxK() const { return m_fSavedFluxK; }

protected:
    bool ReadFields() override;
    void ShowFields() override;
    void BeforeCheckReading() override;
    QString CheckText() const override;
    const char* CheckField() const override { return "1238"; }
    void OnExit() override;

private:
    void ShowTypeTexts();
    void OnCalibrate();
    void OnSaveData();

    calib::FluxCalSettings m_s;
    float m_fStaFlux = 1000.0f;
    float m_fFluxK = 1.0f;
    float m_fSavedFluxK = 1.0f;
    int m_iEntry = 1;  // the entry of the engine's factors this type calibrates
};
