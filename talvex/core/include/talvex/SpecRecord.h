#pragma once
// Talvex's spectral record: the shared measurement record (CSpecData) in
// Talvex's archive form, the layouts "ORVA_2000_A" to "ORVA_2000_I". Talvex
// writes "ORVA_2000_I"; a record of any other tag, the later layouts
// included, is refused with "Can not open this file!" and the tag.
#include "SpecData.h"

namespace platform {
class ArchiveReader;
class ArchiveWriter;
}  // namespace platform

namespace talvex {

inline constexpr char kRecordVersion = 'I';

void StoreRecord(const CSpecData& record, platform::ArchiveWriter& ar);
// true when read; otherwise the message of a refused tag (nothing more is read).
bool LoadRecord(CSpecData& record, platform::ArchiveReader& ar);

}  // namespace talvex
