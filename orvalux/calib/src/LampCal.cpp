/*
 * Measures lamps through the spectrum engine and turns known-to-measured ratios into correction
 * factors. A measuring routine first finds an integration time, then reads the light and finishes
 * in Computed, which calculates the spectrum and marks the shot as Measured. Early exits skip that
 * calculation, so callers must look at the shot's end before using its data. The factor routines
 * work on plain numbers and reject results that are not finite. SelfKList keeps named factors in
 * an archive file, while the small settings types go through the profile.
 */
#include "calib/LampCal.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>

#include "Acquisition.h"
#include "AppGlobals.h"
#include "NumHelpers.h"
#include "SpecDevices.h"
#include "SpecEngine.h"
#include "platform/archive.h"
#include "platform/path.h"
#include "platform/textfile.h"
#include "platform/profilekeys.h"

namespace calib {

// Carries the integration time from one auxiliary lamp measurement to the next, where it is the
// starting value for the automatic search.
std::atomic<float> g_fSelfKIntTime{100.0f};

namespace {

constexpr float kSelfWL1 = 380.0f, kSelfWL2 = 780.0f;

using KS = platform::ProfileKey<SelfKSelectSettings>;
const KS kSelectKeys[] = {
    {"m_iSele", &SelfKSelectSettings::m_iSele},
    {"m_strName", &SelfKSelectSettings::m_strName},
    {"m_fK", &SelfKSelectSettings::m_fK, "%g"},
};
using KP = platform::ProfileKey<PLFluxSettings>;
const KP kPLKeys[] = {
    {"UseFluxPL", &PLFluxSettings::m_bUseFluxPL},
    {"Name", &PLFluxSettings::m_strName},
    {"Flux", &PLFluxSettings::m_fFlux, "%f"},
};

using KH = platform::ProfileKey<PhoCalSettings>;
const KH kPhoKeys[] = {{"STA", &PhoCalSettings::m_strSta}};

std::string Now(const char* format) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[64];
    // strftime returns 0 when the text does not fit, and the buffer is then undefined, so an empty
    // string is returned instead.
    return std::strftime(text, sizeof text, format, &local) ? std::string(text) : std::string();
}

// Call this only after a successful Measure, since it marks the shot as Measured without checking
// anything.
LampShot& Computed(CSpecEngine& e, LampShot& s) {
    e.CalcSpectrum(1, &s.data, 0);
    s.end = ShotEnd::Measured;
    return s;
}

LampShot& NoTime(LampShot& s) {
    s.end = ShotEnd::NoTime;
    return s;
}

}  // namespace

LampShot MeasureAuxLamp(CSpecEngine& e) {
    LampShot s;
    float t = g_fSelfKIntTime;
    if (!e.AutoIntTime(&t, 10000, 0, t)) return NoTime(s);
    // Stored only after the search succeeded, so a failed search keeps the last usable time.
    g_fSelfKIntTime = t;
    s.time = t;
    float peak = 0;
    if (!e.Measure(t, 1, 0, &peak, 1, 2, 1)) return s;
    return Computed(e, s);
}

std::string SelfKText(float standard, float test, float* k) {
    // Written as negated comparisons so that NaN is refused too. An empty text means no factor,
    // and *k is then unchanged.
    if (!(standard > 0) || !(test > 0)) return {};
    const float r = standard / test;
    if (!std::isfinite(r)) return {};
    *k = r;
    return platform::FormatC("%.4f", double(r));
}

// Returns how many pairs were written, at most `room`. Both arrays must have space for that many.
int FillSelfTable(const CSpecData& d, float* wl, float* value, int room) {
    int n = 0;
    for (size_t i = 0; i < d.m_arSpectrum.size() && n < room; ++i) {
        const float w = d.WavelengthAt(i);
        // A wider record gives its visible window; the grid's rounding may put
        // the ends a hair outside.
        if (w < kSelfWL1 - 0.01f || w > kSelfWL2 + 0.01f) continue;
        wl[n] = w;
        // The stored spectrum is relative; m_fAbsK scales each point as it goes into the table.
        value[n] = d.m_arSpectrum[i] * d.m_fAbsK;
        ++n;
    }
    return n;
}

