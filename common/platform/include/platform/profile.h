#pragma once
// The MFC profile (registry or INI file) as an INI file of our own.
// $XDG_CONFIG_HOME (default ~/.config) stands for both the registry and the
// Windows directory:
//   - a program that used the registry under a key keeps
//     $XDG_CONFIG_HOME/<key>/<application title>.ini  (Profile::ForRegistry)
//   - a program that used an INI file keeps that file, by the same name,
//     directly in $XDG_CONFIG_HOME                     (Profile::ForIniFile)
// Floats are stored as text, as the programs did. Sections and keys match
// without regard to case, as the Windows calls did. Text is GBK on disk (a file
// that starts with a UTF-8 byte-order mark is read as UTF-8) and UTF-8 in memory.
// Every write reads the file again, changes the one key and rewrites the file
// through a temporary file and a rename, so a key that another program wrote in
// the meantime is kept. Reads answer from what was last loaded (see Reload).
#include <map>  // kept for code that relied on it
#include <string>
#include <vector>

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

    // The names of the sections, in file order (as loaded).
    std::vector<std::string> SectionNames() const;
    // Removes a section with all its keys; true when it is gone (also when it
    // was never there), false when the file could not be rewritten.
    bool DeleteSection(const std::string& section);

    // Loads the file again; false when it is missing or cannot be read (then
    // nothing is loaded).
    bool Reload();

private:
    struct Entry {
        std::string key, value;
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;
    };
    const std::string* Find(const std::string& section, const std::string& key) const;
    bool Set(const std::string& section, const std::string& key, const std::string& value);
    bool Save() const;
    std::string m_path;
    std::vector<Section> m_sections;
};

}  // namespace platform
