/*
 * Stores one flux-lamp self-calibration record as a tag followed by five fields, which Load and
 * Store must handle in the same order. The path forms wrap the archive forms with file access.
 */
#include "FluxLampSelfCalData.h"

#include "platform/archive.h"
#include "platform/path.h"

bool CFluxLampSelfCalData::Load(platform::ArchiveReader& ar) {
    std::string tag = ar.ReadString();
    if (!ar.Ok()) return false;
    // This counts as success, so the path form also returns 1 although nothing was loaded.
    if (tag != kTag) return true;  // another record: keep ours
    std::string name = ar.ReadString();
    float sta = ar.ReadFloat();
    float test = ar.ReadFloat();
    float k = ar.ReadFloat();
    std::string time = ar.ReadString();
    if (!ar.Ok()) return false;
    // The fields are assigned only after all reads succeeded, so a truncated file cannot leave a
    // mixed record.
    m_strName = name;
    m_fStaValue = sta;
    m_fTestValue = test;
    m_fSelfCalK = k;
    m_strTime = time;
    return true;
}

void CFluxLampSelfCalData::Store(platform::ArchiveWriter& ar) const {
    ar.WriteString(kTag);
    ar.WriteString(m_strName);
    ar.WriteFloat(m_fStaValue);
    ar.WriteFloat(m_fTestValue);
    ar.WriteFloat(m_fSelfCalK);
    ar.WriteString(m_strTime);
}

int CFluxLampSelfCalData::Load(const std::string& path) {
    platform::ArchiveReader ar;
    if (!ar.LoadFromFile(platform::ResolvePath(path))) return 0;
    return Load(ar) ? 1 : 0;
}

int CFluxLampSelfCalData::Save(const std::string& path) const {
    platform::ArchiveWriter ar;
    Store(ar);
    return ar.SaveToFile(platform::ResolvePath(path)) ? 1 : 0;
}
