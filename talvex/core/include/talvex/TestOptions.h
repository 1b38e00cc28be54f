#pragma once
// The options of a test: interval and length, the photometer head and its
// link, the power meter, the ZJ supply's settings, the lamp-on check and the
// ORVA heads' method. The test-options dialog edits a copy and checks it on
// OK; the values of the profile sections "LM OPTION3" and "ZJ UI" are written
// then, the others belong to the view, which keeps them in its own section.
#include <string>

namespace platform {
class Profile;
}
class CZJPanel;

namespace talvex {

// The photometer heads, in the order the options list them.
inline constexpr const char* kHeadTypes[] = {"LUMO-2000J/Z", "ZEL-50",   "ZEL-50(PLUS)", "ZEL-80",
                                             "ORVA-2000",    "LUMO-2000F", "ZEL-700",     "VRN-4000",
                                             "ZEL-50/80_V1", "ORVA-1200"};
inline constexpr const char* kOptionsSection = "LM OPTION3";
inline constexpr const char* kZjSection = "ZJ UI";

// The supply types Talvex also sets, and the ballast it also drives.
bool IsZjType(const std::string& meterType);
inline constexpr const char* kBallastType = "BT2401";

struct TestOptions {
    // "LM OPTION3"
    int m_nInterval = 2;         // "interval", 1-60
    int m_nTypeInterval = 0;     // "TypeInterval": 0 s, 1 min
    int m_nTotal = 1;            // "Total", 1-1000
    int m_nTypeTotal = 1;        // "TypeTotal": 0 min, 1 h
    std::string m_strLmType = "ZEL-80";   // "lm type"
    std::string m_strLmCom = "COM1";      // "lm com"
    int m_bFluxCheck = 1;        // "Flux CHECK": read the photometer
    int m_nCommType = 0;         // "COMM TYPE": LUMO-2000F and ORVA-2000 link, 0 RS232, 1 USB
    int m_bPowerCheck = 1;       // "COMM Power": read the meter
    std::string m_strPowerType = "QW9805/02";  // "Power Type"
    std::string m_strPowerCom = "COM2";        // "Power Com"
    std::string m_strPowerAd = "09";           // "Power Ad"
    int m_bZjCheck = 0;          // "ZJ CHECK": the ZJ supply switches the lamp on
    float m_fPowerOver = 1.0f;   // "Power Over": lamp-on power threshold, W
    // "ZJ UI"
    int m_nSeleUI = 0;           // "SeleUI": 0 constant voltage, 1 constant current
    float m_fSetVol = 1.0f;      // "SetVol", V
    float m_fSetCurr = 0.1f;     // "SetCurr", A
    // Kept by the view.
    int m_bOldZel50 = 1;         // the old ZEL-50 temperature calibration
    float m_fFluxOver = 1.0f;    // lamp-on flux threshold, lm
    int m_nOnType = 0;           // lamp-on judgement: 0 power, 1 flux
    int m_nOrvaMethod = 0;       // 0 integrating (head's photometer), 1 spectral
    int m_nIntType = 1;          // 0 automatic, 1 fixed integration
    float m_fIntTime = 1000.0f;  // fixed integration time, ms
    int m_nBinType = 0;          // ORVA sensitivity: 0 high, 1 low
    float m_fLmK = 1.0f;         // self-absorption or correction factor
    int m_nAvgNum = 1;           // readings averaged, 1-20
    int m_nPhRange = 0;          // integrating-head range: 0 automatic, 1-4 fixed

    void Load(const platform::Profile& p);
    void Save(platform::Profile& p) const;

    int IntervalSeconds() const { return m_nTypeInterval ? m_nInterval * 60 : m_nInterval; }
    int TotalMinutes() const { return m_nTypeTotal ? m_nTotal * 60 : m_nTotal; }
    // Points of a run: (total minutes x 60) / interval seconds.
    int Points() const;

    // The run state a run takes from these options (read photometer and
    // meter, link, ZJ lamp control, interval, length, head range, ballast).
    void Publish() const;
};

// The checks of OK after the fields were taken, in order, changing what they
// correct: the fixed time of the ORVA heads raised to their least, the ZJ
// switch cleared for other meter types, the ZJ values held within the range
// of `zj` (the supply's range.dat limits), the number of points, and that
// something is read. 1 when the options are accepted; otherwise 0 after the
// message, and the dialog stays open.
int CheckOnAccept(TestOptions& o, CZJPanel& zj);

// The ZJ supply as the test start adjusts it: on the meter port, with the
// address handshake (address "100") only for "ZJ(9BITS)", the regulation and
// the set values of the options. The panel's SetUI then runs the exchange.
void ConfigureSupplyAdjust(const TestOptions& o, CZJPanel& panel);

}  // namespace talvex
