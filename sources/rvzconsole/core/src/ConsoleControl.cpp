/*
 * Carries out the operator's commands and the background work for one AC source on three threads.
 * Each public command copies what it needs into a job; the command thread runs the jobs in order,
 * picks the letter or framed link by model kind and reports through m_ui. The poll thread reads
 * measurements while m_bOutputOn is set; the watch thread times the burn-in and keeps a framed
 * source's connection alive while it is clear. The flags they share are atomics, while the queue
 * and the interruptible waits use m_mutex and m_wake.
 */
#include "rvzconsole/ConsoleControl.h"

#include <cmath>
#include <ctime>

#include "platform/message.h"
#include "platform/textfile.h"
#include "rvzconsole/ControlIds.h"
#include "rvzconsole/ConsoleText.h"

namespace rvzconsole {
namespace {

// A letter link for a program that has none: every command fails.
class NoLetterLink final : public ILetterLink {
public:
    void SetPort(const std::string&) override {}
    void SetFiveDigits(bool) override {}
    int SetParamD(const Parameter&) override { return 0; }
    int SetParamT(const Parameter&) override { return 0; }
    int SendZValue(const Parameter&) override { return 0; }
    int StartOutput() override { return 0; }
    int Reset() override { return 0; }
    int ReadValues(LetterReading&) override { return 0; }
    int SetRemote(int) override { return 0; }
};
// Takes the place of a null `letter` in the constructor, so m_letter is never null and the letter
// branches need no check. It has no state and can be shared.
NoLetterLink g_noLetterLink;

bool Within(float v, float low, float high) { return v >= low && v <= high; }  // NaN is never within
// Cuts toward zero instead of rounding: 1.2349 with scale 1000 becomes 1234.9, then 1234, then
// 1.234.
double Truncated(double v, double scale) { return std::trunc(v * scale) / scale; }

}  // namespace

// ------------------------------------------------------------------ displays and limits

DisplayValues FramedDisplay(const rvzframe::Measurement& m) {
    DisplayValues d;
    d.Set(kCurrent, Truncated(m.Current(), 1000));
    // A measured 49.99 Hz is shown as about 50.005. No decimals are passed in this function, so
    // each display keeps the number it has.
    d.Set(kFrequency, static_cast<double>(m.Frequency()) + 0.015);
    d.Set(kPower, Truncated(m.Power(), 10));
    d.Set(kPowerFactor, Truncated(m.PowerFactor(), 1000));
    d.Set(kVoltage, Truncated(m.Voltage(), 10));
    return d;
}

// The frequency is left unset, so for kind 0 its display keeps what the command thread put there
// when a start or a running change succeeded.
DisplayValues LetterDisplay(int kind, const LetterReading& r) {
    DisplayValues d;
    d.Set(kVoltage, r.voltage);
    if (kind == kKindLetterFull) {
        // Fewer decimals as the value grows: 9.5 A gets three and 12.5 A two; below, 999 W gets
        // one and 1000 W none.
        d.Set(kCurrent, r.current, r.current >= 10 ? 2 : 3);
        d.Set(kPower, r.power, r.power < 1000 ? 1 : 0);
    } else {
        d.Set(kCurrent, r.current);
        d.Set(kPower, r.power);
    }
    d.Set(kPowerFactor, r.pf);
    return d;
}

DisplayValues ZeroDisplay() {
    DisplayValues d;
    for (int i = 0; i < kDisplayCount; ++i) d.Set(static_cast<Display>(i), 0.0);
    return d;
}

LimitFailure ValidateLimits(int kind, const Parameter& f, const ModelSetup& setup) {
    // The other kinds get an empty result, which callers read as no limit broken.
    if (kind != kKindLetterFull && kind != kKindFramed) return {};
    const DeviceLimits& t = kind == kKindLetterFull ? setup.letter : setup.framed;
    // Any nonzero range index counts as 0-300 V.
    const bool range150 = f.m_iRangeU == 0;
    // A value, the range it must lie in (bounds included), the message with
    // the two numbers it names, and the control that takes the focus; in the
    // order the checks run. A check that does not apply has no message.
    struct Check {
        bool applies;
        float value, low, high;
        const char *zh, *en;
        float a, b;
        int focus;
    };
    // The first failing entry wins, so order matters. Each lower limit is checked before the upper
    // one that uses it as its bound: with a lower frequency of 50 and an upper of 45, the second
    // entry fails and names 50 Hz as the minimum. An entry with -INFINITY tests only the top: in
    // the 0-150 V range with limits 100-200 V, an output of 160 V is refused for the range
    // although it lies within the limits.
    const Check checks[] = {
        {true, f.m_fFrequenceLow, t.fMin, t.fMax, "请合理设置频率下限值,应在%.0f-%.0fHz之间！",
         "Please set the lower frequency limit within %.0f-%.0fHz!", t.fMin, t.fMax, ids::kFrequenceLow},
        {true, f.m_fFrequenceUpper, f.m_fFrequenceLow, t.fMax, "请合理设置频率上限值,应在%.0fHz-%.0fHz之间！",
         "Please set the upper frequency limit within %.0fHz-%.0fHz!", f.m_fFrequenceLow, t.fMax, ids::kFrequenceUpper},
        {true, f.m_fVoltageLow, t.uMin, t.uMax, "请合理设置电压下限值,应在%.0fV-%.0fV之间！",
         "Please set the lower voltage limit within %.0fV-%.0fV!", t.uMin, t.uMax, ids::kVoltageLow},
        {true, f.m_fVoltageUpper, f.m_fVoltageLow, t.uMax, "请合理设置电压上限值,应在%.0fV-%.0fV之间！",
         "Please set the upper voltage limit within %.0fV-%.0fV!", f.m_fVoltageLow, t.uMax, ids::kVoltageUpper},
        {range150, f.m_fAlarmCurrent, t.iMin150, t.iMax150, "0-150V 报警电流应该在 %.1fA－%.1fA 之间！",
         "0-150V: the alarm current must lie within %.1fA-%.1fA!", t.iMin150, t.iMax150, ids::kAlarmCurrent},
        {!range150, f.m_fAlarmCurrent, t.iMin300, t.iMax300, "0-300V 报警电流应该在 %.1fA－%.1fA 之间！",
         "0-300V: the alarm current must lie within %.1fA-%.1fA!", t.iMin300, t.iMax300, ids::kAlarmCurrent},
        {true, f.m_fAlarmPower, t.pMin, t.pMax, "报警功率应在 %.0fW－%.0fW 之间！",
         "The alarm power must lie within %.0fW-%.0fW!", t.pMin, t.pMax, ids::kAlarmPower},
        {kind == kKindLetterFull && f.m_bOuterISample, f.m_fOuterIFactor, t.kMin, t.kMax, "外电流系数应在 %.2f-%.2f 之间！",
         "The external current factor must lie within %.2f-%.2f!", t.kMin, t.kMax, ids::kOuterIFactor},
        {range150, f.m_fOutputVoltage, -INFINITY, 150, "输出电压超过量程!", "The output voltage exceeds the range!", 0, 0,
         ids::kOutputVoltage},
        {range150 && kind == kKindFramed, f.m_fVoltageUpper, -INFINITY, 150, "0-150档电压上限应小于150V！",
         "In the 0-150V range the upper voltage limit must stay below 150V!", 0, 0, ids::kVoltageUpper},
        {true, f.m_fOutputFrequence, f.m_fFrequenceLow, f.m_fFrequenceUpper, "输出频率应在保护范围内!",
         "The output frequency must lie within the limits!", 0, 0, ids::kOutputFrequence},
        {true, f.m_fOutputVoltage, f.m_fVoltageLow, f.m_fVoltageUpper, "输出电压应在保护范围内!",
         "The output voltage must lie within the limits!", 0, 0, ids::kOutputVoltage},
    };
    // Messages that name no number carry 0, 0, which their format does not use.
    for (const Check& c : checks)
        if (c.applies && !Within(c.value, c.low, c.high))
            return {platform::FormatC(Text(c.zh, c.en).c_str(), c.a, c.b), c.focus};
    return {};
}

// ------------------------------------------------------------------ life

CConsoleControl::CConsoleControl(const ModelSetup& setup, CFramedLink& framed, ILetterLink* letter, IConsoleUi& ui,
                                 float outputFrequence, ConsoleTiming timing)
    : m_setup(setup),
      m_framed(framed),
      m_letter(letter ? letter : &g_noLetterLink),
      m_ui(ui),
      m_timing(std::move(timing)),
      m_fLastFrequence(outputFrequence) {
    // The first burn-in phase is measured from here; SetBurnIn only sets the flag and does not
    // restart the clock. Now() needs m_timing, which is initialized by this point.
    m_tBurnInStart = Now();
}

// If a stop was already requested, its leaveRemote choice stands. The user interface and the links
// must outlive this join, because the threads use them until they end.
CConsoleControl::~CConsoleControl() {
    RequestStop(false);
    JoinThreads();
}

int64_t CConsoleControl::Now() const {
    return m_timing.now ? m_timing.now() : static_cast<int64_t>(std::time(nullptr));
}

// Waits on m_wake so that a stop cuts the pause short. wait_for returns the predicate's value,
// true when stopping, hence the negation. A wake-up from Queue leaves the predicate false and the
// rest of the time is still waited. The caller must not hold m_mutex.
bool CConsoleControl::Sleep(int ms) {
    std::unique_lock<std::mutex> l(m_mutex);
    return !m_wake.wait_for(l, std::chrono::milliseconds(ms > 0 ? ms : 0), [this] { return m_bStopThreads.load(); });
}

// Does nothing while the threads run or once a stop was requested, so an object cannot be started
// again after RequestStop.
void CConsoleControl::StartThreads() {
    if (m_running > 0 || m_bStopThreads) return;
    // Set before the first thread exists; otherwise a thread that ended early could bring the
    // count to zero, or below it, while others were still to be started.
    m_running = 3;
    m_command = std::thread([this] { Run(&CConsoleControl::CommandLoop); });
    m_poll = std::thread([this] { Run(&CConsoleControl::PollLoop); });
    m_watch = std::thread([this] { Run(&CConsoleControl::WatchLoop); });
}

void CConsoleControl::Run(void (CConsoleControl::*loop)()) {
    (this->*loop)();
    // The atomic decrement lets exactly one thread see zero. CommandLoop returns only after
    // LeaveRemote, so ThreadsEnded also means that the attempt to leave remote control is over. It
    // runs on one of the three threads, which therefore must not call JoinThreads from it.
    if (--m_running == 0) m_ui.ThreadsEnded();
}

void CConsoleControl::RequestStop(bool leaveRemote) {
    {
        std::lock_guard<std::mutex> l(m_mutex);
        // The first request decides; a later one, such as the destructor's, cannot change it.
        if (!m_bStopThreads) m_bLeaveRemote = leaveRemote;
        // Changed under the mutex so that a thread between testing its predicate and going to
        // sleep cannot miss the notification.
        m_bStopThreads = true;
    }
    m_wake.notify_all();
}

// Threads that were never started or are already joined are skipped, so repeated calls are
// harmless.
void CConsoleControl::JoinThreads() {
    for (std::thread* t : {&m_command, &m_poll, &m_watch})
        if (t->joinable()) t->join();
}

// Jobs queued before StartThreads wait for the command thread; after a stop request they are
// dropped silently.
void CConsoleControl::Queue(std::function<void()> job) {
    {
        std::lock_guard<std::mutex> l(m_mutex);
        if (m_bStopThreads) return;
        m_jobs.push_back(std::move(job));
    }
    // The sleeping poll and watch threads wait on the same condition variable, so notify_one could
    // wake one of them and leave the command thread asleep.
    m_wake.notify_all();
}

void CConsoleControl::CommandLoop() {
    bool leaveRemote = false;
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> l(m_mutex);
            m_wake.wait(l, [this] { return m_bStopThreads || !m_jobs.empty(); });
            // Tested before the queue, so a stop wins over waiting jobs.
            if (m_bStopThreads) {
                m_jobs.clear();  // what the operator asked for and was not started yet
                leaveRemote = m_bLeaveRemote;
                break;
            }
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        // Runs without the lock: jobs call Sleep, which takes m_mutex itself, and Queue must stay
        // usable during a slow exchange.
        job();
    }
    if (leaveRemote) LeaveRemote();
}

