#pragma once
// The run of the reflectance/transmittance calibration on a worker: zeroing
// with the fixture when the plan asks for it (or the all-zero reference of an
// attachment without one), the automatic integration time, then intensity
// scans every 100 ms until Stop or a failed scan. Each scan reaches the page
// as a copy; the worker never touches a widget. The operator's prompts go
// through the message sink, which hands them to the user-interface thread.
#include <functional>

#include "RouData.h"
#include "RouScanner.h"

class CSpecEngine;

struct RouCalSettings {
    float intTime = 100.0f;  // start of the automatic time, ms
    int aveN = 10;
    int typeCal = 0;  // 0 reflectance, 1 transmittance
    int zeroCheck = 0;
    int kv90 = 0;        // the KV-90 attachment, with its zeroing fixture
    int darkLoaded = 0;  // a zero reference was loaded
    int demo = 0;
    int pauseMs = 100;  // between two scans
};

enum class RouCalEnd {
    Stopped,         // Stop was asked
    ScanFailed,      // a scan failed (message shown)
    ZeroFailed,      // the zeroing's time or scan failed
    AutoTimeFailed,  // no integration time fits the white standard
};

struct RouCalEvents {
    // Every intensity scan (the zeroing's too), as a copy.
    std::function<void(const CRouData&, const RouScanResult&)> scan;
    // The automatic time found; useHLK 0 when the high/low gain is to be
    // switched off (highest sensitivity level), -1 to leave it.
    std::function<void(float time, int useHLK)> intTime;
    // The run has ended; useHLK 1 when the gain is to be switched on (the
    // signal was too strong even at the shortest time), -1 to leave it.
    std::function<void(RouCalEnd end, int useHLK)> end;
};

class CRouCalRun {
public:
    explicit CRouCalRun(CSpecEngine& eng) : m_eng(eng), m_scanner(eng) {}

    // Starts the run from a copy of the page's intensity record (its curve is
    // the all-zero reference's range when it is written). False when a run
    // is still going.
    bool Start(const RouCalSettings& s, const CRouData& record, RouCalEvents events);
    void Stop() { m_scanner.Stop(); }
    bool Busy() const { return m_scanner.Busy(); }
    void Join() { m_scanner.Join(); }

private:
    CSpecEngine& m_eng;
    CRouScanner m_scanner;
};

// One intensity scan of the calibration into `record` (kept on failure):
// refused with a message while the engine's mode is 2; a dark scan first when
// darkFirst. 1 when measured.
int RouCalScan(CRouScanner& scanner, const RouCalSettings& s, int darkFirst, CRouData& record, RouScanResult* r);
