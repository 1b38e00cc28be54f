#pragma once
// One measurement from the document's settings to a stored result, on the
// measurement thread: the result limit, the lamp switched on through the chosen
// supply and preheated, the integration time, the dark scan, the scan, the lamp
// switched off, the overflow rule, the computation, the fixture temperature,
// photometer, ambient temperature and electrical values, the sample number,
// and the result handed to the program to store and save. The multi-mode road
// measures every sensitivity range in both modes instead.
//
// The test never touches the document or a window: it works on its own copy of
// the measuring settings and hands every result and every change back through
// MeasureHost, whose implementation delivers them on the user-interface
// thread. Message boxes go through the platform's message sink, which shows
// them on the user-interface thread while this thread waits for the answer.
//
// A lamp that the test switched on is switched off again on every path that
// ends the test early (failure or cancel), quietly and as far as the supply
// answers; a switch-off that fails says so on the status line and fails the test.
#include <cstdint>
#include <functional>
#include <string>

#include "AppGlobals.h"  // g_bMultiModeCal: with g_bDebug, the multi-mode road
#include "SpecData.h"

class CSpecEngine;

// Time of the tests and of the series; tests inject their own so that
// preheats and timed lists run in no time.
class MeasureClock {
public:
    virtual ~MeasureClock() = default;
    virtual int64_t NowMs() = 0;
    virtual void SleepMs(int ms) = 0;
    // The steady clock and real sleeps.
    static MeasureClock& System();
};

// The document's measuring settings as a series works with them: taken on the
// user-interface thread when the series starts, changed by the tests (the time
// found by automatic integration or shortened after an overflow, the sample
// number), handed back with every change.
struct MeasureSettings {
    float intTime = 100.0f;  // ms
    int autoTime = 1;
    int average = 1;
    std::string number;      // number of the last stored result
    int resultCount = 0;     // results of the run
};

// What a test asks of the program. Called on the measurement thread.
class MeasureHost {
public:
    virtual ~MeasureHost() = default;
    // A new result: appended to the run and its list, made the current result,
    // the settings taken over; with `saveTemp` the run is saved as
    // "Files\temp.orva", with `exportXls` the run is exported to
    // "Auto_Save.xls"; with `refresh` the panes refresh. Returns once stored.
    virtual void Store(const CSpecData& data, const MeasureSettings& after, bool saveTemp, bool exportXls,
                       bool refresh) = 0;
    // The settings changed without a result (integration time found or shortened).
    virtual void SettingsChanged(const MeasureSettings&) {}
    // The series started or ended: the integration settings on screen follow.
    virtual void IntegrationChanged() {}
    // The run is modified (the multi-mode road, after its results).
    virtual void MarkModified() {}
    virtual void DisableClose(bool) {}
    virtual void SetTimedWait(bool) {}
    virtual void BeginWait() {}
    virtual void EndWait() {}
    // The operator types the electrical values (in: the last ones; out: the
    // values when the dialog closes). Returns after it closed.
    virtual void AskElectrical(float& u, float& i, float& p, float& pf) { (void)u, (void)i, (void)p, (void)pf; }
    virtual void Beep(int ms) { (void)ms; }
    // The record type of the run's list.
    virtual int ListType() { return 0; }
    // The count at which sample numbers start again (the external test box
    // in use), or 0.
    virtual int SampleNumberWrap() { return 0; }
};

// The flux factors of the calibration lists, installed by their owner; empty
// calls count no entry.
struct FluxFactorHooks {
    std::function<int()> groupCount;
    std::function<float(int)> groupFactor;  // multi-group flux calibration entry
    std::function<int()> plCount;
    std::function<float(int)> plFactor;     // flux-standard-lamp correction entry
};
FluxFactorHooks& FluxFactors();
// The chosen multi-group flux calibration's factor into the engine's flux
// factor of the current photometric type, when that option is on.
void ApplyFluxGroup(CSpecEngine& e);

class CSingleTest {
public:
    enum Outcome { Stored, NoResult, Failed };

    CSingleTest(CSpecEngine& engine, MeasureHost& host, MeasureClock& clock);

    // One test on `s` (changed as the test goes): 1 done (also after an
    // overflow that stored nothing), 0 failed or cancelled.
    int TestSingle(MeasureSettings& s);

    Outcome LastOutcome() const { return m_outcome; }
    // The last stored result (valid when LastOutcome() is Stored).
    const CSpecData& LastResult() const { return m_last; }

    // Members the program keeps from test to test.
    int m_nLastDarkTime = 0;  // ms of the last dark scan
    int m_nLastDarkBin = 0;   // its sensitivity range
    float m_fSourceU = 0.0f, m_fSourceI = 0.0f;
    int m_nTestsDone = 0;

private:
    int NormalRoad(MeasureSettings& s);
    int MultiModeRoad(MeasureSettings& s);
    int Fail();  // the lamp switched off quietly when this test switched it on; 0
    int CheckLimits(const MeasureSettings& s);
    int LimitsAndDark(const MeasureSettings& s);
    int AutoTime(MeasureSettings& s, bool multiMode);
    void BeginRecord(CSpecData& rec, const MeasureSettings& s);
    int DarkIfNeeded(const MeasureSettings& s);
    int LampOn(CSpecData& rec);
    int LampOff(CSpecData& rec, bool quiet);
    int GvkOn();
    int GvkOff(CSpecData& rec, bool quiet);
    void ReadElectrical(CSpecData& rec);
    void ReadFixtureTemperature(CSpecData& rec);
    // The scan with its status; `withTrigger` lets the source-meter worker
    // read the lamp during a triggered scan.
    int Scan(const MeasureSettings& s, float* peak, bool withTrigger);
    void ScanFailed();
    void Overflowed(MeasureSettings& s);
    int ReadHeadValues(CSpecData& rec, float& ad);
    void SetPhotometric(CSpecData& rec, float ad, bool multiMode);
    void Status(const std::string& zh, const std::string& en, int colour);
    void Sleep(int ms);

    CSpecEngine& m_engine;
    MeasureHost& m_host;
    MeasureClock& m_clock;
    bool m_bLampOn = false;  // switched on by this test and not yet off
    Outcome m_outcome = Failed;
    CSpecData m_last;
};

// The photometric reading of the lamp-stabilisation wait, on its worker
// thread: the photometer with a detector, else one scan at `intTime`.
// 1 with *value, 0 with the message box of the failure.
int LampPhotoRead(CSpecEngine& engine, float intTime, float* value);

// The colours of the status lines of a test.
inline constexpr int kStatusPlain = 0, kStatusRed = 1, kStatusLamp = 2;
