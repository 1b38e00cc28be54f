#pragma once
// The scan machinery of the reflectance/transmittance and fast scan pages:
// one measurement, the continuous scan on a worker thread, the automatic
// integration time and the zero with the lamp off.
//
// The worker never touches a widget and never shares the record it writes:
// it measures into a record of its own and hands each finished result over as
// a copy through the sink (called on the worker thread; the page posts it to
// its own thread). Nothing here blocks for longer than one measurement.
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "RouData.h"

class CSpecEngine;

struct RouScanSettings {
    float intTime = 60.0f;  // ms
    int aveN = 2;           // 1..50
    int shape = 0;          // the demo device's spectrum shape (the record's kind)
    int withFactor = 1;     // 1 the ratio against the references, 0 the corrected counts
};

struct RouScanResult {
    int ok = 0;
    float peak = 0;      // peak count of the measurement
    int maxAD = 65535;   // the instrument's full scale
    int overflow = 0;
};

// The message for an integration time outside the head's limits, empty when
// the time is within them.
std::string CheckIntTime(const CSpecEngine& eng, float time);
// "%.0f(%.0f%%)" of the peak against the full scale, and whether it is strong
// enough (30 % of full scale) to show in blue rather than red.
std::string PeakText(float peak, int maxAD, bool* strong);

// The measurement both pages start with: the dark scan the ORVA head needs
// for a new time (darkAverage scans), the sample, peak and overflow. False
// after "Sample fail!" (the status line emptied).
bool MeasureSample(CSpecEngine& eng, const RouScanSettings& s, int darkAverage, RouScanResult& r);

class CRouScanner {
public:
    using ScanSink = std::function<void(const CRouData& result, const RouScanResult& scan)>;
    using EndSink = std::function<void(int failed)>;

    explicit CRouScanner(CSpecEngine& eng) : m_eng(eng) {}
    ~CRouScanner();  // stops the worker and waits for it
    CRouScanner(const CRouScanner&) = delete;
    CRouScanner& operator=(const CRouScanner&) = delete;

    // One measurement into `record` (its texts and settings kept). On failure
    // "Sample fail!" is shown and the record is unchanged.
    RouScanResult ScanOnce(const RouScanSettings& s, CRouData& record);

    // Starts the continuous scan from a copy of `record`. Each successful scan
    // goes to onScan; onEnd runs on the worker once it has left its loop
    // (failed 1 when a scan failed). False when a scan is already running.
    bool StartContinuous(const RouScanSettings& s, const CRouData& record, ScanSink onScan, EndSink onEnd);
    // The continuous loop around a scan of the caller's own (a fast scan, a
    // calibration run): `scan` runs on the worker until it returns false or
    // Stop is asked; onEnd as above. False when a scan is already running.
    bool StartLoop(std::function<bool()> scan, EndSink onEnd);
    // Runs fn(engine) as the only engine call of the moment (any thread).
    template <class Fn>
    auto WithEngine(Fn&& fn) {
        std::lock_guard<std::mutex> lock(m_engMu);
        return fn(m_eng);
    }
    // Asks the worker to stop after the scan in progress; returns at once.
    void Stop() { m_run = 0; }
    // Whether a stop has been asked (for pauses inside a loop's scan).
    bool Stopping() const { return m_run == 0; }
    // Whether the worker is still in its loop or has not yet ended.
    bool Busy() const { return m_busy.load(); }
    // Waits for the worker (for shutdown and tests).
    void Join();

    // Automatic integration time (at most 10000 ms, starting at 100 ms):
    // 1 with the time found in *time, 0 when the signal cannot be fitted.
    int AutoIntTime(float* time);
    // Zero with the lamp off: a dark scan at this time and averaging.
    int Zero(float time, int aveN);

private:
    void Loop(std::function<bool()> scan, EndSink onEnd);

    CSpecEngine& m_eng;
    std::mutex m_engMu;  // one engine call at a time
    std::atomic<int> m_run{0};
    std::atomic<bool> m_busy{false};
    std::thread m_worker;
};
