/*
 * Carries on the conversation with the power source: copies a form into the link's fields, sends
 * it, starts or resets the output and reads values in a loop. Sending, starting and resetting
 * first switch the instrument to remote. ReadRequests is a mailbox guarded by a mutex; through it
 * another thread hands a form to ReadLoop, so the send happens between two reads on the loop's own
 * thread.
 */
#include "rvzterm/TermSession.h"

#include "platform/message.h"
#include "rvz/Rvz.h"
#include "rvzterm/TermRules.h"

namespace rvzterm {
namespace {

void Inform(const std::string& text) { platform::ShowMessage(text, platform::MsgButtons::Ok, platform::MsgIcon::Info); }

}  // namespace

// A second request made before the loop has taken the first replaces it, so only the newest form
// is sent. One lock covers form, running state and flag, which keeps them belonging together.
void ReadRequests::RequestSend(const TermForm& f, bool running) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_form = f;
    m_sendRunning = running;
    m_send = true;
}

bool ReadRequests::TakeSend(TermForm& f, bool& running) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_send) return false;
    // Cleared on taking, so a failed send is not repeated by itself.
    m_send = false;
    f = m_form;
    running = m_sendRunning;
    return true;
}

TermSession::TermSession(CRVZ1010MComm& link, const TermVariant& variant, TermClock& clock)
    : m_link(link), m_variant(variant), m_clock(clock) {}

bool TermSession::WithZ() const { return m_variant.hasOuterControls && !m_link.m_bOtherModel; }

void TermSession::CopyForm(const TermForm& f) {
    m_link.m_strPort = f.port;
    // The form counts memory slots from 0, the link from 1.
    m_link.m_iSettingsM = f.memorySlot + 1;
    m_link.m_fFrequenceLow = f.freqLow;
    m_link.m_fFrequenceUpper = f.freqUpper;
    m_link.m_fOutputFrequence = f.freqOut;
    m_link.m_fVoltageLow = f.voltLow;
    m_link.m_fVoltageUpper = f.voltUpper;
    m_link.m_fOutputVoltage = f.voltOut;
    m_link.m_fAlarmCurrent = f.alarmCurrent;
    m_link.m_fAlarmPower = f.alarmPower;
    m_link.m_bCurrentEn = f.overCurrent == 0 ? 1 : 0;
    m_link.m_iRangeU = f.range;
    if (WithZ()) {
        m_link.m_fOuterIFactor = f.outerFactor;
        m_link.m_bOuterISample = f.sampling;
        m_link.m_bVoltageEn = f.voltageAdjust;
    }
}

// A dry run: a throwaway link takes the form and the encoders are asked for their frames, an empty
// one meaning that a value does not fit. The real link's fields stay untouched.
bool TermSession::FormFits(const TermForm& f) const {
    CRVZ1010MComm probe;
    TermSession s(probe, m_variant, m_clock);
    // Has to come before CopyForm, because the probe session's WithZ reads it to decide whether
    // the outer values are copied.
    probe.m_bOtherModel = m_link.m_bOtherModel;
    s.CopyForm(f);
    return !rvz::EncodeParamD(probe.Params()).empty() && (!WithZ() || !rvz::EncodeZ(probe.ZValues()).empty());
}

int TermSession::SendParameters(const TermForm& f, bool running) {
    const std::string failed = Tr("设置参数失败[PC_SetParameter]!", "Set parameters fail![PC_SetParameter]!");
    if (!FormFits(f)) {
        Inform(failed);  // nothing sent, not even 'M'
        return 0;
    }
    // The port is set by itself because SetRemote needs the link before CopyForm fills in the
    // rest.
    m_link.m_strPort = f.port;
    if (!m_link.SetRemote(1)) return 0;  // the link has shown why, where it could tell
    CopyForm(f);
    // A running output gets only SetParamT. Otherwise SetParamD goes first, and the Z values
    // follow only if it succeeded and WithZ holds.
    const int ok = running ? m_link.SetParamT() : m_link.SetParamD() && (!WithZ() || m_link.SendZValue());
    // With a device error on the link no second message is shown.
    if (!ok && !m_link.HasDeviceError()) Inform(failed);
    return ok ? 1 : 0;
}

TermSession::StartResult TermSession::Start(const TermForm& f) {
    StartResult r;
    // Values the frames cannot carry would leave the source running on its
    // previous settings: refused before anything is sent.
    if (!FormFits(f)) {
        Inform(Tr("设置参数失败[PC_SetParameter]!", "Set parameters fail![PC_SetParameter]!"));
        return r;
    }
    m_link.m_strPort = f.port;
    if (!m_link.SetRemote(1)) return r;
    if (!m_link.Reset()) {
        Inform("复位控制失败[PC_Output_Stop]!");
        return r;
    }
    // A failed send does not end the start; StartOutput is still tried, and the caller reads the
    // two outcomes separately from sent and started.
    r.sent = SendParameters(f, false) == 1;
    m_clock.SleepMs(500);
    if (m_link.StartOutput()) {
        r.started = true;
    } else if (!m_link.HasDeviceError()) {
        Inform("输出控制失败[PC_Output_Start]!");
    }
    return r;
}

bool TermSession::Reset() {
    if (!m_link.SetRemote(1)) return false;
    if (m_link.Reset()) return true;
    Inform(Tr("复位控制失败[PC_Output_Stop]!", "Reset fail![PC_Output_Stop]!"));
    return false;
}

void TermSession::ExitRemote() { m_link.SetRemote(0); }

// Each pass sends a waiting form, reads, reports and waits. The callbacks run on the thread that
// called this, so a user interface has to pass their data on to its own thread.
void TermSession::ReadLoop(ReadRequests& requests, const ReadCallbacks& cb, const std::atomic<bool>& stop) {
    m_link.SetRemote(1);
    while (!stop) {
        TermForm form;
        bool running = false;
        if (requests.TakeSend(form, running)) {
            const int ok = SendParameters(form, running);
            if (cb.sent) cb.sent(form, ok == 1);
        }
        // A single failed read ends the loop, after one message.
        if (!m_link.ReadValues()) {
            Inform(Tr("读取参数失败[PC_GetParameter]!", "Read paramters Fail![PC_GetParameter]!"));
            break;
        }
        ReadingView view;
        const bool dashes = m_variant.dashesFor99999;
        view.voltage = ReadingText(m_link.m_strVoltage, m_link.m_fVoltage, dashes);
        view.current = ReadingText(m_link.m_strCurrent, m_link.m_fCurrent, dashes);
        view.power = ReadingText(m_link.m_strPower, m_link.m_fPower, dashes);
        view.pf = ReadingText(m_link.m_strPF, m_link.m_fPF, dashes);
        view.alarm = m_link.ShowAlarm();
        if (cb.reading) cb.reading(view);
        WaitMs(m_clock, 200, stop);
        // Tested after the wait and before the loop looks at stop again, so a reset requested
        // during the read or the wait is still carried out when stop is set as well.
        if (requests.TakeReset()) {
            m_link.Reset();
            if (cb.reset) cb.reset();
            break;
        }
    }
}

}  // namespace rvzterm
