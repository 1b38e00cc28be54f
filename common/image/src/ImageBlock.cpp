/*
 * Builds, measures and checks pictures held in memory as a complete BMP image: header, colour
 * table, then rows padded to four bytes. BlockBytes decides which shapes are allowed, NewBlock
 * writes the header for one, and Describe turns a block back into a view, refusing headers that do
 * not fit the memory. The pixel readers work on such a view without range checks, so a successful
 * Describe must come first. A view points into the block's memory and is valid no longer than that
 * memory.
 */
#include "image/ImageBlock.h"

#include <cstring>

namespace image {

// Zero, oversized and failed requests all give an empty block, which callers test for. The zero
// fill matters: NewBlock leaves unused header fields unwritten, and Describe insists that the
// field at offset 30 is zero.
ImageBlock ImageBlock::Allocate(uint64_t bytes)
{
    ImageBlock b;
    if (bytes == 0 || bytes > kMaxBlockBytes) return b;
    b.m_data.reset(static_cast<uint8_t*>(std::calloc(size_t(bytes), 1)));
    if (b.m_data) b.m_size = size_t(bytes);
    return b;
}

ImageBlock ImageBlock::Clone() const
{
    ImageBlock b = Allocate(m_size);
    if (b) std::memcpy(b.data(), data(), m_size);
    return b;
}

// Rounds up to a multiple of four: 5 pixels at 24 bits take 15 bytes, stored as 16; 33 pixels at 1
// bit take 5, stored as 8.
int64_t RowBytes(int bits, int64_t width)
{
    if (width < 0) return -1;
    int64_t n;
    switch (bits) {
    case 1: n = (width + 7) / 8; break;
    case 4: n = (width + 1) / 2; break;
    case 8: n = width; break;
    case 16: n = 2 * width; break;
    case 24: n = 3 * width; break;
    case 32: n = 4 * width; break;
    default: return -1;
    }
    return (n + 3) & ~int64_t(3);
}

uint64_t BlockBytes(int width, int height, int bits)
{
    if (width <= 0 || height <= 0 || !IsBlockDepth(bits)) return 0;
    // Even the largest int width and height at 32 bits stay below 2^64, so the limit test sees the
    // true total.
    const uint64_t total = uint64_t(kHeaderBytes) + 4u * uint64_t(TableEntries(bits)) +
                           uint64_t(RowBytes(bits, width)) * uint64_t(height);
    return total > kMaxBlockBytes ? 0 : total;
}

ImageBlock NewBlock(int width, int height, int bits, const uint8_t* table, uint32_t colorsUsed)
{
    const uint64_t total = BlockBytes(width, height, bits);
    ImageBlock b = ImageBlock::Allocate(total);
    if (!b) return b;
    uint8_t* p = b.data();
    const uint32_t tableBytes = 4u * uint32_t(TableEntries(bits));
    p[0] = 'B';
    p[1] = 'M';
    Put32(p + 2, uint32_t(total));
    Put32(p + 10, kHeaderBytes + tableBytes);
    Put32(p + 14, kInfoHeaderBytes);
    Put32(p + 18, uint32_t(width));
    Put32(p + 22, uint32_t(height));
    Put16(p + 26, 1);
    Put16(p + 28, uint32_t(bits));
    Put32(p + 34, uint32_t(RowBytes(bits, width) * height));
    Put32(p + 46, colorsUsed);
    if (table && tableBytes) std::memcpy(p + kHeaderBytes, table, tableBytes);
    return b;
}

bool Describe(uint8_t* p, size_t size, BlockView& v)
{
    if (!p || size < size_t(kHeaderBytes) || p[0] != 'B' || p[1] != 'M') return false;
    if (Get32(p + 14) != uint32_t(kInfoHeaderBytes) || Get16(p + 26) != 1 || Get32(p + 30) != 0) return false;
    const int32_t w = int32_t(Get32(p + 18)), h = int32_t(Get32(p + 22));
    const int bits = Get16(p + 28);
    if (BlockBytes(w, h, bits) == 0) return false;
    const uint64_t entries = uint64_t(TableEntries(bits));
    const uint64_t offset = Get32(p + 10);
    const uint64_t rowBytes = uint64_t(RowBytes(bits, w));
    // Rows may start later than the end of the table but not inside it, and the last row must end
    // within size. The view is filled in after this test, so a refusal leaves it unchanged.
    if (offset < kHeaderBytes + 4 * entries || offset + rowBytes * uint64_t(h) > size) return false;
    v.width = w;
    v.height = h;
    v.bits = bits;
    v.rowBytes = int64_t(rowBytes);
    v.entries = int(entries);
    v.table = p + kHeaderBytes;
    v.rows = p + offset;
    return true;
}

Rgb ReadPixel(const BlockView& v, const uint8_t* row, int x)
{
    switch (v.bits) {
    case 1: return TableColor(v.table, Index1(row, x));
    case 4: return TableColor(v.table, Index4(row, x));
    case 8: return TableColor(v.table, row[x]);
    case 16: return Decode16(Get16(row + 2 * x));
    case 24: return {row[3 * x + 2], row[3 * x + 1], row[3 * x]};
    default: return {row[4 * x + 2], row[4 * x + 1], row[4 * x]};
    }
}

// Chooses the depth once per row instead of once per pixel. The caller guarantees that x0 + count
// stays within the row and that out has room for count colours.
void ReadRow(const BlockView& v, const uint8_t* row, int x0, int count, Rgb* out)
{
    switch (v.bits) {
    case 24:
        for (const uint8_t* p = row + 3 * x0; count-- > 0; p += 3) *out++ = {p[2], p[1], p[0]};
        break;
    case 32:
        for (const uint8_t* p = row + 4 * x0; count-- > 0; p += 4) *out++ = {p[2], p[1], p[0]};
        break;
    case 16:
        for (int x = x0; count-- > 0; ++x) *out++ = Decode16(Get16(row + 2 * x));
        break;
    default:
        for (int x = x0; count-- > 0; ++x) *out++ = TableColor(v.table, IndexAt(v.bits, row, x));
    }
}

}  // namespace image
