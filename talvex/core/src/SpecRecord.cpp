/*
 * Stores and loads spectral records under one shared version number, and reports a refused load
 * before returning false.
 */
#include "talvex/SpecRecord.h"

#include "ObjectArchive.h"

namespace talvex {

void StoreRecord(const CSpecData& record, platform::ArchiveWriter& ar) { record.Serialize(ar, kRecordVersion); }

bool LoadRecord(CSpecData& record, platform::ArchiveReader& ar) {
    if (record.Serialize(ar, kRecordVersion)) return true;
    results_archive::TellRefusal(ar);
    return false;
}

}  // namespace talvex
