#pragma once
// "BT2401点灯控制": the lamp type, rated power, lamp current, open-circuit
// voltage, frequency and auxiliary trigger of the ballast, and the commands
// that light the lamp (through the warm-up dialog), stop it and reset the
// ballast. Exit keeps the settings in the profile section "Test"; OK closes
// without keeping them. The ballast's short commands run off the
// user-interface thread while the dialog waits.
#include <QDialog>

#include "talvex/Ballast.h"

class QComboBox;
class QLineEdit;
class QRadioButton;
namespace platform {
class Profile;
}

namespace talvex {

class CBallastDlg : public QDialog {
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
    // 1 when the frequency may be used and the ballast took the trigger
    // setting (then a pause of pauseAfterMs); 0 otherwise (after its message).
    int CheckFrequency(int pauseAfterMs = 0);
    void reject() override;  // exit: keeps the settings
    void accept() override;  // OK: closes without keeping them

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void FillPowers();
    void ShowEntry();
    bool TakeValues();
    int Busy(std::function<int()> job);

    CLampSupply& m_supply;
    platform::Profile* m_pProfile;
    BallastSettings m_settings;
    float m_fVoltage = kOpenVoltage;
    int m_bTriggerOn = 0;
    QComboBox *m_pLamp, *m_pPower;
    QLineEdit *m_pRated, *m_pCurrent, *m_pVoltage, *m_pFrequency;
    QRadioButton *m_pTriggerOn, *m_pTriggerOff;
    bool m_bBusy = false;
    bool m_bFilling = false;
};

}  // namespace talvex
