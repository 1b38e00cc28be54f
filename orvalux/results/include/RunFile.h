#pragma once
// The ".orva" run file (a whole test run) and the ".les" file (one result).
#include <string>

class CSpecData;
class CSpecDataList;

enum class RunFileStatus {
    Ok,
    CannotOpen,   // missing or unreadable file
    NotRunFile,   // the list tag is not a run file's ("The file isn't Orvalux files" shown)
    Damaged,      // a wrong inner tag, a short file or a count that does not fit
};

// Reads the whole file; on anything but Ok the list is left exactly as it was.
// A refused tag (of the list, a record or the level table) is told to the user
// here, from the reader's refusal; the readers themselves show nothing.
RunFileStatus LoadRunFile(const std::string& path, CSpecDataList& list);
// Writes through a temporary file and a rename: a failed save keeps the old file.
// A missing folder is a failed save.
bool SaveRunFile(const std::string& path, const CSpecDataList& list);

// The automatic save of a single test: "temp.orva" in the program directory's
// "Files" folder, which a fresh program directory does not have yet and gets here.
inline constexpr const char* kTempRunFile = "Files\\temp.orva";
bool SaveTempRunFile(const CSpecDataList& list);

// One result record alone in the same archive form. 1 when read (or written);
// on failure the record is unchanged (the old file kept).
int LoadLesFile(const std::string& path, CSpecData& data);
int SaveLesFile(const std::string& path, const CSpecData& data);
