/*
 * Encodes values into a little-endian byte stream and decodes them again. The writer appends each
 * value to a buffer, which HandOver() passes to a file when there is one; Finish() must come last
 * to pass on the rest. The reader takes bytes either from memory or from a file through a sliding
 * window, and nearly all its reads go through Take(). Failure is sticky: after one bad read the
 * later ones yield zeros or empty results, so a caller may read a whole record and check Ok() once
 * at the end.
 */
#include "platform/archive.h"

#include "platform/atomicfile.h"
#include "platform/codepage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <compare>
#include <cstring>
#include <algorithm>
#include <iterator>
#include <new>

namespace platform {
namespace {

// UTF-16LE (as a Unicode build of the Windows programs stored it) to UTF-8.
// A surrogate without its partner becomes '?'.
std::string Utf16LeToUtf8(const uint8_t* p, size_t units) {
    std::string out;
    // Three bytes per unit is the most UTF-8 needs: a surrogate pair takes four bytes for two
    // units.
    out.reserve(units * 3);
    auto unit = [p](size_t i) { return uint32_t(p[2 * i]) | uint32_t(p[2 * i + 1]) << 8; };
    for (size_t i = 0; i < units; ++i) {
        uint32_t c = unit(i);
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units && unit(i + 1) >= 0xDC00 && unit(i + 1) <= 0xDFFF) {
            // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra ++i
            // below steps over the second half of the pair.
            c = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 1) - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            out += '?';
            continue;
        }
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace

// ---- ArchiveWriter
void ArchiveWriter::HandOver() {
    // Once a write has failed, later blocks are dropped instead of written after a gap. The buffer
    // is emptied either way.
    if (m_fileOk && !m_file->Write(m_data.data(), m_data.size())) m_fileOk = false;
    m_data.clear();
}

bool ArchiveWriter::Finish() {
    // Without a file the bytes simply stay in m_data, so there is nothing that could fail.
    if (!m_file) return true;
    if (!m_data.empty()) HandOver();
    return m_fileOk;
}

void ArchiveWriter::WriteUInt8(uint8_t v) {
    m_data.push_back(v);
    Spill();
}

void ArchiveWriter::WriteUInt16(uint16_t v) {
    const uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
    m_data.insert(m_data.end(), b, b + 2);
    Spill();
}

void ArchiveWriter::WriteUInt32(uint32_t v) {
    const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    m_data.insert(m_data.end(), b, b + 4);
    Spill();
}

void ArchiveWriter::WriteInt32(int32_t v) { WriteUInt32(uint32_t(v)); }

// A bool takes four bytes in the stream; ReadBool() accepts any nonzero value as true.
void ArchiveWriter::WriteBool(bool v) { WriteUInt32(v ? 1u : 0u); }

void ArchiveWriter::WriteFloat(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    WriteUInt32(bits);
}

void ArchiveWriter::WriteDouble(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    // The low half goes first, which makes the eight bytes little-endian as a whole.
    WriteUInt32(uint32_t(bits));
    WriteUInt32(uint32_t(bits >> 32));
}

// The length prefix counts GBK bytes, not the UTF-8 bytes passed in, so the conversion has to come
// first. Example: 300 GBK bytes are preceded by FF 2C 01.
void ArchiveWriter::WriteString(const std::string& utf8) {
    std::string gbk = Utf8ToGbk(utf8);
    size_t n = gbk.size();
    if (n < 0xFF) {
        WriteUInt8(uint8_t(n));
    } else if (n < 0xFFFE) {
        // The 16-bit form stops at 0xFFFD because ReadString() takes 0xFFFE as the UTF-16 marker.
        // A text of 65534 bytes therefore gets the long form, FF FF FF FE FF 00 00.
        WriteUInt8(0xFF);
        WriteUInt16(uint16_t(n));
    } else {
        WriteUInt8(0xFF);
        WriteUInt16(0xFFFF);
        WriteUInt32(uint32_t(n));  // a text of 4 GiB is not a thing these files hold
    }
    WriteBytes(gbk.data(), n);
}

void ArchiveWriter::WriteBytes(const void* p, size_t n) {
    if (n == 0) return;
    auto b = static_cast<const uint8_t*>(p);
    m_data.insert(m_data.end(), b, b + n);
    Spill();
}

// Saves what m_data holds at this moment; bytes already passed on by HandOver() are no longer in
// it.
bool ArchiveWriter::SaveToFile(const std::string& path) const {
    return WriteFileAtomic(path, std::string_view(reinterpret_cast<const char*>(m_data.data()), m_data.size()));
}

// ---- ArchiveReader
ArchiveReader::~ArchiveReader() { CloseFile(); }

ArchiveReader& ArchiveReader::operator=(ArchiveReader&& other) noexcept {
    if (this == &other) return *this;
    // The descriptor held so far must be closed before m_fd is overwritten, or it would leak.
    CloseFile();
    // A window into the other's vector stays valid: moving a vector keeps its buffer.
    m_vector = std::move(other.m_vector);
    m_data = other.m_data;
    m_size = other.m_size;
    m_pos = other.m_pos;
    m_fd = other.m_fd;
    m_windowStart = other.m_windowStart;
    m_windowLen = other.m_windowLen;
    m_failed = other.m_failed;
    m_refusal = other.m_refusal;
    m_refusedTag = std::move(other.m_refusedTag);
    // Ownership of the descriptor has moved: if the other kept it, its destructor would close the
    // file this reader is using.
    other.m_fd = -1;
    other.m_data = nullptr;
    other.m_size = other.m_pos = other.m_windowStart = other.m_windowLen = 0;
    return *this;
}

void ArchiveReader::CloseFile() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

namespace {
constexpr size_t kWindow = 64 * 1024;  // small enough to stay in the cache while it is parsed
}

bool ArchiveReader::LoadFromFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    // Nothing in the reader has changed up to here, so a file that cannot be opened leaves the
    // previous input as it was.
    CloseFile();
    m_fd = fd;
    m_vector.assign(kWindow, 0);
    m_data = m_vector.data();
    m_size = size_t(st.st_size);
    m_pos = 0;
    // An empty window makes the first read fill it; no content is read while loading.
    m_windowStart = m_windowLen = 0;
    m_failed = false;
    m_refusal = 0;
    m_refusedTag.clear();
    return true;
}

// The file's next n bytes into p: from the window while it has them; a large
// block straight from the file; the window refilled for the rest. A file that
// ends before its size at opening fails the reader.
bool ArchiveReader::TakeFromFile(uint8_t* p, size_t n) {
    while (n > 0) {
        // Bytes still unread in the window. Example: with a window of 65536 bytes from offset 0
        // and m_pos at 65530, a request for 10 copies 6, refills the window and copies the other
        // 4.
        const size_t inWindow = m_windowStart + m_windowLen - m_pos;
        if (inWindow > 0) {
            const size_t k = std::min(n, inWindow);
            std::memcpy(p, m_data + (m_pos - m_windowStart), k);
            p += k;
            n -= k;
            m_pos += k;
            continue;
        }
        // The window is used up here, so the descriptor's own offset equals m_pos and a large
        // block can skip the window without losing or repeating bytes.
        if (n >= kWindow) {
            const ssize_t r = ::read(m_fd, p, n);
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) return false;
            p += r;
            n -= size_t(r);
            m_pos += size_t(r);
            // An empty window at the new position keeps inWindow at zero, so the next pass reads
            // on from here instead of using stale bytes.
            m_windowStart = m_pos;
            m_windowLen = 0;
            continue;
        }
        // Capped at the size found on opening, so bytes appended to the file since then are not
        // read.
        const ssize_t r = ::read(m_fd, m_vector.data(), std::min(kWindow, m_size - m_pos));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        m_windowStart = m_pos;
        m_windowLen = size_t(r);
    }
    return true;
}

