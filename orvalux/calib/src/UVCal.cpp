/*
 * Builds the ultraviolet response tables from measured spectra and a standard given on a fixed
 * wavelength grid. Each range's record is divided into the standard by FillUVResponse, which
 * leaves the result in the engine, and SaveUVCal then writes that table under two file names.
 * Filling and writing must stay paired within one step, because the next range overwrites the same
 * engine fields.
 */
#include "calib/UVCal.h"

#include <algorithm>
#include <cmath>

#include "AppGlobals.h"
#include "SpecEngine.h"
#include "platform/profilekeys.h"

namespace calib {

namespace {
using K = platform::ProfileKey<UVCalSettings>;
const K kKeys[] = {
    {"IntTime", &UVCalSettings::m_fIntTime, "%f"},
    {"AVE_N", &UVCalSettings::m_nAveN},
    {"ALL", &UVCalSettings::m_bMultiMode},
};
}  // namespace

void UVCalSettings::Load(const platform::Profile& p) {
    // The section differs from that of the spectrum calibration, so the two sets of settings do
    // not overwrite each other.
    platform::LoadKeys<UVCalSettings>(p, "Spectrum Cal_U", kKeys, *this, UVCalSettings{});
}

bool UVCalSettings::Save(platform::Profile& p) const {
    return platform::SaveKeys<UVCalSettings>(p, "Spectrum Cal_U", kKeys, *this);
}

// The table starts at 200 nm with a point each 0.1 nm, and values between points are interpolated:
// 250.05 nm gives x = 500.5, halfway between entries 500 and 501. Wavelengths off the grid give 0.
double UVStandardAt(std::span<const float> uvStd, double wl) {
    if (uvStd.empty()) return 0;
    const double x = (wl - 200.0) / 0.1;
    const double last = double(uvStd.size() - 1);
    // Grid points a rounding error away count as the point itself.
    if (x < -1e-3 || x > last + 1e-3) return 0;
    const double c = std::clamp(x, 0.0, last);
    // The small addition keeps a point just below a whole index from falling to the one before:
    // 2.9999999 takes index 3, and the slightly negative fraction is then raised to 0.
    const size_t i = size_t(std::floor(c + 1e-6));
    // The last point has no right-hand neighbour to interpolate with.
    if (i >= uvStd.size() - 1) return uvStd.back();
    const double f = std::max(0.0, c - double(i));
    return uvStd[i] + (uvStd[i + 1] - uvStd[i]) * f;
}

bool FillUVResponse(CSpecEngine& e, const CSpecData& record, float time, std::span<const float> uvStd) {
    // The tests come before any write, so a refused record leaves the engine's table as it was.
    if (!record.m_bSpecValid || record.m_arSpectrum.empty() || !(record.m_fInterval > 0)) return false;
    CSpecData r = record;
    e.m_fCalUVWL1 = r.m_fSpect1;
    e.m_fCalUVWL2 = r.m_fSpect2;
    e.m_fStep = r.m_fInterval;
    e.m_fCalUVTime = time;
    e.m_strCalUVName = CalNameNow();
    // The added 1.5 is one for the end point and a half for rounding: 200 to 400 by 1 gives
    // int(201.5) = 201 points.
    const double span = (double(r.m_fSpect2) - double(r.m_fSpect1)) / double(r.m_fInterval) + 1.5;
    const int n = std::clamp(int(span), 0, kCalUVPoints);
    r.TaperEnds(g_fCalSmallADWL, g_fCalSmallAD);
    for (int i = 0; i < n; ++i) {
        // Points the record does not reach count as 0 and get a response of 0, so no value from an
        // earlier range survives within the n points.
        const float m = size_t(i) < r.m_arSpectrum.size() ? r.m_arSpectrum[size_t(i)] : 0.0f;
        e.m_fCalUV[i] = m > 0 ? float(UVStandardAt(uvStd, r.WavelengthAt(size_t(i))) / double(m)) : 0.0f;
    }
    return true;
}

SaveReport SaveUVCal(CSpecEngine& e, std::span<const CSpecData> records, bool multi, float intTime,
                     std::span<const float> uvStd) {
    std::vector<CalStep> steps;
    if (multi)
        steps = RangeSteps(e.m_iBinMode, false);
    else
        steps.push_back({e.m_iBin, 0});
    SaveReport report;
    for (size_t i = 0; i < steps.size(); ++i) {
        const std::string li = g_strAppPath + CSpecEngine::UVCalFileName(steps[i].bin, 0);
        const std::string ph = g_strAppPath + CSpecEngine::UVCalFileName(steps[i].bin, 1);
        const bool have = i < records.size();
        // The test of have must come first, as it keeps records[i] from being read past the end. A
        // step that fails puts both of its file names in the report.
        if (!have || !FillUVResponse(e, records[i], multi ? records[i].m_fIntTime : intTime, uvStd)) {
            report.unmeasured.push_back(li);
            report.unmeasured.push_back(ph);
            continue;
        }
        e.m_fFluxK[0] = 1.0f;
        for (const std::string& path : {li, ph})
            SaveFile(report, path, [&](const std::string& p) { return e.WriteUVCal(p); });
    }
    return report;
}

}  // namespace calib
