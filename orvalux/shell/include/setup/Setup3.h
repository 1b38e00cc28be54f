#pragma once
// "测试设置", the first page of the System Setup sheet: the photometric
// quantity, sensitivity range and colour mode, the typical sample, the
// attenuating filters (the wheel moves at once when they change), the light
// source, the trigger with its pulses, the intensity distance and factor, the
// luminance viewing angle, the recorded wavelength range and the list
// calibration in use.
#include "setup/SetupPage.h"

class CSetup3 : public CSetupPage {
    Q_OBJECT
public:
    explicit CSetup3(QWidget* parent = nullptr);

protected:
    void Load(const SystemSetupValues& v) override { m_v = v.test; }
    void InitDialog() override;
    bool ReadControls() override;
    void Store(SystemSetupValues& v) const override { v.test = m_v; }

private:
    void OnTestTypeChanged();
    void OnModeChanged();
    void OnAttenuatorCheck();
    void OnAttenuatorRadio();
    void OnLampChanged();
    void OnTrigger();
    void OnListCalCheck();
    void FillModes();
    void SelectMode(int mode);
    int Mode() const;  // the mode the combo shows
    bool ModeComboEnabled() const;
    void UpdateAttenuatorControls();
    void MoveWheel(int position);

    SetupTestValues m_v;
};
