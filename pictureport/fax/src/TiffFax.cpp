/*
 * Stores fax pages in a TIFF file and reads their directories back. PageFile reads and writes at a
 * position it keeps itself, and a file it creates stays under a temporary name until Close renames
 * it. Writing starts with WriteTiffHeader; the caller then appends a page's data, and
 * WriteTiffPage puts the directory behind it and links it into the chain. ReadTiffIfd takes one
 * directory per call and passes on the offset of the next, while TiffReader carries the byte order
 * and the directories seen from call to call.
 */
#include "fax/TiffFax.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fax {

// ---------------------------------------------------------------- PageFile

PageFile::~PageFile() { Close(); }

bool PageFile::OpenRead(const std::string& path) {
    Close();
    m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    m_pos = 0;
    return m_fd >= 0;
}

// The temporary file lies beside the target so that the rename in Close stays within one folder
// and replaces the target in one step. Until then an older file of that name is untouched.
bool PageFile::Create(const std::string& path) {
    Close();
    if (path.empty()) return false;
    std::string temp = path + ".XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0) return false;
    ::fchmod(fd, 0644);
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    m_fd = fd;
    m_pos = 0;
    m_target = path;
    m_temp = temp;
    return true;
}

// True when nothing is open. The destructor drops this result, so a writer that has to know
// whether the file arrived calls Close itself.
bool PageFile::Close() {
    if (m_fd < 0) return true;
    bool ok = true;
    if (!m_temp.empty()) {
        // The data is synced before the rename, so that after a power cut the new name does not
        // stand for contents that had not reached the disk.
        ok = ::fsync(m_fd) == 0;
        ok = ::close(m_fd) == 0 && ok;
        if (::rename(m_temp.c_str(), m_target.c_str()) != 0) {
            ::unlink(m_temp.c_str());
            ok = false;
        } else {
            // The folder entry too, so the new name survives a power cut.
            std::string dir = m_target.substr(0, m_target.find_last_of('/') + 1);
            int d = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (d >= 0) {
                ::fsync(d);
                ::close(d);
            }
        }
    } else {
        ::close(m_fd);
    }
    m_fd = -1;
    m_pos = 0;
    m_target.clear();
    m_temp.clear();
    return ok;
}

// Just notes the position; Read and Write pass it to pread and pwrite, so the descriptor's own
// offset plays no part.
bool PageFile::Seek(uint64_t offset) {
    if (m_fd < 0) return false;
    m_pos = offset;
    return true;
}

bool PageFile::SeekEnd() {
    if (m_fd < 0) return false;
    m_pos = Size();
    return true;
}

uint64_t PageFile::Size() const {
    struct stat st {};
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0) return 0;
    return static_cast<uint64_t>(st.st_size);
}

// Returns fewer than n bytes at the end of the file, so callers compare the count with what they
// asked for. On an error the position stays where it was.
long PageFile::Read(void* buffer, size_t n) {
    if (m_fd < 0) return -1;
    size_t done = 0;
    while (done < n) {
        ssize_t r = ::pread(m_fd, static_cast<char*>(buffer) + done, n - done, static_cast<off_t>(m_pos + done));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return -1;
        if (r == 0) break;
        done += static_cast<size_t>(r);
    }
    m_pos += done;
    return static_cast<long>(done);
}

bool PageFile::Write(const void* data, size_t n) {
    if (m_fd < 0) return false;
    size_t done = 0;
    while (done < n) {
        ssize_t r = ::pwrite(m_fd, static_cast<const char*>(data) + done, n - done, static_cast<off_t>(m_pos + done));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) {
            m_pos += done;
            return false;
        }
        done += static_cast<size_t>(r);
    }
    m_pos += done;
    return true;
}

bool PageFile::Truncate(uint64_t size) {
    if (m_fd < 0 || ::ftruncate(m_fd, static_cast<off_t>(size)) != 0) return false;
    if (m_pos > size) m_pos = size;
    return true;
}

void SwapBytes(void* bytes, int n) {
    auto* b = static_cast<uint8_t*>(bytes);
    for (int i = 0, j = n - 1; i < j; ++i, --j) std::swap(b[i], b[j]);
}

// ---------------------------------------------------------------- reader

namespace {

enum : uint16_t { kShort = 3, kLong = 4, kRational = 5 };

bool ReadU16(PageFile& f, const TiffReader& r, uint16_t& v) {
    uint8_t b[2];
    if (f.Read(b, 2) != 2) return false;
    if (r.swap) SwapBytes(b, 2);
    std::memcpy(&v, b, 2);  // the host is little-endian, as the files the engine writes
    return true;
}

bool ReadU32(PageFile& f, const TiffReader& r, uint32_t& v) {
    uint8_t b[4];
    if (f.Read(b, 4) != 4) return false;
    if (r.swap) SwapBytes(b, 4);
    std::memcpy(&v, b, 4);
    return true;
}

// A resolution: two 32-bit numbers divided as integers; false when they
// cannot be read or the denominator is 0.
int ReadResolution(PageFile& f, const TiffReader& r, uint32_t offset, uint32_t& value) {
    uint32_t num = 0, den = 0;
    if (!f.Seek(offset) || !ReadU32(f, r, num) || !ReadU32(f, r, den)) return -1;
    // There are three results: -1 for a failed read, 0 for a zero denominator with value
    // untouched, 1 for success. 80300 / 394 gives 203, the fraction dropped.
    if (den == 0) return 0;
    value = num / den;
    return 1;
}

}  // namespace