// Waits before each pass, so the time of the exchanges adds to the interval.
void CConsoleControl::PollLoop() {
    while (Sleep(m_timing.pollMs)) PollOnce();
}

void CConsoleControl::WatchLoop() {
    while (WatchPass()) {
    }
}

// ------------------------------------------------------------------ workers

void CConsoleControl::PollOnce() {
    // With the output off nothing is asked of the source; the displays just go to zero.
    if (!m_bOutputOn) {
        m_ui.ShowDisplays(ZeroDisplay());
        return;
    }
    switch (m_setup.kind) {
        case kKindLetterFull:
        case kKindLetterReduced: {
            LetterReading r;
            // A failed reading leaves the last values on the displays.
            if (!m_letter->ReadValues(r)) return;
            // A running source that just got a new frequency settles first.
            if (m_setup.kind == kKindLetterFull && m_bFrequenceChanged.exchange(false)) {
                // exchange(false) has consumed the flag, so one change costs one reading. The
                // reading just taken is dropped, and the next follows after this wait and the poll
                // pause, 1000 + 300 ms by default.
                Sleep(m_timing.frequencyChangeMs);
                return;
            }
            m_ui.ShowDisplays(LetterDisplay(m_setup.kind, r));
            return;
        }
        case kKindFramed: {
            std::array<uint8_t, 2> state{};
            rvzframe::Measurement m;
            // The measurement is requested only when the status was read and says running;
            // otherwise the displays stay as they are.
            if (!FramedReadStatus(state, m_framed) || state[0] != 1 || !FramedReadMeasure(m, m_framed)) return;
            m_ui.ShowDisplays(FramedDisplay(m));
            return;
        }
        default: return;
    }
}

