/*
 * Keeps named presets in two parallel vectors and saves them to or loads them from a binary
 * archive. Index i in m_names belongs to index i in m_params, and the methods rely on that
 * pairing. Loading appends to what is already held. A file that was opened but not accepted is
 * remembered in m_refusedPath, and the next save to that path must move it aside before writing.
 */
#include "rvzconsole/PresetStore.h"

#include <sys/stat.h>

#include "platform/archive.h"
#include "platform/atomicfile.h"

namespace rvzconsole {

PresetStore g_PresetStore;

// Three names with two parameter sets can no longer be paired reliably, so both lists are emptied
// and false is returned. Even Count can therefore clear the store.
bool PresetStore::Consistent() {
    if (m_names.size() == m_params.size()) return true;
    m_names.clear();
    m_params.clear();
    return false;
}

int PresetStore::Count() { return Consistent() ? static_cast<int>(m_names.size()) : 0; }

// With duplicate names the first one added wins; when nothing matches, out is left alone.
bool PresetStore::Find(const std::string& name, Parameter& out) {
    if (!Consistent()) return false;
    for (size_t i = 0; i < m_names.size(); ++i) {
        if (m_names[i] == name) {
            out = m_params[i];
            return true;
        }
    }
    return false;
}

// Does not look for an existing name, so adding one twice keeps both entries.
int PresetStore::Add(const Parameter& p, const std::string& name) {
    m_params.push_back(p);
    m_names.push_back(name);
    return 1;
}

bool PresetStore::Delete(int index) {
    if (!Consistent() || index < 0 || index >= static_cast<int>(m_names.size())) return false;
    m_names.erase(m_names.begin() + index);
    m_params.erase(m_params.begin() + index);
    return true;
}

void PresetStore::Clear() {
    m_names.clear();
    m_params.clear();
}

// The archive carries no field names, so order and widths here must match LoadSettingsFile
// exactly. A field added on one side alone shifts every value after it.
std::vector<uint8_t> PresetStore::Serialize() {
    platform::ArchiveWriter w;
    const int n = Count();
    w.WriteString(kSettingsTag);
    w.WriteInt32(n);
    for (int i = 0; i < n; ++i) {
        const Parameter& p = m_params[static_cast<size_t>(i)];
        w.WriteString(m_names[static_cast<size_t>(i)]);
        w.WriteInt32(p.m_iRangeU);
        w.WriteInt32(p.m_iSettingsM);
        w.WriteInt32(p.m_bCurrentEn);
        w.WriteInt32(p.m_bHamonicEn);
        w.WriteUInt8(p.m_bOuterISample ? 1 : 0);
        w.WriteUInt8(p.m_bOuterUSample ? 1 : 0);
        w.WriteFloat(p.m_fAlarmCurrent);
        w.WriteFloat(p.m_fAlarmPower);
        w.WriteFloat(p.m_fOutputFrequence);
        w.WriteFloat(p.m_fFrequenceLow);
        w.WriteFloat(p.m_fFrequenceUpper);
        w.WriteFloat(p.m_fOuterIFactor);
        w.WriteFloat(p.m_fOutputVoltage);
        w.WriteFloat(p.m_fVoltageLow);
        w.WriteFloat(p.m_fVoltageUpper);
        w.WriteInt32(p.m_bVoltageEn);
    }
    return w.Data();
}

int PresetStore::SaveSettingsFile(const std::string& path) {
    // A file that was there but could not be read is moved aside, never overwritten.
    if (!m_refusedPath.empty() && m_refusedPath == path) {
        struct stat st {};
        // If the file exists and cannot be moved, the save gives up and m_refusedPath stays set,
        // so the next attempt tries the move again. If the file has gone, there is nothing to
        // protect and writing goes ahead.
        if (::stat(path.c_str(), &st) == 0 && platform::SetAsideRefusedFile(path).empty()) return 0;
        m_refusedPath.clear();
    }
    const std::vector<uint8_t> bytes = Serialize();
    return platform::WriteFileAtomic(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))
               ? 1
               : 0;
}

int PresetStore::LoadSettingsFile(const std::string& path) {
    platform::ArchiveReader r;
    if (!r.LoadFromFile(path)) return 0;  // no file: nothing to keep either
    // Marked as refused before parsing, so each early return below leaves the mark in place; only
    // a complete load clears it.
    m_refusedPath = path;
    if (r.ReadString() != kSettingsTag || !r.Ok()) return 0;
    const int32_t n = r.ReadInt32();
    if (!r.Ok() || n < 0) return 0;
    // Too large a count returns the limit itself, not 0, with no preset taken and the path still
    // marked.
    if (n > kMaxFilePresets) return kMaxFilePresets;
    // Presets collect in local lists first, so a file that breaks off at the third of five adds
    // none of them.
    std::vector<std::string> names;
    std::vector<Parameter> params;
    for (int32_t i = 0; i < n; ++i) {
        Parameter p;
        std::string name = r.ReadString();
        p.m_iRangeU = r.ReadInt32();
        p.m_iSettingsM = r.ReadInt32();
        p.m_bCurrentEn = r.ReadInt32();
        p.m_bHamonicEn = r.ReadInt32();
        p.m_bOuterISample = r.ReadUInt8() != 0;
        p.m_bOuterUSample = r.ReadUInt8() != 0;
        p.m_fAlarmCurrent = r.ReadFloat();
        p.m_fAlarmPower = r.ReadFloat();
        p.m_fOutputFrequence = r.ReadFloat();
        p.m_fFrequenceLow = r.ReadFloat();
        p.m_fFrequenceUpper = r.ReadFloat();
        p.m_fOuterIFactor = r.ReadFloat();
        p.m_fOutputVoltage = r.ReadFloat();
        p.m_fVoltageLow = r.ReadFloat();
        p.m_fVoltageUpper = r.ReadFloat();
        p.m_bVoltageEn = r.ReadInt32();
        if (!r.Ok()) return 0;  // ended early, or a length it cannot hold: nothing is taken
        names.push_back(std::move(name));
        params.push_back(p);
    }
    m_refusedPath.clear();
    // Called for its side effect: lists of unequal length are emptied before the append, which
    // would otherwise pair new names with the wrong parameters.
    Consistent();
    m_names.insert(m_names.end(), names.begin(), names.end());
    m_params.insert(m_params.end(), params.begin(), params.end());
    return 1;
}

}  // namespace rvzconsole
