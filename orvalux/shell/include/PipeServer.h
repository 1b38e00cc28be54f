#pragma once
// The measurement request server: other programs of this user (the lamp
// stabilisation analyser, station programs, orva_pipe) ask Orvalux over its
// measurement socket for a single test, the current result as one line, or a
// new run. One client at a time, one request and one reply per connection.
//
// The server's thread owns no widget: every request is handed to the
// user-interface thread, which changes the document and starts the test; the
// thread waits for the test's end (or its time) and replies.
//
// The measuring code supplies the single test through PipeTestRegistration;
// without one, the server measures once on the engine itself (the demo head
// in demo mode) and stores the result in the run.
#include <QObject>

#include <atomic>
#include <condition_variable>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "SpecData.h"
#include "measpipe/MeasPipeListener.h"
#include "measpipe/MeasPipeProtocol.h"

class CMainFrame;
class CVesmarView;

// ---- the single test, as the measuring code supplies it ---------------------------
struct PipeTestOutcome {
    enum Kind {
        Stored,    // the test stored one result in the run (`data`)
        NoResult,  // the test ended as done without a result (an overflow)
        Failed,    // the test failed or was cancelled; `text` says why
        Busy,      // a series runs already: nothing was started
    };
    Kind kind = Failed;
    CSpecData data;
    std::string text;
};
// Called exactly once when the test ends, on any thread.
using PipeTestDone = std::function<void(const PipeTestOutcome&)>;
// Starts one single test on the user-interface thread and returns at once;
// false when it did not start (then `done` may or may not be called with Busy).
// The test stores its result in the run itself before it calls `done`.
using PipeTestStarter = std::function<bool(CVesmarView& view, PipeTestDone done)>;
struct PipeTestRegistration {
    explicit PipeTestRegistration(PipeTestStarter starter);
};
// The registered starter (empty: the server's own measurement).
PipeTestStarter& PipeTestStarterSlot();

// The "[ReadData  ]" line of a result.
std::string PipeResultLine(const CSpecData& data);
// "Files\pipe_<yyyymmdd>_<hhmmss>.orva" of a local time, relative to the
// program directory.
std::string PipeArchiveName(const std::tm& local);

class CPipeServer : public QObject {
    Q_OBJECT
public:
    // What tests replace.
    struct Hooks {
        std::string path;                             // the socket; empty: from the profile
        measpipe::PeerCheck peerCheck;                // empty: same user only
        // The time a sample request really waits for the time it is given, ms
        // (an injected clock); empty waits the time given.
        std::function<long long(long long ms)> waitMs;
        // The time a client may take to send its request and take its reply.
        int ioTimeoutMs = 10000;
    };
    static Hooks& TestHooks();

    // Builds the server for the frame's list view and starts its thread; a
    // socket that cannot be made (another Orvalux serves it) leaves the
    // server without a thread (LastError says why).
    explicit CPipeServer(CMainFrame& frame);
    ~CPipeServer() override;  // stops the thread and waits for it

    const std::string& Path() const { return m_path; }
    std::string LastError() const;
    bool Running() const { return m_thread.joinable(); }

    // The frame's server, or null.
    static CPipeServer* Of(CMainFrame& frame);

private:
    // ---- server thread ----
    void Serve();
    std::string Dispatch(std::string_view request);
    std::string Sample(std::string_view request);
    std::string ReadData();
    std::string ClearAll();
    // Runs fn on the user-interface thread and waits for its answer; false
    // when the server stops first.
    template <class T>
    bool OnUi(std::function<T()> fn, T& answer);

    // ---- user-interface thread ----
    struct SampleStart {
        bool refused = false;  // the run could not be kept: nothing started
        std::string reply;     // the reply when refused
    };
    SampleStart StartSample(const measpipe::SampleArgs& args, unsigned serial);
    std::string ArchiveAndClear();
    // Saves the run under a new archive name; false (with the reply) when it
    // could not be saved.
    bool ArchiveRun(std::string& reply);
    void ApplyPipeSettings(const measpipe::SampleArgs& args);
    bool StartOwnTest(CVesmarView& view, PipeTestDone done);
    void TestDone(unsigned serial, const PipeTestOutcome& outcome);

    // The end of a test reaches the server through this, while it lives.
    struct DoneGate {
        std::mutex mutex;
        CPipeServer* server = nullptr;
    };

    CMainFrame& m_frame;
    Hooks m_hooks;
    std::shared_ptr<DoneGate> m_gate = std::make_shared<DoneGate>();
    bool m_bOwnTestActive = false;  // user-interface thread
    std::string m_path;
    measpipe::MeasPipeListener m_listener;
    std::thread m_thread;
    std::thread m_ownTest;  // the server's own measurement, when no test is registered

    // The server thread's state.
    measpipe::SampleArgs m_args;  // the last sample request's values

    // Shared between the threads, under m_mutex.
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_bStop = false;
    unsigned m_nTestSerial = 0;  // the sample request that waits
    bool m_bTestDone = false;
    int m_nTestResult = 0;
    std::string m_strError;
    measpipe::MeasPipeConnection* m_pClient = nullptr;
};
