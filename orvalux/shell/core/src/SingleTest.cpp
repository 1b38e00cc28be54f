/*
 * Carries out one complete measurement, from the lamp supply to the stored result. TestSingle
 * picks the normal road, which makes one result, or the multi-mode road, which makes one for each
 * range and mode. Both go through automatic integration, dark scan, spectral scan, calculation and
 * head readings, using the same helpers and passing one CSpecData along. Lamp control and
 * electrical readings belong to the normal road; m_fSourceU and m_fSourceI keep the source's
 * readings from the time the lamp burns until ReadElectrical. A return of 1 lets a series
 * continue, while m_outcome tells whether a result was stored.
 */
#include "SingleTest.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "Acquisition.h"
#include "AppGlobals.h"
#include "ColorStandard.h"
#include "EngineGlobals.h"
#include "GVKSupply.h"
#include "LedTempCtrl.h"
#include "MeasureRules.h"
#include "ReportSettings.h"
#include "ShellGlobals.h"
#include "SpecEngine.h"
#include "SupplySetup.h"
#include "Supplies.h"
#include "SupplyLib.h"
#include "gpibmeter/GpibMeter.h"
#include "platform/message.h"
#include "platform/profile.h"
#include "platform/textfile.h"

using platform::FormatC;

namespace {

class SystemClock : public MeasureClock {
public:
    int64_t NowMs() override {
        using namespace std::chrono;
        // The steady clock does not jump when the system time is set, so warm-up and timed waits
        // keep their length.
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
    void SleepMs(int ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

constexpr uint32_t kRed = OrvaRGB(255, 0, 0);

// A message box of the test; suppressed while a pipe request waits unless the
// box is one that always shows.
void Box(const std::string& zh, const std::string& en, bool evenForPipe = false,
         platform::MsgIcon icon = platform::MsgIcon::None) {
    if (g_bPipeRequest && !evenForPipe) return;
    platform::ShowMessage2(g_bEnglish, zh, en, platform::MsgButtons::Ok, icon);
}

}  // namespace

MeasureClock& MeasureClock::System() {
    static SystemClock clock;
    return clock;
}

FluxFactorHooks& FluxFactors() {
    static FluxFactorHooks hooks;
    return hooks;
}

void ApplyFluxGroup(CSpecEngine& e) {
    FluxFactorHooks& flux = FluxFactors();
    if (!g_bFluxGroup || g_iSeleCalFlux < 0 || !flux.groupCount || flux.groupCount() <= 0) return;
    // A selection past the end moves to the last group and is written back: 7 with five groups
    // becomes 4.
    g_iSeleCalFlux = std::min(g_iSeleCalFlux, flux.groupCount() - 1);
    // The factor table has three entries; types past the last share it.
    e.m_fFluxK[std::clamp(e.m_iTestType, 0, 2)] = flux.groupFactor(g_iSeleCalFlux);
}

CSingleTest::CSingleTest(CSpecEngine& engine, MeasureHost& host, MeasureClock& clock)
    : m_engine(engine), m_host(host), m_clock(clock) {}

void CSingleTest::Status(const std::string& zh, const std::string& en, int colour) {
    const std::string& text = g_bEnglish ? en : zh;
    if (colour == kStatusPlain)
        PostStatusText(text, 0, 0);
    else
        PostStatusText(text, 1, colour == kStatusRed ? kRed : kStatusMagenta);
}

void CSingleTest::Sleep(int ms) { m_clock.SleepMs(ms); }

int CSingleTest::Fail() {
    // Only a burning lamp needs switching off, and the quiet form takes no readings, so the
    // scratch record is simply dropped. The fixed return of 0 lets callers write return Fail().
    if (m_bLampOn) {
        // The failure's own line stays unless the lamp cannot be switched off.
        CSpecData scratch;
        if (!LampOff(scratch, true))
            Status("关灯失败,请检查电源设置...", "Lamp Off fail...", kStatusRed);
    }
    m_outcome = Failed;
    return 0;
}

int CSingleTest::TestSingle(MeasureSettings& s) {
    // Set up front, so the roads can return 0 early without touching the outcome.
    m_outcome = Failed;
    m_bLampOn = false;
    // Checked before any hardware is used, so a full document never lights the lamp.
    if (s.resultCount >= kMaxRunResults) {
        Box("测试数据已满，请新建一个文件!", "Data is full, please new a file!", true);
        return 0;
    }
    if (g_bDebug && g_bMultiModeCal) return MultiModeRoad(s);
    return NormalRoad(s);
}

int CSingleTest::CheckLimits(const MeasureSettings& s) {
    const CSpecEngine& e = m_engine;
    if (s.intTime < e.m_fIntTimeMin || s.intTime > e.m_fIntTimeMax) {
        Box(FormatC("积分时间设置错误,应在%.0fms-%.0fms间", e.m_fIntTimeMin, e.m_fIntTimeMax),
            FormatC("Integral time error,between %.0fms to %.0fms", e.m_fIntTimeMin, e.m_fIntTimeMax));
        return 0;
    }
    if (s.average < 1 || s.average > 50) {
        Box(FormatC("平均次数设置错误,应在%d-%d间", 1, 50), FormatC("Average number error,between %d to %d", 1, 50));
        return 0;
    }
    return 1;
}

// The time and average checks, then the dark scan when the time or the range
// changed; 0 (the close command enabled again) when either failed.
int CSingleTest::LimitsAndDark(const MeasureSettings& s) {
    if (!CheckLimits(s) || !DarkIfNeeded(s)) {
        m_host.DisableClose(false);
        return 0;
    }
    return 1;
}

// 1 when no dark scan was needed or it succeeded.
int CSingleTest::DarkIfNeeded(const MeasureSettings& s) {
    const CSpecEngine& e = m_engine;
    // The time is compared in whole milliseconds: after a dark scan at 100 ms, 100.7 needs no new
    // one but 101 does. A changed range counts only without triggering. BeginRecord updates the
    // remembered values, not this method, so a failed scan is tried again next time.
    const bool need = int(s.intTime) != m_nLastDarkTime || (e.m_iBin != m_nLastDarkBin && e.m_bTrig == 0);
    if (!need) return 1;
    Status(FormatC("正在采样系统暗电流[%.0fms]...", s.intTime), FormatC("Scan Get Dark[%.0fms]...", s.intTime),
           kStatusRed);
    if (!m_engine.SampleDark(s.intTime, s.average)) {
        Status("控制光谱仪失败!", "Fail[Spectrum]!", kStatusRed);
        m_host.Beep(750);
        Sleep(1000);
        return 0;
    }
    Sleep(200);
    return 1;
}

int CSingleTest::Scan(const MeasureSettings& s, float* peak, bool withTrigger) {
    CSpecEngine& e = m_engine;
    std::thread trigger;
    if (e.m_bTrig && e.m_iTrigMode == 0) {
        Status("等待触发信号...", "Waiting trigger signal...", kStatusRed);
        // The source meter is read while the triggered scan runs; its values
        // are read only after the scan.
        if (withTrigger && g_iSouType == kSupplyKeithley)
            trigger = std::thread([this] {
                // The pause gives Measure on the calling thread time to start before the source is
                // switched on.
                Sleep(100);
                K2420OutputOn(g_strSouComm, &m_fSourceU, &m_fSourceI);
            });
    } else {
        Status(FormatC("正在光谱扫描[%.0fms]...", s.intTime), FormatC("Scan Spectrum[%.0fms]...", s.intTime),
               kStatusRed);
    }
    // Without triggering the mode is 0; trigger mode 0, listed as Trig In in the parameter tree,
    // gives 1, and any other gives 2.
    const int mode = e.m_bTrig == 0 ? 0 : (e.m_iTrigMode == 0 ? 1 : 2);
    const int r = e.Measure(s.intTime, s.average, mode, peak, 0, 0, 1);
    // The join has to come before the return: destroying a joinable thread ends the program, and
    // the thread writes m_fSourceU and m_fSourceI, which are read later.
    if (trigger.joinable()) trigger.join();
    return r;
}

int CSingleTest::NormalRoad(MeasureSettings& s) {
    CSpecEngine& e = m_engine;
    // Loaded first, so a missing calibration ends the test before the lamp or the close command is
    // touched.
    if (!e.LoadSpectralCal()) return 0;
    CSpecData rec;
    rec.Reset();

    if (g_bAutoLamp) {
        // With the automatic lamp the dark scan has to happen here, while the lamp is still off.
        if (!LimitsAndDark(s)) return 0;
        Status("开灯,请等待...", "Lamp On...", kStatusLamp);
        if (!LampOn(rec)) {
            Status("开灯失败,请检查电源设置...", "Lamp On fail...", kStatusRed);
            return 0;
        }
        // From here until the lamp is switched off, an early end has to go through Fail, or the
        // lamp would keep burning.
        m_bLampOn = true;
        Status(FormatC("正在预热(%ds),请等待...", g_iPerTime), FormatC("Waiting(%ds)...", g_iPerTime), kStatusLamp);
        m_host.SetTimedWait(true);
        g_bStopTest = 0;
        // g_iPerTime is in seconds, so 10 waits for 10000 ms; the stop flag ends the wait early.
        const int64_t start = m_clock.NowMs();
        while (m_clock.NowMs() - start <= int64_t(g_iPerTime) * 1000 && !g_bStopTest) Sleep(1);
        // Saved before the flag is cleared, because the flag itself no longer tells how the wait
        // ended.
        const bool stopped = g_bStopTest != 0;
        m_host.SetTimedWait(false);
        g_bStopTest = 0;
        if (stopped) {
            Status("取消预热.", "Cancel preheat.", kStatusLamp);
            return Fail();
        }
    }

    ApplyFluxGroup(e);
    m_host.DisableClose(true);

    if (!AutoTime(s, false)) return Fail();
    // Without the automatic lamp the dark scan follows AutoTime, so it is taken with the time that
    // the scan will use.
    if (!g_bAutoLamp) {
        if (!LimitsAndDark(s)) return 0;
    }
    BeginRecord(rec, s);

    float peak = 0;
    if (!Scan(s, &peak, true)) {
        ScanFailed();
        return Fail();
    }
    if (g_bAutoLamp) {
        Status("关灯...", "Lamp Off...", kStatusLamp);
        // This also reads the electrical values for some supplies, so it has to run before
        // ReadElectrical, which only picks them up.
        if (!LampOff(rec, false)) {
            Status("关灯失败,请检查电源设置...", "Lamp Off fail...", kStatusRed);
            m_host.DisableClose(false);
            m_bLampOn = false;  // tried; the failure is reported
            return 0;
        }
        m_bLampOn = false;
    }

    if (e.IsOverflow(0)) {
        Overflowed(s);
        // An overflow ends the test without a result but returns 1, so CSeriesRun goes on with its
        // next test.
        m_outcome = NoResult;
        return 1;
    }

    Status("正在计算...", "calculating...", kStatusPlain);
    e.CalcSpectrum(1, &rec, 0);
    ReadFixtureTemperature(rec);

    // The selected PL factor takes the place of the self-absorption corrections below; the two are
    // never combined. Light and radiant values get the same factor, so their ratio stays as
    // calculated.
    if (g_bUsePLFlux) {
        const FluxFactorHooks& flux = FluxFactors();
        if (flux.plCount && g_iSelePLFlux >= 0 && g_iSelePLFlux < flux.plCount()) {
            const float k = flux.plFactor(g_iSelePLFlux);
            rec.m_fPhSpec *= k;
            rec.m_fRad *= k;
        }
    } else {
        // Correction mode 2 multiplies by one fixed factor, while mode 1 leaves the work to the
        // record and its correction data.
        if (e.m_fModeFluxK2 > 0 && e.m_SelfCorrect.m_iMode == 2) {
            rec.m_fPhSpec *= e.m_fModeFluxK2;
            rec.m_fRad *= e.m_fModeFluxK2;
        }
        if (e.m_SelfCorrect.m_iMode == 1) rec.ApplySelfAbsorption(e.m_SelfCorrect);
    }

    float ad = 0;
    // A plain return is enough here: the lamp is already off, and ReadHeadValues has posted its
    // status and enabled the close command.
    if (!ReadHeadValues(rec, ad)) return 0;
    ++m_nTestsDone;
    SetPhotometric(rec, ad, false);

    ReadElectrical(rec);
    rec.m_bCoolOn = e.m_bCoolOn ? 1 : 0;
    if (rec.m_fEnvT < 100) rec.m_strT = FormatC("%.1f", rec.m_fEnvT);

    // Counted on before use, so s.number is the last number given out: with "A009" set, this
    // result becomes "A010".
    s.number = NextSampleNumber(s.number, m_host.SampleNumberWrap());
    rec.m_strNumber = s.number;
    if (e.m_iLamp == 0) rec.ApplyPhotometerHead(m_host.ListType());
    rec.m_strCompany = g_strCompany;
    rec.m_strAddr = g_strAddr;

    ++s.resultCount;
    // The copy and the outcome are in place before Store, so LastResult and LastOutcome already
    // describe this test if the host asks during the call.
    m_last.Copy(rec);
    m_outcome = Stored;
    m_host.Store(rec, s, g_bContinuous == 0, true, true);
    return 1;
}

// Automatic integration (unless off or triggered): the time found, raised to
// the shortest time and limited to the automatic limit, becomes the test's.
// 0 when it failed (the close command enabled again, its status posted).
int CSingleTest::AutoTime(MeasureSettings& s, bool multiMode) {
    const CSpecEngine& e = m_engine;
    if (!s.autoTime || e.m_bTrig != 0) return 1;
    Status("自动积分...", "Auto Time...", kStatusLamp);
    float t = s.intTime;
    if (!m_engine.AutoIntTime(&t, e.m_iAutoLimit, 0, s.intTime)) {
        m_host.DisableClose(false);
        Status(multiMode ? "光谱仪自动积分失败!" : "自动积分失败!", "Fail[Spectrum]!", kStatusRed);
        return 0;
    }
    if (t < e.m_fIntTimeMin) {
        t = e.m_fIntTimeMin;
        if (!multiMode) Box("信号太强！", "Single is too strong!");
    }
    // With a limit of 5000, a found time of 8000 becomes 5000. The caller's settings are changed,
    // so the next test of a series starts its search from this time.
    s.intTime = std::min(t, float(e.m_iAutoLimit));
    m_host.SettingsChanged(s);
    return 1;
}

// The dark scan's time and range are remembered; the new result takes the
// test information defaults, the lamp mode and the distance.
void CSingleTest::BeginRecord(CSpecData& rec, const MeasureSettings& s) {
    // Cut to whole milliseconds in the same way as the comparison in DarkIfNeeded.
    m_nLastDarkTime = int(s.intTime);
    m_nLastDarkBin = m_engine.m_iBin;
    rec.LoadTestInfo();
    rec.m_iLamp = m_engine.m_iLamp;
    rec.m_fDistance = m_engine.m_fDistance;
}

void CSingleTest::ScanFailed() {
    // Cleans up the screen and the close command only; switching off the lamp is left to the
    // caller through Fail.
    Status("控制光谱仪失败!", "Fail[Spectrum]!", kStatusRed);
    m_host.Beep(750);
    Sleep(1000);
    m_host.DisableClose(false);
}

void CSingleTest::Overflowed(MeasureSettings& s) {
    Status("信号溢出,请减少积分时间,再重新测试...", "Ip Overflow,please retry...", kStatusRed);
    m_host.Beep(750);
    Sleep(1000);
    if (s.autoTime) {
        // Takes effect in the next test, as this one is already lost: 80 ms becomes 72, 400 ms
        // becomes 200, and the result never drops below the engine's minimum. With automatic
        // integration off, the chosen time stays untouched.
        s.intTime = ShortenAfterOverflow(s.intTime, m_engine.m_fIntTimeMin);
        m_host.SettingsChanged(s);
    }
    m_host.DisableClose(false);
}

// The photometer head's type, range and reading, and the ambient temperature;
// 0 when a reading failed (its status posted).
int CSingleTest::ReadHeadValues(CSpecData& rec, float& ad) {
    CSpecEngine& e = m_engine;
    rec.m_iLamp = e.m_iLamp;
    ad = 0;
    // Types 3 and 4 keep the type already in the record, because SetPhotometric calculates them in
    // its own way.
    if (e.m_iLamp == 0 && rec.m_iPhType != 3 && rec.m_iPhType != 4) {
        rec.m_iPhType = e.m_iTestType;
        rec.m_iBin = e.m_iBin;
        rec.m_bPhValid = e.m_iTestType == 0 ? 0 : 1;
        float value = 0;
        // When no reading is taken, ad stays 0, which makes SetPhotometric use the spectral value.
        if (e.m_iTestType != 0 && g_bFluxDetector) {
            if (!e.SamplePhAutoRange(&ad, &value)) {
                Status("采样光度失败...", "Fail...", kStatusRed);
                Sleep(100);
                m_host.DisableClose(false);
                return 0;
            }
            rec.m_fPh = value;
        }
    }
    if (e.m_iEdition >= 3) {
        if (g_bTmpDetector) {
            float temperature = 0;
            int tad = 0;
            if (!e.TestTemperature(2, 1, &temperature, &tad)) {
                Status("采样温度失败...", "Fail...", kStatusRed);
                Sleep(100);
                m_host.DisableClose(false);
                return 0;
            }
            rec.m_fEnvT = temperature;
            if (temperature < 100) rec.m_strT = FormatC("%.1f", temperature);
        } else {
            // A marker for no measurement: being above 100 it leaves m_strT unset here and prints
            // as dashes in the parameter tree.
            rec.m_fEnvT = 250.0f;
        }
    }
    return 1;
}

// The mode, the typical sample and the photometric value from the spectral
// one; on the multi-mode road the radiometric value follows the photometric.
void CSingleTest::SetPhotometric(CSpecData& rec, float ad, bool multiMode) {
    const CSpecEngine& e = m_engine;
    rec.m_iMode = e.m_iMode;
    // Entry 0 and indices past the end of the list leave the sample name as it is.
    if (e.m_iPar > 0 && e.m_iPar < int(g_ColorStandard.m_Muster.m_arType.size()))
        rec.m_strMuster = g_ColorStandard.m_Muster.m_arType[size_t(e.m_iPar)].m_strName;
    if (e.m_iLamp == 0) {
        rec.m_bPhValid = e.m_iTestType != 0 ? 1 : 0;
        // The head's reading counts only when its raw value is above 1000: at 800 the spectral
        // value replaces it, at 1500 it stays.
        if (ad <= 1000) rec.m_fPh = rec.m_fPhSpec;
        // Scales the radiometric value by the same ratio as the photometric one: 110 measured
        // against 100 spectral turns 2.0 into 2.2. The test for zero guards the division.
        if (multiMode && rec.m_fPhSpec != 0) rec.m_fRad = rec.m_fPh * rec.m_fRad / rec.m_fPhSpec;
    } else {
        rec.m_bPhValid = 1;
        rec.m_fPh = e.m_fPhoseK[std::clamp(e.m_iBin, 0, 2)] * rec.m_fPhSpec;
    }
    if (rec.m_iPhType == 3) {
        const float d = rec.m_fDistance;
        // Multiplies by the squared distance: at 2 m with a factor of 1, a value of 50 becomes
        // 200. This has to follow the steps above, since it builds on the m_fPh they leave.
        rec.m_fPh = d * d * e.m_fIntK * rec.m_fPh;
        rec.m_fRad = d * d * rec.m_fRad * e.m_fIntK;
    } else if (rec.m_iPhType == 4) {
        rec.m_fPh = rec.m_fPhSpec;
    }
}

// ---- the lamp supplies ------------------------------------------------------------------

int CSingleTest::LampOn(CSpecData& rec) {
    const std::string& port = g_strSouComm;
    // Success means the output is on. A branch that fails after its command may have got through
    // switches the output off itself, because m_bLampOn is not yet set and Fail would do nothing.
    switch (g_iSouType) {
        case kSupplyHlx:
            HlxOutputOff(port, 0);
            if (!HlxSetVI(port, g_iSetType, g_fSetVol, g_fSetCurr, 0)) return 0;
            if (!HlxOutputOn(port, 0)) {
                HlxOutputOff(port, 0);  // the command may have reached the source
                return 0;
            }
            return 1;
        case kSupplyZj:
            // Here 0 means success, unlike the other supplies' calls, and no separate switch-on
            // command follows.
            if (ZjSetVI(port, g_iSetType2, g_fSetVol2, g_fSetCurr2, 0) != 0) {
                ZjOutputOff(port, 0);
                return 0;
            }
            return 1;
        case kSupplyGvk:
            return GvkOn();
        case kSupplyKeithley: {
            if (!K2420Setup(port, g_iSetType2, g_fSetVol2, g_fSetCurr2)) return 0;
            float u = 0, i = 0;
            if (!K2420OutputOn(port, &u, &i)) {
                K2420OutputOff(port);  // the output went on before the reading failed
                return 0;
            }
            rec.m_fU = u;
            rec.m_fI = i;
            // Kept in the object as well, because ReadElectrical runs after the lamp is off and
            // takes its values from there.
            m_fSourceU = u;
            m_fSourceI = i;
            rec.m_fPF = 1.0f;
            rec.m_fP = u * i;
            return 1;
        }
        default:
            return 0;
    }
}

// `quiet`: the switch-off of a test that ends early; no reading is taken and
// no box is shown.
int CSingleTest::LampOff(CSpecData& rec, bool quiet) {
    const std::string& port = g_strSouComm;
    switch (g_iSouType) {
        case kSupplyHlx:
            return HlxOutputOff(port, 0) ? 1 : 0;
        case kSupplyZj: {
            // The meter has to be read while the output is still on. A failed reading sets the
            // source values to 0 and shows a box, but the lamp is switched off all the same.
            if (!quiet) {
                int kind = 1;
                float u = 0, i = 0, p = 0, pf = 0, x1 = 0, x2 = 0, x3 = 0, x4 = 0;
                if (SupplyLib_GetPower(g_strPowCom, g_strPowType, kind, u, i, p, pf, x1, x2, x3, x4, nullptr, 1) ==
                    1) {
                    m_fSourceU = m_fSourceI = 0;
                    Box("与功率计通讯失败!", "Powermeter Comm. Fail!", true);
                } else {
                    m_fSourceU = u;
                    m_fSourceI = i;
                    rec.m_fPF = 1.0f;
                    rec.m_fP = u * i;
                }
            }
            return ZjOutputOff(port, 0) ? 1 : 0;
        }
        case kSupplyGvk:
            return GvkOff(rec, quiet);
        case kSupplyKeithley:
            return K2420OutputOff(port) ? 1 : 0;
        default:
            return 0;
    }
}

int CSingleTest::GvkOn() {
    CRVZ1010MComm& g = g_GVKSupply;
    CRVZ1010MComm::s_bEnglish = g_bEnglish;
    g.m_strPort = g_strSouComm;
    if (!g.SetRemote(1)) return 0;
    g.m_iSettingsM = 1;  // channel 1
    g.m_fFrequenceLow = 40.0f;
    g.m_fFrequenceUpper = 450.0f;
    // This supply takes its frequency from the current setting, so the default of 50 lies inside
    // the limits of 40 to 450 set above.
    g.m_fOutputFrequence = g_fSetCurr;
    g.m_fVoltageLow = 0.0f;
    g.m_fVoltageUpper = 300.0f;
    g.m_fOutputVoltage = g_fSetVol;
    g.m_fAlarmCurrent = 4.6f;
    g.m_fAlarmPower = 1010.0f;
    g.m_bCurrentEn = 1;  // output flag
    g.m_iRangeU = g_iSetType;
    m_host.BeginWait();
    g.m_bDeviceError = 0;
    g.Reset();
    Sleep(200);
    // Failures below clear ok instead of returning, so EndWait always matches BeginWait.
    int ok = 1;
    if (!g.SetParamD()) {
        if (!g.HasDeviceError())
            Box("设置参数失败[PC_SetParameter]!", "Set parameters fail![PC_SetParameter]!", true);
        ok = 0;
    } else if (!g.StartOutput()) {
        if (!g.HasDeviceError())
            Box("开灯失败[PC_SetParameter]!", "Lamp Can't On fail![PC_SetParameter]!", true);
        g.Reset();  // the start may have reached the source
        ok = 0;
    }
    m_host.EndWait();
    return ok;
}

int CSingleTest::GvkOff(CSpecData& rec, bool quiet) {
    CRVZ1010MComm& g = g_GVKSupply;
    CRVZ1010MComm::s_bEnglish = g_bEnglish;
    g.m_strPort = g_strSouComm;
    m_host.BeginWait();
    const int remote = g.SetRemote(1);
    m_host.EndWait();
    if (!remote) return 0;
    // The values are read before Reset, which stops the output. A quiet switch-off skips this and
    // both one-second pauses.
    if (!quiet) {
        Sleep(1000);
        if (!g.ReadValues()) return 0;
        m_fSourceU = g.m_fVoltage;
        m_fSourceI = g.m_fCurrent;
        rec.m_fP = g.m_fPower;
        rec.m_fPF = g.m_fPF;
        Sleep(1000);
    }
    m_host.BeginWait();
    const int reset = g.Reset();
    m_host.EndWait();
    if (!reset) {
        if (!quiet) Box("复位控制失败[PC_Output_Stop]!", "Reset fail![PC_Output_Stop]!");
        return 0;
    }
    Sleep(200);
    // Remote control is given back last, since Reset needs it.
    g.SetRemote(0);
    return 1;
}

// ---- readings -----------------------------------------------------------------------

void CSingleTest::ReadFixtureTemperature(CSpecData& rec) {
    if (m_engine.m_bHaveLEDTMPCtrl != 1) return;
    Status("通讯LED夹具温度...", "Comm LED TMP...", kStatusPlain);
    CMX100LEDTMP* c = CMX100LEDTMP_Factory::GetInstance(g_iLEDTMPType);
    int ok = 0;
    float t = 0, second = 0;
    if (c) {
        c->Open(LEDTMPPortNumber(m_engine.m_strLEDTMPCom));
        ok = c->ReadTemp(&t, &second);
        // One more attempt after a failed reading. If that fails too, the test goes on and m_fLEDT
        // keeps the value it had.
        if (ok == 0) ok = c->ReadTemp(&t, &second);
    }
    if (ok == 1) {
        rec.m_fLEDT = t;
        PostStatusText("", 0, 0);
    } else {
        Status("通讯LED夹具温度失败!", "Comm LED TMP Fail!", kStatusRed);
        Sleep(1000);
    }
}

void CSingleTest::ReadElectrical(CSpecData& rec) {
    // True when the source itself supplied voltage and current during LampOn, LampOff or the
    // triggered scan; the power meter is then not asked.
    const bool sourceReads = g_bAutoLamp && (g_iSouType == kSupplyZj || g_iSouType == kSupplyGvk ||
                                             g_iSouType == kSupplyKeithley);
    if (g_bHavePower) {
        if (g_bManualPower) {
            platform::Profile profile = OpenAppProfile();
            const char* section = "INPUT POWER";
            // The last entries serve as the proposal for the next test. On first use that is 5 V,
            // 0.02 A and 0.1 W, which matches a power factor of 1.
            float i = float(profile.GetFloat(section, "I", 0.02));
            float u = float(profile.GetFloat(section, "U", 5));
            float p = float(profile.GetFloat(section, "P", 0.1));
            float pf = float(profile.GetFloat(section, "PF", 1.0));
            m_host.AskElectrical(u, i, p, pf);
            profile.WriteFloat(section, "I", i, "%f");
            profile.WriteFloat(section, "U", u, "%f");
            profile.WriteFloat(section, "P", p, "%f");
            profile.WriteFloat(section, "PF", pf, "%f");
            rec.m_fI = i;
            rec.m_fU = u;
            rec.m_fP = p;
            rec.m_fPF = pf;
        } else if (!sourceReads) {
            float u = 0, i = 0, p = 0, pf = 0;
            int ok = 0;
            if (g_strPowType == gpibmeter::kPowerMeterType) {
                ok = gpibmeter::ReadGpibMeter(g_strPowType, &u, &i, &p);
                // The power factor is real power over apparent power: 220 V, 0.05 A and 5.5 W give
                // 5.5 / 11 = 0.5. With no voltage or no current it is 0 instead of a division by
                // zero.
                pf = (u == 0 || i == 0) ? 0.0f : p / (u * i);
            } else if (g_strPowType == gpibmeter::kSourceMeterType) {
                ok = gpibmeter::ReadGpibMeter(g_strPowType, &u, &i, &p);
                p = u * i;
                pf = 1.0f;
            } else {
                int kind = 1;
                float x1 = 0, x2 = 0, x3 = 0, x4 = 0;
                ok = SupplyLib_GetPower(g_strPowCom, g_strPowType, kind, u, i, p, pf, x1, x2, x3, x4, nullptr, 1) == 0;
            }
            if (!ok) {
                Status("采样电参数失败...", "Fail...", kStatusRed);
                m_host.DisableClose(false);
                // A failed reading does not fail the test; the result is stored with zeros.
                u = i = p = pf = 0;
            }
            rec.m_fU = u;
            rec.m_fI = i;
            rec.m_fP = p;
            rec.m_fPF = pf;
        }
    }
    if (sourceReads) {
        rec.m_bElecValid = 1;
        // Comes after the block above on purpose: the source's voltage and current win over values
        // entered by hand.
        rec.m_fU = m_fSourceU;
        rec.m_fI = m_fSourceI;
        // Voltage times current is the power only at a power factor of 1, so the GVK supply, whose
        // own power and factor are read in GvkOff, is left out.
        if (g_iSouType != kSupplyGvk) {
            rec.m_fPF = 1.0f;
            rec.m_fP = m_fSourceU * m_fSourceI;
        }
    } else {
        rec.m_bElecValid = g_bHavePower;
    }
}

// ---- the multi-mode road --------------------------------------------------------------

int CSingleTest::MultiModeRoad(MeasureSettings& s) {
    CSpecEngine& e = m_engine;
    int stored = 0;
    const auto end = [&](int r) {
        // Results are stored without marking the document, so every exit goes through here and
        // marks it once, even when a later pass fails.
        if (stored > 0) m_host.MarkModified();
        return r;
    };
    // With m_iBinMode 3 there are six passes: ranges 0, 1, 2 in mode 0, then 0, 1, 2 again in mode
    // 1.
    const int passes = 2 * e.m_iBinMode;
    for (int i = 0; i < passes; ++i) {
        e.m_iBin = i % e.m_iBinMode;
        e.m_iMode = i < e.m_iBinMode ? 0 : 1;
        if (!e.LoadSpectralCal()) return end(0);
        CSpecData rec;
        rec.Reset();
        m_host.DisableClose(true);
        if (!AutoTime(s, true)) return end(0);
        if (!LimitsAndDark(s)) return end(0);
        BeginRecord(rec, s);
        float peak = 0;
        if (!Scan(s, &peak, false)) {
            ScanFailed();
            return end(0);
        }
        if (e.IsOverflow(0)) {
            Overflowed(s);
            // An overflow ends the remaining passes, but results already stored still count as the
            // outcome.
            m_outcome = stored ? Stored : NoResult;
            return end(1);
        }
        Status("正在计算...", "calculating...", kStatusPlain);
        e.CalcSpectrum(1, &rec, 0);
        ReadFixtureTemperature(rec);
        float ad = 0;
        if (!ReadHeadValues(rec, ad)) return end(0);
        ++m_nTestsDone;
        SetPhotometric(rec, ad, true);
        // Set for every lamp mode here, because ReadHeadValues fills the range only for lamp mode
        // 0 and some head types.
        rec.m_iBin = e.m_iBin;
        rec.m_bCoolOn = e.m_bCoolOn ? 1 : 0;
        rec.m_bElecValid = 0;
        // This road numbers the result first and counts on afterwards.
        rec.m_strNumber = s.number;
        s.number = NextSampleNumber(s.number, m_host.SampleNumberWrap());
        // Checked again in each pass, since one run adds several results and may reach the limit
        // halfway.
        if (s.resultCount >= kMaxRunResults) {
            Box("测试数据已满，请新建一个文件!", "Data is full, please new a file!", true);
            return end(0);
        }
        ++s.resultCount;
        m_last.Copy(rec);
        m_host.Store(rec, s, false, false, false);
        ++stored;
        m_outcome = Stored;
    }
    return end(1);
}

// ---- the lamp-stabilisation reading ----------------------------------------------------

int LampPhotoRead(CSpecEngine& e, float t, float* value) {
    // With a flux detector the head is read directly and no spectrum is scanned. Otherwise the
    // light value is calculated from a single scan of length t, and value is written only when
    // that scan succeeds without overflow.
    if (g_bFluxDetector) {
        float ad = 0;
        return e.SamplePhAutoRange(&ad, value);
    }
    CSpecData temp;
    temp.Reset();
    // For this spectrometer type the dark scan is renewed only when t differs from the last dark
    // time, so repeated readings with the same t skip it.
    if (e.m_fDarkTime != t && e.m_strSpecType == "ORVA2000_V1_USB") e.SampleDark(t, 1);
    float peak = 0;
    if (!e.Measure(t, 1, 0, &peak, 0, 0, 1)) {
        platform::ShowMessage2(g_bEnglish, "采样失败!", "Sample fail!", platform::MsgButtons::Ok,
                               platform::MsgIcon::Error);
        return 0;
    }
    if (e.IsOverflow(0)) {
        platform::ShowMessage2(g_bEnglish, "信号溢出!", "Signal is overflow!", platform::MsgButtons::Ok,
                               platform::MsgIcon::Error);
        return 0;
    }
    e.CalcSpectrum(1, &temp, 1);
    *value = temp.m_fPhSpec;
    return 1;
}
