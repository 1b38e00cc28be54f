#pragma once
// Spectral calibration ("光谱定标"): measures a standard lamp until stopped
// (or every range in both modes once) and saves the response table of each
// step and the spectral flux factor. The standard is a blackbody at the
// lamp's colour temperature or a standard lamp's data file from "Lamp\".
//
// While it is open it may change the engine's photometric type at once; the
// record grid, range and mode it changes while running are restored at the
// exit unless every range was calibrated.
#include <string>
#include <vector>

#include "SpectralRunDialog.h"
#include "calib/SpectralCal.h"

class QProgressBar;

class CSpectrumCalDlg : public CSpectralRunDialog {
    Q_OBJECT
public:
    explicit CSpectrumCalDlg(CSpecEngine& engine, QWidget* parent = nullptr);

    const calib::SpectrumCalSettings& Settings() const { return m_s; }
    const std::vector<std::string>& LampNames() const { return m_arLampName; }

private:
    void Build();
    bool ReadControls() override;
    void ShowMembers();
    void SaveSettings() override;
    float& IntTime() override { return m_s.m_fIntTime; }
    void ApplyEnables();

    void OnPhTypeChange();
    void OnLampTypeChange();
    void OnLampSelChange();
    void OnStartCal();
    void OnSaveCal();
    void OnLampOn();
    void OnUseSupply();
    void OnMultiMode();

    void EnableControls(bool running) override;
    void RunEnded(int outcome) override;
    void OnExit() override;
    void TakeProgress(int position) override;

    calib::SpectrumCalSettings m_s;
    int m_iLampType = 0;  // 0 blackbody, 1 lamp data file
    int m_iLampSel = 0;
    int m_bUseSupply = 0;
    int m_bAutoTime = 1;
    int m_iCalSlot = 0;
    int m_bUseListCal = 0;
    bool m_bSupplyLocked = false;  // from a start until the next save
    bool m_bShowing = false;
    std::vector<std::string> m_arLampName;
    QProgressBar* m_pProgress = nullptr;
};
