/*
 * Maps the main dialog's values to INI keys through one table that both Load and Save use, and
 * keeps the debug switch as a single text line in its own file.
 */
#include "HlxSettings.h"

#include "platform/profile.h"
#include "platform/profilekeys.h"
#include "platform/textfile.h"

namespace {
constexpr const char* kMain = "HLX";
// A key renamed here no longer finds the value stored under its old name.
const platform::ProfileKey<HlxMainSettings> kKeys[] = {
    {"Com", &HlxMainSettings::m_strCom}, {"Addr", &HlxMainSettings::m_iAddr}, {"SeleVol", &HlxMainSettings::m_iSeleVol},
    {"Vol", &HlxMainSettings::m_fVol, "%f"}, {"Freq", &HlxMainSettings::m_fFreq, "%f"}};
}  // namespace

platform::Profile HlxProfile() { return platform::Profile::ForIniFile("HLX_Adjust.ini"); }

void HlxMainSettings::Load(const platform::Profile& p) {
    platform::LoadKeys<HlxMainSettings>(p, kMain, kKeys, *this, {});
}

bool HlxMainSettings::Save(platform::Profile& p) const {
    return platform::SaveKeys<HlxMainSettings>(p, kMain, kKeys, *this);
}

int ReadHlxDebugFile(const std::string& path) {
    platform::TextFileReader f(path);
    // The width 63 leaves the last of the 64 bytes for the terminating null. A file that does not
    // open, a line that does not match or another word, such as "on", gives 0.
    char word[64] = {};
    return f.IsOpen() && f.ScanLine("DEBUG:%63s", word) == 1 && std::string(word) == "ON" ? 1 : 0;
}

bool WriteHlxDebugFile(const std::string& path, int debug) {
    platform::TextFileWriter f(path);
    if (!f.IsOpen()) return false;
    f.Printf("DEBUG:%s\n", debug ? "ON" : "OFF");
    return f.Commit();
}