// Returns 0 only when the file cannot be loaded. A wrong tag or a damaged body returns 1 with the
// list unchanged, so 1 does not prove that entries were read.
int SelfKList::Load(const std::string& path) {
    platform::ArchiveReader ar;
    if (!ar.LoadFromFile(platform::ResolvePath(path))) return 0;
    if (ar.ReadString() != kTag || !ar.Ok()) return 1;
    // No more entries than the file can hold (a factor and a length byte each).
    const size_t room = ar.Remaining() >= 4 ? (ar.Remaining() - 4) / 5 : 0;
    // With 104 bytes left, 4 are the count and the other 100 allow at most 20 entries. This keeps
    // a damaged count from asking for far more than the file contains.
    const int n = ar.ReadCount(int32_t(std::min<size_t>(room, std::numeric_limits<int32_t>::max())));
    std::vector<float> k;
    std::vector<std::string> names;
    for (int i = 0; i < n && ar.Ok(); ++i) {
        k.push_back(ar.ReadFloat());
        names.push_back(ar.ReadString());
    }
    if (!ar.Ok()) return 1;  // a broken file leaves the list as it was
    m_arK = std::move(k);
    m_arName = std::move(names);
    return 1;
}

// Writes the tag, the count and then factor and name pairs, the order in which Load reads them.
// Change both together.
int SelfKList::Save(const std::string& path) const {
    platform::ArchiveWriter ar;
    ar.WriteString(kTag);
    ar.WriteInt32(Size());
    for (int i = 0; i < Size(); ++i) {
        ar.WriteFloat(m_arK[size_t(i)]);
        ar.WriteString(m_arName[size_t(i)]);
    }
    return ar.SaveToFile(platform::ResolvePath(path)) ? 1 : 0;
}

std::string SelfKList::ItemText(int i) const {
    // The number shown is i + 1, while i itself must be a valid index from 0. Names are padded to
    // 16 characters but longer ones are not cut.
    return platform::FormatC("#%02d.%-16s  %.3f", i + 1, m_arName[size_t(i)].c_str(), double(m_arK[size_t(i)]));
}

void SelfKSelectSettings::Load(const platform::Profile& p) {
    platform::LoadKeys<SelfKSelectSettings>(p, "SelfKEdit", kSelectKeys, *this, SelfKSelectSettings{});
}
bool SelfKSelectSettings::Save(platform::Profile& p) const {
    return platform::SaveKeys<SelfKSelectSettings>(p, "SelfKEdit", kSelectKeys, *this);
}

LampShot MeasureStandardLamp(CSpecEngine& e, const InfoSink& info) {
    LampShot s;
    if (!e.LoadSpectralCal()) {
        s.end = ShotEnd::NoCal;
        return s;
    }
    info(g_bEnglish ? "Please waiting..." : "自动选择积分时间,请等待...", 0);
    float t = 100;
    // The result is kept and tested later so that the waiting message is replaced whether or not
    // the search succeeded.
    const bool timed = e.AutoIntTime(&t, 10000, 0, 100) != 0;
    info("", 0);
    if (!timed) return NoTime(s);
    s.time = t;
    info(g_bEnglish ? "Preheat,wait..." : "正在预热,请等待...", 2000);
    // The dark reading uses the same time as the measurement below, which therefore passes 0 for
    // taking a dark first.
    if (!e.SampleDark(t, 2)) return s;
    DeviceSleep(200);
    float peak = 0;
    if (!e.Measure(t, 10, 0, &peak, 0, 2, 1)) return s;
    // Overflow is tested before Computed, so a clipped signal never becomes a Measured shot.
    if (e.IsOverflow(0)) {
        info(g_bEnglish ? "Overflow,please adjust..." : "信号溢出!请调节...", 500);
        s.end = ShotEnd::Overflow;
        return s;
    }
    DeviceSleep(500);
    return Computed(e, s);
}

