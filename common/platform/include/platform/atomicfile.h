#pragma once
// A file that the programs rewrite is written to a temporary file in the same
// folder and renamed over the old one, so a crash or a full disk never leaves
// half a file and never destroys the previous one.
#include <string>
#include <string_view>

namespace platform {

// Writes the bytes to path atomically; false (and the old file untouched) on any failure.
// The new file gets the given permission bits (0600 for a file only its user may read).
// `toDisk` false skips the flush to disk, for output that a program can write
// again (reports written by the thousand): the old file is removed only once
// the new one is complete, just before the new one takes its name, so a file
// system that flushes on a replacing rename is not made to wait either.
bool WriteFileAtomic(const std::string& path, std::string_view bytes, unsigned mode = 0644, bool toDisk = true);

// Moves a file that a program refused to load out of the way of a save that
// does not start from its content: it takes the name path + ".refused" (then
// ".refused2", ".refused3", ...), never replacing another file. Returns the
// new name, or empty when the file could not be moved.
std::string SetAsideRefusedFile(const std::string& path);

// Reads a whole file; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& bytes);

}  // namespace platform
