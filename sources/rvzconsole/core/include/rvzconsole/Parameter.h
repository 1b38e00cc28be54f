#pragma once
// One parameter set of an RVZ source: what the main view's form holds, what
// a preset keeps and what both links send.
#include <cstdint>

namespace rvzconsole {

struct Parameter {
    int32_t m_iSettingsM = 0;  // instrument memory slot index 0..2 (M1..M3)
    float m_fFrequenceLow = 0;
    float m_fFrequenceUpper = 0;
    float m_fOutputFrequence = 0;
    float m_fVoltageLow = 0;
    float m_fVoltageUpper = 0;
    float m_fOutputVoltage = 0;
    float m_fAlarmCurrent = 0;
    float m_fAlarmPower = 0;
    int32_t m_iRangeU = 0;  // 0 = 0-150 V, 1 = 0-300 V
    int32_t m_bCurrentEn = 0;
    float m_fOuterIFactor = 0;
    bool m_bOuterISample = false;
    int32_t m_bVoltageEn = 0;
    int32_t m_bHamonicEn = 0;
    bool m_bOuterUSample = false;

    bool operator==(const Parameter&) const = default;
};

}  // namespace rvzconsole