// page.nextDirectory is input and output: 0 on entry starts at the file header, so a caller has to
// stop when it comes back as 0. The result is 0 when the chain cannot be followed and 1 when the
// directory was read; a page refused by the checks then has stripOffset 0, but its nextDirectory
// still leads on.
int ReadTiffIfd(PageFile& file, FaxPageInfo& page, TiffReader& reader) {
    const uint32_t at = page.nextDirectory;
    page = FaxPageInfo{};
    // These defaults fail the checks below, so a directory lacking either tag is refused.
    uint16_t photometric = 0xFFFF, compression = 1;
    uint32_t xResAt = 0, yResAt = 0;
    bool bad = false;

    uint32_t dir = at;
    if (at == 0) {
        uint8_t hdr[4];
        if (!file.Seek(0) || file.Read(hdr, 4) != 4) return 0;
        if (!((hdr[0] == 'I' && hdr[1] == 'I') || (hdr[0] == 'M' && hdr[1] == 'M'))) return 0;
        uint16_t magic = 0;
        std::memcpy(&magic, hdr + 2, 2);
        // The byte order comes from how 42 reads here, not from the letters: bytes 2A 00 give 42,
        // bytes 00 2A give 0x2A00.
        if (magic == 42) reader.swap = false;
        else if (magic == 0x2A00) reader.swap = true;
        else return 0;
        if (!ReadU32(file, reader, dir)) return 0;
        reader.seen.clear();
    }
    // A chain that leads back to a directory already read would be walked for ever.
    if (!reader.seen.insert(dir).second) return 0;
    if (!file.Seek(dir)) return 0;
    uint16_t count = 0;
    if (!ReadU16(file, reader, count)) return 0;

    uint16_t lastTag = 0;
    for (uint16_t i = 0; i < count; ++i) {
        uint8_t e[12];
        if (file.Read(e, 12) != 12) return 0;
        if (bad) continue;
        uint16_t tag, type;
        uint32_t n;
        if (reader.swap) {
            SwapBytes(e, 2);
            SwapBytes(e + 2, 2);
            SwapBytes(e + 4, 4);
        }
        std::memcpy(&tag, e, 2);
        std::memcpy(&type, e + 2, 2);
        std::memcpy(&n, e + 4, 4);
        uint32_t value = 0;
        if (type == kShort) {
            // A SHORT sits in the first two bytes of the four-byte field. Big-endian 00 01 00 00
            // is 1 this way; swapping all four would give 65536.
            if (reader.swap) SwapBytes(e + 8, 2);
            uint16_t s;
            std::memcpy(&s, e + 8, 2);
            value = s;
        } else {
            if (reader.swap && (type == kLong || type == kRational)) SwapBytes(e + 8, 4);
            std::memcpy(&value, e + 8, 4);
        }
        if (i > 0 && tag <= lastTag) {
            bad = true;  // tags must rise: the rest of the directory is not taken
            continue;
        }
        lastTag = tag;
        switch (tag) {
            case 256: page.width = static_cast<int16_t>(value); break;
            case 257: page.length = value; break;
            case 258:
            case 277:
                if (value != 1) bad = true;
                break;
            case 259: compression = static_cast<uint16_t>(value); break;
            case 262: photometric = static_cast<uint16_t>(value); break;
            case 266: page.fillOrder = static_cast<uint8_t>(value); break;
            case 273:
                // A page in several strips keeps an offset table here, not its data.
                if (n != 1) bad = true;
                page.stripOffset = value;
                break;
            case 278:
                if (value > page.length) bad = true;
                break;
            case 279:
                if (n != 1 || value == 0) bad = true;
                page.stripByteCount = value;
                break;
            case 282: xResAt = value; break;
            case 283: yResAt = value; break;
            case 292: page.options = static_cast<uint8_t>((page.options & ~kOptTwoD) | (value & 1)); break;
            case 297: page.pageNumber = static_cast<int16_t>(value); break;
            default: break;
        }
    }
    if (!file.Seek(static_cast<uint64_t>(dir) + 2 + 12ull * count) || !ReadU32(file, reader, page.nextDirectory))
        return 0;

    if (page.width != 1728) bad = true;
    if (compression == 4) page.options = kOptT6;
    else if (compression != 3) bad = true;
    if (photometric != 0) bad = true;
    if (xResAt == 0 || yResAt == 0) bad = true;
    uint32_t xRes = 0, yRes = 0;
    if (xResAt != 0) {
        int r = ReadResolution(file, reader, xResAt, xRes);
        if (r < 0) return 0;
        if (r == 0) bad = true;
    }
    if (yResAt != 0) {
        int r = ReadResolution(file, reader, yResAt, yRes);
        if (r < 0) return 0;
        if (r == 0 || yRes == 0) bad = true;
    }
    // The data must lie inside the file.
    const uint64_t size = file.Size();
    // The sum is taken in 64 bits, as in 32 bits a large offset plus the count could wrap round to
    // a small number and pass.
    if (page.stripByteCount == 0xFFFFFFFFu || static_cast<uint64_t>(page.stripOffset) + page.stripByteCount > size)
        bad = true;
    if (bad) {
        page.stripOffset = 0;
        return 1;
    }
    // XResolution / YResolution rounded: below 2 the lines are fine.
    if ((2ull * xRes + yRes) / (2ull * yRes) < 2) page.options |= kOptFine;
    return 1;
}

