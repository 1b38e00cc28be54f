// Measuring steps over the device layer: automatic integration time, the dark
// scan with "dark.dat", the raw spectrum with "data.dat", saturation, bad-pixel
// repair and the beep.
#include "Acquisition.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>
#include <vector>

#include "AppGlobals.h"
#include "NumHelpers.h"
#include "SpecDevices.h"
#include "SpecEngine.h"
#include "platform/message.h"
#include "platform/textfile.h"

namespace {

// Rings the terminal bell on stderr, so the pitch is ignored. Beep blocks for ms milliseconds,
// which sets the pace of the loop in BeepFor; without the sleep that loop would flood stderr with
// bells. TickCount uses the steady clock, so setting the system time cannot stretch or cut a beep.
class SystemBeeper : public IBeeper {
public:
    void Beep(int hz, int ms) override {
        (void)hz;
        std::fputc('\a', stderr);
        std::fflush(stderr);
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
    uint64_t TickCount() override {
        using namespace std::chrono;
        return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    }
};

// Returns a reference to the static pointer, so SetBeeper can assign through it. The pointer
// starts at the system beeper and is not null.
IBeeper*& CurrentBeeper() {
    static SystemBeeper system;
    static IBeeper* current = &system;
    return current;
}

// Bounds the pixel count for every loop here, so an odd m_nPixNum cannot run past kMaxPix entries.
int PixCount(int n) { return std::clamp(n, 0, kMaxPix); }

// Replaces every bad pixel of data by the line through the nearest good pixels.
void RepairBadPixels(const CSpecEngine& e, float* data) {
    const int n = PixCount(e.m_nPixNum);
    const int nBad = std::clamp(e.m_nBadPix, 0, kMaxBadPix);
    if (nBad == 0 || n == 0) return;
    std::vector<char> bad(size_t(n), 0);
    for (int i = 0; i < nBad; ++i)
        if (e.m_iBadPix[i] >= 0 && e.m_iBadPix[i] < n) bad[size_t(e.m_iBadPix[i])] = 1;
    // Good pixels are collected first, so a repaired value never feeds another repair. With pixels
    // 5 and 6 bad, both are taken from 4 and 7.
    std::vector<float> x, y;
    x.reserve(size_t(n));
    y.reserve(size_t(n));
    for (int p = 0; p < n; ++p)
        if (!bad[size_t(p)]) {
            x.push_back(float(p));
            y.push_back(data[p]);
        }
    if (x.empty()) return;  // nothing good to interpolate from
    for (int p = 0; p < n; ++p)
        if (bad[size_t(p)]) data[p] = Interpolate(x.data(), y.data(), int(x.size()), float(p));
}

void Status(const std::string& text) { PostStatusText(text, 1, kStatusMagenta); }

}  // namespace

// A null beeper installs the fallback, so the pointer BeepFor uses stays valid. The caller keeps
// ownership of its beeper and can put the returned one back later.
IBeeper* SetBeeper(IBeeper* beeper) {
    IBeeper* old = CurrentBeeper();
    static SystemBeeper fallback;
    CurrentBeeper() = beeper ? beeper : &fallback;
    return old;
}

// Sounds whole 500 ms beeps and tests the time only after each one, so at least one is heard. With
// ms = 600 a second beep starts at about 500 and the call lasts about 1000 ms; negative values
// count as 0.
void BeepFor(int ms) {
    IBeeper* b = CurrentBeeper();
    const uint64_t end = b->TickCount() + uint64_t(std::max(ms, 0));
    do {
        b->Beep(1000, 500);
    } while (b->TickCount() <= end);
}

// Searches for an integration time by measuring, comparing the peak with the target and changing
// T. On failure it returns 0 and leaves *time as it was.
int CSpecEngine::AutoIntTime(float* time, int maxTime, int unused, float start, float shortestHighMs) {
    (void)unused;
    if (g_bDemo) {
        *time = 10;
        return 1;
    }
    if (m_strSpecType == "ORVA2000_V1_USB" && !Head().SeleColor(LightFilter(), 0)) return 0;

    // A start of 0 means 100 ms. The first exposure is at most 2000 ms, and with binning it is
    // first raised to m_fIntTimeMin.
    float T = start != 0 ? start : 100.0f;
    if (m_iBin != 0 && T < m_fIntTimeMin) T = m_fIntTimeMin;
    T = std::min(T, 2000.0f);

    // The search measures in mode 0. Every return below must go through leave, or the caller's
    // mode stays lost.
    const int savedMode = m_iMode;
    m_iMode = 0;
    auto leave = [&](int result) {
        m_iMode = savedMode;
        return result;
    };
    if (g_iCommMode == 1) DeviceSleep(500);

    // Uses savedMode because m_iMode is already 0 here. With m_fOverK = 1 the target is 65000, or
    // 58500 for mode 1.
    const float target = m_fOverK * 65000.0f * (savedMode == 1 ? 0.9f : 1.0f);
    // Times of 1 ms or more are cut to whole milliseconds (12.7 gives 12); shorter ones keep their
    // fraction.
    auto accept = [&](float t) {
        *time = t >= 1.0f ? std::floor(t) : t;
        g_bOverAtMinTime = 0;
        return leave(1);
    };

    for (int pass = 1;; ++pass) {
        Status(g_bEnglish ? "Auto Time..." : "正在自动积分,请等待...");
        float Ip = 0;
        if (!Measure(T, 1, 0, &Ip, 0, 0, 0)) return leave(0);
        if (g_iCommMode == 1) DeviceSleep(500);

        if (Ip > target) {
            // The binned test is strict while the unbinned one includes the limit itself. Only the
            // unbinned case sets g_bOverAtMinTime, which then stays set after the failure.
            const bool atMinBinned = m_iBin != 0 && T < m_fIntTimeMin;
            const bool atMinHigh = m_iBin == 0 && T <= shortestHighMs;
            if (atMinHigh) g_bOverAtMinTime = 1;
            // A time that has shrunk to nothing cannot be reduced either.
            if (atMinBinned || atMinHigh || T < 1e-3f) {
                if (!g_bPipeRequest)
                    platform::ShowMessage2(g_bEnglish, "信号太强!", "Signal too strong!", platform::MsgButtons::Ok,
                                           platform::MsgIcon::Info);
                return leave(0);
            }
            // Halving applies only above 100 ms and when the caller gave a start: 200 goes to 100,
            // then to 80. Otherwise each pass takes off a fifth.
            T = (T > 100.0f && start != 0) ? T * 0.5f : T * 0.8f;
            T = std::min(T, float(maxTime));
            continue;
        }
        // A peak above 45500 and not over the target ends the search at the measured time.
        if (Ip > 45500.0f) return accept(T);

        if (Ip > float(m_iDark)) {
            // A peak a hair above the dark level asks for an absurd time: it is
            // cut at the limit below rather than converted past the range of int.
            const float scaled = T * (m_fOverK * 0.9f * float(m_iMaxAD) - float(m_iDark)) / (Ip - float(m_iDark)) + 0.5f;
            T = std::isfinite(scaled) && scaled < float(maxTime) ? std::trunc(scaled) : float(maxTime);
        } else {
            // At or below the dark level the quotient would have a zero or negative divisor, so
            // the time is doubled instead.
            T = 2 * T;
        }
        if (T >= float(maxTime)) {
            T = float(maxTime);
            // A pipe request takes the longest time without a message box; an operator gets the
            // message and a failure.
            if (g_bPipeRequest) return accept(T);
            platform::ShowMessage2(g_bEnglish, "信号太弱!", "Signal is too weak!", platform::MsgButtons::Ok,
                                   platform::MsgIcon::Info);
            g_bOverAtMinTime = 0;
            return leave(0);
        }
        if (T <= m_fIntTimeMin) T = m_fIntTimeMin;
        // From the seventh pass on, the newly computed time is accepted without another
        // measurement.
        if (pass >= 7) return accept(T);
    }
}

// SampleDevice delivers into m_fAD, so the light spectrum is saved first and put back on both
// paths. A failed scan leaves m_fDark, m_fDarkTime and "dark.dat" unchanged.
int CSpecEngine::SampleDark(float time, int average) {
    const int n = PixCount(m_nPixNum);
    if (g_bDemo) {
        std::fill(m_fDark, m_fDark + n, 1000.0f);
        return 1;
    }
    std::vector<float> saved(m_fAD, m_fAD + kMaxPix);
    // Only the head has a filter wheel to close.
    const bool moveWheel = !m_bDarkNoFilter && m_strSpecType == "ORVA2000_V1_USB";
    if (moveWheel) Head().SeleColor(0, 0);
    const int savedMode = m_iMode;
    m_iMode = 0;
    const int r = SampleDevice(time, average, 0, &m_bOverflow, 0);
    if (!r) {
        m_iMode = savedMode;
        if (moveWheel) Head().SeleColor(LightFilter(), 0);
        std::copy(saved.begin(), saved.end(), m_fAD);
        return 0;
    }
    // Must come before m_fAD is restored, or the old light spectrum would become the dark one.
    std::copy(m_fAD, m_fAD + kMaxPix, m_fDark);
    RepairBadPixels(*this, m_fDark);
    std::copy(saved.begin(), saved.end(), m_fAD);
    if (moveWheel) Head().SeleColor(LightFilter(), 0);
    m_iMode = savedMode;
    DeviceSleep(100);
    m_fDarkTime = time;
    WriteDarkDat();
    return 1;
}

// Takes one spectrum into m_fAD and its highest value into *peak, which must not be null. On
// failure *peak is not written.
int CSpecEngine::Measure(float time, int average, int trigger, float* peak, int darkFirst, int shape,
                         int multiFilter) {
    (void)shape;
    const int n = PixCount(m_nPixNum);
    if (g_bDemo) {
        LoadWavecor();
        // The demo waits as long as a real scan would: 10 ms with average 3 takes 30 ms.
        DeviceSleep(int(time + 0.5f) * std::max(average, 1));
        std::srand(unsigned(std::time(nullptr)));
        std::fill(m_fAD, m_fAD + n, 60000.0f);
        *peak = 60000.0f;
        m_fMeasTime = time;
        m_fPeakCount = *peak;
        return 1;
    }
    LoadWavecor();
    if (darkFirst) SampleDark(time, average);
    const int r = SampleDevice(time, average, trigger, &m_bOverflow, multiFilter);
    Status("");
    // Written before the repair and even after a failed scan, so "data.dat" holds the values as
    // they came from the device.
    WriteDataDat();
    if (!r) return 0;

    // Repair comes before TakePeak, so a listed bad pixel cannot pass for the peak that steers
    // AutoIntTime.
    RepairBadPixels(*this, m_fAD);
    *peak = TakePeak(time);
    return 1;
}

// The first of several equal maxima wins. Without a value above 0 the peak is 0 at pixel 0, and a
// peak of 100 or less marks a low signal.
float CSpecEngine::TakePeak(float time) {
    const int n = PixCount(m_nPixNum);
    float best = 0;
    int pix = 0;
    for (int i = 0; i < n; ++i)
        if (m_fAD[i] > best) {
            best = m_fAD[i];
            pix = i;
        }
    g_iPeakPix = pix;
    m_fPeakCount = best;
    m_fMeasTime = time;
    m_bLowSignal = m_fPeakCount <= 100.0f ? 1 : 0;
    return best;
}

// Reports overflow when the device flagged it or a pixel before the one for m_fWL2 exceeds the
// limit. A value equal to the limit still passes.
int CSpecEngine::IsOverflow(int unused) {
    (void)unused;
    if (m_bOverflow) return 1;
    int end = FirstPixelAt(m_fWL2, true);
    // When no pixel is found for m_fWL2, the whole detector is checked.
    if (end < 0) end = PixCount(m_nPixNum);
    const float limit = float(m_iMaxAD) * m_fOverK;
    for (int i = 0; i < end; ++i)
        if (m_fAD[i] > limit) return 1;
    return 0;
}

int CSpecEngine::ReadDarkDat() {
    platform::TextFileReader in(AppFile("dark.dat"));
    if (!in.IsOpen()) return 0;
    const int n = PixCount(m_nPixNum);
    std::vector<float> dark(static_cast<size_t>(n));
    // Values are placed by line order; the index in the file is read but not used. m_fDark is
    // replaced only after all n lines were good.
    for (int i = 0; i < n; ++i) {
        int index = 0;
        float value = 0;
        // A file shorter than the detector or with a broken line is refused whole.
        if (in.ScanLine("%d %f", &index, &value) != 2 || !std::isfinite(value)) return 0;
        dark[size_t(i)] = value;
    }
    std::copy(dark.begin(), dark.end(), m_fDark);
    return 1;
}

int CSpecEngine::WriteDataDat() {
    platform::TextFileWriter out(AppFile("data.dat"));
    if (!out.IsOpen()) return 0;
    const int n = PixCount(m_nPixNum);
    std::string text;
    text.reserve(size_t(n) * 16);
    for (int i = 0; i < n; ++i) text += platform::FormatC("%4d %.3f\n", i, m_fAD[i]);
    out.Write(text);
    // The result comes from Commit, so a text that could not be stored is reported as 0.
    return out.Commit() ? 1 : 0;
}

// Writes one "index value" line per pixel, the layout ReadDarkDat expects. The padding to ten
// places is harmless, since %f skips leading blanks.
int CSpecEngine::WriteDarkDat() {
    platform::TextFileWriter out(AppFile("dark.dat"));
    if (!out.IsOpen()) return 0;
    const int n = PixCount(m_nPixNum);
    std::string text;
    text.reserve(size_t(n) * 16);
    for (int i = 0; i < n; ++i) text += platform::FormatC("%4d %10.3f\n", i, m_fDark[i]);
    out.Write(text);
    return out.Commit() ? 1 : 0;
}
