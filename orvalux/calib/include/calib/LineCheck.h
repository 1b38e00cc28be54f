#pragma once
// The wavelength and half-width checks against the emission lines of a line
// lamp: their settings, the list of ticked lines both checks share
// ("wlcheck.dat"), the error and width columns of the line table computed from
// a scanned record, and one scan of a check with what it produces.
//
// A scan runs on the check's worker and hands its record back as a copy; the
// columns are computed on the window's thread from that copy.
#include <string>
#include <vector>

#include "SpecData.h"

class CSpecEngine;

namespace platform {
class Profile;
}

namespace calib {

// Section "Check", shared by both checks.
struct CheckSettings {
    float m_fIntTime = 100.0f;  // ms, 5 to 60000
    int m_bAutoTime = 0;
    int m_nAveN = 1;            // 1 to 50
    int m_bShowCursor = 1;
    int m_iDrawType = 1;

    void Load(const platform::Profile& p);
    bool Save(platform::Profile& p) const;
};

inline constexpr int kMaxTickedLines = 100;

// "wlcheck.dat": "N:%d", then one "%.2f" a line. The reader takes at most 100
// values; a missing file gives none.
std::vector<float> ReadCheckFile(const std::string& path);
bool WriteCheckFile(const std::string& path, const std::vector<float>& lines);

// The ticked rows' wavelengths, in row order, that lie strictly inside the
// instrument's range; at most 100.
std::vector<float> TickedInRange(const std::vector<float>& rowWL, const std::vector<bool>& ticked, float wl1,
                                 float wl2);

// Whether a line is one of the list (exact comparison).
bool IsListed(float wl, const std::vector<float>& list);

// The error column of the wavelength check: per row, "" or the error of the
// row's line when it is ticked, "   ---" for 3 nm and more. In service mode
// (`debug`) `bandwidth` gets the lines' widths; `peakMethod` takes the line's
// highest point as its centre (service mode only).
std::vector<std::string> ErrorColumn(const CSpecData& d, const std::vector<float>& rowWL,
                                     const std::vector<float>& ticked, int debug, int peakMethod,
                                     std::vector<std::string>* bandwidth);

// The width column of the half-width check: per row, "" or the full width at
// half maximum of the ticked line ("---" above 10 nm); empty without a spectrum.
std::vector<std::string> WidthColumn(const CSpecData& d, const std::vector<float>& rowWL,
                                     const std::vector<float>& ticked);

// The time a continuous test with automatic integration takes next, from the
// peak of the last scan: a weak scan lengthens the time toward 70 % of full
// scale, never beyond `autoLimit`; a time of 1 ms or more is whole.
float NextAutoTime(float time, float overK, int fullScale, int dark, float peak, int autoLimit);

// The peak label: its text "%.0f(%.0f%%)" and whether it is red (below 30 %
// of full scale, or at full scale).
std::string PeakText(float peak, int fullScale, bool* red);

// What one scan of a check produced.
struct CheckScan {
    bool ok = false;
    bool overflow = false;
    float time = 0;        // the time the scan took, ms
    float nextTime = 0;    // the time of the next scan
    float peak = 0;        // the raw peak count
    std::string width546;  // "%.1f" of the line at 546.07 nm, or empty
    CSpecData data;        // the counts on the record grid
};

// One scan: automatic integration when asked (or the time held in the
// engine's limits), the spectrum with a dark scan when the time changed, the
// counts on the 0.1 nm grid, and the next time under automatic integration.
// Posts the status texts as it goes; the engine's mode is kept. `lastTime`
// is the whole time of the previous scan and is updated.
CheckScan ScanCheck(CSpecEngine& e, float time, int autoTime, int average, int* lastTime);

}  // namespace calib