bool ArchiveReader::Take(void* p, size_t n) {
    // Comparing with the remainder avoids the sum m_pos + n, which could wrap for a huge n.
    if (m_failed || n > m_size - m_pos) {
        m_failed = true;
        // The number readers decode their buffer without looking at the result, so it must hold
        // zeros and not uninitialised bytes.
        if (n > 0) std::memset(p, 0, n);
        return false;
    }
    if (n == 0) return true;
    if (m_fd < 0) {
        std::memcpy(p, m_data + m_pos, n);
        m_pos += n;
        return true;
    }
    if (!TakeFromFile(static_cast<uint8_t*>(p), n)) {
        m_failed = true;
        // Part of the block may have arrived before the failure; clearing it all keeps half-read
        // values from the caller.
        std::memset(p, 0, n);
        return false;
    }
    return true;
}

uint8_t ArchiveReader::ReadUInt8() {
    uint8_t b = 0;
    Take(&b, 1);
    return b;
}

uint16_t ArchiveReader::ReadUInt16() {
    uint8_t b[2];
    Take(b, 2);
    return uint16_t(b[0] | b[1] << 8);
}

uint32_t ArchiveReader::ReadUInt32() {
    uint8_t b[4];
    Take(b, 4);
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

int32_t ArchiveReader::ReadInt32() { return int32_t(ReadUInt32()); }

bool ArchiveReader::ReadBool() { return ReadUInt32() != 0; }

float ArchiveReader::ReadFloat() {
    uint32_t bits = ReadUInt32();
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
}

double ArchiveReader::ReadDouble() {
    // Two separate statements fix the order of the reads, low half first as WriteDouble() stores
    // it.
    uint64_t lo = ReadUInt32();
    uint64_t hi = ReadUInt32();
    uint64_t bits = lo | hi << 32;
    double v;
    std::memcpy(&v, &bits, 8);
    // If the data ends between the halves, bits holds a real low half and a zero high half; that
    // mixture is not passed on.
    return Ok() ? v : 0.0;
}

bool ArchiveReader::ReadBytes(void* p, size_t n) { return Take(p, n); }

namespace {
// Floats stored little-endian at any alignment, read through memcpy: lets the
// vector take them in one allocation and one pass.
struct FloatIterator {
    using iterator_category = std::random_access_iterator_tag;
    using value_type = float;
    using difference_type = std::ptrdiff_t;
    using pointer = const float*;
    using reference = float;
    const uint8_t* p;
    float operator*() const {
        float v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    FloatIterator& operator++() {
        p += sizeof(float);
        return *this;
    }
    FloatIterator operator++(int) {
        FloatIterator old = *this;
        p += sizeof(float);
        return old;
    }
    FloatIterator& operator--() {
        p -= sizeof(float);
        return *this;
    }
    FloatIterator operator--(int) {
        FloatIterator old = *this;
        p -= sizeof(float);
        return old;
    }
    FloatIterator& operator-=(difference_type d) {
        p -= d * difference_type(sizeof(float));
        return *this;
    }
    FloatIterator operator-(difference_type d) const { return FloatIterator{p - d * difference_type(sizeof(float))}; }
    friend FloatIterator operator+(difference_type d, const FloatIterator& i) { return i + d; }
    FloatIterator& operator+=(difference_type d) {
        p += d * difference_type(sizeof(float));
        return *this;
    }
    FloatIterator operator+(difference_type d) const { return FloatIterator{p + d * difference_type(sizeof(float))}; }
    // The distance is in floats, not bytes: pointers 12 bytes apart give 3. The vector sizes its
    // single allocation from this.
    difference_type operator-(const FloatIterator& o) const { return (p - o.p) / difference_type(sizeof(float)); }
    float operator[](difference_type d) const { return *(*this + d); }
    bool operator==(const FloatIterator& o) const { return p == o.p; }
    auto operator<=>(const FloatIterator& o) const { return p <=> o.p; }
};
}  // namespace

bool ArchiveReader::ReadFloatArray(std::vector<float>& out, size_t n) {
    // Dividing the remainder avoids n * sizeof(float), which could wrap. With 10 bytes left, 2
    // floats are allowed and 3 fail, before any memory is allocated.
    if (m_failed || n > (m_size - m_pos) / sizeof(float)) {
        m_failed = true;
        out.clear();
        return false;
    }
    static_assert(std::endian::native == std::endian::little, "the files store little-endian floats");
    // From a file the floats are read straight into the vector's storage; the iterator route below
    // needs all the bytes in memory at m_data.
    if (m_fd >= 0) {
        out.resize(n);
        if (!Take(out.data(), n * sizeof(float))) {
            out.clear();
            return false;
        }
        return true;
    }
    const FloatIterator first{m_data + m_pos};
    out.assign(first, first + std::ptrdiff_t(n));
    m_pos += n * sizeof(float);
    return true;
}

// Checks a stored count before the caller sizes or loops by it. FF FF FF FF reads as -1 and is
// refused; the 0 returned then makes a loop over the count do nothing.
int32_t ArchiveReader::ReadCount(int32_t max) {
    int32_t n = ReadInt32();
    if (!Ok() || n < 0 || n > max) {
        Fail();
        return 0;
    }
    return n;
}

std::string ArchiveReader::ReadString() {
    // Length prefix: one byte below 0xFF; 0xFF + 16 bits below 0xFFFE; 0xFF 0xFFFF
    // + 32 bits (+ 64 bits after 0xFFFFFFFF). 0xFF 0xFFFE first marks UTF-16 text,
    // whose own length prefix (in 16-bit units) follows.
    bool wide = false;
    uint64_t len = 0;
    // Example: FF FE FF 03 sets wide on the first pass and len = 3 on the second, so 6 bytes of
    // text follow. Data that ends early cannot keep the loop going, since failed reads return 0,
    // which counts as a length.
    for (;;) {
        uint8_t b = ReadUInt8();
        if (b < 0xFF) {
            len = b;
            break;
        }
        uint16_t w = ReadUInt16();
        if (w == 0xFFFE) {
            if (wide) {  // a second marker is not a length: the data is damaged
                Fail();
                break;
            }
            wide = true;
            continue;
        }
        if (w < 0xFFFE) {
            len = w;
            break;
        }
        uint32_t d = ReadUInt32();
        if (d < 0xFFFFFFFFu) {
            len = d;
            break;
        }
        uint64_t lo = ReadUInt32();
        uint64_t hi = ReadUInt32();
        len = lo | hi << 32;
        break;
    }
    if (!Ok()) return {};
    uint64_t bytes = wide ? len * 2 : len;
    // The doubled length can wrap: len = 2^63 would give bytes = 0 and pass the second test, hence
    // the first. Both come before the allocation, so a damaged length cannot ask for more memory
    // than there is data.
    if ((wide && len > UINT64_MAX / 2) || bytes > Remaining()) {
        Fail();
        return {};
    }
    // In memory the text is contiguous and can be converted where it lies.
    if (m_fd < 0) {
        const uint8_t* p = m_data + m_pos;
        m_pos += size_t(bytes);
        if (wide) return Utf16LeToUtf8(p, size_t(len));
        return GbkToUtf8(std::string_view(reinterpret_cast<const char*>(p), size_t(bytes)));
    }
    // From a file the text may cross the end of the window, so it is gathered whole before
    // conversion; a character cut in two would not convert.
    std::string raw(size_t(bytes), '\0');
    if (!Take(raw.data(), raw.size())) return {};
    if (wide) return Utf16LeToUtf8(reinterpret_cast<const uint8_t*>(raw.data()), size_t(len));
    return GbkToUtf8(raw);
}

}  // namespace platform
