#pragma once
// What HLX_Adjust keeps between runs: the main dialog's values (INI section
// "HLX"), the debug dialog's new address (section "Debug") and the debug
// switch file "HLX_Adjust.pas".
#include <string>

namespace platform {
class Profile;
}

// The program's INI profile, "HLX_Adjust.ini".
platform::Profile HlxProfile();

struct HlxMainSettings {
    std::string m_strCom = "COM1";
    int m_iAddr = 101;
    int m_iSeleVol = 1;  // 0: 0 to 150 V, 1: 0 to 300 V
    float m_fVol = 220;
    float m_fFreq = 50;  // 45 to 65 Hz
    void Load(const platform::Profile& p);
    bool Save(platform::Profile& p) const;
};

// "HLX_Adjust.pas": one line, "DEBUG:ON" or "DEBUG:OFF".
int ReadHlxDebugFile(const std::string& path);  // 1 only for the word "ON"
bool WriteHlxDebugFile(const std::string& path, int debug);
