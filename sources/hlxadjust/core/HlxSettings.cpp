#include "HlxSettings.h"

#include "platform/profile.h"
#include "platform/textfile.h"

namespace {
constexpr const char* kMain = "HLX";
}

platform::Profile HlxProfile() { return platform::Profile::ForIniFile("HLX_Adjust.ini"); }

void HlxMainSettings::Load(const platform::Profile& p) {
    const HlxMainSettings d;
    m_strCom = p.GetString(kMain, "Com", d.m_strCom);
    m_iAddr = p.GetInt(kMain, "Addr", d.m_iAddr);
    m_iSeleVol = p.GetInt(kMain, "SeleVol", d.m_iSeleVol);
    m_fVol = static_cast<float>(p.GetFloat(kMain, "Vol", d.m_fVol));
    m_fFreq = static_cast<float>(p.GetFloat(kMain, "Freq", d.m_fFreq));
}

bool HlxMainSettings::Save(platform::Profile& p) const {
    bool ok = p.WriteString(kMain, "Com", m_strCom);
    ok = p.WriteInt(kMain, "Addr", m_iAddr) && ok;
    ok = p.WriteInt(kMain, "SeleVol", m_iSeleVol) && ok;
    ok = p.WriteString(kMain, "Vol", platform::FormatC("%f", m_fVol)) && ok;
    ok = p.WriteString(kMain, "Freq", platform::FormatC("%f", m_fFreq)) && ok;
    return ok;
}

int ReadHlxDebugFile(const std::string& path) {
    platform::TextFileReader f(path);
    char word[64] = {};
    return f.IsOpen() && f.ScanLine("DEBUG:%63s", word) == 1 && std::string(word) == "ON" ? 1 : 0;
}

bool WriteHlxDebugFile(const std::string& path, int debug) {
    platform::TextFileWriter f(path);
    if (!f.IsOpen()) return false;
    f.Printf("DEBUG:%s\n", debug ? "ON" : "OFF");
    return f.Commit();
}
