#pragma once
// TIFF fax page files: one CCITT-coded strip per page, 1728 pixels wide, fax
// resolutions. The reader walks the page directories of a file to be sent; the
// writer builds a multi-page file while pages are received.
#include "fax/FaxTypes.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

namespace fax {

// A page file: positioned reads and writes on one open file. A received file
// is written under a temporary name in the target's folder and takes the
// target's name when it is finished, so an older file of that name survives
// a crash in the middle of a call.
class PageFile {
public:
    PageFile() = default;
    ~PageFile();
    PageFile(const PageFile&) = delete;
    PageFile& operator=(const PageFile&) = delete;

    bool OpenRead(const std::string& path);
    bool Create(const std::string& path);
    // Closes the file; a created file takes its target's name.
    bool Close();
    bool IsOpen() const { return m_fd >= 0; }

    bool Seek(uint64_t offset);
    uint64_t Tell() const { return m_pos; }
    // Bytes read (fewer at the end of the file), -1 on an error.
    long Read(void* buffer, size_t n);
    bool Write(const void* data, size_t n);
    bool SeekEnd();
    uint64_t Size() const;
    bool Truncate(uint64_t size);

private:
    int m_fd = -1;
    uint64_t m_pos = 0;
    std::string m_target, m_temp;
};

// Reverses the order of 2 or 4 bytes in place.
void SwapBytes(void* bytes, int n);

// Reader state, one per walk through a file: the byte order, and the
// directories met since the header (a chain that comes back to one of them is
// refused).
struct TiffReader {
    bool swap = false;
    std::set<uint32_t> seen;
};

// Reads the page directory at page.nextDirectory (the file's first one when
// that is 0) into page. 1 when a directory was read (page.stripOffset 0 when
// the page cannot be sent), 0 on a bad header, a looping chain, or a failed
// seek or read.
int ReadTiffIfd(PageFile& file, FaxPageInfo& page, TiffReader& reader);

// The directory of the page being received.
struct TiffPageTemplate {
    uint32_t imageLength = 0;
    uint16_t compression = 3;     // 3 T.4, 4 T.6
    uint32_t t4Options = 0;       // 1: two-dimensional coding
    uint32_t yResolution = 38500; // over 394: 38500 normal, 77000 fine
    uint16_t pageNumber = 0;
};

constexpr uint32_t kYResNormal = 38500;
constexpr uint32_t kYResFine = 77000;
constexpr int kTiffDirectorySize = 214;

// Writer state of a receiving session.
struct TiffWriter {
    TiffPageTemplate page;
    uint32_t dataStart = 8;  // where the data of the page being received begins
    uint32_t patchAt = 4;    // the next-directory field that the next page fills in
};

// Writes the header and resets the writer; false when the header could not be written.
bool WriteTiffHeader(PageFile& file, TiffWriter& writer);
// Ends the page whose data lies from writer.dataStart to the end of the file:
// 214 when its directory was written, 0 when writing failed, -1 when the page
// had no lines or no data (its bytes are cut off again, so they never become
// part of the next page).
int WriteTiffPage(PageFile& file, TiffWriter& writer);

}  // namespace fax
