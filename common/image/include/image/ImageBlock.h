#pragma once
// The image block: one picture held as a complete BMP file image in a single
// allocation (file header, 40-byte info header, colour table, rows bottom row
// first), exactly as it would lie in a .BMP file. Every image operation reads
// and builds these blocks; the helpers below size, build and decode them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace image {

// The largest block any operation builds or a reader decodes. Sizes are computed
// in 64 bits and checked against this before anything is allocated, so absurd
// dimensions from a file or a caller are refused rather than wrapped around.
constexpr uint64_t kMaxBlockBytes = uint64_t(1) << 30;

// Offsets of the block's fields.
constexpr int kFileHeaderBytes = 14;
constexpr int kInfoHeaderBytes = 40;
constexpr int kHeaderBytes = kFileHeaderBytes + kInfoHeaderBytes;  // 54

inline uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t Get32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
inline void Put16(uint8_t* p, uint32_t v) { p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); }
inline void Put32(uint8_t* p, uint32_t v) { Put16(p, v); Put16(p + 2, v >> 16); }

// One owned, zero-initialised block of bytes.
class ImageBlock {
public:
    ImageBlock() = default;
    // Empty when bytes is 0, above kMaxBlockBytes, or the memory is not there.
    static ImageBlock Allocate(uint64_t bytes);
    ImageBlock Clone() const;

    uint8_t* data() { return m_data.get(); }
    const uint8_t* data() const { return m_data.get(); }
    size_t size() const { return m_size; }
    explicit operator bool() const { return m_data != nullptr; }

private:
    struct FreeBytes {
        void operator()(uint8_t* p) const { std::free(p); }
    };
    std::unique_ptr<uint8_t, FreeBytes> m_data;
    size_t m_size = 0;
};

// Bytes of one stored row: 1 bit (w + 7) / 8, 4 bits (w + 1) / 2, 8 bits w,
// 16 bits 2w, 24 bits 3w, 32 bits 4w, rounded up to a multiple of 4; -1 for
// another depth or a negative width.
int64_t RowBytes(int bits, int64_t width);
// Colour-table entries of a depth: 2^bits up to 8 bits, none above.
inline int TableEntries(int bits) { return bits <= 8 ? 1 << bits : 0; }
inline bool IsBlockDepth(int bits) { return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32; }
// Total bytes of a block of that shape; 0 when the shape is not one a block can
// have (non-positive size, unknown depth, more than kMaxBlockBytes).
uint64_t BlockBytes(int width, int height, int bits);

// A new zeroed block with complete headers. table holds TableEntries(bits)
// entries of (blue, green, red, 0), or is null for a zero table. colorsUsed is
// written into the info header as given. Empty when BlockBytes refuses the shape
// or the memory is not there.
ImageBlock NewBlock(int width, int height, int bits, const uint8_t* table = nullptr, uint32_t colorsUsed = 0);

// The parts of a block that the operations use. Describe fills it from a block
// whose headers and size agree (signature, 40-byte info header, one plane, a
// block depth, no compression, room for the table and every row); false otherwise.
struct BlockView {
    int width = 0, height = 0, bits = 0;
    int64_t rowBytes = 0;
    int entries = 0;         // colour-table entries
    uint8_t* table = nullptr;  // entries x (blue, green, red, 0)
    uint8_t* rows = nullptr;   // stored row 0 is the bottom row
    uint8_t* Row(int stored) const { return rows + stored * rowBytes; }
    // Top-down row y (0 = top).
    uint8_t* TopRow(int y) const { return Row(height - 1 - y); }
};
bool Describe(uint8_t* block, size_t size, BlockView& view);
inline bool Describe(ImageBlock& block, BlockView& view) { return block && Describe(block.data(), block.size(), view); }

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// Luminance as the image operations use it: (30 R + 59 G + 11 B) / 100.
inline int Luminance(int r, int g, int b) { return (30 * r + 59 * g + 11 * b) / 100; }
inline int Luminance(Rgb c) { return Luminance(c.r, c.g, c.b); }

// 16-bit pixels: red in bits 10-14, green 5-9, blue 0-4, bit 15 zero; their
// channels are used as 8-bit values with the low three bits zero.
inline Rgb Decode16(uint16_t w) { return {uint8_t((w >> 7) & 0xF8), uint8_t((w >> 2) & 0xF8), uint8_t((w << 3) & 0xFF)}; }
inline uint16_t Encode16(int r, int g, int b) { return uint16_t((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3)); }
inline Rgb TableColor(const uint8_t* table, int i) { return {table[4 * i + 2], table[4 * i + 1], table[4 * i]}; }
inline void SetTableColor(uint8_t* table, int i, Rgb c)
{
    table[4 * i] = c.b;
    table[4 * i + 1] = c.g;
    table[4 * i + 2] = c.r;
    table[4 * i + 3] = 0;
}

// Index of pixel x of a 1- or 4-bit row, and setting it.
inline int Index1(const uint8_t* row, int x) { return (row[x >> 3] >> (7 - (x & 7))) & 1; }
inline int Index4(const uint8_t* row, int x) { return (x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4; }
inline void SetIndex1(uint8_t* row, int x, int v)
{
    const uint8_t bit = uint8_t(0x80 >> (x & 7));
    row[x >> 3] = v ? uint8_t(row[x >> 3] | bit) : uint8_t(row[x >> 3] & ~bit);
}
inline void SetIndex4(uint8_t* row, int x, int v)
{
    uint8_t& b = row[x >> 1];
    b = (x & 1) ? uint8_t((b & 0xF0) | (v & 0x0F)) : uint8_t((b & 0x0F) | (v << 4));
}

// Index of pixel x of a 1-, 4- or 8-bit row, and setting it.
inline int IndexAt(int bits, const uint8_t* row, int x)
{
    return bits == 8 ? row[x] : bits == 4 ? Index4(row, x) : Index1(row, x);
}
inline void SetIndexAt(int bits, uint8_t* row, int x, int v)
{
    if (bits == 8) row[x] = uint8_t(v);
    else if (bits == 4) SetIndex4(row, x, v);
    else SetIndex1(row, x, v);
}

// The colour of pixel x of a stored row, through the colour table up to 8 bits.
Rgb ReadPixel(const BlockView& v, const uint8_t* row, int x);
// The colours of count pixels of a row from column x0.
void ReadRow(const BlockView& v, const uint8_t* row, int x0, int count, Rgb* out);

}  // namespace image
