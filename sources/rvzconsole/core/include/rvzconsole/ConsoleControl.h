#pragma once
// The working logic of RVZConsole's main view, without widgets: the
// operator's commands (set parameters, start, reset, remote, memory slot),
// the poll thread that refreshes the displays every 300 ms, the watch thread
// that drives the burn-in and keeps a framed source's connection alive, and
// the command thread that runs the operator's commands in order, so that no
// exchange with the source ever holds up the user-interface thread.
//
// Every action branches on the model kind fixed at login: kinds 0 and 1 go
// through the letter link, kind 2 through the framed link; an unknown kind
// does nothing. What the threads want shown leaves them as copies through the
// IConsoleUi they were given (never a widget call); messages go to the
// platform's message sink, captioned "RVZConsole".
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "rvzconsole/ConsoleGlobals.h"
#include "rvzconsole/FramedLink.h"
#include "rvzconsole/LetterLink.h"
#include "rvzconsole/Parameter.h"

namespace rvzconsole {

// The five displays, in the order of DisplayValues.
enum Display : int { kVoltage = 0, kCurrent, kFrequency, kPower, kPowerFactor, kDisplayCount };

// What one refresh shows: per display whether it changes, its value and its
// number of decimals (-1 keeps the decimals it has).
struct DisplayValues {
    std::array<bool, kDisplayCount> show{};
    std::array<double, kDisplayCount> value{};
    std::array<int, kDisplayCount> decimals{-1, -1, -1, -1, -1};
    void Set(Display d, double v, int dec = -1) {
        show[d] = true;
        value[d] = v;
        decimals[d] = dec;
    }
};
// A framed measurement as the displays show it: current, power factor and
// voltage truncated to 3, 3 and 1 decimals, power to 1, the frequency plus 0.015.
DisplayValues FramedDisplay(const rvzframe::Measurement& m);
// A letter reading as kind 0 or kind 1 shows it (kind 0 sets the decimals of
// current and power by their size; neither touches the frequency).
DisplayValues LetterDisplay(int kind, const LetterReading& r);
DisplayValues ZeroDisplay();

// The first limit a form breaks: its message and the control to focus.
struct LimitFailure {
    std::string message;  // empty: the form keeps every limit
    int focus = 0;
    explicit operator bool() const { return !message.empty(); }
};
LimitFailure ValidateLimits(int kind, const Parameter& form, const ModelSetup& setup);

// The windows' side, called on any thread; implementations hand a copy to the
// user-interface thread and return at once.
class IConsoleUi {
public:
    virtual ~IConsoleUi() = default;
    virtual void EnableControls(const std::vector<std::pair<int, bool>>& states) = 0;
    virtual void ShowDisplays(const DisplayValues& values) = 0;
    // A memory slot was read: its block's thirteen values go into the form.
    virtual void ShowSlot(const Parameter& p) = 0;
    virtual void Focus(int controlId) = 0;
    virtual void SetBusy(bool busy) = 0;
    // The burn-in's phase is over: run Reset (output on) or Start output as the
    // operator's buttons do.
    virtual void ToggleBurnIn(bool outputOn) = 0;
    // Every thread has ended (called on the last one to end).
    virtual void ThreadsEnded() = 0;
};

// The timing of the threads and the commands (the source's own by default);
// tests shorten it and give the burn-in a clock of their own.
struct ConsoleTiming {
    int pollMs = 300;
    int watchWaitMs = 5000;         // before the ten steps of a watch pass
    int watchStepMs = 500;
    int watchSteps = 10;
    int retryPauseMs = 500;         // before a second try, and before 'S' after the parameters
    int frequencyChangeMs = 1000;   // the poll's extra wait after a running frequency changed
    int lostAfterFailures = 5;      // keep-alives that may fail in a row
    std::function<int64_t()> now;   // seconds; the system clock when empty
};

class CConsoleControl {
public:
    // `letter` may be null when the kind is not a letter kind. `outputFrequence`:
    // the form's stored output frequency, the last one sent as far as the
    // program knows.
    CConsoleControl(const ModelSetup& setup, CFramedLink& framed, ILetterLink* letter, IConsoleUi& ui,
                    float outputFrequence, ConsoleTiming timing = {});
    ~CConsoleControl();  // stops and joins the threads
    CConsoleControl(const CConsoleControl&) = delete;
    CConsoleControl& operator=(const CConsoleControl&) = delete;