// One pass checks the burn-in, waits, then sends a keep-alive if one is due. The wait is what
// paces WatchLoop.
bool CConsoleControl::WatchPass() {
    if (m_bBurnIn) {
        const int64_t now = Now();
        // Position within a 60-second cycle since the phase began: 25 s does nothing, 35 s
        // toggles, and 65 s counts as 5 and waits on. As this is checked once a pass, at least 10
        // s apart by default, a phase ends at the first pass that finds more than 30.
        const int s = static_cast<int>((now - m_tBurnInStart) % 60);
        m_nBurnInSeconds = s;
        if (s > 30) {
            m_tBurnInStart = now;
            // Only a request: m_bOutputOn changes later, when the resulting command succeeds on
            // the command thread.
            m_ui.ToggleBurnIn(m_bOutputOn);
        }
    }
    // By default 5000 ms here and ten steps of 500 ms below; a stop ends any of them at once.
    if (!Sleep(m_timing.watchWaitMs)) return false;
    for (int i = 0; i < m_timing.watchSteps; ++i)
        if (!Sleep(m_timing.watchStepMs)) return false;
    // While the output runs, the poll thread exchanges with the source anyway. The failure count
    // is left as it is then.
    if (m_bOutputOn || m_setup.kind != kKindFramed) return true;
    if (FramedKeepAlive(m_framed)) {
        m_keepAliveFailures = 0;
    } else if (++m_keepAliveFailures > m_timing.lostAfterFailures) {
        // With the default limit of 5 this is reached on the sixth failure in a row. Only the
        // buttons change and the watch goes on; after the count is cleared, another six failures
        // are needed for the next message.
        ShowRemote(false, false);
        Message(Text("已经与仪器断开连接！", "The connection to the instrument is lost!"));
        m_keepAliveFailures = 0;
    }
    return true;
}

