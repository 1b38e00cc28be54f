#pragma once
// The automatic calibration of the GVK source's voltage DA converter. For each
// frequency group (50, 250, 350, 400 Hz) and within it each range, one pass
// drives the source through the DA list, reads the output voltage (from the
// source's own meter or a reference meter through SupplyLib) and fits the
// straight line DA = volts * K + B through the points read in that pass. A
// pair is handed on only for a pass that read every point and saw at least
// two distinct voltages. The source is reset at the end of every run.
//
// The run owns no widget: what it produces leaves its thread as copies
// through the view's callbacks, which the window hands to its own thread.
// Waits come from an injectable sleep, so tests run the schedule quickly.
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

class CGVKComm;

struct AutoCalSetup {
    std::vector<float> m_da;  // the DA list
    int m_iDelay = 1000;      // ms after the output is switched on
    bool m_bCheckPower = true;
    bool m_bUseSelf = true;
    std::string m_strPowType, m_strPowCom;
};

struct AutoCalPoint {
    float da = 0, volts = 0;
};

struct AutoCalView {
    std::function<void(std::string)> status;
    std::function<void(int)> progress;                      // 0 to 8
    std::function<void(std::vector<AutoCalPoint>)> points;  // the points read in the current pass
    std::function<void(int range, int group, float k, float b)> pair;
    std::function<void(std::string)> finished;  // the closing message, after the reset
};

struct AutoCalResult {
    int stored = 0;        // pairs handed on
    bool failed = false;   // a command or the meter failed
    bool stopped = false;  // the operator stopped the run
    bool reset = false;    // the closing reset was acknowledged
};

class GvkAutoCal {
public:
    static constexpr int kPasses = 8;
    static constexpr float kHertz[4] = {50, 250, 350, 400};
    using Sleep = std::function<void(int ms)>;

    GvkAutoCal(CGVKComm& comm, AutoCalView view, Sleep sleep = {});
    ~GvkAutoCal();  // stops and joins

    // Starts the run on its own thread (false while one runs).
    bool Start(AutoCalSetup setup);
    void Stop() { m_bStop = 1; }
    // Waits for the thread; call after `finished` arrived or after Stop.
    void Join();
    bool Running() const { return m_bRunning; }
    // Replaces the sleep (not while running); empty: the real one.
    void SetSleep(Sleep sleep);

    // The run itself, on the calling thread.
    AutoCalResult Run(const AutoCalSetup& setup);
    AutoCalResult LastResult() const { return m_result; }

private:
    void Wait(int ms);
    int ReadMeterAndSource(const AutoCalSetup& s, float* volts);
    int WaitMeterStable(const AutoCalSetup& s, float* volts);
    void Status(const std::string& text) const;
    std::string ClosingMessage(const AutoCalResult& r) const;

    CGVKComm& m_comm;
    AutoCalView m_view;
    Sleep m_sleep;
    std::atomic<int> m_bStop{0};
    std::atomic<bool> m_bRunning{false};
    std::thread m_thread;
    AutoCalResult m_result;
    // The voltage each point of the list held after it was last read.
    std::vector<float> m_held = std::vector<float>(100, 0.0f);
};
