#pragma once
// "温控夹具": the LED temperature fixture: fitted or not, its set point, port
// and controller type, and buttons that switch its control on and off and read
// its temperature at once (with the page's type and port, kept only by OK).
#include "setup/SetupPage.h"

class CSetup5 : public CSetupPage {
    Q_OBJECT
public:
    explicit CSetup5(QWidget* parent = nullptr);

protected:
    void Load(const SystemSetupValues& v) override { m_v = v.fixture; }
    void InitDialog() override;
    bool ReadControls() override;
    void Store(SystemSetupValues& v) const override { v.fixture = m_v; }

private:
    void OnFitted();
    void OnControlOn();
    void OnControlOff();
    void OnReadTemp();

    SetupFixtureValues m_v;
};