// ------------------------------------------------------------------ commands

void CConsoleControl::SetParameters(const Parameter& form) {
    // The form is captured by value because the job runs later, when the caller's object may have
    // changed or gone.
    Queue([this, form] { DoSetParameters(form); });
}
void CConsoleControl::FormRefused() {
    Queue([this] { m_bShowSetResult = false; });
}
void CConsoleControl::StartOutput(const Parameter& form) {
    Queue([this, form] { DoStartOutput(form); });
}
void CConsoleControl::Reset(const Parameter& form) {
    Queue([this, form] { DoReset(form); });
}
void CConsoleControl::EnterRemote() {
    Queue([this] { DoEnterRemote(); });
}
void CConsoleControl::ExitRemote() {
    Queue([this] { DoExitRemote(); });
}
void CConsoleControl::SlotChange(const Parameter& form) {
    Queue([this, form] { DoSlotChange(form); });
}

void CConsoleControl::Message(const std::string& text, bool failure) {
    platform::ShowMessage(text, platform::MsgButtons::Ok,
                          failure ? platform::MsgIcon::Warning : platform::MsgIcon::Info, kAppTitle);
}

// Two tries at most. A stop shortens the pause but does not cancel the second try.
bool CConsoleControl::Retry(const std::function<int()>& command) {
    if (command()) return true;
    Sleep(m_timing.retryPauseMs);
    return command() != 0;
}

