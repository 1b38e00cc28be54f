// The spectrometer wrappers and the engine operations that choose between them.
#include "SpecDevices.h"

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "AppGlobals.h"
#include "SerialSpectrometer.h"
#include "SpecEngine.h"
#include "platform/message.h"
#include "platform/textfile.h"

#if __has_include("OrvaBus.h")
#include "OrvaBus.h"
// Defined only when the bus header is found. DefaultOrvaBus fills its table under this macro, so
// the program still builds on a machine without the vendor header.
#define ORVA_HAVE_ORVABUS 1
#endif

std::string g_strDriverVer;
// Range of the latest photometer read. SamplePhAutoRange starts from it when no fixed range is
// asked for.
int g_iPhRange = 0;
int g_iPhRangeLast = 0;
// Filter position last reached by SeleColor, or -1 when it is unknown, as after homing. A matching
// value lets SeleColor skip the move.
int g_iOrvaFilter = -1;

// ---- seams ----------------------------------------------------------------------

OrvaBusApi DefaultOrvaBus() {
    OrvaBusApi api;
#ifdef ORVA_HAVE_ORVABUS
    api.GetType = &ORVA_GetType;
    api.TestTMP = &ORVA_TestTMP;
    api.SN_Read = &ORVA_SN_Read;
    api.SN_Write = &ORVA_SN_Write;
    api.SetCool = &ORVA_SetCool;
    api.Sample = &ORVA_Sample;
    api.SeleColor = &ORVA_SeleColor;
    api.SamplePH = &ORVA_SamplePH;
    api.GetDriverVer = &ORVA_GetDriverVer;
    api.GetCommMode = &ORVA_GetCommMode;
    api.SetCommBaud = &ORVA_SetCommBaud;
#endif
    return api;
}

// One shared table, built on first use and returned by reference, so a caller can replace entries.
// The head methods fetch it on each call and test the pointer they need before using it.
OrvaBusApi& OrvaBus() {
    static OrvaBusApi api = DefaultOrvaBus();
    return api;
}

namespace {
// Keeping the hook inside a function means it is constructed on first use, whatever the order of
// static initialisation.
SleepFunction& SleepHook() {
    static SleepFunction f;
    return f;
}

// A missing library or a missing symbol both leave the pointer null, so callers need only test the
// pointer itself.
template <class F>
void Bind(void* lib, const char* name, F& fn) {
    fn = lib ? reinterpret_cast<F>(dlsym(lib, name)) : nullptr;
}

void Status(const std::string& text) { PostStatusText(text, 1, kStatusMagenta); }

}  // namespace

void SetDeviceSleep(SleepFunction sleep) { SleepHook() = std::move(sleep); }

