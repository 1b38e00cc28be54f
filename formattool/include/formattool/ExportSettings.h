#pragma once
// What the export dialog keeps between runs: the three optional report sections
// and the source and export folders of both file kinds, in section
// "TALMO_Export" of FormatTool's INI profile.
#include <string>

namespace platform {
class Profile;
}

inline constexpr const char* kExportSection = "TALMO_Export";

struct ExportSettings {
    int m_bInfo = 1;   // ">> INFO"
    int m_bCDI = 1;    // ">> FINAL COLOR DISCRIMINATION INDEX"
    int m_bSpect = 1;  // ">> SPECTRAL RAW DATA"
    std::string m_strOrvaPath, m_strExOrvaPath;  // ".orva" source and export folders
    std::string m_strZelPath, m_strExZelPath;    // ".ZELB" source and export folders

    void Load(const platform::Profile& profile);
    // False when the profile cannot be written.
    bool Save(platform::Profile& profile) const;
};

// FormatTool's INI file, "FormatTool.ini" in $XDG_CONFIG_HOME.
platform::Profile FormatToolProfile();

// A folder as the folder chooser stores it: a trailing '/' added when missing
// (an empty text stays empty).
std::string WithTrailingSlash(std::string folder);
