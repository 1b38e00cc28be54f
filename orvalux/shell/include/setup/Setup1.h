#pragma once
// "功率计/电源": where a test's electrical values come from (a power meter,
// the DC supply, or typed in) and which programmable supply switches the lamp,
// with its port, set values and preheat time. Set, Lamp on and Lamp off
// command the chosen supply at once, so the operator can try the settings;
// the values themselves are kept only by OK.
#include "setup/SetupPage.h"

class CSetup1 : public CSetupPage {
    Q_OBJECT
public:
    explicit CSetup1(QWidget* parent = nullptr);

    // The meter types offered: the supply library's names, then the two GPIB meters.
    static QStringList MeterTypes();

protected:
    void Load(const SystemSetupValues& v) override { m_v = v.power; }
    void InitDialog() override;
    bool ReadControls() override;
    void Store(SystemSetupValues& v) const override { v.power = m_v; }

private:
    void ShowValues();
    void ApplyPowerMeterRule();
    void ArrangeSupplyControls();
    void ShowModelPair();
    // Checks the set values of the chosen model; false after the message (the
    // value replaced on the page).
    bool CheckValues();
    void OnModelChanged();
    void OnSet();
    void OnLampOn();
    void OnLampOff();

    SetupPowerValues m_v;
};
