// Archives of Orvalux's engine: the typical samples ("cal\Patt.sta"), the
// reflectance/transmittance result (".trh"), the flux-lamp self-calibration
// ("Cal\FluxLampSelfCal.dat") and the self-absorption record ("Cal\selfCal.dat",
// "*.slf").
#include "ArchiveFuzz.h"
#include "FluxLampSelfCalData.h"
#include "MusterData.h"
#include "RouData.h"
#include "SelfCorrectData.h"

namespace {

// A sawtooth that restarts every 17 values: with scale 0.5 it climbs from 0 to 8 at index 16,
// drops to 0 at index 17, and ends at 4.5 for the last of 401 values.
std::vector<float> Ramp(size_t n, float scale) {
    std::vector<float> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = scale * float(i % 17);
    return v;
}

// For the types with separate Store and Load methods. The checks use it to turn an object into
// bytes, and the seeds use it to make a valid file.
template <class T>
fuzz::Bytes Stored(const T& o) {
    platform::ArchiveWriter ar;
    o.Store(ar);
    return ar.Data();
}

std::vector<fuzz::Reader> Table() {
    return {
        {"muster",
         [](fuzz::Input in) { fuzz::CheckSerialize<CMusterData>(in); },
         [](fuzz::SeedSink& s) {
             CMusterData m;
             fuzz::AddArchiveSeed(s, "empty", m);
             CMusterType t;
             t.m_strName = "样品";
             t.m_arSpecA = Ramp(401, 0.5f);
             t.m_arSpecB = Ramp(401, 0.25f);
             m.m_arType.push_back(t);
             // A default entry follows the filled one, so the reader must cope with differing
             // entries in one archive.
             m.m_arType.push_back(CMusterType());
             fuzz::AddArchiveSeed(s, "two", m);
         }},
        {"trh",
         [](fuzz::Input in) {
             // The helper gets three steps: make a fresh object, load it, and store it as bytes.
             // Load counts as accepted only when it returns exactly 1, so any other result is
             // passed on as false.
             fuzz::CheckArchiveReader(
                 in, [] { return std::make_unique<CRouData>(); },
                 [](CRouData& r, platform::ArchiveReader& ar) { return r.Load(ar) == 1; },
                 [](const CRouData& r) { return Stored(r); });
         },
         [](fuzz::SeedSink& s) {
             CRouData r;
             r.m_bHaveData = 1;
             r.m_arRatio = Ramp(401, 0.01f);
             r.m_arSpectrum = Ramp(401, 10.0f);
             r.m_strModel = "型号";
             s.Add("written", Stored(r));
         }},
        {"fluxlamp",
         [](fuzz::Input in) {
             // Same three steps as for "trh", but the result of Load is handed on unchanged.
             fuzz::CheckArchiveReader(
                 in, [] { return std::make_unique<CFluxLampSelfCalData>(); },
                 [](CFluxLampSelfCalData& d, platform::ArchiveReader& ar) { return d.Load(ar); },
                 [](const CFluxLampSelfCalData& d) { return Stored(d); });
         },
         [](fuzz::SeedSink& s) {
             CFluxLampSelfCalData d;
             d.m_strName = "标准灯 A";
             d.m_strTime = "2024-05-06 10:20";
             s.Add("written", Stored(d));
         }},
        {"selfcal",
         [](fuzz::Input in) { fuzz::CheckSerialize<CSelfCorrectData>(in); },
         [](fuzz::SeedSink& s) {
             auto d = std::make_unique<CSelfCorrectData>();
             d->m_iMode = 1;
             // Both counts must agree with the loop below, which fills exactly five entries of
             // each array.
             d->m_nTestNum = d->m_nStdNum = 5;
             for (int i = 0; i < 5; ++i) {
                 // Test and standard share one grid, 380 to 780 in steps of 100, while their
                 // values differ (1 to 5 against 2 to 6), so the arrays stay distinguishable in
                 // the seed.
                 d->m_fTestWL[i] = d->m_fStdWL[i] = 380.0f + 100.0f * float(i);
                 d->m_fTestValue[i] = 1.0f + float(i);
                 d->m_fStdValue[i] = 2.0f + float(i);
             }
             fuzz::AddArchiveSeed(s, "written", *d);
         }},
    };
}

}  // namespace

// Table has internal linkage, so this line has to stay in the same source file, after the
// definition.
ORVA_FUZZ_TABLE(Table)
