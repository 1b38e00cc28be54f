#pragma once
// What every calibration run shares: the run on the window's worker (one
// measurement after another until the operator stops, or every sensitivity
// range once), automatic integration with its high/low-gain rules, the single
// measurement with its peak level and overflow notice, the status texts, the
// waits, and the report of a save.
//
// A run reaches its window only through CalRunView, whose calls come on the
// worker thread: the window hands each one over to its own thread with a copy
// of what it carries. The run itself touches no widget.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "AppGlobals.h"
#include "SpecData.h"

class CSpecEngine;

namespace calib {

// ---- waits --------------------------------------------------------------------
// Every wait of a run (the pauses between measurements, after an automatic
// integration, the overflow notice) goes through this. Tests install one that
// does not sleep; an empty one restores the real sleep. Returns the previous one.
using CalPauseFn = std::function<void(int ms)>;
CalPauseFn SetCalPause(CalPauseFn pause);
void CalPause(int ms);

// ---- status line --------------------------------------------------------------
inline constexpr uint32_t kCalRed = OrvaRGB(255, 0, 0);
inline constexpr uint32_t kCalBlue = OrvaRGB(0, 0, 255);
inline constexpr uint32_t kCalBlack = OrvaRGB(0, 0, 0);
void PostAutoTimeStatus();  // "Auto Time..." in magenta
void PostAutoTimeFailed();  // "Fail[Spectrum]!" in red
void PostRangeComplete();   // "Complete Calibration!" in black
void ClearStatus();

// ---- peak level -----------------------------------------------------------------
// "%.0f(%.0f%%)": the peak and its share of full scale - 1; red below 30 % of
// it and from full scale - 1 on, blue otherwise.
struct PeakLevel {
    std::string text;
    bool red = false;
};
PeakLevel PeakLevelOf(float peak, int fullScale);

// ---- the window's side --------------------------------------------------------------
// Each call comes on the worker thread.
class CalRunView {
public:
    virtual ~CalRunView() = default;
    // The wait cursor around each measurement (on, then off).
    virtual void RunWait(bool on) = 0;
    // The overflow notice: shown, then hidden 800 ms later.
    virtual void RunOverflow(bool shown) = 0;
    // A measurement of step `step` (its counts on the record grid) and its peak level.
    virtual void RunMeasured(int step, const CSpecData& record, const PeakLevel& peak) = 0;
    // The integration time the run measures step `step` with.
    virtual void RunTime(int step, float time) = 0;
    // Progress of a run through every range: measurements done, 4 a range.
    virtual void RunProgress(int position) { (void)position; }
    // The high/low-gain switch as automatic integration in range 0 decided it.
    virtual void RunHighLowGain(int on) { (void)on; }
};

// ---- the pieces of a run ----------------------------------------------------------
// Automatic integration from *time, at most the engine's limit. With
// `highLowGain`, a signal too strong at the shortest time of range 0 turns
// the high/low-gain switch on and a success in range 0 turns it off (through
// the view). A failure posts "Fail[Spectrum]!". True when a time was found.
bool CalAutoTime(CSpecEngine& e, float* time, bool highLowGain, CalRunView& view);

// One measurement of step `step`: refused in the typical-sample mode; a dark
// scan first unless *darkDone; the peak level; the overflow notice; the counts
// on the record grid handed to the view. 1, or 0 after its message.
int MeasureCalStep(CSpecEngine& e, float time, int average, bool* darkDone, int step, CalRunView& view);

// Runs `once` until `stop` is set (checked after each success) or it fails,
// pausing `pauseMs` after each success; nothing when `stop` is already set.
// False when it ended on a failure.
bool RepeatUntilStop(const std::atomic<bool>& stop, int pauseMs, const std::function<bool()>& once);

// ---- a whole run ---------------------------------------------------------------------
struct CalStep {
    int bin = 0;
    int mode = 0;
};
// Every range of `binMode` (1 to 4) in mode 0, then, with `bothModes`, every range in mode 1.
std::vector<CalStep> RangeSteps(int binMode, bool bothModes);

struct CalRunSettings {
    float time = 50.0f;  // ms; where automatic integration starts
    int average = 10;
    // Empty: one step repeated until stopped, in the engine's range and mode.
    // Otherwise every step once: its range and mode are set, it is
    // integrated, then measured four times.
    std::vector<CalStep> steps;
    bool autoTime = true;      // automatic integration before measuring (and before each step)
    bool highLowGain = false;  // the high/low-gain rules of CalAutoTime
    int pauseAfterAutoTime = 0;  // ms, in each step
    bool progress = false;       // report RunProgress
    // The magenta status line that opens each step.
    std::function<std::string(const CalStep&)> stepStatus;
};

enum class CalRunEnd {
    NotStarted,  // the first automatic integration failed: nothing was measured
    Done,        // stopped after a good measurement, every step done, or stopped before the first
    Failed,      // a measurement, an integration or a stop inside a step ended it
};
CalRunEnd RunCalibration(CSpecEngine& e, const CalRunSettings& s, const std::atomic<bool>& stop, CalRunView& view);

// ---- messages ------------------------------------------------------------------------
// "Complete Calibration!" after a run that ended well.
void ShowRunComplete();
// "Are you sure?" before a save; true for OK.
bool ConfirmSave();
// The dark scan of "校零" at `time`, 10 scans; "Communication fail!" when it fails.
int CalZero(CSpecEngine& e, float time);

// What a save wrote. Files that could not be written and steps that were
// never measured (nothing written for them) are named to the operator;
// success is shown only when every file was written.
struct SaveReport {
    std::vector<std::string> written;
    std::vector<std::string> failed;      // paths that could not be written
    std::vector<std::string> unmeasured;  // paths not written: their step holds no spectrum
    bool Ok() const { return failed.empty() && unmeasured.empty(); }
};
// "Save the data succeed!", or the failure naming each file; returns Ok().
bool ShowSaveReport(const SaveReport& report);
// Writes through `write` (1 written) and records the path in the report.
void SaveFile(SaveReport& report, const std::string& path, const std::function<int(const std::string&)>& write);

// The current local time as a calibration file's name line ("%Y-%m-%d,%H:%M").
std::string CalNameNow();

}  // namespace calib
