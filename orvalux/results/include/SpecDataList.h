#pragma once
// The body of a run document: the photometric quantity of the run, its
// results in test order, and the options and grading tables that travel with
// them in the run file.
#include "LevelTable.h"
#include "NewLEDClass.h"
#include "OptionData.h"
#include "SpecData.h"
#include "WhiteZoneSet.h"

#include <memory>
#include <vector>

namespace platform {
class ArchiveReader;
class ArchiveWriter;
}  // namespace platform

class CSpecDataItem {
public:
    CSpecDataItem() { m_Data.Reset(); }
    CSpecDataItem(const CSpecDataItem& other) = default;
    CSpecDataItem& operator=(const CSpecDataItem& other) = default;
    virtual ~CSpecDataItem() = default;

    void Reset() { m_Data.Reset(); }

    // The element tag, then the record.
    void Serialize(platform::ArchiveWriter& ar) const;
    // False on a wrong element or record tag or a short read.
    bool Serialize(platform::ArchiveReader& ar);

    CSpecData m_Data;
};

class CSpecDataList {
public:
    CSpecDataList() = default;
    CSpecDataList(const CSpecDataList&) = delete;
    CSpecDataList& operator=(const CSpecDataList&) = delete;
    virtual ~CSpecDataList() = default;

    int GetCount() const { return static_cast<int>(m_arItems.size()); }
    CSpecDataItem* GetAt(int i) const {
        return i >= 0 && i < GetCount() ? m_arItems[static_cast<size_t>(i)].get() : nullptr;
    }
    // Appends a copy of the record; returns its index.
    int Add(const CSpecData& data);
    void RemoveAll() { m_arItems.clear(); }

    // The whole run file body.
    void Serialize(platform::ArchiveWriter& ar) const;
    // All or nothing: a wrong tag anywhere, a short file or a count that does not
    // fit leaves the list, its options and its grading tables as they were.
    bool Serialize(platform::ArchiveReader& ar);

    int m_iListType = 0;  // 0 flux or none, 1 intensity, 2 luminance, 6 illuminance
    std::vector<std::unique_ptr<CSpecDataItem>> m_arItems;
    COptionData m_Option;
    CWhiteZoneSet m_WhiteZones;
    CLevelTable m_LevelTable;
    CNewLEDClass m_NewLEDClass;
};
