#pragma once
// "快速光谱仪": the spectroradiometer's name and port (the port only for the
// serial head), demonstration mode, the date format, and the head's
// wavelength range shown in blue.
#include "setup/SetupPage.h"

class CSetup2 : public CSetupPage {
    Q_OBJECT
public:
    explicit CSetup2(QWidget* parent = nullptr);

protected:
    void Load(const SystemSetupValues& v) override { m_v = v.spec; }
    void InitDialog() override;
    bool ReadControls() override;
    void Store(SystemSetupValues& v) const override { v.spec = m_v; }

private:
    SetupSpecValues m_v;
};
