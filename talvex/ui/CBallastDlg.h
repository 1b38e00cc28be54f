#pragma once
// "BT2401点灯控制": the lamp type, rated power, lamp current, open-circuit
// voltage, frequency and auxiliary trigger of the ballast, and the commands
// that light the lamp (through the warm-up dialog), stop it and reset the
// ballast. Exit keeps the settings in the profile section "Test"; OK closes
// without keeping them. The ballast's commands run one at a time off the
// user-interface thread; the dialog does not close while one runs.
#include <functional>

#include "talvex/Ballast.h"
#include "ui/CommandDialog.h"

class QComboBox;
class QLineEdit;
class QRadioButton;
namespace platform {
class Profile;
}

namespace talvex {

class CBallastDlg : public orva::CommandDialog {
    Q_OBJECT
public:
    // profile: where exit writes (may be null; then nothing is read either).
    CBallastDlg(CLampSupply& supply, platform::Profile* profile, QWidget* parent = nullptr);

    const BallastSettings& Settings() const { return m_settings; }

    void OnLampOn();
    void OnStop();
    void OnReset();
    void OnLampTypeChange();
    void OnPowerChange();
    void OnSpinCurrent(int delta);
    void OnSpinVoltage(int delta);
    void OnSpinFrequency(int delta);
    // A frequency above 30 kHz is refused (trigger off, at the ballast too);
    // otherwise the trigger setting goes to the ballast, and `onPass` runs
    // once it acknowledged. Returns at once; the command runs on the runner.
    void CheckFrequency(std::function<void()> onPass = {});
    void reject() override;  // exit: keeps the settings
    void accept() override;  // OK: closes without keeping them

private:
    void FillPowers();
    void ShowEntry();
    bool TakeValues();
    void LightLamp();  // the lamp-on after the frequency passed

    CLampSupply& m_supply;
    platform::Profile* m_pProfile;
    BallastSettings m_settings;
    float m_fVoltage = kOpenVoltage;
    int m_bTriggerOn = 0;
    QComboBox *m_pLamp, *m_pPower;
    QLineEdit *m_pRated, *m_pCurrent, *m_pVoltage, *m_pFrequency;
    QRadioButton *m_pTriggerOn, *m_pTriggerOff;
    bool m_bFilling = false;
};

}  // namespace talvex
