#pragma once
// The test options: interval and length, photometer head and port, the ORVA
// heads' method, power meter, ZJ supply settings and the lamp-on check. The
// dialog edits a copy of the options; OK takes the fields, runs the checks of
// the options and only then keeps the copy and writes the profile; Cancel
// changes nothing. With the BT2401 ballast as meter it lights the lamp through
// the ballast dialog.
#include <QDialog>

#include "Supplies.h"
#include "talvex/TestOptions.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
namespace platform {
class Profile;
}

namespace talvex {

class CLampSupply;

class CTestOptionsDlg : public QDialog {
    Q_OBJECT
public:
    // profile: where OK writes (may be null); supply: the ballast driver.
    CTestOptionsDlg(const TestOptions& options, platform::Profile* profile, CLampSupply& supply,
                    QWidget* parent = nullptr);

    const TestOptions& Options() const { return m_options; }
    // The ZJ supply's range (range.dat) as the dialog read it.
    const CZJPanel& ZjRange() const { return m_zj; }
    void accept() override;

    // Handlers.
    void OnHeadTypeChange();
    void OnMeterChange();      // meter type and meter check
    void OnMethodChange();     // method and integration radios
    void OnSpinVoltage(int delta);
    void OnSpinCurrent(int delta);
    void OnLampOn();

private:
    void Build();
    void Show(const TestOptions& o);
    bool Take(TestOptions& o);

    TestOptions m_options;
    platform::Profile* m_pProfile;
    CLampSupply& m_supply;
    CZJPanel m_zj;  // range.dat limits and the spin steps of the ZJ values
    QLineEdit *m_pInterval, *m_pTotal, *m_pFixedTime, *m_pAverage, *m_pLmK, *m_pVoltage, *m_pCurrent;
    QLineEdit *m_pPowerOver, *m_pFluxOver;
    QRadioButton *m_pSeconds, *m_pMinutes, *m_pTotalMin, *m_pTotalHours, *m_pRs232, *m_pUsb;
    QRadioButton *m_pIntegrating, *m_pSpectral, *m_pAuto, *m_pFixed, *m_pHigh, *m_pLow, *m_pConstU, *m_pConstI;
    QComboBox *m_pHeadType, *m_pHeadPort, *m_pMeterType, *m_pMeterPort, *m_pAddress, *m_pPhRange, *m_pOnType;
    QCheckBox *m_pReadHead, *m_pOldZel50, *m_pReadMeter, *m_pZjCheck;
    QLabel *m_pLinkLabel, *m_pNote;
    QPushButton* m_pLampOn;
    bool m_bShowing = false;  // change handlers do nothing while the fields are filled
};

}  // namespace talvex
