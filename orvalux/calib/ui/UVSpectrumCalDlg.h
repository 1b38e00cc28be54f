#pragma once
// Ultraviolet spectral calibration ("紫外光谱定标"): the spectral
// calibration's run from the instrument's start wavelength to 400 nm, in the
// fast mode, against the ultraviolet standard spectrum; saves the ultraviolet
// response files of each range. The record grid, range and mode of its
// opening are restored at the exit.
#include <vector>

#include "CalRunDialog.h"
#include "calib/UVCal.h"

class CUVSpectrumCalDlg : public CCalRunDialog {
    Q_OBJECT
public:
    static constexpr int kRecords = 20;

    explicit CUVSpectrumCalDlg(CSpecEngine& engine, QWidget* parent = nullptr);

    const calib::UVCalSettings& Settings() const { return m_s; }
    const CSpecData& Record(int step) const { return m_Data[size_t(step)]; }

private:
    void Build();
    bool ReadControls();
    void ShowMembers();
    void SaveSettings();

    void OnStartCal();
    void OnSaveCal();
    void OnZero();

    void EnableControls(bool running) override;
    void RunEnded(int outcome) override;
    void OnExit() override;
    void TakeMeasurement(int step, const CSpecData& record, const calib::PeakLevel& peak) override;
    void TakeTime(int step, float time) override;

    calib::UVCalSettings m_s;
    bool m_bCanSave = false;
    std::vector<CSpecData> m_Data = std::vector<CSpecData>(kRecords);
    float m_fSavedWL1 = 0, m_fSavedWL2 = 0;
    int m_iSavedBin = 0, m_iSavedMode = 0;
};
