/*
 * Loads and saves the export dialog's folders and section switches in an ini profile. Two tables
 * pair a key with a pointer to its member, and Load and Save walk the same tables, so both use the
 * same keys. A further setting of either type needs one more table row.
 */
#include "formattool/ExportSettings.h"

#include <platform/profile.h>

namespace {
struct IntKey {
    const char* key;
    int ExportSettings::*field;
};
struct TextKey {
    const char* key;
    std::string ExportSettings::*field;
};
// Defaults are the struct's own initial values.
constexpr IntKey kIntKeys[] = {
    {"Info", &ExportSettings::m_bInfo}, {"CDI", &ExportSettings::m_bCDI}, {"Spect", &ExportSettings::m_bSpect}};
constexpr TextKey kTextKeys[] = {{"Orvapath", &ExportSettings::m_strOrvaPath},
                                 {"ExOrvapath", &ExportSettings::m_strExOrvaPath},
                                 {"Zelpath", &ExportSettings::m_strZelPath},
                                 {"ExZelpath", &ExportSettings::m_strExZelPath}};
}  // namespace

void ExportSettings::Load(const platform::Profile& profile) {
    // A fresh object supplies the fallback values, so what this object held before a load does not
    // leak into missing keys.
    const ExportSettings def;
    for (const IntKey& k : kIntKeys) this->*k.field = profile.GetInt(kExportSection, k.key, def.*k.field);
    for (const TextKey& k : kTextKeys) this->*k.field = profile.GetString(kExportSection, k.key, def.*k.field);
}

bool ExportSettings::Save(platform::Profile& profile) const {
    bool ok = true;
    // The write stands left of "&& ok" so that it is still tried after an earlier one failed.
    for (const IntKey& k : kIntKeys) ok = profile.WriteInt(kExportSection, k.key, this->*k.field) && ok;
    for (const TextKey& k : kTextKeys) ok = profile.WriteString(kExportSection, k.key, this->*k.field) && ok;
    return ok;
}

platform::Profile FormatToolProfile() { return platform::Profile::ForIniFile("FormatTool.ini"); }

// "/data" becomes "/data/", "/data/" stays as it is, and an empty text stays empty instead of
// turning into the root folder.
std::string WithTrailingSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}
