#pragma once
// The lamp-stability wait without its window: settings, the worker thread that
// reads the lamp, the stored readings, the stability test and the log file.
// The worker tells the dialog through the event sink it is given (the event
// channel's sink for the dialog), the dialog tells the worker through the stop
// request, and the dialog draws from snapshots of the readings.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Plateau.h"
#include "password_store.h"
#include "platform/events.h"

namespace plateau {

constexpr int kMaxReadings = 1800;
// The worker's message, and its wParam: a new reading, or the worker has ended.
constexpr int kWaitMessage = 0x801;
enum { kNewReading = 0, kWorkerEnded = 1 };

struct PLATEAU_API WaitSettings {
    float m_fPreTimeMin = 5;    // 0..60
    float m_fIntervalSec = 12;  // 2..60
    float m_fOkTimeMin = 2;     // 0.1..10
    float m_fLimitChange = 1;   // 0.1..10
    int m_iType = 1;            // 0 only wait, 1 pre-heat and wait stable
    int m_iDefP = 1;            // definition of p, 0..3
    void Load();                // profile "Plateau.ini", section "DlgWait"
    void Save() const;
};

// A stop request that a sleeping worker notices at once.
class PLATEAU_API StopSignal {
public:
    void Request();
    void Reset();
    bool Requested() const;
    // Waits up to ms; true when a stop was requested.
    bool WaitFor(int ms);

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_bStop = false;
};

// Time source of the worker: the steady millisecond tick, or a test's own.
class PLATEAU_API WaitClock {
public:
    virtual ~WaitClock() = default;
    virtual int64_t NowMs() = 0;
    // Waits ms (or less, when a stop arrives); true when a stop was requested.
    virtual bool Sleep(int ms, StopSignal& stop) = 0;
};
class PLATEAU_API SteadyClock : public WaitClock {
public:
    int64_t NowMs() override;
    bool Sleep(int ms, StopSignal& stop) override { return stop.WaitFor(ms); }
};

// Readings per judging period: the integer part of period x 60 / interval + 1.5.
PLATEAU_API int ReadingsPerPeriod(float okTimeMin, float intervalSec);

struct PLATEAU_API Stability {
    float p = 100, avg = 0, max = 0, min = 0;
    bool stable = false;
    std::string text;  // "p=%.2f%% Avg=%.4g Max=%.4g Min=%.4g"
};
// Judges the last M - 1 of the values, M = min(n, count).
PLATEAU_API Stability TestStability(const std::vector<float>& values, int n, int defP, float limit);

struct PLATEAU_API WaitSnapshot {
    std::vector<float> time, value;  // seconds since the worker started, reading
    float maxValue = 0.001f;
    std::string status;   // the last stability test
    std::string logPath;  // shown once a reading was logged
};

class PLATEAU_API WaitWorker {
public:
    using ReadFn = std::function<int(float*)>;
    using Notify = platform::EventSink;  // receives kWaitMessage events, on the worker thread
    WaitWorker(WaitSettings settings, ReadFn read, std::string logDir, int english, Notify notify,
               WaitClock* clock = nullptr);
    ~WaitWorker();  // requests a stop and waits for the thread
    WaitWorker(const WaitWorker&) = delete;
    WaitWorker& operator=(const WaitWorker&) = delete;

    // Clears the readings, result and stop flag and starts the worker of the settings' method.
    void Start(const WaitSettings& settings);
    // Go (1) or Cancel (0): sets the result and asks the worker to end.
    void RequestStop(int result);
    void RequestStop();  // keeps the result
    bool Running() const { return m_bRunning; }
    void Join();
    int Result() const { return m_iResult; }
    WaitSnapshot Snapshot() const;
    std::string LogPath() const;

private:
    void Run();
    // One reading into the arrays and the log; false when the read failed (reported).
    bool ReadOnce();
    void AddReading(float t, float v);
    void WriteLog(const std::vector<float>& time, const std::vector<float>& value);
    void Post(int wParam) { m_notify({kWaitMessage, wParam, 0, {}}); }

    WaitSettings m_settings;
    ReadFn m_read;
    std::string m_logDir;
    int m_iEnglish;
    Notify m_notify;
    SteadyClock m_steady;
    WaitClock* m_clock;
    StopSignal m_stop;
    std::atomic<int> m_iResult{0};
    std::atomic<bool> m_bRunning{false};
    std::thread m_thread;
    int64_t m_t0 = 0;

    mutable std::mutex m_mutex;  // guards the readings and texts below
    std::vector<float> m_time, m_value;
    float m_fMax = 0.001f;
    std::string m_status, m_logShown;
};

// The library's state.
struct PLATEAU_API PlateauState {
    WLS_PhFun fn = nullptr;
    int context = 0;
    std::string logDir;
    int english = 0;
    secret::LibraryPasswords passwords{"Plateau"};
};
PLATEAU_API PlateauState& Plateau_State();

}  // namespace plateau
