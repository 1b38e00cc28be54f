/*
 * Turns spectra measured from a standard lamp into calibration tables, and lists the lamp files
 * that can serve as the standard. For each range the standard's value is divided by the measured
 * count, point by point, and a scale factor for the flux is worked out from the stated photometric
 * value. The tables go through the engine: its calibration fields are filled first and its write
 * methods then produce the files. Ranges without a usable record are reported and skipped, so the
 * others can still be saved.
 */
#include "calib/SpectralCal.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <filesystem>
#include <set>
#include <strings.h>
#include <utility>

#include "AppGlobals.h"
#include "NumHelpers.h"
#include "SpecEngine.h"
#include "platform/codepage.h"
#include "platform/path.h"
#include "platform/profilekeys.h"
#include "platform/textfile.h"

namespace calib {

namespace {

using K = platform::ProfileKey<SpectrumCalSettings>;
// The strings are the names in the stored profile, spaces included; changing one loses touch with
// values already saved.
const K kKeys[] = {
    {"PhType", &SpectrumCalSettings::m_iPhType},       {"StaPh", &SpectrumCalSettings::m_fStaPh, "%f"},
    {"StaCurr", &SpectrumCalSettings::m_fStaCurr, "%f"}, {"StaVol", &SpectrumCalSettings::m_fStaVol, "%f"},
    {"StaTc", &SpectrumCalSettings::m_fStaTc, "%f"},   {"IntTime", &SpectrumCalSettings::m_fIntTime, "%f"},
    {"Distance", &SpectrumCalSettings::m_fDistance, "%f"}, {"AVE N", &SpectrumCalSettings::m_nAveN},
    {"ALL", &SpectrumCalSettings::m_bMultiMode},
};
constexpr const char* kSection = "Spectrum Cal";

// The standard's value at wl nm: the blackbody or the lamp's table.
double StandardAt(const CSpecEngine& e, const SpectrumSave& s, double wl) {
    if (s.lampType == 0) return PlanckStandard(wl, s.staTc);
    // The lamp's own point count is held to the size of its arrays before it is used for the
    // interpolation.
    const int n = std::clamp(e.m_Lamp.m_nLampNum, 0, kCalPoints);
    return Lagrange3(e.m_Lamp.m_dLampWL, e.m_Lamp.m_dLampValue, n, float(wl));
}

// The number is padded to three digits: slot 7 gives Cal\CAL_007\.
std::string SlotFolder(int slot) { return platform::FormatC("Cal\\CAL_%03d\\", slot); }

}  // namespace

void SpectrumCalSettings::Load(const platform::Profile& p) {
    platform::LoadKeys<SpectrumCalSettings>(p, kSection, kKeys, *this, SpectrumCalSettings{});
}

bool SpectrumCalSettings::Save(platform::Profile& p) const {
    return platform::SaveKeys<SpectrumCalSettings>(p, kSection, kKeys, *this);
}

double PlanckStandard(double wl, float cct) {
    constexpr double kK = 4.442991028010274e19;
    // The second radiation constant over the temperature, kept in single precision.
    const float x = 14388330.0f / cct;
    // The exponential is taken in long double, which on platforms with a wider type keeps it
    // finite at short wavelengths and low temperatures where a double would overflow.
    const long double ex = std::exp(static_cast<long double>(x) / static_cast<long double>(wl));
    return double(static_cast<long double>(kK / std::pow(wl, 5.0)) / (ex - 1.0L));
}

// Entry 0 of ybar belongs to 380 nm and each further entry to the next nm, so 401 entries reach
// 780 nm. A shorter table sums over fewer wavelengths, and an empty one gives 0.
double PhotometricSum(float cct, std::span<const float> ybar) {
    double q = 0;
    const size_t n = std::min<size_t>(ybar.size(), 401);
    for (size_t j = 0; j < n; ++j) q += PlanckStandard(380.0 + double(j), cct) * double(ybar[j]);
    return q;
}

float SpectralFluxK(const SpectrumSave& s, double photometricSum) {
    if (s.lampType == 1) return 683.0f;
    // For photometric type 3 the value is divided by the squared distance: 100 at a distance of 2
    // counts as 25. A distance of 0 leaves the value undivided.
    const float g = s.phType == 3 && s.distance != 0 ? s.staPh / (s.distance * s.distance) : s.staPh;
    // A sum of 0 or less, as from an empty ybar, gives the neutral factor 1 in place of a division
    // by zero.
    return photometricSum > 0 ? float(double(g) / photometricSum) : 1.0f;
}

// Only bin, mode and slot are passed in; the rest of the key is the engine's current state, so
// that state must be the one the records were measured under.
std::string SpectrumStepFile(const CSpecEngine& e, int bin, int mode, int slot) {
    CSpecEngine::CalFileKey key;
    key.bin = bin;
    key.mode = mode;
    key.batt = e.m_bBATT;
    key.iatt = e.m_iIATT;
    key.testType = e.m_iTestType;
    key.seleL = e.m_iSeleL;
    key.lamp = e.m_iLamp;
    key.listSele = slot;
    return CSpecEngine::StdLampFileName(key);
}

// Records are matched to steps by position alone, so they must come in the order RangeSteps gives.
// Without multi there is one step, the engine's current bin and mode.
SaveReport SaveSpectrumCal(CSpecEngine& e, std::span<const CSpecData> records, const SpectrumSave& s,
                           std::span<const float> ybar) {
    std::vector<CalStep> steps;
    if (s.multi)
        steps = RangeSteps(e.m_iBinMode, true);
    else
        steps.push_back({e.m_iBin, e.m_iMode});
    const double q = PhotometricSum(s.staTc, ybar);
    const std::string flux = s.slot > 0 ? SlotFolder(s.slot) + "Flux.cal" : "Cal\\Flux.cal";
    SaveReport report;
    for (size_t i = 0; i < steps.size(); ++i) {
        const std::string path = g_strAppPath + SpectrumStepFile(e, steps[i].bin, steps[i].mode, s.slot);
        // The index is tested first because there may be fewer records than steps. The interval
        // must be above 0 for the points to have distinct wavelengths.
        if (i >= records.size() || !records[i].m_bSpecValid || records[i].m_arSpectrum.empty() ||
            !(records[i].m_fInterval > 0)) {
            report.unmeasured.push_back(path);
            continue;
        }
        // The ends are tapered on a copy, so saving again gives the same table.
        CSpecData r = records[i];
        // In a multi-range save each record brings its own integration time; a single one takes
        // the time from the settings.
        const float time = s.multi ? r.m_fIntTime : s.intTime;
        e.m_fCalWL1 = r.m_fSpect1;
        e.m_fCalWL2 = r.m_fSpect2;
        e.m_fStep = r.m_fInterval;
        e.m_fCalCCT = s.staTc;
        e.m_fCalTime = time;
        e.m_strCalName = s.name;
        e.m_fStaFlux[0] = s.staPh;
        e.m_fCalIntTime[0] = time;
        r.TaperEnds(g_fCalSmallADWL, g_fCalSmallAD);
        // The table in the engine has room for kCalPoints values; a longer spectrum is cut there.
        const size_t n = std::min<size_t>(r.m_arSpectrum.size(), kCalPoints);
        for (size_t k = 0; k < n; ++k) {
            const float m = r.m_arSpectrum[k];
            // A standard value of 500 against a measured 2000 gives a factor of 0.25.
            if (m > 0) e.m_fCal[k] = float(StandardAt(e, s, r.WavelengthAt(k)) / double(m));
        }
        e.m_fFluxK[0] = SpectralFluxK(s, q);
        // The slot's folder has to exist before the files below are written into it.
        if (s.slot > 0) CreateDir(AppFile(SlotFolder(s.slot)));
        SaveFile(report, path, [&](const std::string& p) { return e.WriteStdLampFile(p); });
        // The flux path does not depend on the step, so in a multi-range save each measured step
        // hands the same file to SaveFile.
        if (e.m_iLamp == 0)
            SaveFile(report, g_strAppPath + flux, [&](const std::string& p) { return e.WriteFluxCal(p); });
    }
    return report;
}

// Folders are taken from a queue, so the lamps of one folder are listed before those of its
// subfolders. The names are returned as well as written to Temp.dat.
std::vector<std::string> LoadLampList(const std::string& lampDir) {
    namespace fs = std::filesystem;
    const fs::path root = platform::ResolvePath(lampDir);
    std::vector<std::string> names;
    std::deque<fs::path> folders{root};
    std::set<std::pair<dev_t, ino_t>> seen;
    while (!folders.empty()) {
        const fs::path dir = folders.front();
        folders.pop_front();
        // A folder is searched once, however it is reached.
        struct stat st {};
        // lstat does not follow links, and the pair of device and inode identifies a folder
        // whatever path led to it. Anything that is no longer a folder is passed over.
        if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || !seen.insert({st.st_dev, st.st_ino}).second)
            continue;
        std::error_code ec;
        std::vector<fs::directory_entry> entries;
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(*it);
        // A directory iterator promises no order, so sorting is what makes the list the same on
        // each run.
        std::sort(entries.begin(), entries.end(),
                  [](const fs::directory_entry& a, const fs::directory_entry& b) { return a.path() < b.path(); });
        for (const fs::directory_entry& entry : entries) {
            if (entry.is_symlink(ec)) continue;
            if (entry.is_directory(ec)) {
                folders.push_back(entry.path());
                continue;
            }
            const std::string ext = entry.path().extension().string();
            // Letter case in the extension does not matter: .LAMP is taken too.
            if (!entry.is_regular_file(ec) || strcasecmp(ext.c_str(), ".lamp") != 0) continue;
            // The name is relative to the lamp folder and has no extension: A/b.lamp becomes A\b.
            std::string name = entry.path().lexically_relative(root).replace_extension().string();
            std::replace(name.begin(), name.end(), '/', '\\');
            names.push_back(name);
        }
    }
    platform::TextFileWriter list((root / "Temp.dat").string());
    if (list.IsOpen()) {
        // The file gets the names in GBK, while the returned ones stay in UTF-8.
        for (const std::string& name : names) list.Write(platform::Utf8ToGbk(name) + "\n");
        list.Commit();
    }
    return names;
}

}  // namespace calib
