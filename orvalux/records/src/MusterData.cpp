/*
 * Writes and reads a tagged list of samples, each a name with two float series. Reading must
 * follow the order of writing: tag, name, then the pairs. Load and Save wrap this for a file and
 * turn the outcome into 1 or 0.
 */
#include "MusterData.h"

#include "ObjectArchive.h"
#include "platform/archive.h"
#include "platform/path.h"

using namespace results_archive;

void CMusterType::Serialize(platform::ArchiveWriter& ar) const
{
    ar.WriteString(CMusterData::kTypeTag);
    ar.WriteString(m_strName);
    WriteFloatPairs(ar, m_arSpecA, m_arSpecB);
}

bool CMusterType::Serialize(platform::ArchiveReader& ar)
{
    if (ar.ReadString() != CMusterData::kTypeTag) {
        ar.Fail();
        return false;
    }
    // Everything is read into locals first, so a failure in the pairs leaves the sample unchanged.
    std::string name = ar.ReadString();
    std::vector<float> a, b;
    if (!ReadFloatPairs(ar, a, b)) return false;
    m_strName = std::move(name);
    m_arSpecA = std::move(a);
    m_arSpecB = std::move(b);
    return true;
}

void CMusterData::Serialize(platform::ArchiveWriter& ar) const
{
    ar.WriteString(kTag);
    WriteObjects(ar, m_arType);
}

bool CMusterData::Serialize(platform::ArchiveReader& ar)
{
    // A foreign tag stops the read before m_arType is touched.
    if (ar.ReadString() != kTag) return false;
    // A sample takes at least 1 + 11 + 1 + 4 bytes (tag, empty name, count).
    return ReadObjects(ar, 17, m_arType);
}

int CMusterData::Load(const std::string& path)
{
    platform::ArchiveReader ar;
    if (!ar.LoadFromFile(platform::ResolvePath(path))) return 0;
    return Serialize(ar) ? 1 : 0;
}

int CMusterData::Save(const std::string& path) const { return SaveObjectFile(*this, path) ? 1 : 0; }
