#include "GvkSettings.h"

#include <cmath>

#include "gvk/Gvk.h"
#include "platform/profile.h"
#include "platform/textfile.h"

namespace {
constexpr const char* kMain = "GVK";
constexpr const char* kCal = "Cal";
}  // namespace

platform::Profile GvkProfile() { return platform::Profile::ForIniFile("GVK_Tune.ini"); }

void GvkMainSettings::Load(const platform::Profile& p) {
    const GvkMainSettings d;
    m_strCom = p.GetString(kMain, "Com", d.m_strCom);
    m_iAddr = p.GetInt(kMain, "Addr", d.m_iAddr);
    m_iSeleVol = p.GetInt(kMain, "SeleVol", d.m_iSeleVol);
    m_iSeleFreq = p.GetInt(kMain, "SeleFreq", d.m_iSeleFreq);
    m_fVol = static_cast<float>(p.GetFloat(kMain, "Vol", d.m_fVol));
    m_fFreq = static_cast<float>(p.GetFloat(kMain, "Freq", d.m_fFreq));
}

bool GvkMainSettings::Save(platform::Profile& p) const {
    bool ok = p.WriteString(kMain, "Com", m_strCom);
    ok = p.WriteInt(kMain, "Addr", m_iAddr) && ok;
    ok = p.WriteInt(kMain, "SeleVol", m_iSeleVol) && ok;
    ok = p.WriteInt(kMain, "SeleFreq", m_iSeleFreq) && ok;
    ok = p.WriteString(kMain, "Vol", platform::FormatC("%f", m_fVol)) && ok;
    ok = p.WriteString(kMain, "Freq", platform::FormatC("%f", m_fFreq)) && ok;
    return ok;
}

void GvkDebugFile::Read(const std::string& path) {
    platform::TextFileReader f(path);
    if (!f.IsOpen()) return;
    char word[64] = {};
    if (f.ScanLine("DEBUG:%63s", word) == 1) m_bDebug = std::string(word) == "ON" ? 1 : 0;
    int s[6];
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
    const GvkCalSettings d;
    m_strPowType = p.GetString(kCal, "PowType", d.m_strPowType);
    m_strPowCom = p.GetString(kCal, "PowCom", d.m_strPowCom);
    m_iDelay = p.GetInt(kCal, "Delay", d.m_iDelay);
    m_iNewAddr = p.GetInt(kCal, "NewAddr", d.m_iNewAddr);
    m_bCheckPower = p.GetInt(kCal, "CheckPower", d.m_bCheckPower);
    m_bUseSelf = p.GetInt(kCal, "UseSelf", d.m_bUseSelf);
}

bool GvkCalSettings::Save(platform::Profile& p) const {
    bool ok = p.WriteString(kCal, "PowType", m_strPowType);
    ok = p.WriteString(kCal, "PowCom", m_strPowCom) && ok;
    ok = p.WriteInt(kCal, "Delay", m_iDelay) && ok;
    ok = p.WriteInt(kCal, "NewAddr", m_iNewAddr) && ok;
    ok = p.WriteInt(kCal, "CheckPower", m_bCheckPower) && ok;
    ok = p.WriteInt(kCal, "UseSelf", m_bUseSelf) && ok;
    return ok;
}

DaList::ReadStatus DaList::Read(const std::string& path) {
    platform::TextFileReader f(path);
    if (!f.IsOpen()) return ReadStatus::Missing;
    int count = -1;
    if (f.ScanLine("DA_NUM:%d", &count) != 1 || count < 0) return ReadStatus::Refused;
    if (count > kMaxPoints) count = kMaxPoints;
    std::vector<float> values;
    for (int i = 0; i < count; ++i) {
        float v = 0;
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
    for (float v : m_values) f.Printf("%.0f\n", v);
    return f.Commit();
}