// Locks the start button, the slot, the range and the protection settings while the output runs.
// Output frequency and voltage and the alarm values are not in the list, since they can be sent to
// a running source.
void CConsoleControl::UpdateButtons(bool running) {
    std::vector<std::pair<int, bool>> states;
    for (int id : {ids::kSettingsM, ids::kRangeU, ids::kStartOutput, ids::kVoltageLow, ids::kVoltageUpper,
                   ids::kFrequenceLow, ids::kFrequenceUpper, ids::kVoltageEn, ids::kCurrentEn})
        states.emplace_back(id, !running);
    m_ui.EnableControls(states);
}

void CConsoleControl::ShowRemote(bool remote, bool slotOn, bool withSetParameters) {
    std::vector<std::pair<int, bool>> states = {{ids::kEnterRemote, !remote},
                                                {ids::kExitRemote, remote},
                                                {ids::kStartOutput, remote},
                                                {ids::kReset, remote},
                                                {ids::kSettingsM, slotOn}};
    if (withSetParameters) states.emplace_back(ids::kSetParameters, remote);
    m_ui.EnableControls(states);
}

void CConsoleControl::DoSetParameters(const Parameter& form) {
    const int kind = m_setup.kind;
    if (kind != kKindLetterFull && kind != kKindFramed) return;  // nothing to send for the others
    // This return leaves m_bShowSetResult untouched, which is how SetParametersBeforeStart
    // recognizes a form that broke a limit.
    if (LimitFailure f = ValidateLimits(kind, form, m_setup)) {
        Message(f.message);
        m_ui.Focus(f.focus);
        return;
    }
    if (kind == kKindLetterFull) {
        m_ui.SetBusy(true);
        // A running source gets only the 'T' values; a stopped one gets the whole set with 'D' and
        // then 'Z'.
        if (m_bOutputOn) {
            if (Retry([&] { return m_letter->SetParamT(form); })) {
                DisplayValues d;
                d.Set(kFrequency, form.m_fOutputFrequence);
                m_ui.ShowDisplays(d);
                // Only a real change makes the poll thread skip a reading. The flag is raised
                // after the source accepted the values.
                if (form.m_fOutputFrequence != m_fLastFrequence) {
                    m_bFrequenceChanged = true;
                    m_fLastFrequence = form.m_fOutputFrequence;
                }
            } else if (m_bShowSetResult) {
                Message(Text("设置参数失败！", "Setting the parameters failed!"));
            }
        } else {
            // 'Z' is not sent when 'D' failed, and either failure counts as a failed set.
            const bool ok = m_letter->SetParamD(form) && m_letter->SendZValue(form);
            if (m_bShowSetResult)
                Message(ok ? Text("设置参数成功！", "The parameters are set!")
                           : Text("设置参数失败！", "Setting the parameters failed!"),
                        !ok);
            // On a start this adds to DoStartOutput's own pause, so by default 500 + 500 ms pass
            // between 'Z' and 'S'.
            Sleep(m_timing.retryPauseMs);
        }
        // Set whether or not the source accepted the values, so for kind 0 a refused set does not
        // stop a start.
        m_bShowSetResult = true;
        m_ui.SetBusy(false);
        return;
    }
    // A running output gets the short set, tried twice; a stopped one gets the whole set into its
    // slot, tried once.
    const bool ok = m_bOutputOn ? Retry([&] { return FramedSetParamEx(form, m_framed); })
                                : FramedSetParam(form, m_framed) != 0;
    if (m_bShowSetResult)
        Message(ok ? Text("设置成功！", "Set!") : Text("设置失败！", "Setting failed!"), !ok);
    // Unlike kind 0, the flag takes the result here, so a failed set stops a start.
    m_bShowSetResult = ok;
}

