#pragma once
// Ultraviolet spectral calibration ("紫外光谱定标"): the spectral
// calibration's run from the instrument's start wavelength to 400 nm, in the
// fast mode, against the ultraviolet standard spectrum; saves the ultraviolet
// response files of each range. The record grid, range and mode of its
// opening are restored at the exit.
#include "SpectralRunDialog.h"
#include "calib/UVCal.h"

class CUVSpectrumCalDlg : public CSpectralRunDialog {
    Q_OBJECT
public:
    explicit CUVSpectrumCalDlg(CSpecEngine& engine, QWidget* parent = nullptr);

    const calib::UVCalSettings& Settings() const { return m_s; }

private:
    void Build();
    bool ReadControls() override;
    void ShowMembers();
    void SaveSettings() override;
    float& IntTime() override { return m_s.m_fIntTime; }

    void OnStartCal();
    void OnSaveCal();

    void EnableControls(bool running) override;
    void OnExit() override;

    calib::UVCalSettings m_s;
};
