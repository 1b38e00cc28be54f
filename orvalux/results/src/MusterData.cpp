#include "MusterData.h"

#include <algorithm>
#include <cstdint>

#include "platform/archive.h"
#include "platform/path.h"

void CMusterType::Serialize(platform::ArchiveWriter& ar) const
{
    ar.WriteString(CMusterData::kTypeTag);
    ar.WriteString(m_strName);
    const size_t k = std::min(m_arSpecA.size(), m_arSpecB.size());
    ar.WriteInt32(static_cast<int32_t>(k));
    for (size_t i = 0; i < k; ++i) {
        ar.WriteFloat(m_arSpecA[i]);
        ar.WriteFloat(m_arSpecB[i]);
    }
}

bool CMusterType::Serialize(platform::ArchiveReader& ar)
{
    if (ar.ReadString() != CMusterData::kTypeTag) {
        ar.Fail();
        return false;
    }
    std::string name = ar.ReadString();
    // Each point takes 8 bytes: a count larger than the rest of the file is a lie.
    const int32_t k = ar.ReadCount(static_cast<int32_t>(std::min<size_t>(ar.Remaining() / 8, INT32_MAX)));
    if (!ar.Ok()) return false;
    std::vector<float> a(static_cast<size_t>(k)), b(static_cast<size_t>(k));
    for (int32_t i = 0; i < k; ++i) {
        a[static_cast<size_t>(i)] = ar.ReadFloat();
        b[static_cast<size_t>(i)] = ar.ReadFloat();
    }
    if (!ar.Ok()) return false;
    m_strName = std::move(name);
    m_arSpecA = std::move(a);
    m_arSpecB = std::move(b);
    return true;
}

void CMusterData::Serialize(platform::ArchiveWriter& ar) const
{
    ar.WriteString(kTag);
    ar.WriteInt32(static_cast<int32_t>(m_arType.size()));
    for (const CMusterType& t : m_arType) t.Serialize(ar);
}

bool CMusterData::Serialize(platform::ArchiveReader& ar)
{
    if (ar.ReadString() != kTag) return false;
    // A sample takes at least 1 + 11 + 1 + 4 bytes (tag, empty name, count).
    const int32_t n = ar.ReadCount(static_cast<int32_t>(std::min<size_t>(ar.Remaining() / 17, INT32_MAX)));
    if (!ar.Ok()) return false;
    std::vector<CMusterType> types(static_cast<size_t>(n));
    for (CMusterType& t : types)
        if (!t.Serialize(ar)) return false;
    m_arType = std::move(types);
    return true;
}

int CMusterData::Load(const std::string& path)
{
    platform::ArchiveReader ar;
    if (!ar.LoadFromFile(platform::ResolvePath(path))) return 0;
    return Serialize(ar) ? 1 : 0;
}

int CMusterData::Save(const std::string& path) const
{
    platform::ArchiveWriter ar;
    Serialize(ar);
    return ar.SaveToFile(platform::ResolvePath(path)) ? 1 : 0;
}
