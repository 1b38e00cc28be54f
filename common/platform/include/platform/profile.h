#pragma once
// The MFC profile (registry or INI file) as an INI file of our own.
// $XDG_CONFIG_HOME (default ~/.config) stands for both the registry and the
// Windows directory:
//   - a program that used the registry under a key keeps
//     $XDG_CONFIG_HOME/<key>/<application title>.ini  (Profile::ForRegistry)
//   - a program that used an INI file keeps that file, by the same name,
//     directly in $XDG_CONFIG_HOME                     (Profile::ForIniFile)
// Floats are stored as text, as the programs did. Every write rewrites the file
// through a temporary file and a rename.
#include <map>
#include <string>

namespace platform {

std::string ConfigHome();  // $XDG_CONFIG_HOME or ~/.config, no trailing '/'

class Profile {
public:
    explicit Profile(std::string iniPath);  // any INI file (loaded at once if present)
    static Profile ForRegistry(const std::string& key, const std::string& appTitle);
    static Profile ForIniFile(const std::string& fileName);

    const std::string& Path() const { return m_path; }

    int GetInt(const std::string& section, const std::string& key, int def) const;
    std::string GetString(const std::string& section, const std::string& key, const std::string& def) const;
    double GetFloat(const std::string& section, const std::string& key, double def) const;  // stored as text
    bool HasKey(const std::string& section, const std::string& key) const;

    bool WriteInt(const std::string& section, const std::string& key, int value);
    bool WriteString(const std::string& section, const std::string& key, const std::string& value);
    bool WriteFloat(const std::string& section, const std::string& key, double value, const char* fmt = "%g");

    bool Reload();

private:
    bool Save() const;
    std::string m_path;
    std::map<std::string, std::map<std::string, std::string>> m_data;
};

}  // namespace platform
