/*
 * Stores a run as one archive stream and reads it back: list tag, type, count, the items, then
 * options, level table, white zones and LED class set. Writer and reader must keep the same order,
 * since these parts are found by position. The reader fills local copies and hands them to the
 * members only once everything has been read, so a failed load leaves the list as it was.
 */
#include "SpecDataList.h"

#include "GradingGlobals.h"
#include "ObjectArchive.h"

#include <platform/archive.h>

namespace {

const char* const kListTagA = "KMR410_A";
const char* const kListTagB = "KMR410_B";
const char* const kItemTag = "KMR410_DATA_A";
// Smallest stored element: its tag and a record tag ("ORVA_2000_A").
constexpr size_t kMinItemBytes = 1 + 13 + 1 + 11;

}  // namespace

void CSpecDataItem::Serialize(platform::ArchiveWriter& ar) const {
    ar.WriteString(kItemTag);
    m_Data.Serialize(ar);
}

bool CSpecDataItem::Serialize(platform::ArchiveReader& ar) {
    const std::string tag = ar.ReadString();
    if (!ar.Ok() || tag != kItemTag) {
        ar.Fail();
        return false;
    }
    if (!m_Data.Serialize(ar) || !ar.Ok()) {
        ar.Fail();
        return false;
    }
    return true;
}

int CSpecDataList::Add(const CSpecData& data) {
    auto item = std::make_unique<CSpecDataItem>();
    item->m_Data = data;
    m_arItems.push_back(std::move(item));
    return GetCount() - 1;
}

void CSpecDataList::Serialize(platform::ArchiveWriter& ar) const {
    ar.WriteString(kListTagB);
    ar.WriteInt32(m_iListType);
    ar.WriteInt32(GetCount());
    for (const auto& item : m_arItems) item->Serialize(ar);
    m_Option.Serialize(ar);
    m_LevelTable.Serialize(ar);
    m_WhiteZones.Serialize(ar);
    m_NewLEDClass.Serialize(ar);
}

bool CSpecDataList::Serialize(platform::ArchiveReader& ar) {
    const std::string tag = ar.ReadString();
    if (!ar.Ok() || (tag != kListTagA && tag != kListTagB)) {
        ar.Refuse(ar.Ok() ? results_archive::kRefusedListTag : results_archive::kRefusedNoListTag, tag);
        return false;
    }
    const int32_t type = ar.ReadInt32();
    // The count is limited by what the rest of the file could hold: with 260 bytes left, at 26 per
    // item, the limit is 10. This keeps a damaged count from driving the reserve below.
    const int32_t n = ar.ReadCount(static_cast<int32_t>(ar.Remaining() / kMinItemBytes));
    if (!ar.Ok()) return false;

    // Everything is read into copies first: older files leave fields of the
    // options and (without a class set) the class set as they were, and a file
    // that turns out damaged changes nothing at all.
    std::vector<std::unique_ptr<CSpecDataItem>> items;
    items.reserve(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        auto item = std::make_unique<CSpecDataItem>();
        if (!item->Serialize(ar)) return false;
        items.push_back(std::move(item));
    }
    // This global lies outside the copies, so its value is kept aside and put back if a later part
    // fails.
    const int printLogo = g_bPrintLogo;
    COptionData option = m_Option;
    CLevelTable level = m_LevelTable;
    CWhiteZoneSet zones = m_WhiteZones;
    CNewLEDClass classes = m_NewLEDClass;
    bool ok = option.Serialize(ar) && level.Serialize(ar) && zones.Serialize(ar);
    // Only the B tag is followed by a class set; after an A tag the copy goes back unchanged, so
    // the current classes stay.
    if (ok && tag == kListTagB) ok = classes.Serialize(ar);
    if (!ok || !ar.Ok()) {
        g_bPrintLogo = printLogo;
        ar.Fail();
        return false;
    }
    m_iListType = type;
    m_arItems = std::move(items);
    m_Option = option;
    m_LevelTable = std::move(level);
    m_WhiteZones.m_arZone = std::move(zones.m_arZone);
    m_NewLEDClass = std::move(classes);
    return true;
}
