/*
 * Keeps two lists of calibration entries and stores them as tagged archives. A list writes its
 * tag, a count and then its entries, each with a tag of its own, and reading follows exactly that
 * order. New data is built aside and taken over only when complete, so a failed load leaves the
 * old entries in place. m_bRefused records that a file's content was not accepted.
 */
#include "FluxCalList.h"

#include <algorithm>
#include <limits>

#include "platform/archive.h"
#include "platform/path.h"

CFluxCalList g_FluxCalList;
CPLFluxCalList g_PLFluxCalList;

bool CFluxCalData::Serialize(platform::ArchiveReader& ar) {
    const std::string tag = ar.ReadString();
    if (!ar.Ok()) return false;
    if (tag != kTag && tag != kOldTag) {
        // The bytes after a foreign tag are not an entry of this list.
        ar.Fail();
        return false;
    }
    CFluxCalData e;
    e.m_strTime = ar.ReadString();
    e.m_fCurr = ar.ReadFloat();
    e.m_strName = ar.ReadString();
    e.m_fStaFlux = ar.ReadFloat();
    e.m_fK = ar.ReadFloat();
    if (tag == kTag) {
        e.m_fModeK = ar.ReadFloat();
        e.m_fSelfK = ar.ReadFloat();
    } else {
        // Entries with the old tag end after m_fK, so the two fields they lack take 1.0.
        e.m_fModeK = 1.0f;
        e.m_fSelfK = 1.0f;
    }
    if (!ar.Ok()) return false;
    *this = e;
    return true;
}

void CFluxCalData::Serialize(platform::ArchiveWriter& ar) const {
    // The current tag is written even for entries read in the old form, since all eight values
    // follow it.
    ar.WriteString(kTag);
    ar.WriteString(m_strTime);
    ar.WriteFloat(m_fCurr);
    ar.WriteString(m_strName);
    ar.WriteFloat(m_fStaFlux);
    ar.WriteFloat(m_fK);
    ar.WriteFloat(m_fModeK);
    ar.WriteFloat(m_fSelfK);
}

bool CPLFluxCalData::Serialize(platform::ArchiveReader& ar) {
    const std::string tag = ar.ReadString();
    if (!ar.Ok()) return false;
    if (tag != kTag) {
        ar.Fail();
        return false;
    }
    CPLFluxCalData e;
    e.m_strTime = ar.ReadString();
    e.m_strName = ar.ReadString();
    e.m_fStaFlux = ar.ReadFloat();
    e.m_fK = ar.ReadFloat();
    if (!ar.Ok()) return false;
    *this = e;
    return true;
}

void CPLFluxCalData::Serialize(platform::ArchiveWriter& ar) const {
    ar.WriteString(kTag);
    ar.WriteString(m_strTime);
    ar.WriteString(m_strName);
    ar.WriteFloat(m_fStaFlux);
    ar.WriteFloat(m_fK);
}

template <class Entry>
bool CCalEntryList<Entry>::Serialize(platform::ArchiveReader& ar) {
    const std::string tag = ar.ReadString();
    if (!ar.Ok()) return false;
    if (tag != kTag) {
        // A foreign list tag is not a read error: the entries stay and Load returns 1, so only
        // m_bRefused tells the caller that nothing was taken over.
        m_bRefused = true;
        return true;
    }
    // No more entries than the rest of the file can hold.
    const size_t room = ar.Remaining() >= 4 ? (ar.Remaining() - 4) / Entry::kMinBytes : 0;
    // The 4 bytes taken off are the count itself: with 104 bytes left and a kMinBytes of 20 the
    // limit is 5.
    const int n = ar.ReadCount(int32_t(std::min<size_t>(room, std::numeric_limits<int32_t>::max())));
    if (!ar.Ok()) return false;
    std::vector<Entry> entries(static_cast<size_t>(n));
    for (auto& e : entries)
        if (!e.Serialize(ar)) return false;
    m_entries = std::move(entries);
    m_bRefused = false;
    return true;
}

template <class Entry>
void CCalEntryList<Entry>::Serialize(platform::ArchiveWriter& ar) const {
    ar.WriteString(kTag);
    ar.WriteInt32(int32_t(m_entries.size()));
    for (const auto& e : m_entries) e.Serialize(ar);
}

template <class Entry>
int CCalEntryList<Entry>::Load(const std::string& path) {
    platform::ArchiveReader ar;
    // A file that cannot be read leaves m_bRefused as it was.
    if (!ar.LoadFromFile(platform::ResolvePath(path))) return 0;
    if (!Serialize(ar)) {
        m_bRefused = true;
        return 0;
    }
    return 1;
}

template <class Entry>
int CCalEntryList<Entry>::Save(const std::string& path) const {
    platform::ArchiveWriter ar;
    Serialize(ar);
    if (!ar.SaveToFile(platform::ResolvePath(path))) return 0;
    // The file now holds this list, so an earlier refusal no longer applies; a failed save keeps
    // the mark.
    m_bRefused = false;
    return 1;
}

// The template bodies are in this source file, so a new entry type needs its own line here to
// link.
template class CCalEntryList<CFluxCalData>;
template class CCalEntryList<CPLFluxCalData>;

int CFluxCalList::FindName(const std::string& name) const {
    // Searching from the end makes the newest of several equal names win.
    for (int i = GetSize() - 1; i >= 0; --i)
        if (At(i).m_strName == name) return i;
    return -1;
}

int CFluxCalList::Put(const CFluxCalData& entry) {
    // A known name is replaced in its place, which keeps the other indexes valid; a new one goes
    // to the end.
    const int i = FindName(entry.m_strName);
    if (i >= 0) {
        At(i) = entry;
        return i;
    }
    Add(entry);
    return GetSize() - 1;
}