void CConsoleControl::OutputSwitched(bool on, int samplingSwitch) {
    if (samplingSwitch) m_ui.EnableControls({{samplingSwitch, !on}});
    m_bOutputOn = on;
    UpdateButtons(on);
}

bool CConsoleControl::SetParametersBeforeStart(const Parameter& form) {
    // The flag does two jobs: cleared, it silences DoSetParameters' result message, and its value
    // afterwards tells whether the start may go on.
    m_bShowSetResult = false;  // silent: the start reports
    DoSetParameters(form);
    if (m_bShowSetResult) return true;
    // Raised again so that the operator's next Set parameters reports its result.
    m_bShowSetResult = true;
    return false;
}

void CConsoleControl::DoStartOutput(const Parameter& form) {
    // The framed protocol takes the slot as one byte; the indexes 0 to 2 pass unchanged.
    const uint8_t slot = static_cast<uint8_t>(form.m_iSettingsM & 0xFF);
    switch (m_setup.kind) {
        case kKindLetterFull:
            m_ui.SetBusy(true);
            // A form that breaks a limit stops the start; a set the source refused does not.
            if (SetParametersBeforeStart(form)) {
                Sleep(m_timing.retryPauseMs);
                if (m_letter->StartOutput()) {
                    DisplayValues d;
                    d.Set(kFrequency, form.m_fOutputFrequence);
                    m_ui.ShowDisplays(d);
                    OutputSwitched(true, ids::kOuterISample);
                } else {
                    // The source did not start, so the settings and the start button are opened
                    // again.
                    UpdateButtons(false);
                }
            }
            m_ui.SetBusy(false);
            return;
        case kKindLetterReduced:
            // This kind sends no parameters before the start.
            if (m_letter->StartOutput()) OutputSwitched(true, 0);
            else UpdateButtons(false);
            return;
        case kKindFramed: {
            std::array<uint8_t, 2> state{};
            // A source found running is taken over as it is: the flag and buttons follow it, and
            // neither parameters nor a start are sent. If the status cannot be read, the normal
            // start is tried.
            if (FramedReadStatus(state, m_framed) && state[0] == 1) {
                Message(Text("仪器已经处于运行状态", "The instrument is running already"));
                OutputSwitched(true, ids::kOuterUSample);
                return;
            }
            if (!SetParametersBeforeStart(form)) return;
            if (FramedSetOutput(1, slot, m_framed)) OutputSwitched(true, ids::kOuterUSample);
            else UpdateButtons(false);
            return;
        }
        default: return;
    }
}

