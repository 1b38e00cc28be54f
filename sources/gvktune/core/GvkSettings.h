#pragma once
// What GVK_Tune keeps between runs: the main dialog's values (INI section
// "GVK"), the calibration dialog's values (section "Cal"), the debug switch
// file "GVK_Tune.pas" and the DA list "DA.txt" of the program directory.
#include <string>
#include <vector>

namespace platform {
class Profile;
}

// The program's INI profile, "GVK_Tune.ini".
platform::Profile GvkProfile();

struct GvkMainSettings {
    std::string m_strCom = "COM1";
    int m_iAddr = 67;
    int m_iSeleVol = 1;   // 0: 0 to 150 V, 1: 0 to 300 V
    int m_iSeleFreq = 1;  // 0 Var, 1 50 Hz, 2 60 Hz, 3 2F, 4 4F, 5 400 Hz
    float m_fVol = 220;
    float m_fFreq = 50;
    void Load(const platform::Profile& p);
    bool Save(platform::Profile& p) const;
};

// "GVK_Tune.pas": "DEBUG:ON" or "DEBUG:OFF", then "Set Freq:" and whether each
// frequency choice is shown outside debug mode.
struct GvkDebugFile {
    int m_bDebug = 0;
    int m_bShow[6] = {1, 1, 1, 0, 0, 0};
    void Read(const std::string& path);  // a missing file or line keeps the defaults
    bool Write(const std::string& path) const;
};

struct GvkCalSettings {
    std::string m_strPowType = "QW2010/S";
    std::string m_strPowCom = "COM1";
    int m_iDelay = 1000;  // ms, 0 to 20000
    int m_iNewAddr = 65;
    int m_bCheckPower = 1;
    int m_bUseSelf = 1;
    void Load(const platform::Profile& p);
    bool Save(platform::Profile& p) const;
};

// "DA.txt": "DA_NUM:%d", then one value a line.
struct DaList {
    static constexpr int kMaxPoints = 100;
    std::vector<float> m_values{0, 30000, 60000};

    enum class ReadStatus { Ok, Missing, Refused };
    // A count above 100 is taken as 100; a file with a bad count, fewer values
    // than its count, or a value that a DA field cannot carry (0 to 99999) is
    // refused as a whole and the list stays as it was.
    ReadStatus Read(const std::string& path);
    bool Write(const std::string& path) const;
};
