#pragma once
// Named parameter presets: two parallel lists (names and parameter sets) and
// their file "Settings.dat", an archive of the tag "Settings Data", a count
// and one entry a preset (name, then the fields in the file's order).
//
// Names are compared exactly (case matters); the first match wins. A file is
// read whole or not at all: a file whose tag is another, that announces more
// than 128 presets, or that ends early or has a length or count it cannot
// hold adds nothing to the store. Such a file is kept: a later save moves it
// aside (as "Settings.dat.refused") before it writes the store.
#include <string>
#include <vector>

#include "rvzconsole/Parameter.h"

namespace rvzconsole {

inline constexpr const char* kSettingsFile = "Settings.dat";
inline constexpr const char* kSettingsTag = "Settings Data";
inline constexpr int kMaxFilePresets = 128;

class PresetStore {
public:
    // The number of presets; when the two lists are found to differ in size
    // both are emptied first.
    int Count();
    // Copies the first preset of that name; false when there is none.
    bool Find(const std::string& name, Parameter& out);
    int Add(const Parameter& p, const std::string& name);  // duplicates are the caller's to refuse
    // Removes the preset at the index; false (and nothing removed) outside the store.
    bool Delete(int index);
    const std::vector<std::string>& Names() const { return m_names; }
    const Parameter& At(int index) const { return m_params.at(static_cast<size_t>(index)); }
    void Clear();

    // 1 when the file was written (through a temporary file and a rename), 0 when not.
    int SaveSettingsFile(const std::string& path);
    // 1 after the file's presets were appended to the store; 0 when it cannot
    // be opened or read whole, or its tag is another; kMaxFilePresets when it
    // announces more presets than that (then nothing is read).
    int LoadSettingsFile(const std::string& path);

    // The bytes of the file for the store as it is.
    std::vector<uint8_t> Serialize();

private:
    bool Consistent();
    std::vector<std::string> m_names;
    std::vector<Parameter> m_params;
    std::string m_refusedPath;  // a file that was there but not loaded
};

// The process-wide store of the program.
extern PresetStore g_PresetStore;

}  // namespace rvzconsole
