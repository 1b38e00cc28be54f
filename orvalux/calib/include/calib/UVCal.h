#pragma once
// Ultraviolet spectral calibration: its settings and the ultraviolet response
// files of each range, computed against the ultraviolet standard spectrum.
#include <span>
#include <vector>

#include "SpecData.h"
#include "calib/CalRun.h"

class CSpecEngine;

namespace platform {
class Profile;
}

namespace calib {

// Profile section "Spectrum Cal_U".
struct UVCalSettings {
    float m_fIntTime = 100.0f;  // ms
    int m_nAveN = 10;
    int m_bMultiMode = 0;

    void Load(const platform::Profile& p);
    bool Save(platform::Profile& p) const;
};

// The ultraviolet standard (`uvStd`: 200 to 400 nm by 0.1 nm) at wl nm,
// interpolated between its points; 0 outside it.
double UVStandardAt(std::span<const float> uvStd, double wl);

// The engine's ultraviolet table from a record: its header from the record
// and `time`, and for each point the standard at the point's own wavelength
// over the measured value (0 where that is not above 0). The record's ends
// are tapered first. False when the record holds no spectrum.
bool FillUVResponse(CSpecEngine& e, const CSpecData& record, float time, std::span<const float> uvStd);

// Every step's two files ("Cal\Li_" and "Cal\Ph_" copies): the records are
// those of RangeSteps(binMode, false) when multi, else record 0 alone in the
// engine's current range. The spectral flux factor becomes 1.
SaveReport SaveUVCal(CSpecEngine& e, std::span<const CSpecData> records, bool multi, float intTime,
                     std::span<const float> uvStd);

}  // namespace calib
