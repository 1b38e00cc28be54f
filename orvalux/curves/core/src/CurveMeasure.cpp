// The spectral point of the two curve tests on the engine.
#include <chrono>
#include <thread>

#include "Acquisition.h"
#include "AppGlobals.h"
#include "EngineGlobals.h"
#include "SpecDataList.h"
#include "SingleTest.h"
#include "SpecEngine.h"
#include "curves/CurveTests.h"
#include "platform/message.h"
#include "platform/textfile.h"

using platform::FormatC;

namespace {

constexpr uint32_t kRed = OrvaRGB(255, 0, 0);
const char* Lang(const char* zh, const char* en) { return g_bEnglish ? en : zh; }
void Red(const std::string& text) { PostStatusText(text, 1, kRed); }
void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Returns 0 so that a caller can report and leave in one statement. It holds the calling thread
// for at least a second.
int FailSpectrum() {
    Red(Lang("控制光谱仪失败!", "Fail[Spectrum]!"));
    BeepFor(750);
    Pause(1000);
    return 0;
}

// The integration time within the engine's limits; 0 (with its message) when outside.
int CheckTime(float t) {
    CSpecEngine& e = g_SpecEngine;
    if (t < e.m_fIntTimeMin || t > e.m_fIntTimeMax) {
        // Both language versions must take the same two numbers in the same order, as they share
        // the arguments.
        platform::ShowMessage(FormatC(Lang("积分时间设置错误,应在%.0fms-%.0fms间", "Integral time error,between %.0fms to %.0fms"),
                                      e.m_fIntTimeMin, e.m_fIntTimeMax));
        return 0;
    }
    return 1;
}

// A dark spectrum when the time or the sensitivity range changed since the last one.
int DarkIfNeeded(float t, int average, int& lastTime, int& lastBin) {
    CSpecEngine& e = g_SpecEngine;
    // Times are compared in whole milliseconds: 100.2 after 100.9 keeps the dark spectrum, 101.0
    // does not. The average is not compared.
    if (int(t) == lastTime && e.m_iBin == lastBin) return 1;
    Red(FormatC(Lang("正在采样系统暗电流[%.0fms]...", "Scan Get Dark[%.0fms]..."), t));
    if (!e.SampleDark(t, average)) return FailSpectrum();
    Pause(1000);
    // Stored only after success, so a failed dark scan is tried again at the next point.
    lastTime = int(t), lastBin = e.m_iBin;
    return 1;
}

// Reset, test information, the scan and its overflow check; 1 scanned.
int Scan(CSpecDataItem& item, float t, int average, const std::function<void()>& onOverflow) {
    CSpecEngine& e = g_SpecEngine;
    item.Reset();
    item.m_Data.LoadTestInfo();
    item.m_Data.m_iLamp = e.m_iLamp;
    item.m_Data.m_fDistance = e.m_fDistance;
    Red(FormatC(Lang("正在光谱扫描[%.0fms]...", "Scan Spectrum[%.0fms]..."), t));
    float peak = 0;
    if (!e.Measure(t, average, 0, &peak, 0, 0, 0)) return FailSpectrum();
    if (e.IsOverflow(0)) {
        Red(Lang("信号溢出,请减少积分时间,再重新测试...", "Ip Overflow,please retry..."));
        BeepFor(750);
        Pause(1000);
        // The scan is not repeated here. The callback only shortens the time kept for a later
        // point, and this point counts as failed.
        onOverflow();
        return 0;
    }
    return 1;
}

float Shorter(float t) {
    // Halves long times and takes a tenth off short ones: 200 gives 100, 100 gives 50, 50 gives
    // 45. The engine's minimum is the floor.
    t = t >= 100 ? t / 2 : t * 0.9f;
    return t < g_SpecEngine.m_fIntTimeMin ? g_SpecEngine.m_fIntTimeMin : t;
}

}  // namespace

