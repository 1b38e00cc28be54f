#pragma once
// The calibration dialogs whose run measures a spectrum a step: the record of
// each step (the first shown empty at the opening), the integration time the
// run finds written back to the settings, the zero scan at that time, the
// end of a run (what it measured can be saved; the completion notice), and
// the wavelength window, range and mode of the opening kept for the exit.
#include <vector>

#include "CalRunDialog.h"

class CSpectralRunDialog : public CCalRunDialog {
    Q_OBJECT
public:
    static constexpr int kRecords = 20;

    const CSpecData& Record(int step) const { return m_Data[size_t(step)]; }

protected:
    CSpectralRunDialog(CSpecEngine& engine, QWidget* parent);

    // The dialog's settings: read from the controls (false: refused, the
    // message shown), written to the profile, and their integration time.
    virtual bool ReadControls() = 0;
    virtual void SaveSettings() = 0;
    virtual float& IntTime() = 0;

    // Record 0 emptied and shown: chart, peak label and list.
    void ShowEmptyRecord();
    // The run of `run` on the worker, the records of its steps emptied first.
    void StartCalibration(const calib::CalRunSettings& run);
    // "校零": the dark scan at the settings' integration time.
    void OnZero();
    // The window, range and mode as they are now; RestoreScale puts them back.
    void KeepScale();
    void RestoreScale();

    void RunEnded(int outcome) override;
    void TakeMeasurement(int step, const CSpecData& record, const calib::PeakLevel& peak) override;
    void TakeTime(int step, float time) override;

    std::vector<CSpecData> m_Data = std::vector<CSpecData>(kRecords);
    bool m_bCanSave = false;

private:
    float m_fSavedWL1 = 0, m_fSavedWL2 = 0;
    int m_iSavedBin = 0, m_iSavedMode = 0;
};
