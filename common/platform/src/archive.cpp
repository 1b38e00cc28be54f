#include "platform/archive.h"

#include "platform/atomicfile.h"
#include "platform/codepage.h"

#include <cstring>

namespace platform {
namespace {

// UTF-16LE (as a Unicode build of the Windows programs stored it) to UTF-8.
// A surrogate without its partner becomes '?'.
std::string Utf16LeToUtf8(const uint8_t* p, size_t units) {
    std::string out;
    out.reserve(units * 3);
    auto unit = [p](size_t i) { return uint32_t(p[2 * i]) | uint32_t(p[2 * i + 1]) << 8; };
    for (size_t i = 0; i < units; ++i) {
        uint32_t c = unit(i);
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units && unit(i + 1) >= 0xDC00 && unit(i + 1) <= 0xDFFF) {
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
void ArchiveWriter::WriteUInt8(uint8_t v) { m_data.push_back(v); }

void ArchiveWriter::WriteUInt16(uint16_t v) {
    m_data.push_back(uint8_t(v));
    m_data.push_back(uint8_t(v >> 8));
}

void ArchiveWriter::WriteUInt32(uint32_t v) {
    for (int i = 0; i < 4; ++i) m_data.push_back(uint8_t(v >> (8 * i)));
}

void ArchiveWriter::WriteInt32(int32_t v) { WriteUInt32(uint32_t(v)); }

void ArchiveWriter::WriteBool(bool v) { WriteUInt32(v ? 1u : 0u); }

void ArchiveWriter::WriteFloat(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    WriteUInt32(bits);
}

void ArchiveWriter::WriteDouble(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    WriteUInt32(uint32_t(bits));
    WriteUInt32(uint32_t(bits >> 32));
}

void ArchiveWriter::WriteString(const std::string& utf8) {
    std::string gbk = Utf8ToGbk(utf8);
    size_t n = gbk.size();
    if (n < 0xFF) {
        WriteUInt8(uint8_t(n));
    } else if (n < 0xFFFE) {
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
}

bool ArchiveWriter::SaveToFile(const std::string& path) const {
    return WriteFileAtomic(path, std::string_view(reinterpret_cast<const char*>(m_data.data()), m_data.size()));
}

// ---- ArchiveReader
bool ArchiveReader::LoadFromFile(const std::string& path) {
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) return false;
    m_data.assign(bytes.begin(), bytes.end());
    m_pos = 0;
    m_failed = false;
    return true;
}

bool ArchiveReader::Take(void* p, size_t n) {
    if (m_failed || n > m_data.size() - m_pos) {
        m_failed = true;
        if (n > 0) std::memset(p, 0, n);
        return false;
    }
    if (n > 0) std::memcpy(p, m_data.data() + m_pos, n);
    m_pos += n;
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
    uint64_t lo = ReadUInt32();
    uint64_t hi = ReadUInt32();
    uint64_t bits = lo | hi << 32;
    double v;
    std::memcpy(&v, &bits, 8);
    return Ok() ? v : 0.0;
}

bool ArchiveReader::ReadBytes(void* p, size_t n) { return Take(p, n); }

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
    if ((wide && len > UINT64_MAX / 2) || bytes > Remaining()) {
        Fail();
        return {};
    }
    const uint8_t* p = m_data.data() + m_pos;
    m_pos += size_t(bytes);
    if (wide) return Utf16LeToUtf8(p, size_t(len));
    return GbkToUtf8(std::string_view(reinterpret_cast<const char*>(p), size_t(bytes)));
}

}  // namespace platform