bool PLFluxFactor(float standardFlux, float measuredFlux, float* k) {
    // Guards the division; on a false return *k keeps its value.
    if (!(measuredFlux > 0)) return false;
    const float r = standardFlux / measuredFlux;
    if (!std::isfinite(r)) return false;
    *k = r;
    return true;
}

void PLFluxSettings::Load(const platform::Profile& p) {
    platform::LoadKeys<PLFluxSettings>(p, "Cal_PL_Flux", kPLKeys, *this, PLFluxSettings{});
}
bool PLFluxSettings::Save(platform::Profile& p) const {
    return platform::SaveKeys<PLFluxSettings>(p, "Cal_PL_Flux", kPLKeys, *this);
}

LampShot MeasureFluxLamp(CSpecEngine& e) {
    LampShot s;
    float t = 100;
    if (!e.AutoIntTime(&t, 30000, 0, 100)) return NoTime(s);
    s.time = t;
    // On this device type the dark reading is repeated only when the stored one belongs to another
    // integration time.
    if (e.m_fDarkTime != t && e.m_strSpecType == "ORVA2000_V1_USB" && !e.SampleDark(t, 1)) return s;
    float peak = 0;
    if (!e.Measure(t, 3, 0, &peak, 0, 2, 1)) return s;
    if (e.IsOverflow(0)) {
        s.end = ShotEnd::Overflow;
        return s;
    }
    return Computed(e, s);
}

std::string LampValueText(float flux) { return platform::FormatC("%.5g", double(flux)); }

// Works from the displayed text, so the factor agrees with the rounded number the user sees. A
// flux of 123.456 is shown as 123.46, and a known value of 246.92 then gives a factor of 2.
bool LampSelfFactor(float known, const std::string& shown, float* measured, float* k) {
    float m = 0;
    if (platform::ScanC(shown.c_str(), "%f", &m) != 1 || !(m > 0)) return false;
    const float r = known / m;
    if (!std::isfinite(r)) return false;
    *measured = m;
    *k = r;
    return true;
}

std::string LampTimeNow() { return Now("%Y-%m-%d %H:%M"); }

bool PhosphorRange(int bin) { return bin >= 0 && bin < 3; }

LampShot MeasurePhosphor(CSpecEngine& e, float lastTime) {
    LampShot s;
    if (!e.LoadSpectralCal()) {
        s.end = ShotEnd::NoCal;
        return s;
    }
    float t = 100;
    if (!e.AutoIntTime(&t, e.m_iAutoLimit, 0, 100)) return NoTime(s);
    if (t <= e.m_fIntTimeMin) t = e.m_fIntTimeMin;
    // The upper limit is applied after the minimum, so it wins if the two ever conflict.
    if (float(e.m_iAutoLimit) <= t) t = float(e.m_iAutoLimit);
    s.time = t;
    float peak = 0;
    // A dark is taken first unless the time equals lastTime exactly. The caller must pass the time
    // of the last dark for this to hold.
    if (!e.Measure(t, 10, 0, &peak, t != lastTime ? 1 : 0, 2, 1)) {
        BeepFor(750);
        DeviceSleep(1000);
        return s;
    }
    if (e.IsOverflow(0)) {
        BeepFor(750);
        s.end = ShotEnd::Overflow;
        return s;
    }
    return Computed(e, s);
}

void PhoCalSettings::Load(const platform::Profile& p) {
    platform::LoadKeys<PhoCalSettings>(p, "PHO CAL", kPhoKeys, *this, PhoCalSettings{});
}
bool PhoCalSettings::Save(platform::Profile& p) const {
    return platform::SaveKeys<PhoCalSettings>(p, "PHO CAL", kPhoKeys, *this);
}

// Falls back to 1, which changes nothing when multiplied in. An entered 120 against a measured 100
// gives 1.2.
float PhosphorFactor(float entered, float measured) {
    if (!(measured > 0)) return 1.0f;
    const float r = entered / measured;
    return std::isfinite(r) ? r : 1.0f;
}

}  // namespace calib
