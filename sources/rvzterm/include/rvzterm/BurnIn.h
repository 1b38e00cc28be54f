#pragma once
// RVZ_Term's service tools without their window: burn-in (the output switched
// on and off in a fixed rhythm), auto-calibration of older instruments (the
// source's own reading compared with a standard meter read through SupplyLib,
// the ratios written into the instrument), and the settings they share. Each
// tool runs as one job of the dialog (LinkJobs), so no two of them, nor the
// main dialog's reading, ever talk to the source at once. No Qt.
#include <array>
#include <atomic>
#include <functional>
#include <optional>
#include <string>

#include "rvzcomm/RVZ1010MComm.h"
#include "rvzterm/LinkJobs.h"
#include "rvzterm/TermFiles.h"

namespace rvzterm {

// The burn-in dialog's values; those with profile keys live in section "LoopTest".
struct BurnInSettings {
    float onSec = 6, offSec = 6, totalMin = 10;
    bool frequencies[3] = {true, true, true};  // 50, 200, 400 Hz
    float calVoltage[3] = {50, 120, 240};      // "CalUSetU1".."3"
    float calCurrent[3] = {12, 50, 115};       // "CalISetU1".."3", load connected
    std::string meterType = "TYPE 8 BITS";     // "StaQWType"
    std::string meterPort = "COM2";            // "StaQWCom"
    int kind = 0;                              // 0 voltage, 1 current calibration
    int delaySec = 3;                          // "DelaySec", 0..10
    int intervalSec = 5;                       // logging, 1..3600
    float totalHours = 24;                     // logging, 0.5..120 in half hours
    bool logStandard = false;
    void Load(const std::string& iniFile);
    void Save(const std::string& iniFile) const;
};

inline constexpr int kCalFrequencies[3] = {50, 200, 400};

// The measured points of the calibration, by frequency and point.
struct CalTable {
    struct Point {
        bool measured = false;
        float standard = 0, source = 0;
    };
    Point voltage[3][3], current[3][3];
    // standard / source of a measured point; none when it was not measured
    // or the source read nothing there.
    std::optional<float> Coefficient(int kind, int freq, int point) const;
    // The nine coefficients of a kind, 50 Hz points 1..3, 200 Hz, 400 Hz; 1.0
    // where there is none.
    std::array<float, 9> Coefficients(int kind) const;
};

// One reading of the standard meter.
struct MeterReading {
    float U = 0, I = 0, P = 0, PF = 0;
};
// The standard meter through SupplyLib; true when it answered.
bool ReadStandardMeter(const std::string& port, const std::string& type, MeterReading& out);

// Switches the output on and off until the total time has passed or `stop`
// is set; status texts go to `status`. An early end (stop or failure) leaves
// the output off.
void RunBurnIn(CRVZ1010MComm& link, const BurnInSettings& s, TermClock& clock, const std::atomic<bool>& stop,
               const std::function<void(std::string)>& status);

// Sets each point of the checked frequencies, reads the standard meter and
// the source, and stores the pair in `table`, handing a copy to `changed`
// after each point. An early end leaves the output off; after the last
// point it stays on.
void RunAutoCalibration(CRVZ1010MComm& link, const BurnInSettings& s, const TermLimits& limits, TermClock& clock,
                        const std::atomic<bool>& stop, CalTable& table,
                        const std::function<void(CalTable)>& changed);

}  // namespace rvzterm
