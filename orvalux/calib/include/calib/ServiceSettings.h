#pragma once
// The profile settings of the service pages, each with one key table for
// loading and saving.
#include <string>

#include "calib/NonLinearSweep.h"

namespace platform {
class Profile;
}

namespace calib {

// Page 1 and its sweep, section "Start_Debug1_A". The sweep's spacing is not stored.
struct Debug1Settings : SweepSettings {
    float m_fIntTime = 100.0f;  // ms
    int m_iAvgN = 1;
    int m_bLine = 1;            // grid lines
    int m_iPix = 500;           // cursor pixel
    int m_bSetZ = 0;            // zoom
    int m_iX1 = 400, m_iX2 = 1400;
    int m_iPerType = 0, m_iPer = 50, m_iPer2 = 10;
    std::string m_strPathName;

    void Load(const platform::Profile& p);
    bool Save(platform::Profile& p) const;
};

// Page 2, section "Start_Debug2_A".
struct Debug2Settings {
    float m_fIntTime = 100.0f;
    int m_iAvgN = 1;
    float m_fPix = 500.0f;
    int m_iLine = 0;        // standard line
    float m_fHalf = 10.0f;  // area level, percent
    std::string m_strPathName;

    void Load(const platform::Profile& p);
    bool Save(platform::Profile& p) const;
};

// Page 3's information texts, section "Debug3_A".
struct Debug3Settings {
    std::string m_strInfoVer = "ORVA-2000_V2.00.157";
    std::string m_strInfoEprom = "Orva vis V3.00.iic";
    std::string m_strInfoDriver = "ORVA2000_vis USB DRIVER V3.00";

    void Load(const platform::Profile& p);
    bool Save(platform::Profile& p) const;
};

}  // namespace calib
