#pragma once
// Timed logging of the source (and optionally the standard meter) into the
// CSV files of the "MeterData" folder, with the current, smallest, largest and
// average values of the run. No Qt.
#include <atomic>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>

#include "rvzcomm/RVZ1010MComm.h"
#include "rvzterm/BurnIn.h"
#include "rvzterm/LinkJobs.h"

namespace rvzterm {

// The logging interval as typed: its integer, 1..3600 s; false when it had to
// be brought into that range (the caller shows "时间间隔范围 1s ~ 1h").
bool ClampInterval(const std::string& text, int& seconds);
// The total time as typed: 0.5..120 h, then up to the next half hour, in
// whole tenths (0.7 -> 1.0, 119.6 -> 120.0); false when it had to be brought
// into the range (the caller shows "时间长度范围 0.5 ~ 120h").
bool ClampTotalHours(const std::string& text, float& hours);
// The number of readings of a run: the integer part of hours x 3600 / interval.
int LogReadings(float hours, int intervalSec);

// One row: the source's voltage, current, power factor and power, and the
// standard meter's when it is logged too.
struct LogRow {
    float U = 0, I = 0, PF = 0, P = 0;
    float stdU = 0, stdI = 0, stdPF = 0, stdP = 0;
};

// Statistics of a run; index 0 U, 1 I, 2 PF, 3 P.
struct LogStats {
    float current[4] = {}, min[4] = {}, max[4] = {}, avg[4] = {};
    float sum[4] = {};  // single precision, as the display's averages are taken
    int readings = 0;
};

class MeterLog {
public:
    // `folder`: the "MeterData" folder (made when missing).
    MeterLog(std::string folder, bool withStandard);
    ~MeterLog();
    MeterLog(const MeterLog&) = delete;
    MeterLog& operator=(const MeterLog&) = delete;

    // Writes the row (a new file every 1000 rows) and advances the statistics;
    // false when the row could not be written.
    bool Add(const LogRow& row, std::time_t now);
    const LogStats& Stats() const { return m_stats; }
    int RowInFile() const { return m_row; }
    const std::string& FileName() const { return m_path; }  // the file being written

private:
    bool Write(const LogRow& row, std::time_t now);
    std::string m_folder;
    bool m_bStandard;
    int m_row = 0;
    std::FILE* m_file = nullptr;
    std::string m_path;
    LogStats m_stats;
};

struct LoggingCallbacks {
    std::function<void(LogStats)> stats;  // after each reading
};

// The logging start: 'R', then 'D' and 'Z' (each with one retry), then 'S'
// (one retry); false, with its message, when one of them fails.
bool StartLogging(CRVZ1010MComm& link);
// One run of logging: the readings of the run at their times until `stop`
// or a failure, then the output off.
void RunLogging(CRVZ1010MComm& link, const BurnInSettings& s, const std::string& folder, TermClock& clock,
                const std::atomic<bool>& stop, const LoggingCallbacks& cb);

}  // namespace rvzterm