    int Kind() const { return m_setup.kind; }
    const ModelSetup& Setup() const { return m_setup; }

    // ---- the operator's commands, queued in order to the command thread;
    // `form` is a copy of the form's values
    void SetParameters(const Parameter& form);
    void FormRefused();  // the form held something that is no number: the next Set parameters reports
    void StartOutput(const Parameter& form);
    void Reset(const Parameter& form);
    void EnterRemote();
    void ExitRemote();
    void SlotChange(const Parameter& form);  // kind 2: the slot m_iSettingsM into the form
    // Runs on the command thread when the queue reaches it (tests wait on it).
    void Queue(std::function<void()> job);

    // ---- threads
    void StartThreads();  // poll, watch and command threads
    // Asks every thread to end and returns at once: the command thread drops
    // what it has not started and, with leaveRemote, takes only the current
    // kind's source out of remote control; IConsoleUi::ThreadsEnded follows.
    void RequestStop(bool leaveRemote);
    bool StopRequested() const { return m_bStopThreads; }
    bool ThreadsRunning() const { return m_running > 0; }
    void JoinThreads();  // never while a thread may wait for the caller

    // ---- state shared with the threads
    bool OutputOn() const { return m_bOutputOn; }
    void SetBurnIn(bool on) { m_bBurnIn = on; }
    int BurnInSeconds() const { return m_nBurnInSeconds; }

    // One pass of each worker (the threads run these in their loops).
    void PollOnce();
    bool WatchPass();  // false when a stop was requested during the pass

private:
    void Run(void (CConsoleControl::*loop)());
    void CommandLoop();
    void PollLoop();
    void WatchLoop();
    bool Sleep(int ms);  // false when a stop was requested
    int64_t Now() const;
    void LeaveRemote();

    // Device parts of the commands (command thread only).
    void DoSetParameters(const Parameter& form);
    void DoStartOutput(const Parameter& form);
    void DoReset(const Parameter& form);
    void DoEnterRemote();
    void DoExitRemote();
    void DoSlotChange(const Parameter& form);
    void UpdateButtons(bool running);
    // The remote-control buttons: in remote control Enter is off and Exit,
    // Start, Reset and the slot choice (`slotOn`) are on; out of it, the
    // reverse. Set parameters follows unless `withSetParameters` is false,
    // where it keeps its state.
    void ShowRemote(bool remote, bool slotOn, bool withSetParameters = true);
    // The output went on or off: the state, the buttons and the sampling
    // switch the running output locks (none: 0).
    void OutputSwitched(bool on, int samplingSwitch);
    // Set parameters as the first step of a start, silently; false when the
    // form broke a limit (kind 0) or the set failed (kind 2).
    bool SetParametersBeforeStart(const Parameter& form);
    bool Retry(const std::function<int()>& command);  // once more after the retry pause
    void Message(const std::string& text, bool failure = true);

    const ModelSetup m_setup;
    CFramedLink& m_framed;
    ILetterLink* m_letter;
    IConsoleUi& m_ui;
    ConsoleTiming m_timing;

    // command thread only
    bool m_bShowSetResult = false;
    float m_fLastFrequence;

    std::atomic<bool> m_bOutputOn{false};
    std::atomic<bool> m_bStopThreads{false};
    std::atomic<bool> m_bFrequenceChanged{false};
    std::atomic<bool> m_bBurnIn{false};
    std::atomic<int64_t> m_tBurnInStart{0};
    std::atomic<int> m_nBurnInSeconds{0};
    std::atomic<int> m_running{0};
    std::atomic<int> m_keepAliveFailures{0};

    std::mutex m_mutex;  // the queue and the stop wait
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    bool m_bLeaveRemote = false;
    std::thread m_command, m_poll, m_watch;
};

}  // namespace rvzconsole
