/*
 * Loads and stores the tool's settings: two sections of the profile, the debug switches in a text
 * file, and the DA list in another. The profile settings go through key tables shared by Load and
 * Save. The text files are read line by line in a fixed order, so each Write has to keep to the
 * formats its Read expects.
 */
#include "GvkSettings.h"

#include <cmath>

#include "gvk/Gvk.h"
#include "platform/profile.h"
#include "platform/profilekeys.h"
#include "platform/textfile.h"

namespace {
constexpr const char* kMain = "GVK";
constexpr const char* kCal = "Cal";
using MainKey = platform::ProfileKey<GvkMainSettings>;
// Load and Save both walk this table, so one row adds a setting to both; changing a key's name
// makes values stored under the old name go unread.
const MainKey kMainKeys[] = {{"Com", &GvkMainSettings::m_strCom},       {"Addr", &GvkMainSettings::m_iAddr},
                             {"SeleVol", &GvkMainSettings::m_iSeleVol}, {"SeleFreq", &GvkMainSettings::m_iSeleFreq},
                             {"Vol", &GvkMainSettings::m_fVol, "%f"},   {"Freq", &GvkMainSettings::m_fFreq, "%f"}};
using CalKey = platform::ProfileKey<GvkCalSettings>;
const CalKey kCalKeys[] = {{"PowType", &GvkCalSettings::m_strPowType}, {"PowCom", &GvkCalSettings::m_strPowCom},
                           {"Delay", &GvkCalSettings::m_iDelay},        {"NewAddr", &GvkCalSettings::m_iNewAddr},
                           {"CheckPower", &GvkCalSettings::m_bCheckPower}, {"UseSelf", &GvkCalSettings::m_bUseSelf}};
}  // namespace

platform::Profile GvkProfile() { return platform::Profile::ForIniFile("GVK_Tune.ini"); }

void GvkMainSettings::Load(const platform::Profile& p) {
    platform::LoadKeys<GvkMainSettings>(p, kMain, kMainKeys, *this, {});
}

bool GvkMainSettings::Save(platform::Profile& p) const {
    return platform::SaveKeys<GvkMainSettings>(p, kMain, kMainKeys, *this);
}

// Each line counts by itself: a missing file or a line that does not fit leaves the members it
// would set at their present values.
void GvkDebugFile::Read(const std::string& path) {
    platform::TextFileReader f(path);
    if (!f.IsOpen()) return;
    char word[64] = {};
    // The width 63 leaves room for the terminator in word. Only the exact word "ON" switches on;
    // any other word, "on" included, gives 0.
    if (f.ScanLine("DEBUG:%63s", word) == 1) m_bDebug = std::string(word) == "ON" ? 1 : 0;
    int s[6];
    // Read into s first, so a line with fewer than six numbers changes none of the m_bShow
    // entries.
    if (f.ScanLine("Set Freq:%d %d %d %d %d %d", &s[0], &s[1], &s[2], &s[3], &s[4], &s[5]) == 6)
        for (int i = 0; i < 6; ++i) m_bShow[i] = s[i];
}

bool GvkDebugFile::Write(const std::string& path) const {
    platform::TextFileWriter f(path);
    if (!f.IsOpen()) return false;
    f.Printf("DEBUG:%s\n", m_bDebug ? "ON" : "OFF");
    f.Printf("Set Freq:%d %d %d %d %d %d\n", m_bShow[0], m_bShow[1], m_bShow[2], m_bShow[3], m_bShow[4], m_bShow[5]);
    return f.Commit();
}

void GvkCalSettings::Load(const platform::Profile& p) {
    platform::LoadKeys<GvkCalSettings>(p, kCal, kCalKeys, *this, {});
}

bool GvkCalSettings::Save(platform::Profile& p) const {
    return platform::SaveKeys<GvkCalSettings>(p, kCal, kCalKeys, *this);
}

// The list is replaced only when the whole file is accepted; after Missing or Refused the earlier
// values stay. A count of 0 is accepted and gives an empty list.
DaList::ReadStatus DaList::Read(const std::string& path) {
    platform::TextFileReader f(path);
    if (!f.IsOpen()) return ReadStatus::Missing;
    int count = -1;
    if (f.ScanLine("DA_NUM:%d", &count) != 1 || count < 0) return ReadStatus::Refused;
    // A larger count is cut, not refused; the lines past the limit are not read or checked.
    if (count > kMaxPoints) count = kMaxPoints;
    std::vector<float> values;
    for (int i = 0; i < count; ++i) {
        float v = 0;
        // A file with fewer values than its count is refused, "DA_NUM:3" with two values for
        // instance. isfinite is needed beside the range test because a NaN passes both
        // comparisons.
        if (f.ScanLine("%f", &v) != 1 || !std::isfinite(v) || v < 0 || v > gvk::kMaxDa) return ReadStatus::Refused;
        values.push_back(v);
    }
    m_values = std::move(values);
    return ReadStatus::Ok;
}

bool DaList::Write(const std::string& path) const {
    platform::TextFileWriter f(path);
    if (!f.IsOpen()) return false;
    f.Printf("DA_NUM:%d\n", static_cast<int>(m_values.size()));
    // Written as whole numbers: 12.6 in the list becomes 13 in the file and is read back as 13.
    for (float v : m_values) f.Printf("%.0f\n", v);
    return f.Commit();
}