// An installed hook replaces the real wait and receives every value, zero and negative included.
// Without a hook, only positive times sleep.
void DeviceSleep(int ms) {
    if (SleepHook()) {
        SleepHook()(ms);
        return;
    }
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void* LoadVendorLibrary(const char* name) {
    // The program's own directory is tried before the loader's search path. The name is appended
    // directly, so g_strAppPath must end with a separator. RTLD_NOW makes an unresolved symbol
    // fail here rather than at its first call.
    void* h = dlopen((g_strAppPath + name).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) h = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    return h;
}

// ---- CFastSpecV2 ------------------------------------------------------------------

CFastSpecV2::~CFastSpecV2() = default;  // the library keeps its device until the program ends

int CFastSpecV2::Open(int* pixels, int* fullScale) {
    *pixels = 2048;
    *fullScale = 65536;
    // Loading happens once. After a failed load the handle is still null, so a later Open tries
    // again.
    if (!m_hLib) {
        m_hLib = LoadVendorLibrary("libAS161.so");
        Bind(m_hLib, "AS161_Init", m_api.Init);
        Bind(m_hLib, "AS161_Close", m_api.Close);
        Bind(m_hLib, "AS161_GetNumPixels", m_api.GetNumPixels);
        Bind(m_hLib, "AS161_GetFirmware", m_api.GetFirmware);
        Bind(m_hLib, "AS161_GetDllVersion", m_api.GetDllVersion);
        Bind(m_hLib, "AS161_Measure", m_api.Measure);
        Bind(m_hLib, "AS161_PollScan", m_api.PollScan);
        Bind(m_hLib, "AS161_GetScopeData", m_api.GetScopeData);
        Bind(m_hLib, "AS161_SetTrigger", m_api.SetTrigger);
    }
    // An unbound Init counts as -1 and takes the same failure path as a device that does not
    // answer.
    const int init = m_api.Init ? m_api.Init(0, 0) : -1;
    if (init < 0) {
        if (m_api.Close) m_api.Close();
        platform::ShowMessage2(g_bEnglish,
                               "未连接VRN3000快速光谱仪\n或未安装VRN300的USB驱动程序文件!\n\n"
                               "如果要使用该设备,请安装后,重新启动软件!",
                               "No spectrometer found. Please verify the the\ninterface cable and power supply are "
                               "attached.\n",
                               platform::MsgButtons::Ok, platform::MsgIcon::Error);
        return 0;
    }
    int count = 0;
    // The call must succeed for Open to succeed, but the count itself is not passed on: the caller
    // gets the fixed 2048 pixels.
    if (!m_api.GetNumPixels || m_api.GetNumPixels(0, &count) != 0) return 0;
    char text[256] = {};
    if (m_api.GetFirmware) m_api.GetFirmware(text, sizeof text);
    if (m_api.GetDllVersion) m_api.GetDllVersion(text, sizeof text);
    return 1;
}

int CFastSpecV2::SetTrigger(int on) { return m_api.SetTrigger ? m_api.SetTrigger(on) : -1; }

int CFastSpecV2::IsScanReady() { return m_api.PollScan && m_api.PollScan() > 0; }

// The library delivers doubles into a local buffer of kMaxPix. Exactly 2048 values are then
// copied, with negatives raised to 0, so data must hold at least 2048 floats. On failure data is
// left untouched.
int CFastSpecV2::ReadScope(float* data) {
    if (!m_api.GetScopeData) return 0;
    std::vector<double> scan(kMaxPix, 0.0);
    if (m_api.GetScopeData(scan.data()) < 0) return 0;
    for (int i = 0; i < 2048; ++i) data[i] = scan[size_t(i)] < 0 ? 0.0f : float(scan[size_t(i)]);
    return 1;
}

// Drops the fraction of the time. This device reports no saturation, so the caller's flag keeps
// its value.
int CFastSpecV2::Sample(const SampleRequest& r, float* data, int*) {
    return Sample(int(r.time), r.average, data, r.trigger);
}

int CFastSpecV2::Sample(int time, int average, float* data, int trigger) {
    if (!m_api.Measure) return 0;
    // Only the value 1 arms the trigger. It is switched off again after the scan whether or not
    // the sample succeeded, so the next free-running scan does not wait for a pulse.
    const bool triggered = trigger == 1;
    if (triggered) SetTrigger(1);
    int result = 0;
    if (m_api.Measure(time, average, 0) == 0) {
        // Poll every millisecond; a scan that never comes fails the sample.
        const long long limit = (long long)std::max(time, 0) * std::max(average, 1) + m_iScanTimeoutMs;
        bool ready = false;
        // The loop counts sleeps, not clock time. With time 100 and average 5 it allows 500 plus
        // m_iScanTimeoutMs sleeps of 1 ms, and polls once more than it sleeps within that limit.
        for (long long waited = 0; waited <= limit; ++waited) {
            if (IsScanReady()) {
                ready = true;
                break;
            }
            DeviceSleep(1);
        }
        result = ready && ReadScope(data) ? 1 : 0;
    }
    if (triggered) SetTrigger(0);
    return result;
}

// ---- CFastSpecV3 ------------------------------------------------------------------

CFastSpecV3::~CFastSpecV3() = default;

// Succeeds only when all three entry points are bound. Sample calls it too, so the USB path works
// even if Open has not loaded the library, and a loaded library is not loaded twice.
int CFastSpecV3::LoadUsbLibrary() {
    if (!m_hLib) {
        m_hLib = LoadVendorLibrary("libbwtekusb.so");
        Bind(m_hLib, "bwtekTestUSB", m_api.TestUSB);
        Bind(m_hLib, "bwtekSetTimeUSB", m_api.SetTimeUSB);
        Bind(m_hLib, "bwtekDataReadUSB", m_api.DataReadUSB);
    }
    return m_api.TestUSB && m_api.SetTimeUSB && m_api.DataReadUSB;
}

int CFastSpecV3::Open(int* pixels, int* fullScale) {
    *pixels = 2048;
    *fullScale = 65536;
    if (m_bUSB) {
        if (!LoadUsbLibrary()) return 0;
        int param = 20;
        return m_api.TestUSB(0, 2048, 1, 0, &param) < 0 ? 0 : 1;
    }
    // The serial link is held by the shared g_SerialSpec. Any result other than 1 is reported as
    // failure.
    return g_SerialSpec.Open(m_strCom, 115200) == 1 ? 1 : 0;
}

int CFastSpecV3::Sample(const SampleRequest& r, float* data, int*) {
    return Sample(int(r.time), r.average, data, r.trigger);
}

int CFastSpecV3::Sample(int time, int average, float* data, int trigger) {
    // The serial path hands averaging to g_SerialSpec and passes no trigger. The checks below
    // apply to USB only.
    if (!m_bUSB) return g_SerialSpec.Sample(time, average, data);
    // The library's reads are held for averaging: more than it can hold is refused.
    if (average < 1 || average > kMaxAverage) return 0;
    if (!LoadUsbLibrary()) return 0;
    // The library returns the time it set. A different value means the exposure would not match
    // the request, so the sample fails.
    if (m_api.SetTimeUSB(time, 0) != time) return 0;
    // Sums are kept in double so that adding many 16-bit readings loses nothing before the
    // division. Readings of 100 and 101 average to 100.5.
    std::vector<double> sum(2048, 0.0);
    std::vector<unsigned short> buf(2048);
    for (int a = 0; a < average; ++a) {
        // A short read ends the sample before anything is written to data, so a failed call never
        // leaves a partial average there.
        if (m_api.DataReadUSB(trigger, buf.data(), trigger ? 1 : 0) != 2048) return 0;
        for (int i = 0; i < 2048; ++i) sum[size_t(i)] += buf[size_t(i)];
    }
    for (int i = 0; i < 2048; ++i) data[i] = float(sum[size_t(i)] / average);
    return 1;
}

// ---- COrvaHead -------------------------------------------------------------------

COrvaHead::COrvaHead(CSpecEngine* engine) : m_pEngine(engine) { g_iOrvaFilter = -1; }

int COrvaHead::LightFilter() const { return m_pEngine->LightFilter(); }

// The pixel count and full scale are passed in as well as out: without a GetType entry the
// caller's values stand, apart from the clamp on the pixel count.
int COrvaHead::Open(int* pixels, int* fullScale) {
    const OrvaBusApi& bus = OrvaBus();
    if (bus.GetType) bus.GetType(fullScale, pixels, g_bEnglish);
    // The driver version is asked for only in communication mode 0. A failed query keeps the
    // earlier text.
    if (g_iCommMode == 0 && bus.GetDriverVer) {
        char ver[256] = {};
        if (bus.GetDriverVer(ver, sizeof ver)) g_strDriverVer = ver;
    }
    *pixels = std::clamp(*pixels, 1, kMaxPix);  // arrays hold kMaxPix pixels
    // SampleColor takes its pixel count from this member, so it must be set before the first
    // measurement.
    m_nPixNum = *pixels;
    // Homing comes first and, when it succeeds, marks the position unknown. The next call
    // therefore really moves the wheel to the configured filter instead of trusting a remembered
    // position.
    SeleColor(1, 1);
    SeleColor(LightFilter(), 0);
    return 1;
}

// Turns the number of sensitivity levels and the chosen level into an index for Sample, or -1 if
// the pair is invalid. Three levels with level 1 give kIndex[2][1], which is 1; two levels with
// level 2 give -1.
int COrvaHead::SensitivityIndex(int binMode, int bin) {
    // A head with one sensitivity level measures at it whatever level is set.
    static const int kIndex[4][4] = {{3, -1, -1, -1}, {3, 1, -1, -1}, {3, 1, 0, -1}, {3, 2, 1, 0}};
    if (binMode < 1 || binMode > 4) return -1;
    if (binMode == 1) return 3;
    if (bin < 0 || bin >= binMode) return -1;
    return kIndex[binMode - 1][bin];
}

int COrvaHead::Sample(const SampleRequest& r, float* data, int* saturated) {
    const CSpecEngine& e = *m_pEngine;
    const int index = SensitivityIndex(e.m_iBinMode, e.m_iBin);
    if (index < 0) return 0;
    return SampleColor(e.m_iCCDMode, e.m_iMode, index, r.time, r.average, data, r.trigger, saturated, r.multiFilter);
}

int COrvaHead::Sample(int ccdMode, int mode, int sensIndex, float time, float* data, int trigger, int* saturated) {
    (void)mode;
    // Maps the sensitivity index to the bus's own mode number: index 0 becomes 3 and index 3
    // becomes 2.
    static const int kHeadMode[4] = {3, 1, 0, 2};
    if (sensIndex < 0 || sensIndex > 3) return 0;
    const OrvaBusApi& bus = OrvaBus();
    if (!bus.Sample) return 0;
    return bus.Sample(trigger, ccdMode == 64 ? 0 : 1, kHeadMode[sensIndex], int(time), data, saturated);
}

// Adds scans into sum without clearing it, so the caller must zero it first; n must not exceed
// kMaxPix. A failed scan returns 0 and leaves a partial sum.
int COrvaHead::ScanInto(int ccdMode, int mode, int sensIndex, float time, int average, int trigger, int* saturated,
                        float* sum, int n, int scanNo, bool progress) {
    (void)scanNo;
    std::vector<float> scan(kMaxPix, 0.0f);
    for (int a = 0; a < average; ++a) {
        if (progress && trigger == 0) {
            if (average <= 1)
                Status(g_bEnglish ? std::string("Testing ...")
                                  : platform::FormatC("正在快速测试 [%.0fms]...", time));
            else
                Status(g_bEnglish ? platform::FormatC("Testing %d...", a + 1)
                                  : platform::FormatC("正在快速测试 %d[%.0fms]...", a + 1, time));
        }
        int sat = 0;
        if (!Sample(ccdMode, mode, sensIndex, time, scan.data(), trigger, &sat)) return 0;
        // The flag is raised but never lowered here, so one saturated scan marks the whole
        // average. The caller clears it beforehand.
        if (sat) *saturated = 1;
        for (int i = 0; i < n; ++i) sum[i] += scan[size_t(i)];
    }
    return 1;
}

// Measures in one of three ways: once through the filter already in place, once per broad
// wavelength segment, or once per colour segment in the precise scan. Each segment gets its own
// full-width scan, of which only its pixel range is kept.
int COrvaHead::SampleColor(int ccdMode, int mode, int sensIndex, float time, int average, float* data, int trigger,
                           int* saturated, int multiFilter) {
    const int n = std::clamp(m_nPixNum, 0, kMaxPix);
    // Cleared first so that pixels outside every measured segment read 0 rather than old data.
    std::fill(data, data + n, 0.0f);
    if (average < 1) average = 1;
    CSpecEngine& e = *m_pEngine;
    std::vector<float> sum(size_t(n) + 1, 0.0f);
    // Every return below goes through here so that the progress text is removed on failure as
    // well.
    auto finish = [&](int r) {
        Status("");
        return r;
    };
    // Both ends are inclusive and are clipped to the array; a range with first above last writes
    // nothing. A sum of 3000 over 3 scans is stored as 1000.
    auto writeRange = [&](int first, int last) {
        first = std::max(first, 0);
        last = std::min(last, n - 1);
        for (int i = first; i <= last; ++i) data[i] = sum[size_t(i)] / average;
    };

    if (!multiFilter) {
        if (!ScanInto(ccdMode, mode, sensIndex, time, average, trigger, saturated, sum.data(), n, 0, false))
            return finish(0);
        writeRange(0, n - 1);
        return finish(1);
    }

    if (mode != 1 || trigger) {
        // An inclusive pixel range and the filter position it is measured behind.
        struct Seg {
            int pos, first, last;
        };
        std::vector<Seg> segs;
        const int b380 = e.FirstPixelAt(380.0);
        const int b780 = e.FirstPixelAt(780.0);
        // The engine's m_fWL2 picks the segment layout, while g_fWL1 and g_fWL2 decide which
        // segments are needed. With b380 = 100, b780 = 900 and n = 1000, a full range gives pixels
        // 0-100, 101-900 and 901-999, without gap or overlap.
        if (e.m_fWL2 > 800.0f) {
            int prevEnd = -1;
            if (g_fWL1 < 380.0f) {
                segs.push_back({1, 0, b380});
                prevEnd = b380;
            }
            if (g_fWL2 > 380.0f && g_fWL1 < 780.0f) {
                segs.push_back({e.m_bBATT ? e.m_iIATT + 2 : 2, prevEnd + 1, b780});
            }
            if (g_fWL2 > 780.0f) {
                const int pos = (e.m_fWL2 == 1200.0f && e.m_bBATT) ? e.m_iIATT + 2 : 7;
                // If this is the only segment it starts at pixel 0, so the pixels below 780 are
                // filled too.
                segs.push_back({pos, segs.empty() ? 0 : b780 + 1, n - 1});
            }
        } else if (e.m_fWL2 == 800.0f && e.m_fWL1 < 380.0f) {
            int prevEnd = -1;
            if (g_fWL1 < 380.0f) {
                segs.push_back({1, 0, b380});
                prevEnd = b380;
            }
            if (g_fWL2 > 380.0f) segs.push_back({2, prevEnd + 1, n - 1});
        } else {
            segs.push_back({LightFilter(), 0, n - 1});
        }
        for (const Seg& s : segs) {
            if (!SeleColor(s.pos, 0)) return finish(0);
            // The sum is shared by all segments and must be emptied, or the previous filter's
            // light would be added to this one.
            std::fill(sum.begin(), sum.end(), 0.0f);
            if (!ScanInto(ccdMode, mode, sensIndex, time, average, trigger, saturated, sum.data(), n, 0, true))
                return finish(0);
            writeRange(s.first, s.last);
        }
        return finish(1);
    }

    // Precise scan: every segment of CAL\Color.dat behind its own filter.
    if (!SeleColor(0, 1)) return finish(0);
    // Clamped because the count indexes the fixed colour arrays.
    const int segments = std::clamp(e.m_nModeColor2, 0, kMaxColor);
    for (int i = 0; i < segments; ++i) {
        if (!SeleColor(e.m_iModeColor2[i], 0)) return finish(0);
        Status(g_bEnglish ? platform::FormatC("Testing Color%d...", i + 1)
                          : platform::FormatC("正在精确测试 Color%d...", i + 1));
        std::fill(sum.begin(), sum.end(), 0.0f);
        if (!ScanInto(ccdMode, mode, sensIndex, time, average, 0, saturated, sum.data(), n, 0, false))
            return finish(0);
        writeRange(e.m_HeadSeg.m_iSegStart[i], e.m_HeadSeg.m_iSegEnd[i]);
    }
    // Leaves the configured filter in place for later measurements. If this move fails the result
    // is 0, although data is already filled.
    if (!SeleColor(LightFilter(), 0)) return finish(0);
    return finish(1);
}

// Moves the filter wheel, or homes it when home is nonzero. Homing always reaches the bus; a plain
// move to the remembered position returns 1 at once, without any wait.
int COrvaHead::SeleColor(int position, int home) {
    if (position == g_iOrvaFilter && home == 0) return 1;
    const OrvaBusApi& bus = OrvaBus();
    if (!bus.SeleColor) return 0;
    int r = 0;
    if (home == 0) {
        // Positions 0 and 1 are approached by homing first and then moving; other positions are
        // moved to directly.
        if (position == 0 || position == 1) {
            m_bHomedFilter = 1;
            bus.SeleColor(position, 1);
        } else {
            m_bHomedFilter = 0;
        }
        r = bus.SeleColor(position, 0);
        if (m_iMovePauseMs > 0) DeviceSleep(m_iMovePauseMs);
    } else {
        r = bus.SeleColor(position, 1);
    }
    // Gives the wheel time to settle before a scan, in addition to any pause set in
    // m_iMovePauseMs.
    DeviceSleep(200);
    if (r) g_iOrvaFilter = home ? -1 : position;
    return r;
}

int COrvaHead::SamplePH(int range, float* value) {
    const OrvaBusApi& bus = OrvaBus();
    return bus.SamplePH ? bus.SamplePH(range, value, 0) : 0;
}

int COrvaHead::TestTemperature(int sensorType, int count, float* temperature, int* ad) {
    const OrvaBusApi& bus = OrvaBus();
    if (!bus.TestTMP) return 0;
    const int code = sensorType >= 0 && sensorType <= 3 ? sensorType + 1 : 4;
    float t = 0;
    // This sensor is read twice and both results are overwritten by the third read below, so only
    // the last one counts.
    if (sensorType == 3) {
        bus.TestTMP(code, count, &t, ad);
        bus.TestTMP(code, count, &t, ad);
    }
    // The temperature the bus returns in t is not used; the caller's value is worked out from the
    // raw ad reading.
    const int r = bus.TestTMP(code, count, &t, ad);
    *temperature = ConvertTemperature(sensorType + 1, *ad);
    return r;
}

// Piecewise linear lookup for x values that steadily rise or fall. Outside the table it extends
// the nearest end segment instead of clamping: x {10, 20} with y {0, 1} gives 1.5 at 25.
double InterpolateD(const double x[], const double y[], int n, double x0) {
    if (n <= 0) return 0.0;
    if (n == 1) return y[0];
    const bool descending = x[0] > x[1];
    int i = n - 1;
    for (int k = 1; k < n; ++k)
        if (descending ? x0 >= x[k] : x0 <= x[k]) {
            i = k;
            break;
        }
    const double dx = x[i] - x[i - 1];
    if (dx == 0.0) return y[i - 1];
    return y[i - 1] + (x0 - x[i - 1]) / dx * (y[i] - y[i - 1]);
}

float COrvaHead::ConvertTemperature(int code, int ad) {
    const CSpecEngine& e = *m_pEngine;
    constexpr int kN = 1500;
    // The tables are per thread to avoid allocating on each call. Both table cases overwrite the
    // same buffers, so each refills them before its lookup.
    static thread_local std::vector<double> T(kN), R(kN);
    switch (code) {
    case 1: {
        const bool nir = e.m_fWL1 == 800.0f && e.m_fWL2 == 1650.0f;
        const double B = nir ? 3200.0 : 3450.0, R25 = nir ? 5.0 : 10.0;
        // Thermistor table from -20.0 to 129.9 degrees in 0.1 steps, using the B equation. Entry
        // 450 is 25.0 degrees and gets R25 exactly. Resistance falls as temperature rises, which
        // InterpolateD accepts.
        for (int i = 0; i < kN; ++i) {
            T[size_t(i)] = -20.0 + 0.1 * i;
            R[size_t(i)] = i == 450 ? R25 : R25 * std::exp(B * (1.0 / (T[size_t(i)] + 273.0) - 1.0 / 298.0));
        }
        double r = 0.0;
        // Zero would divide by zero, so r stays 0 and the lookup runs past the hot end of the
        // table. Otherwise ad is turned into resistance: 262144 gives 1 for edition 4, and 32768
        // gives 51 for the others, or 85 when nir is set.
        if (ad != 0) {
            if (e.m_iEdition == 4) {
                r = 524288.0 / ad - 1.0;
            } else {
                r = 3342336.0 / ad - 51.0;
                if (nir) r = r * 5.0 / 3.0;
            }
        }
        return float(InterpolateD(R.data(), T.data(), kN, r));
    }
    case 2:
        // Plain scaling without a table: 0 gives 0 and 65535 gives 2.5.
        return float(ad * 2.5 / 65535.0);
    case 3: {
        const int k = ad > e.m_iTmpAD[1] ? 1 : 0;  // the line through points 2 and 3 above AD2
        const double a0 = e.m_iTmpAD[k], a1 = e.m_iTmpAD[k + 1];
        const double r0 = e.m_fTmpR[k], r1 = e.m_fTmpR[k + 1];
        // Two calibration points that share an ad value would divide by zero, so r0 is used as it
        // is. The result is multiplied by 1000 to match the table below.
        const double rk = a1 == a0 ? r0 : r0 + (ad - a0) * (r1 - r0) / (a1 - a0);
        const double ohm = rk * 1000.0;
        // Platinum sensor curve from 0 to 149.9 degrees: 1000 ohms at 0 and about 1385 at 100.
        // Readings beyond it are extrapolated.
        for (int i = 0; i < kN; ++i) {
            const double t = 0.1 * i;
            T[size_t(i)] = t;
            R[size_t(i)] = 1000.0 + 3.90802 * t - 0.0005802 * t * t;
        }
        return float(InterpolateD(R.data(), T.data(), kN, ohm));
    }
    case 4: {
        // 16-bit word in 1/16 degree steps; bits above bit 11 mark a negative value.
        const unsigned w = unsigned(ad) & 0xFFFFu;
        // Whole degrees sit above the low four bits, which count sixteenths: 0x191 gives 25 + 1 *
        // 0.0625 = 25.0625.
        if ((unsigned(ad) & ~0x0FFFu) == 0) return float(((unsigned(ad) >> 4) & 0xFFF) + (unsigned(ad) & 0xF) * 0.0625);
        // Undoes the two's complement in parts. For 0xFF5E the upper part gives 4095 - 4085 = 10
        // and the low digit (16 - 14) * 0.0625 = 0.125, so the result is -10.125.
        const double mag = (4095.0 - double(w >> 4)) + (16 - (w & 0xF)) * 0.0625;
        return float(-mag);
    }
    default:
        return 0.0f;
    }
}

int COrvaHead::SetCool(int on) {
    const OrvaBusApi& bus = OrvaBus();
    return bus.SetCool ? bus.SetCool(on) : 0;
}

// Sends one byte and expects eight back. The first must be the bitwise complement of the request,
// 0xDA for '%', and the last six hold the value as text.
int COrvaHead::ProbeSerial(float* value) {
    Serial port(Serial::PlainForm());
    SerialHandle h = kInvalidSerialHandle;
    if (!port.Open(h, m_strProbeCom, 2400)) return 0;
    port.SetReadTime(h, 8000, 2, 8000);
    const uint8_t ask = '%';
    uint8_t reply[8] = {};
    const int sent = port.Output(h, &ask, 1);
    const int got = sent ? port.InputPlain(h, reply, 8) : 0;
    // Closed before the reply is checked, so every path after a successful open releases the port.
    port.Close(h);
    if (!got || reply[0] != uint8_t(~ask)) return 0;
    std::string text;
    *value = port.ASCIItof(reinterpret_cast<const char*>(reply + 2), 6, text);
    return 1;
}

int COrvaHead::WriteSN(const std::string& number, int baud) {
    const OrvaBusApi& bus = OrvaBus();
    return bus.SN_Write ? bus.SN_Write(number.c_str(), baud) : 0;
}

// Takes the first 31 characters and skips zero bytes instead of stopping at one, so text after a
// gap is kept. On failure the caller's string is unchanged.
int COrvaHead::ReadSN(std::string* number) {
    const OrvaBusApi& bus = OrvaBus();
    if (!bus.SN_Read) return 0;
    char buf[256] = {};
    const int r = bus.SN_Read(buf);
    if (r) {
        number->clear();
        for (int i = 0; i < 31; ++i)
            if (buf[i] != 0) *number += buf[i];
    }
    return r;
}

// Unlike ReadSN, this copies the first eight bytes raw, zeros included, and adds no terminator.
int COrvaHead::ReadSNRecord(char record[8]) {
    const OrvaBusApi& bus = OrvaBus();
    if (!bus.SN_Read) return 0;
    char buf[256] = {};
    const int r = bus.SN_Read(buf);
    if (r) std::copy(buf, buf + 8, record);
    return r;
}

// ---- engine operations ---------------------------------------------------------

int CSpecEngine::FirstPixelAt(double wl, bool noneGivesMinus) const {
    const int n = std::clamp(m_nPixNum, 0, kMaxPix);
    for (int p = 0; p < n; ++p)
        if (PixelToWL(p) >= wl) return p;
    return noneGivesMinus ? -1 : 0;
}

CSpecDevice* CSpecEngine::Spectrometer() {
    const bool head = m_strSpecType == "ORVA2000_V1_USB";
    const bool v3 = m_strSpecType == "VRN3000_V3_USB" || m_strSpecType == "VRN3000_V3_RS232";
    if (!head && !v3 && m_strSpecType != "VRN3000_V2") return nullptr;
    if (g_bDemo) {
        m_Demo.StandIn(head);
        return &m_Demo;
    }
    return head ? static_cast<CSpecDevice*>(&m_Head) : v3 ? static_cast<CSpecDevice*>(&m_SpecV3) : &m_SpecV2;
}

// Does not look at the configured type, so photometer, temperature and cooler calls reach the head
// whichever spectrometer is selected.
COrvaHead& CSpecEngine::Head() { return g_bDemo ? m_Demo : m_Head; }

int CSpecEngine::OpenSpectrometer() {
    // The link must be chosen before Open, which branches on m_bUSB and reads m_strCom.
    if (m_strSpecType == "VRN3000_V3_USB") {
        m_SpecV3.m_bUSB = 1;
    } else if (m_strSpecType == "VRN3000_V3_RS232") {
        m_SpecV3.m_bUSB = 0;
        m_SpecV3.m_strCom = m_strSpecCom;
    }
    CSpecDevice* device = Spectrometer();
    if (!device) {
        ReadDarkDat();
        return 0;
    }
    int pixels = m_nPixNum, fullScale = m_iMaxAD;
    const int result = device->Open(&pixels, &fullScale);
    // Sizes are stored even when Open fails, and before the dark data is read.
    m_nPixNum = std::clamp(pixels, 1, kMaxPix);
    m_iMaxAD = fullScale;
    ReadDarkDat();
    return result;
}

// The readings go into m_fAD. The saturation flag is cleared here because the head's scan code
// only ever raises it.
int CSpecEngine::SampleDevice(float time, int average, int trigger, int* saturated, int multiFilter) {
    *saturated = 0;
    CSpecDevice* device = Spectrometer();
    return device ? device->Sample({time, average, trigger, multiFilter}, m_fAD, saturated) : 0;
}

int CSpecEngine::SamplePhRange(int range, float* value) {
    COrvaHead& head = Head();
    // The serial probe takes no range; the number is only recorded.
    if (m_bPhProbe) {
        const int r = head.ProbeSerial(value);
        g_iPhRange = range;
        return r;
    }
    int r = head.SamplePH(range, value);
    if (g_iPhRange != g_iPhRangeLast) {
        DeviceSleep(300);
        r = head.SamplePH(range, value);
        g_iPhRangeLast = range;
    }
    g_iPhRange = range;
    return r;
}

int CSpecEngine::SamplePhAutoRange(float* ad, float* value, int fixedRange) {
    const float k = m_fFluxK[std::clamp(m_iTestType, 0, 2)];
    float reading = 0;
    // A probe reading is only multiplied by k: no zero offset or range factor applies.
    if (m_bPhProbe) {
        const int r = SamplePhRange(g_iPhRange, &reading);
        *ad = reading;
        *value = k * reading;
        return r ? 1 : 0;
    }
    int range = std::clamp(fixedRange >= 0 ? fixedRange : g_iPhRange, 0, 3);
    int changes = 0;
    // A fixed range reads once; otherwise the range follows the reading.
    if (fixedRange >= 0) {
        if (!SamplePhRange(range, &reading)) return 0;
    } else {
        // Above 52000 the range goes up and below 4000 it goes down; a reading between them,
        // limits included, is accepted. From range 1, a reading of 55000 leads to range 2. The
        // step count keeps the loop finite.
        for (;;) {
            if (!SamplePhRange(range, &reading)) return 0;
            int next;
            if (reading > 52000.0f)
                next = range + 1;
            else if (reading < 4000.0f)
                next = range - 1;
            else
                break;
            if (next < 0 || next > 3) break;  // the reading at the end range stands
            if (++changes >= kPhAutoRangeMaxSteps) {
                // Two ranges keep sending the reading back and forth: take the less
                // sensitive one, which is not saturated.
                const int upper = std::max(range, next);
                if (range != upper && !SamplePhRange(upper, &reading)) return 0;
                range = upper;
                break;
            }
            range = next;
        }
    }
    *ad = reading;
    float signal = reading - m_fZero[range];
    // A reading at or below the zero offset counts as no light and still succeeds; ad keeps the
    // raw value.
    if (signal <= 0) {
        *value = 0;
        return 1;
    }
    // Brings the signal to the scale of range 1, which needs no factor. If all three ratios are
    // 10, a signal of 500 becomes 50 in range 0, 5000 in range 2 and 50000 in range 3.
    if (range == 0)
        signal = m_fK12 != 0 ? signal / m_fK12 : signal;
    else if (range == 2)
        signal *= m_fK23;
    else if (range == 3)
        signal *= m_fK23 * m_fK34;
    // Factors that are zero or negative are replaced in the members themselves, so the 1 stays in
    // force for later calls.
    if (m_fModeFluxK <= 0) m_fModeFluxK = 1;
    if (m_fModeFluxK2 <= 0) m_fModeFluxK2 = 1;
    *value = k * signal * m_fModeFluxK * m_fModeFluxK2;
    return 1;
}

int CSpecEngine::TestTemperature(int sensorType, int count, float* temperature, int* ad) {
    return Head().TestTemperature(sensorType, count, temperature, ad);
}

int CSpecEngine::SetCooler(int on) {
    if (!Head().SetCool(on)) {
        m_bCoolOn = 1;
        return 0;
    }
    m_bCoolOn = on;
    return 1;
}
