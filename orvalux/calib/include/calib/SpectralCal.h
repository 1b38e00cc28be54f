#pragma once
// Spectral calibration against a standard lamp: its settings, the standard
// spectrum (a blackbody at the lamp's colour temperature or the lamp's data
// file), the photometric factor, the response files of each step and their
// names, and the list of the standard lamps' data files.
#include <span>
#include <string>
#include <vector>

#include "SpecData.h"
#include "calib/CalRun.h"

class CSpecEngine;

namespace platform {
class Profile;
}

namespace calib {

// Profile section "Spectrum Cal".
struct SpectrumCalSettings {
    int m_iPhType = 1;  // 0 none, 1 flux, 2 illuminance, 3 intensity, 4 luminance
    float m_fStaPh = 100.0f;
    float m_fStaCurr = 0.3f;  // A
    float m_fStaVol = 6.0f;   // V
    float m_fStaTc = 2856.0f;  // K
    float m_fIntTime = 50.0f;  // ms
    float m_fDistance = 0.1f;  // m
    int m_nAveN = 10;
    int m_bMultiMode = 0;

    void Load(const platform::Profile& p);
    bool Save(platform::Profile& p) const;
};

// The blackbody standard at wl nm for a lamp of `cct` K.
double PlanckStandard(double wl, float cct);
// The sum of the blackbody at `cct` times V(lambda) over 380 to 780 nm by 1 nm
// (`ybar`: the 401 values of V).
double PhotometricSum(float cct, std::span<const float> ybar);

// What a save of the spectral calibration takes from the dialog.
struct SpectrumSave {
    int lampType = 0;  // 0 blackbody at staTc, 1 the engine's standard-lamp table
    int phType = 1;
    float staPh = 100.0f, staTc = 2856.0f, distance = 0.1f;
    float intTime = 50.0f;  // ms, the time of a single step
    bool multi = false;     // the records are the steps of RangeSteps(binMode, true)
    int slot = 0;           // 0: "Cal\"; n: "Cal\CAL_%03d\"
    std::string name;       // name line of the files
};

// The photometric factor of the spectral entry: 683 for a lamp data file;
// otherwise the standard value (over the squared distance for intensity with
// a distance) over the photometric sum, 1 when that sum is not above 0.
float SpectralFluxK(const SpectrumSave& s, double photometricSum);

// The response file of a step, relative to the program directory, for the
// engine's attenuator, photometric type, angle of view and source kind.
std::string SpectrumStepFile(const CSpecEngine& e, int bin, int mode, int slot);

// Every step's response file (and the flux file for source kind 0) from its
// record: the records are those of RangeSteps(binMode, true) when multi,
// else record 0 alone in the engine's current range and mode. A step whose
// record holds no spectrum is not written. Creates the slot's folder.
SaveReport SaveSpectrumCal(CSpecEngine& e, std::span<const CSpecData> records, const SpectrumSave& s,
                           std::span<const float> ybar);

// The names of the standard lamps' data files below `lampDir` (the program
// directory's "Lamp\"), each its path below that folder with '\' between
// folders and without its ".lamp" extension, folder by folder from the top.
// Symbolic links are not followed and each folder is searched once. The
// names are also written to "Temp.dat" in that folder, one a line.
std::vector<std::string> LoadLampList(const std::string& lampDir);

}  // namespace calib
