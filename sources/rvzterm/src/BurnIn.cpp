/*
 * Drives the source through the burn-in and calibration sequences and keeps their settings and
 * measured points. Both sequences test the stop flag between steps and inside their waits, and any
 * failure after the output may have been switched on leads to a Reset. Calibration fills a
 * CalTable point by point, passing a copy on after each, and the table turns its points into
 * ratios of standard to source. Settings pass through the INI profile as text, with the value
 * already in the struct as the fallback.
 */
#include "rvzterm/BurnIn.h"

#include <algorithm>
#include <cmath>

#include "SupplyLib.h"
#include "platform/message.h"
#include "platform/profile.h"
#include "platform/textfile.h"

namespace rvzterm {
namespace {

constexpr const char* kSection = "LoopTest";

// Rounds to whole milliseconds in double: 0.5 s gives 500, and a totalMin of 10 arrives as 600 s
// and gives 600000.
int64_t Ms(float seconds) { return std::llround(static_cast<double>(seconds) * 1000.0); }

// The fallback goes in as the default text and is also preset in v, so an entry that is no number,
// or is infinite or NaN, gives back def.
float ProfileFloat(const platform::Profile& p, const char* key, float def) {
    double v = def;
    const std::string text = p.GetString(kSection, key, platform::FormatC("%g", def));
    if (platform::ScanC(text.c_str(), "%lf", &v) != 1 || !std::isfinite(v)) v = def;
    return static_cast<float>(v);
}

}  // namespace

void BurnInSettings::Load(const std::string& iniFile) {
    const platform::Profile p = platform::Profile::ForIniFile(iniFile);
    for (int i = 0; i < 3; ++i) {
        calVoltage[i] = ProfileFloat(p, platform::FormatC("CalUSetU%d", i + 1).c_str(), calVoltage[i]);
        calCurrent[i] = ProfileFloat(p, platform::FormatC("CalISetU%d", i + 1).c_str(), calCurrent[i]);
    }
    meterType = p.GetString(kSection, "StaQWType", meterType);
    meterPort = p.GetString(kSection, "StaQWCom", meterPort);
    // The profile may hold any integer: 15 becomes 10 and -2 becomes 0.
    delaySec = std::clamp(p.GetInt(kSection, "DelaySec", delaySec), 0, 10);
}

// Writes just the keys that Load reads; the burn-in times, the checked frequencies and the logging
// values are not kept. %g keeps six significant digits.
void BurnInSettings::Save(const std::string& iniFile) const {
    platform::Profile p = platform::Profile::ForIniFile(iniFile);
    for (int i = 0; i < 3; ++i) {
        p.WriteString(kSection, platform::FormatC("CalUSetU%d", i + 1), platform::FormatC("%g", calVoltage[i]));
        p.WriteString(kSection, platform::FormatC("CalISetU%d", i + 1), platform::FormatC("%g", calCurrent[i]));
    }
    p.WriteString(kSection, "StaQWType", meterType);
    p.WriteString(kSection, "StaQWCom", meterPort);
    p.WriteInt(kSection, "DelaySec", delaySec);
}

std::optional<float> CalTable::Coefficient(int kind, int freq, int point) const {
    const Point& p = (kind == 0 ? voltage : current)[freq][point];
    // Written as !(source > 0) because a NaN reading would slip past source <= 0; it also keeps
    // zero out of the division.
    if (!p.measured || !(p.source > 0)) return std::nullopt;
    const float k = p.standard / p.source;
    // A tiny source reading can still push the quotient to infinity, and a NaN from the standard
    // meter gets this far.
    return std::isfinite(k) ? std::optional<float>(k) : std::nullopt;
}

std::array<float, 9> CalTable::Coefficients(int kind) const {
    std::array<float, 9> k{};
    // The index is f * 3 + i, so the third point (i = 2) at 200 Hz (f = 1) lands at 5. A point
    // without a ratio gets 1.0, which changes nothing when multiplied.
    for (int f = 0; f < 3; ++f)
        for (int i = 0; i < 3; ++i) k[static_cast<size_t>(f * 3 + i)] = Coefficient(kind, f, i).value_or(1.0f);
    return k;
}

// The library call reports success as 0, turned into true here. Its kind and x1 to x4 are dropped.
bool ReadStandardMeter(const std::string& port, const std::string& type, MeterReading& out) {
    int kind = 0;
    float x1 = 0, x2 = 0, x3 = 0, x4 = 0;
    return SupplyLib_GetPower(port, type, kind, out.U, out.I, out.P, out.PF, x1, x2, x3, x4, nullptr, 0) == 0;
}

void RunBurnIn(CRVZ1010MComm& link, const BurnInSettings& s, TermClock& clock, const std::atomic<bool>& stop,
               const std::function<void(std::string)>& status) {
    const int64_t start = clock.NowMs();
    const int64_t total = Ms(s.totalMin * 60.0f);
    status(Tr("PC_Remote 初始化...", "PC_Remote init..."));
    link.SetRemote(1);
    if (!link.Reset()) return;
    for (int n = 0;; ++n) {
        if (stop) break;
        // Tested only between cycles, so a run may overshoot: with 6 s on and 6 s off, a cycle
        // begun just before the 10 minutes still runs its full 12 s.
        if (clock.NowMs() - start >= total) return;  // ends after an off time: the output is off
        status("PC_Output_Start...");
        if (!link.StartOutput()) break;
        status(platform::FormatC("Delay... %d", n));
        if (WaitMs(clock, Ms(s.onSec), stop)) break;
        status("PC_Output_Stop...");
        if (!link.Reset()) break;
        status(platform::FormatC("Delay... %d", n));
        if (WaitMs(clock, Ms(s.offSec), stop)) break;
    }
    // Ended early: the output is switched off, as far as the source still answers.
    link.Reset();
}

void RunAutoCalibration(CRVZ1010MComm& link, const BurnInSettings& s, const TermLimits& limits, TermClock& clock,
                        const std::atomic<bool>& stop, CalTable& table,
                        const std::function<void(CalTable)>& changed) {
    const bool current = s.kind == 1;
    for (int f = 0; f < 3; ++f) {
        if (!s.frequencies[f]) continue;
        for (int i = 0; i < 3; ++i) {
            if (stop || !link.SetRemote(1)) {
                link.Reset();
                return;
            }
            link.Reset();
            // The calCurrent entries are set as voltages too: with the load connected, the voltage
            // determines the current that flows and is measured.
            const float volts = current ? s.calCurrent[i] : s.calVoltage[i];
            const float hertz = static_cast<float>(kCalFrequencies[f]);
            link.m_iSettingsM = 1;
            // Lower limit, upper limit and output all take the point's own value, so the limits
            // leave room for nothing else.
            link.m_fVoltageLow = link.m_fVoltageUpper = link.m_fOutputVoltage = volts;
            link.m_fFrequenceLow = link.m_fFrequenceUpper = link.m_fOutputFrequence = hertz;
            link.m_fAlarmPower = limits.powUpper;
            link.m_bCurrentEn = 0;
            // The point's place, not its voltage, picks the range: points 1 and 2 use range 0,
            // point 3 range 1. The alarm current must follow the range, by default 9.2 A or 4.6 A.
            link.m_iRangeU = i < 2 ? 0 : 1;
            link.m_fAlarmCurrent = limits.currUpper[link.m_iRangeU];
            MeterReading meter;
            // The order matters: parameters, then 'Z' unless m_bOtherModel is set, then the
            // output, then delaySec for it to settle before anything is read. The chain ends at
            // the first failure, and a stop during a wait counts as one.
            bool ok = !WaitMs(clock, 500, stop) && link.SetParamD() && (link.m_bOtherModel || link.SendZValue()) &&
                      !WaitMs(clock, 500, stop) && link.StartOutput() && !WaitMs(clock, s.delaySec * 1000LL, stop);
            // Read only while ok holds, so a stop or a link failure is not reported as a meter
            // fault.
            if (ok && !ReadStandardMeter(s.meterPort, s.meterType, meter)) {
                platform::ShowMessage(Tr("标准表通讯失败!", "Standard meter communication failed!"),
                                      platform::MsgButtons::Ok, platform::MsgIcon::Info);
                ok = false;
            }
            // The source is read right after the meter, so that the two values of a pair lie close
            // together in time.
            if (!ok || !link.ReadValues()) {
                link.Reset();
                return;
            }
            CalTable::Point& p = (current ? table.current : table.voltage)[f][i];
            p.measured = true;
            p.standard = current ? meter.I : meter.U;
            p.source = current ? link.m_fCurrent : link.m_fVoltage;
            changed(table);
        }
    }
}

}  // namespace rvzterm