void CConsoleControl::DoReset(const Parameter& form) {
    const std::string failed = Text("复位失败！", "Reset failed!");
    switch (m_setup.kind) {
        case kKindLetterFull:
            m_ui.SetBusy(true);
            // Only this kind tries a reset twice. In every kind a failed reset leaves m_bOutputOn
            // as it was.
            if (Retry([&] { return m_letter->Reset(); })) OutputSwitched(false, ids::kOuterISample);
            else Message(failed);
            m_ui.SetBusy(false);
            return;
        case kKindLetterReduced:
            if (m_letter->Reset()) OutputSwitched(false, 0);
            else Message(failed);
            return;
        case kKindFramed: {
            if (FramedSetOutput(0, static_cast<uint8_t>(form.m_iSettingsM & 0xFF), m_framed)) {
                OutputSwitched(false, ids::kOuterUSample);
                return;
            }
            Message(failed);
            std::array<uint8_t, 2> state{};
            // After a failed reset the source is asked for its state. No answer keeps the settings
            // locked as if running, state 0 opens them, and any other state leaves the buttons
            // alone.
            if (!FramedReadStatus(state, m_framed)) UpdateButtons(true);
            else if (state[0] == 0) UpdateButtons(false);
            return;
        }
        default: return;
    }
}

void CConsoleControl::DoEnterRemote() {
    const int kind = m_setup.kind;
    if (kind == kKindUnknown) return;
    const bool ok = kind == kKindFramed ? FramedSetRemote(1, m_framed) != 0 : m_letter->SetRemote(1) != 0;
    if (!ok) {
        // On failure kind 0 keeps the state of its Set parameters button; the other kinds disable
        // it.
        ShowRemote(false, false, kind != kKindLetterFull);
        return;
    }
    bool slotOn = true;
    if (kind == kKindFramed) {
        std::array<uint8_t, 2> state{};
        if (m_bOutputOn) {
            slotOn = false;
        } else if (FramedReadStatus(state, m_framed) && state[0] != 0) {
            // The source may have been running before the program took control. Setting the flag
            // starts the poll thread's measurements and stops the keep-alives. If the status
            // cannot be read, the slot choice stays open.
            m_bOutputOn = true;
            slotOn = false;
        }
    }
    ShowRemote(true, slotOn);
}

void CConsoleControl::DoExitRemote() {
    const int kind = m_setup.kind;
    if (kind == kKindUnknown) return;
    const bool ok = kind == kKindFramed ? FramedSetRemote(0, m_framed) != 0 : m_letter->SetRemote(0) != 0;
    if (!ok) {
        // The source is taken to be still under remote control, so the buttons for it stay enabled
        // and the operator can try again.
        ShowRemote(true, true, kind != kKindLetterFull);
        return;
    }
    ShowRemote(false, false);
    // For kind 0 the program then treats the output as off and the displays go to zero; the other
    // kinds keep the flag.
    if (kind == kKindLetterFull) m_bOutputOn = false;
}

void CConsoleControl::DoSlotChange(const Parameter& form) {
    if (m_setup.kind != kKindFramed) return;
    // Starting from the form keeps the values a slot's block does not hold, such as the external
    // current factor.
    Parameter p = form;
    if (FramedReadSlot(static_cast<uint8_t>(form.m_iSettingsM & 0xFF), p, m_framed))
        m_ui.ShowSlot(p);
    else
        Message(Text("更新失败", "Update failed"));
}

// CommandLoop calls this after its last job, so no queued command can follow it. The result is
// ignored: the thread ends either way.
void CConsoleControl::LeaveRemote() {
    // Only the link of the source the program talks to leaves remote control.
    if (m_setup.kind == kKindFramed) FramedSetRemote(0, m_framed);
    else if (m_setup.kind == kKindLetterFull || m_setup.kind == kKindLetterReduced) m_letter->SetRemote(0);
}

}  // namespace rvzconsole
