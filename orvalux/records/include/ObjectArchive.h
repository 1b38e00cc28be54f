#pragma once
// Pieces shared by the archive files of the records and the results (grading tables,
// typical samples, options):
// - counted arrays: a count followed by that many objects, or by that many
//   (a, b) float pairs. A reader takes a count only when the rest of the
//   archive can hold it, and refuses the whole array (false, the output
//   untouched) when anything in it does not fit;
// - saving one object as a file of its own, through a temporary file and a rename.
#include "AppGlobals.h"

#include <platform/archive.h>
#include <platform/atomicfile.h>
#include <platform/message.h>
#include <platform/path.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace results_archive {

// The refusals of the archive readers (platform::ArchiveReader::Refuse) that
// the opening operation tells the user about; the readers themselves show
// nothing.
enum Refusal : int {
    kRefusedNoListTag = 1,  // the file does not even begin with a text: another kind of file, silently
    kRefusedListTag,        // "The file isn't Orvalux files"
    kRefusedRecordTag,      // "Can not open this file!" and the tag
    kRefusedLevelTag,       // "Can not open file!" and the tag
};

// Shows the message of the reader's refusal, if it has one with a message.
inline void TellRefusal(const platform::ArchiveReader& ar) {
    const std::string& tag = ar.RefusedTag();
    switch (ar.Refusal()) {
    case kRefusedListTag:
        platform::ShowMessage2(g_bEnglish, "该文件非Orvalux文件", "The file isn't Orvalux files", platform::MsgButtons::Ok,
                               platform::MsgIcon::Info);
        break;
    case kRefusedRecordTag:
        platform::ShowMessage2(g_bEnglish, "打开文件类型错误!\n" + tag, "Can not open this file!\n" + tag,
                               platform::MsgButtons::Ok, platform::MsgIcon::Error);
        break;
    case kRefusedLevelTag:
        platform::ShowMessage2(g_bEnglish, "不能打开该类型文件!\n" + tag, "Can not open file!\n" + tag);
        break;
    default: break;
    }
}

// Writes the object's archive to `path`; false when the file cannot be written
// (the previous file then stays).
// The bytes go to the file in pieces as they are written, so a run of any
// size is never built whole in memory first.
template <class T>
bool SaveObjectFile(const T& object, const std::string& path) {
    platform::AtomicFile file;
    if (!file.Open(platform::ResolvePath(path))) return false;
    platform::ArchiveWriter ar(&file);
    object.Serialize(ar);
    return ar.Finish() && file.Commit();
}

// The same for the files whose editors tell the user: "Can not save file!".
template <class T>
int SaveObjectFileOrTell(const T& object, const std::string& path) {
    if (SaveObjectFile(object, path)) return 1;
    platform::ShowMessage2(g_bEnglish, "不能保存文件!", "Can not save file!", platform::MsgButtons::Ok,
                           platform::MsgIcon::Error);
    return 0;
}

// The largest count of items of at least `itemBytes` bytes each that the rest
// of the archive can hold.
inline int32_t Room(const platform::ArchiveReader& ar, size_t itemBytes) {
    return static_cast<int32_t>(std::min<size_t>(ar.Remaining() / itemBytes, INT32_MAX));
}

// int32 count, then each object's own Serialize.
template <class T>
void WriteObjects(platform::ArchiveWriter& ar, const std::vector<T>& items) {
    ar.WriteInt32(static_cast<int32_t>(items.size()));
    for (const T& item : items) item.Serialize(ar);
}

// Reads what WriteObjects wrote; `minItemBytes` is the smallest stored object.
template <class T>
bool ReadObjects(platform::ArchiveReader& ar, size_t minItemBytes, std::vector<T>& out) {
    const int32_t n = ar.ReadCount(Room(ar, minItemBytes));
    if (!ar.Ok()) return false;
    std::vector<T> items(static_cast<size_t>(n));
    for (T& item : items) {
        if (!item.Serialize(ar)) {
            ar.Fail();
            return false;
        }
    }
    if (!ar.Ok()) return false;
    out = std::move(items);
    return true;
}

// int32 count k (the shorter of the two arrays), then k pairs a[i], b[i].
inline void WriteFloatPairs(platform::ArchiveWriter& ar, const std::vector<float>& a, const std::vector<float>& b) {
    const size_t k = std::min(a.size(), b.size());
    ar.WriteInt32(static_cast<int32_t>(k));
    for (size_t i = 0; i < k; ++i) {
        ar.WriteFloat(a[i]);
        ar.WriteFloat(b[i]);
    }
}

inline bool ReadFloatPairs(platform::ArchiveReader& ar, std::vector<float>& a, std::vector<float>& b) {
    const int32_t k = ar.ReadCount(Room(ar, 8));
    if (!ar.Ok()) return false;
    std::vector<float> ra(static_cast<size_t>(k)), rb(static_cast<size_t>(k));
    for (size_t i = 0; i < ra.size(); ++i) {
        ra[i] = ar.ReadFloat();
        rb[i] = ar.ReadFloat();
    }
    if (!ar.Ok()) return false;
    a = std::move(ra);
    b = std::move(rb);
    return true;
}

}  // namespace results_archive
