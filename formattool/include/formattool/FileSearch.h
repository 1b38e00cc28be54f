#pragma once
// The search of a source folder for the documents of one kind.
#include <string>
#include <vector>

// Temp.dat: the list of found files that every search leaves in the source folder.
inline constexpr const char* kFoundListFile = "Temp.dat";

// Finds the files of `folder` (a text ending in '/') whose names end in
// `extension` (".orva", ".ZELB"; case ignored), in name order. A folder so
// named is searched as well, never taken for a document; linked folders are
// not followed. The paths replace `files` and go to Temp.dat in the source
// folder, one a line; `listWritten` tells whether Temp.dat could be written.
// 1 when at least one file was found.
int ListFiles(const std::string& folder, const std::string& extension, std::vector<std::string>& files,
              bool* listWritten = nullptr);
