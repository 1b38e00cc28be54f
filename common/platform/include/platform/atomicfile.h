#pragma once
// A file that the programs rewrite is written to a temporary file in the same
// folder and renamed over the old one, so a crash or a full disk never leaves
// half a file and never destroys the previous one.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Writes the bytes to path atomically; false (and the old file untouched) on any failure.
// The new file gets the given permission bits (0600 for a file only its user may read).
// `toDisk` false skips the flush to disk, for output that a program can write
// again (reports written by the thousand): the old file is removed only once
// the new one is complete, just before the new one takes its name, so a file
// system that flushes on a replacing rename is not made to wait either.
bool WriteFileAtomic(const std::string& path, std::string_view bytes, unsigned mode = 0644, bool toDisk = true);

// The same written piece by piece, for files too large to build in memory
// first: Open makes the temporary file, Write appends, Commit flushes and
// renames it over `path` (and flushes the folder). Anything short of a
// successful Commit (a failed write, an object destroyed before it) removes
// the temporary file and leaves the old one as it was.
class AtomicFile {
public:
    AtomicFile() = default;
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    ~AtomicFile();

    bool Open(const std::string& path, unsigned mode = 0644);
    bool Write(const void* data, size_t n);  // false once any write failed
    bool Commit(bool toDisk = true);
    void Abort();

private:
    std::string m_path, m_tmp;
    unsigned m_mode = 0644;
    int m_fd = -1;
    bool m_ok = false;
};

// Moves a file that a program refused to load out of the way of a save that
// does not start from its content: it takes the name path + ".refused" (then
// ".refused2", ".refused3", ...), never replacing another file. Returns the
// new name, or empty when the file could not be moved.
std::string SetAsideRefusedFile(const std::string& path);

// Reads a whole file; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& bytes);
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes);

}  // namespace platform