int MeasureSweepPoint(CSpecDataItem& item, SweepMeasureState& s) {
    CSpecEngine& e = g_SpecEngine;
    if (!e.LoadSpectralCal()) return 0;
    ApplyFluxGroup(e);
    PostStatusText(Lang("自动积分...", "Auto Time..."), 1, kStatusMagenta);
    float t = 0;
    if (!e.AutoIntTime(&t, e.m_iAutoLimit, 0, s.lastIntTime)) {
        Red(Lang("光谱仪自动积分失败!", "Fail[Spectrum]!"));
        return 0;
    }
    // The time is brought within the minimum and the automatic limit before it is stored and
    // checked. CheckTime still matters, because it tests against m_fIntTimeMax, a separate value
    // from m_iAutoLimit.
    if (t <= e.m_fIntTimeMin) t = e.m_fIntTimeMin;
    if (t >= float(e.m_iAutoLimit)) t = float(e.m_iAutoLimit);
    // Stored before the scan, so that an overflow shortens the time just used and not the one of
    // the point before.
    s.lastIntTime = t;
    if (!CheckTime(t)) return 0;
    if (!DarkIfNeeded(t, s.avg, s.lastDarkTime, s.lastDarkBin)) return 0;
    if (!Scan(item, t, s.avg, [&] { s.lastIntTime = Shorter(s.lastIntTime); })) return 0;
    PostStatusText(Lang("正在计算...", "calculating..."), 0, 0);
    e.CalcSpectrum(1, &item.m_Data, 0);
    // No photometer head in the sweep: the value comes from the spectrum.
    item.m_Data.m_fPh = item.m_Data.m_fPhSpec;
    return 1;
}

int MeasureRunPoint(CSpecDataItem& item, RunMeasureState& s) {
    CSpecEngine& e = g_SpecEngine;
    if (!e.LoadSpectralCal()) return 0;
    ApplyFluxGroup(e);
    float t = s.intTime;
    if (s.autoTime) {
        PostStatusText(Lang("自动积分...", "Auto Time..."), 1, kStatusMagenta);
        if (!e.AutoIntTime(&t, e.m_iAutoLimit, 0, s.intTime)) {
            Red(Lang("光谱仪自动积分失败!", "Fail[Spectrum]!"));
            return 0;
        }
        if (t <= e.m_fIntTimeMin) t = e.m_fIntTimeMin;
        if (t >= float(e.m_iAutoLimit)) t = float(e.m_iAutoLimit);
        s.intTime = t;
        // Reported before the dark scan and the measurement, so the listener has the time even if
        // the point then fails.
        if (s.onIntTime) s.onIntTime(t);
    }
    if (!CheckTime(t)) return 0;
    if (!DarkIfNeeded(t, 1, s.lastDarkTime, s.lastDarkBin)) return 0;
    // With a fixed time the overflow shortens s.intTime as well, so later points use the shorter
    // time. onIntTime is not called for that change.
    if (!Scan(item, t, 1, [&] { s.intTime = Shorter(s.intTime); })) return 0;
    CSpecData& r = item.m_Data;
    // Set after Scan, because Scan resets the item first.
    r.m_bPhValid = 1;
    r.m_iPhType = e.m_iTestType;
    r.m_iBin = e.m_iBin;
    float ad = 0, value = 0;
    if (!e.SamplePhAutoRange(&ad, &value)) {
        Red(Lang("采样光度失败...", "Fail..."));
        Pause(100);
        return 0;
    }
    r.m_fPh = value;
    PostStatusText(Lang("正在计算...", "calculating..."), 0, 0);
    e.CalcSpectrum(1, &r, 0);
    // A reading of 1000 or less, or demo mode, replaces the sampled value by the spectrum's own.
    // This has to follow CalcSpectrum, which works on the same record.
    if (ad <= 1000 || g_bDemo) r.m_fPh = r.m_fPhSpec;
    return 1;
}
