// Scans of the reflectance/transmittance and fast scan pages.
#include "RouScanner.h"

#include <cstdio>
#include <memory>

#include "AppGlobals.h"
#include "SpecEngine.h"
#include "platform/message.h"

// Checks an integration time, measures one sample into a record, and can repeat that on a worker
// thread until it is stopped or a scan fails. A scan takes the engine lock, measures, then
// calculates the spectrum on a copy that replaces the record only on success. Continuous scanning
// wraps this in two callbacks, both run on the worker: m_run keeps the loop going, while m_busy
// refuses a second start.
std::string CheckIntTime(const CSpecEngine& eng, float time) {
    if (time >= eng.m_fIntTimeMin && time <= eng.m_fIntTimeMax) return {};
    char buf[160];
    if (g_bEnglish)
        std::snprintf(buf, sizeof buf, "Integral time out of range (%g-%g ms)!", eng.m_fIntTimeMin, eng.m_fIntTimeMax);
    else
        std::snprintf(buf, sizeof buf, "积分时间超出范围(%g-%g ms)!", eng.m_fIntTimeMin, eng.m_fIntTimeMax);
    return buf;
}

std::string PeakText(float peak, int maxAD, bool* strong) {
    // Full scale is maxAD - 1, held to at least 1 so the division is defined: peak 2048 with maxAD
    // 4096 gives "2048(50%)" and counts as strong.
    const float full = static_cast<float>(maxAD > 1 ? maxAD - 1 : 1);
    if (strong) *strong = peak / full >= 0.3f;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.0f(%.0f%%)", peak, peak * 100.0f / full);
    return buf;
}

bool MeasureSample(CSpecEngine& eng, const RouScanSettings& s, int darkAverage, RouScanResult& r) {
    // For this type the dark sample is retaken before measuring whenever m_fDarkTime differs from
    // the requested time.
    if (eng.m_fDarkTime != s.intTime && eng.m_strSpecType == "ORVA2000_V1_USB") eng.SampleDark(s.intTime, darkAverage);
    float peak = 0;
    if (!eng.Measure(s.intTime, s.aveN, 0, &peak, 0, s.shape, 1)) {
        PostStatusText("", 0, 0);
        platform::ShowMessage2(g_bEnglish, "采样失败!", "Sample fail!", platform::MsgButtons::Ok,
                               platform::MsgIcon::Error);
        return false;
    }
    r.peak = peak;
    r.maxAD = eng.m_iMaxAD;
    r.overflow = eng.IsOverflow(0) ? 1 : 0;
    return true;
}

CRouScanner::~CRouScanner() {
    Stop();
    Join();
}

void CRouScanner::Join() {
    if (m_worker.joinable()) m_worker.join();
}

RouScanResult CRouScanner::ScanOnce(const RouScanSettings& s, CRouData& record) {
    RouScanResult r;
    PostStatusText(g_bEnglish ? "Sample..." : "正在采样,请等待...", 1, 0x0000FF);
    std::lock_guard<std::mutex> lock(m_engMu);
    if (!MeasureSample(m_eng, s, s.aveN, r)) return r;
    // Working on a copy leaves the caller's record untouched when CalcRTSpectrum fails.
    CRouData out = record;
    out.m_fIntTime = s.intTime;
    r.ok = m_eng.CalcRTSpectrum(s.withFactor, &out);
    if (r.ok) record = std::move(out);
    PostStatusText("", 0, 0);
    return r;
}

bool CRouScanner::StartContinuous(const RouScanSettings& s, const CRouData& record, ScanSink onScan,
                                  EndSink onEnd) {
    // Shared because std::function needs a copyable callable; through the pointer each scan also
    // starts from the record the previous one left.
    auto rec = std::make_shared<CRouData>(record);
    return StartLoop(
        [this, s, rec, onScan = std::move(onScan)] {
            const RouScanResult r = ScanOnce(s, *rec);
            if (!r.ok) return false;
            g_bTesting = 1;
            if (onScan) onScan(*rec, r);
            return true;
        },
        [onEnd = std::move(onEnd)](int failed) {
            g_bTesting = 0;
            if (onEnd) onEnd(failed);
        });
}

bool CRouScanner::StartLoop(std::function<bool()> scan, EndSink onEnd) {
    if (m_busy.exchange(true)) return false;
    // The previous worker may have ended without being joined, and assigning over a joinable
    // std::thread terminates the program.
    Join();
    m_run = 1;
    m_worker = std::thread(&CRouScanner::Loop, this, std::move(scan), std::move(onEnd));
    return true;
}

void CRouScanner::Loop(std::function<bool()> scan, EndSink onEnd) {
    int failed = 0;
    while (m_run) {
        if (!scan()) {
            failed = 1;
            m_run = 0;
            break;
        }
    }
    if (onEnd) onEnd(failed);
    // Cleared after onEnd, so a start made inside that callback is refused instead of making the
    // worker join itself.
    m_busy = false;
}

int CRouScanner::AutoIntTime(float* time) {
    std::lock_guard<std::mutex> lock(m_engMu);
    float t = 100.0f;
    if (!m_eng.AutoIntTime(&t, 10000, 0, 0.0f)) return 0;
    *time = t;
    return 1;
}

int CRouScanner::Zero(float time, int aveN) {
    std::lock_guard<std::mutex> lock(m_engMu);
    return m_eng.SampleDark(time, aveN);
}
