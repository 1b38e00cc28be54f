#pragma once
// The workers of the two curve tests. Each run owns its record while it
// measures and hands a copy to the view after every point (onPoint, on the
// worker's thread: the view posts it to its own thread); the view never
// touches the worker's record. Status texts go to the status line.
//
// The current-versus-light sweep drives the ZJ supply through the currents,
// reads it back and measures at each; whatever ends it, the supply is switched
// off, and a supply that does not answer a setting fails the sweep within
// kSupplyAnswerMs. The current-versus-time run reads the power meter and
// measures at fixed intervals for the set total time.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "curves/CurveData.h"

class CSpecDataItem;

enum class CurveOutcome { Done, Stopped, Failed };

// What a run needs from outside, replaceable in tests.
struct CurveRunHooks {
    // One spectral point into the item: 1 valid, 0 failed (status set).
    std::function<int(CSpecDataItem&)> measure;
    std::function<int64_t()> tickMs;   // a monotonic millisecond count
    std::function<void(int ms)> sleep;
    std::function<void(int ms)> beep;
};
// The program's hooks: the clock, sleep and loudspeaker of the machine; no measure.
CurveRunHooks SystemHooks();

struct CurveRunEnd {
    CurveOutcome outcome = CurveOutcome::Done;
    std::string text;  // the closing text, in the interface language
};

// Points of a sweep: (int)((last - first) / step + 1.5).
int SweepPointCount(float first, float last, float step);
// Points of a run: (int)(total seconds / interval + 1.5).
int RunPointCount(float totalTime, int unitHours, float interval);

// The start of a test as the records keep it: local time, "%Y-%m-%d %I:%M".
std::string CurveStartDate();

// The closing texts of both tests.
std::string CurveEndText(CurveOutcome outcome, const std::string& lastStatus);

class CCurrVsLSweep {
public:
    static constexpr int kSupplyAnswerMs = 5000;

    // Sweep settings (mA, V, s) and the supply's settings.
    float m_fCurr1 = 20, m_fCurr2 = 50, m_fInterval = 5, m_fSetVol = 10, m_fDelay = 0;
    int m_iAvg = 1;
    std::string m_strPort = "COM1";
    int m_iCommMode = 1;
    std::string m_strAddress = "100";
    int m_iResetPauseMs = -1;  // -1: the supply's own pause after the switch-off

    std::atomic<int> m_bStop{0};
    CurveRunHooks hooks;
    std::function<void(const CCurrVsLData&, int index)> onPoint;  // a copy after each point
    std::function<void(int count)> onStart;                       // the point count, before the first

    // Runs the sweep into `record` (cleared first except for its texts) on
    // the calling thread.
    CurveRunEnd Run(CCurrVsLData& record);
};

class CCurrVsTRun {
public:
    float m_fTolTime = 1;  // in the unit of m_iTolType
    int m_iTolType = 0;    // 0 minutes, 1 hours
    float m_fInterval = 5;  // s
    // The electrical values: from the meter when m_bHavePower, else 0.
    int m_bHavePower = 0;
    std::string m_strPowType, m_strPowCom;

    std::atomic<int> m_bStop{0};
    CurveRunHooks hooks;
    std::function<void(const CCurrVsTData&, int index)> onPoint;
    std::function<void(int count)> onStart;

    CurveRunEnd Run(CCurrVsTData& record);
};

// One reading of the configured power meter: demo values, one of the GPIB
// meters, or a SupplyLib meter on a port. 1 read; 0 failed.
int ReadCurveMeter(const std::string& type, const std::string& port, float* U, float* I, float* P);

// The engine's spectral point of each test (automatic integration, dark,
// scan, overflow, calculation), as the two tests take it.
struct SweepMeasureState {
    float lastIntTime = 100;  // start of the next automatic integration
    int lastDarkTime = 10, lastDarkBin = 0;
    int avg = 1;
};
int MeasureSweepPoint(CSpecDataItem& item, SweepMeasureState& state);
struct RunMeasureState {
    float intTime = 100;  // ms; also the start of the automatic integration
    int autoTime = 0;
    int lastDarkTime = 10, lastDarkBin = 0;
    std::function<void(float)> onIntTime;  // the automatic time found
};
int MeasureRunPoint(CSpecDataItem& item, RunMeasureState& state);

// The ZJ supply's settings the sweep uses (port, handshake, address, ranges),
// read as the supply's own panel keeps them; without a range file the ranges
// stay 0-120 V and 0-10 A.
struct ZjSupplySettings {
    std::string port = "COM1";
    int commMode = 1;
    std::string address = "100";
    float umin = 0, umax = 120, imin = 0, imax = 10;
};
ZjSupplySettings LoadZjSupplySettings();
// Empty when both currents (mA) and the voltage lie within the ranges (ends
// included); else the message to show.
std::string CheckSupplyRange(float curr1, float curr2, float setVol, const ZjSupplySettings& s);