// ---------------------------------------------------------------- writer

namespace {

void Put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

bool WriteTiffHeader(PageFile& file, TiffWriter& writer) {
    writer = TiffWriter{};
    const uint8_t hdr[8] = {'I', 'I', 42, 0, 0, 0, 0, 0};
    return file.Seek(0) && file.Write(hdr, 8);
}

// The caller has written the page's data from dataStart on and set imageLength. Returns the
// directory's size, 0 on a failed write and -1 when there is no page to store.
int WriteTiffPage(PageFile& file, TiffWriter& writer) {
    const uint64_t end = file.Size();
    uint64_t length = end > writer.dataStart ? end - writer.dataStart : 0;
    TiffPageTemplate& t = writer.page;
    if (t.imageLength == 0 || length == 0) {
        // Nothing of this page may end up in front of the next one.
        file.Truncate(writer.dataStart);
        file.Seek(writer.dataStart);
        return -1;
    }
    if (!file.Seek(end)) return 0;
    // TIFF wants directories at even offsets. The pad byte is counted in the strip: 1001 bytes
    // become 1002.
    if (length & 1) {
        const uint8_t zero = 0;
        if (!file.Write(&zero, 1)) return 0;
        ++length;
    }
    const uint32_t p = static_cast<uint32_t>(writer.dataStart + length);
    uint8_t field[4];
    Put32(field, p);
    // Fills in the link at patchAt with this directory's offset, which joins the page to the
    // chain.
    if (!file.Seek(writer.patchAt) || !file.Write(field, 4)) return 0;

    // Tags 257 and 278 are stored as SHORT here, so 70000 lines are recorded as 65535.
    const uint16_t lines = static_cast<uint16_t>(t.imageLength > 0xFFFF ? 0xFFFF : t.imageLength);
    struct Entry {
        uint16_t tag, type;
        uint32_t count, value;
    };
    // Tags rise, as ReadTiffIfd demands. The count and 16 entries take 2 + 16 * 12 = 194 bytes,
    // and the offsets 194, 198 and 206 of the link and the two resolutions depend on that; one
    // more entry would move them all.
    const Entry entries[16] = {
        {254, kLong, 1, 2},
        {256, kLong, 1, 1728},
        {257, kShort, 1, lines},
        {258, kShort, 1, 1},
        {259, kShort, 1, t.compression},
        {262, kShort, 1, 0},
        {266, kShort, 1, 1},
        {273, kLong, 1, writer.dataStart},
        {277, kShort, 1, 1},
        {278, kShort, 1, lines},
        {279, kLong, 1, static_cast<uint32_t>(length)},
        {282, kRational, 1, p + 198},
        {283, kRational, 1, p + 206},
        {292, kLong, 1, t.t4Options},
        {296, kShort, 1, 2},
        {297, kShort, 2, t.pageNumber},
    };
    // Zeroed so that fields written in part are complete: tag 297 has two SHORTs, and the second
    // stays 0.
    uint8_t d[kTiffDirectorySize] = {};
    Put16(d, 16);
    for (int i = 0; i < 16; ++i) {
        uint8_t* e = d + 2 + 12 * i;
        Put16(e, entries[i].tag);
        Put16(e + 2, entries[i].type);
        Put32(e + 4, entries[i].count);
        if (entries[i].type == kShort) Put16(e + 8, static_cast<uint16_t>(entries[i].value));
        else Put32(e + 8, entries[i].value);
    }
    Put32(d + 194, 0);
    Put32(d + 198, 80300);
    Put32(d + 202, 394);
    Put32(d + 206, t.yResolution);
    Put32(d + 210, 394);
    if (!file.Seek(p) || !file.Write(d, sizeof d)) return 0;

    t.imageLength = 0;
    ++t.pageNumber;
    // The link just written as 0 marks the end of the chain until the next page puts its offset
    // there; that page's data starts right behind this directory.
    writer.patchAt = p + 194;
    writer.dataStart = p + kTiffDirectorySize;
    return kTiffDirectorySize;
}

}  // namespace fax
