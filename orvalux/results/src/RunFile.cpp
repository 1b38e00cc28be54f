/*
 * Loads and saves two kinds of archive file, a whole result list and a single result, and turns
 * the archive's outcome into a status or a 1/0 answer. Both loaders leave the caller's object
 * alone on failure: the list's own reader works on copies, while a single result is read into a
 * temporary here.
 */
#include "RunFile.h"

#include "ObjectArchive.h"
#include "SpecDataList.h"

#include <platform/archive.h>
#include <platform/path.h>

RunFileStatus LoadRunFile(const std::string& path, CSpecDataList& list) {
    platform::ArchiveReader ar;
    if (!ar.LoadFromFile(platform::ResolvePath(path))) return RunFileStatus::CannotOpen;
    if (list.Serialize(ar)) return RunFileStatus::Ok;
    results_archive::TellRefusal(ar);
    // The list reader sets these two codes at its opening tag, so a wrong or unreadable first
    // string gives NotRunFile and a failure further in gives Damaged.
    const int refusal = ar.Refusal();
    return refusal == results_archive::kRefusedListTag || refusal == results_archive::kRefusedNoListTag
               ? RunFileStatus::NotRunFile
               : RunFileStatus::Damaged;
}

bool SaveRunFile(const std::string& path, const CSpecDataList& list) {
    return results_archive::SaveObjectFile(list, path);
}

bool SaveTempRunFile(const CSpecDataList& list) {
    const std::string path = platform::AppFile(kTempRunFile);
    platform::MakeParentDirs(path);
    return SaveRunFile(path, list);
}

int LoadLesFile(const std::string& path, CSpecData& data) {
    platform::ArchiveReader ar;
    if (!ar.LoadFromFile(platform::ResolvePath(path))) return 0;
    CSpecData tmp;
    tmp.Reset();
    if (!tmp.Serialize(ar) || !ar.Ok()) {
        results_archive::TellRefusal(ar);
        return 0;
    }
    data = tmp;
    return 1;
}

int SaveLesFile(const std::string& path, const CSpecData& data) {
    return results_archive::SaveObjectFile(data, path) ? 1 : 0;
}
