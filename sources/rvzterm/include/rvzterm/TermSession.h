#pragma once
// What the main dialog does with the source, as calls a job runs off the
// user-interface thread: send the parameters, the start and reset sequences,
// leaving remote operation, and the reading loop with the requests the
// dialog hands it while it runs. Messages go to the message sink; what the
// dialog shows leaves as copies through callbacks. No Qt.
#include <atomic>
#include <functional>
#include <mutex>
#include <string>

#include "rvzcomm/RVZ1010MComm.h"
#include "rvzterm/LinkJobs.h"
#include "rvzterm/TermFiles.h"

namespace rvzterm {

// One reading as the dialog shows it.
struct ReadingView {
    std::string voltage, current, power, pf;
    std::string alarm;  // empty without an alarm
};

// What the dialog asks of the reading loop while it runs.
class ReadRequests {
public:
    // Send these parameters at the next reading ('T' while the output runs, else 'D').
    void RequestSend(const TermForm& f, bool running);
    void RequestReset() { m_reset = true; }
    bool TakeSend(TermForm& f, bool& running);
    bool TakeReset() { return m_reset.exchange(false); }

private:
    std::mutex m_mutex;
    bool m_send = false;
    bool m_sendRunning = false;
    TermForm m_form;
    std::atomic<bool> m_reset{false};
};

struct ReadCallbacks {
    std::function<void(ReadingView)> reading;        // after each good 'G'
    std::function<void(TermForm, bool)> sent;        // a requested send ended (form, success)
    std::function<void()> reset;                     // the requested reset was carried out
};

class TermSession {
public:
    TermSession(CRVZ1010MComm& link, const TermVariant& variant, TermClock& clock = SteadyTermClock());

    CRVZ1010MComm& Link() { return m_link; }
    // Whether 'Z' goes with 'D': only where the instrument has its controls.
    bool WithZ() const;
    // Copies the form into the link: memory slot, limits and outputs, alarm
    // values, over-current, range and, with 'Z', its three values.
    void CopyForm(const TermForm& f);
    // Whether every value of the form fits the frames it goes out in.
    bool FormFits(const TermForm& f) const;

    // 'M', then 'T' while the output runs or 'D' (and 'Z'); 1 when all went
    // through. A failure other than the source's own error shows
    // "Set parameters fail![PC_SetParameter]!"; values that do not fit a
    // frame are refused before anything is sent.
    int SendParameters(const TermForm& f, bool running);
    struct StartResult {
        bool started = false;
        bool sent = false;  // the parameters went through
    };
    // 'M', 'R', the parameters, 500 ms, 'S', each failure with its message.
    StartResult Start(const TermForm& f);
    // 'M', then 'R'; "Reset fail![PC_Output_Stop]!" when 'R' fails.
    bool Reset();
    // 'E'.
    void ExitRemote();
    // 'M', then readings every 200 ms until `stop`, a failed reading, or a
    // reset request carried out.
    void ReadLoop(ReadRequests& requests, const ReadCallbacks& cb, const std::atomic<bool>& stop);

private:
    CRVZ1010MComm& m_link;
    const TermVariant& m_variant;
    TermClock& m_clock;
};

}  // namespace rvzterm
