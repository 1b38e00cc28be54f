#pragma once
// The calibrations that measure a lamp's spectrum and take the ratio of two
// photometric values: the self-absorption coefficient measured with the
// sphere's auxiliary lamp (its two spectral tables and its named list
// "cal\self_k_list.dat"), the correction with flux standard lamps, the
// flux-lamp self calibration and the phosphor relative brightness of the
// three sensitivity ranges.
//
// Every measurement here runs on a window's worker and hands back a copy of
// its record; the windows take the ratios on their own thread.
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "SpecData.h"

class CSpecEngine;

namespace platform {
class Profile;
}

namespace calib {

// How a lamp measurement ended.
// NoCal: no spectral calibration for the range; NoTime: the automatic
// integration failed (the engine has told why where it can).
enum class ShotEnd { NoCal, NoTime, Failed, Overflow, Measured };
struct LampShot {
    ShotEnd end = ShotEnd::Failed;
    float time = 0;  // integration time, ms
    CSpecData data;  // the calibrated spectrum when measured
};

// ---- self absorption -------------------------------------------------------

// The integration time of the auxiliary-lamp measurement, ms: one value for
// the whole run, replaced by each automatic integration.
extern std::atomic<float> g_fSelfKIntTime;

// The auxiliary lamp: automatic integration from g_fSelfKIntTime (at most
// 10000 ms) into it, one scan with a dark scan first, the calibrated spectrum.
LampShot MeasureAuxLamp(CSpecEngine& e);

// The coefficient from the standard-lamp and test-lamp readings, and its text
// ("%.4f"); empty (k untouched) unless both are above 0.
std::string SelfKText(float standard, float test, float* k);

// A table of the self-absorption record from a spectrum: the points inside
// 380 to 780 nm only, never more than `room`; answers their number.
int FillSelfTable(const CSpecData& d, float* wl, float* value, int room);

// The named coefficients, "cal\self_k_list.dat".
struct SelfKList {
    std::vector<float> m_arK;
    std::vector<std::string> m_arName;

    int Size() const { return int(m_arK.size()); }
    // 1 when the file opened (its content taken when it carries the list tag
    // and is whole), 0 when not; no message.
    int Load(const std::string& path);
    int Save(const std::string& path) const;
    // "#%02d.%-16s  %.3f" of entry i.
    std::string ItemText(int i) const;

    static constexpr const char* kTag = "SKL_A";
};

// Section "SelfKEdit" of the coefficient list window.
struct SelfKSelectSettings {
    int m_iSele = 0;
    std::string m_strName = "Lamp";
    float m_fK = 1.0f;
    void Load(const platform::Profile& p);
    bool Save(platform::Profile& p) const;
};

// ---- flux standard lamps -----------------------------------------------------

// Steps of the standard-lamp measurement that the operator sees in the
// information window: a text to show for `holdMs` (0: until the next), or an
// empty text to hide it.
using InfoSink = std::function<void(const std::string& text, int holdMs)>;

// The flux standard lamp: the spectral calibration of the range, automatic
// integration from 100 ms (at most 10000), 2 s of preheat, a dark of two
// scans, ten scans averaged, the overflow check, the calibrated spectrum.
LampShot MeasureStandardLamp(CSpecEngine& e, const InfoSink& info);

// The correction factor, standard flux over the flux computed from the
// spectrum; false when that flux is 0 or below.
bool PLFluxFactor(float standardFlux, float measuredFlux, float* k);

// Section "Cal_PL_Flux".
struct PLFluxSettings {
    int m_bUseFluxPL = 0;
    std::string m_strName = "光通量标准灯";
    float m_fFlux = 1000.0f;
    void Load(const platform::Profile& p);
    bool Save(platform::Profile& p) const;
};

// ---- flux-lamp self calibration ----------------------------------------------

// The flux lamp: automatic integration from 100 ms (at most 30000), a dark of
// one scan when the head's last dark was taken at another time, three scans
// averaged, the overflow check, the calibrated spectrum.
LampShot MeasureFluxLamp(CSpecEngine& e);

// The measured value as the window shows it ("%.5g").
std::string LampValueText(float flux);
// The factor from the known value and the shown measured text; false when the
// text is not a number above 0.
bool LampSelfFactor(float known, const std::string& shown, float* measured, float* k);
// The record's time text, now: "%Y-%m-%d %H:%M".
std::string LampTimeNow();

// ---- phosphor ---------------------------------------------------------------

// Whether the phosphor tables hold an entry for the range.
bool PhosphorRange(int bin);

// The reference phosphor: the spectral calibration of the range, automatic
// integration from 100 ms (at most the engine's limit) held in its limits,
// ten scans averaged with a dark first when the time changed since
// `lastTime`, the overflow check, the calibrated spectrum.
LampShot MeasurePhosphor(CSpecEngine& e, float lastTime);

// Section "PHO CAL": the reference value as the operator typed it.
struct PhoCalSettings {
    std::string m_strSta = "1000";
    void Load(const platform::Profile& p);
    bool Save(platform::Profile& p) const;
};

// The phosphor factor: entered value over the spectral photometric value, or
// 1.0 when that value is 0 or below.
float PhosphorFactor(float entered, float measured);

}  // namespace calib
