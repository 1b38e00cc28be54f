#pragma once
// Byte-compatible stand-in for the MFC archive: little-endian 32-bit ints, IEEE
// floats and doubles, BOOL as 4 bytes, strings with the MFC length prefix
// (one byte below 255; 0xFF + uint16 below 0xFFFE; 0xFF 0xFFFF + uint32), text
// in GBK on disk and UTF-8 in memory. A prefix 0xFF 0xFFFE marks a UTF-16 string,
// which is read (and converted to UTF-8) but never written.
//
// The reader never reads past its data: any short read sets the failed flag, the
// value read is zero/empty, and every later read fails too. Callers check Ok()
// once at the end of an object and refuse the whole file if it is false.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class AtomicFile;

class ArchiveWriter {
public:
    ArchiveWriter() = default;
    // A writer that hands its bytes to `file` in pieces as it goes, so an
    // archive of any size is never built whole in memory; Finish() hands over
    // the rest and tells whether every piece was written.
    explicit ArchiveWriter(AtomicFile* file) : m_file(file) {}
    bool Finish();

    void WriteInt32(int32_t v);
    void WriteUInt32(uint32_t v);
    void WriteUInt16(uint16_t v);
    void WriteUInt8(uint8_t v);
    void WriteBool(bool v);  // 4 bytes
    void WriteFloat(float v);
    void WriteDouble(double v);
    void WriteString(const std::string& utf8);  // converted to GBK
    void WriteBytes(const void* p, size_t n);

    // The bytes written (with a file: those not yet handed to it).
    const std::vector<uint8_t>& Data() const { return m_data; }
    // Writes the bytes through a temporary file and a rename.
    bool SaveToFile(const std::string& path) const;

private:
    void Spill() {
        if (m_file && m_data.size() >= kPiece) HandOver();
    }
    void HandOver();
    static constexpr size_t kPiece = 256 * 1024;
    std::vector<uint8_t> m_data;
    AtomicFile* m_file = nullptr;
    bool m_fileOk = true;
};

class ArchiveReader {
public:
    ArchiveReader() = default;
    explicit ArchiveReader(std::vector<uint8_t> data)
        : m_vector(std::move(data)), m_data(m_vector.data()), m_size(m_vector.size()) {}
    ArchiveReader(const ArchiveReader&) = delete;
    ArchiveReader& operator=(const ArchiveReader&) = delete;
    ArchiveReader(ArchiveReader&& other) noexcept { *this = std::move(other); }
    ArchiveReader& operator=(ArchiveReader&& other) noexcept;
    ~ArchiveReader();
    // Reads the file as the readers ask for its bytes, through one buffer of a
    // fixed size: a run of 10 000 results is never held twice in memory. The
    // size taken at opening bounds every count (a file that grows meanwhile is
    // read to that size); false when the file cannot be opened.
    bool LoadFromFile(const std::string& path);

    int32_t ReadInt32();
    uint32_t ReadUInt32();
    uint16_t ReadUInt16();
    uint8_t ReadUInt8();
    bool ReadBool();
    float ReadFloat();
    double ReadDouble();
    std::string ReadString();  // converted to UTF-8
    bool ReadBytes(void* p, size_t n);
    // n floats into `out` in one pass (its old content is replaced); on a short
    // read `out` is left empty and the reader fails.
    bool ReadFloatArray(std::vector<float>& out, size_t n);

    // A count read from the file that must lie in 0..max; fails the reader otherwise.
    int32_t ReadCount(int32_t max);

    bool Ok() const { return !m_failed; }
    void Fail() { m_failed = true; }
    // A reader that meets a tag it does not take refuses the archive: the
    // reader fails, and the first refusal is kept (a code of the caller's
    // naming the object that refused, and the tag met) for the operation that
    // tells the user, so nobody reads the file twice to learn what failed.
    void Refuse(int code, std::string tag) {
        if (m_refusal == 0) {
            m_refusal = code;
            m_refusedTag = std::move(tag);
        }
        m_failed = true;
    }
    int Refusal() const { return m_refusal; }  // 0 when nothing refused
    const std::string& RefusedTag() const { return m_refusedTag; }
    size_t Position() const { return m_pos; }
    size_t Remaining() const { return m_failed ? 0 : m_size - m_pos; }
    bool AtEnd() const { return m_pos >= m_size; }

private:
    bool Take(void* p, size_t n);
    bool TakeFromFile(uint8_t* p, size_t n);
    void CloseFile();
    // The bytes: all of them in memory (a vector handed in), or a window of
    // the file: m_data holds the file's bytes from m_windowStart on.
    std::vector<uint8_t> m_vector;
    const uint8_t* m_data = nullptr;
    size_t m_size = 0;  // of the whole archive
    size_t m_pos = 0;   // in the whole archive
    int m_fd = -1;
    size_t m_windowStart = 0, m_windowLen = 0;
    bool m_failed = false;
    int m_refusal = 0;
    std::string m_refusedTag;
};

}  // namespace platform
