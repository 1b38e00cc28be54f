// Shape and depth changes of the image object: rectangles, crop, scale,
// quarter turns, flips and depth conversion.
#include <algorithm>
#include <cstring>
#include <utility>

#include "image/ImageObject.h"

namespace {

using image::BlockView;
using image::ImageBlock;
using image::Rgb;

// A new block of another shape keeps the old one's remaining header fields
// (reserved word, resolution, colours used and important).
void CopyHeaderExtras(const ImageBlock& from, ImageBlock& to)
{
    std::memcpy(to.data() + 6, from.data() + 6, 4);
    // These 16 bytes include the colours-used count at offset 46, so whatever NewBlock stored
    // there is overwritten.
    std::memcpy(to.data() + 38, from.data() + 38, 16);
}

// Pixel copies for the byte-aligned depths.
template <int N>
inline void CopyPixel(uint8_t* dst, const uint8_t* src)
{
    std::memcpy(dst, src, N);
}

// Quarter turn of a byte-aligned picture, written destination row by row in
// tiles so that the reads of the source's columns stay in the cache.
template <int N>
void TurnPixels(const BlockView& s, const BlockView& d, bool clockwise)
{
    constexpr int kTile = 64;
    for (int ty = 0; ty < d.height; ty += kTile)
        for (int tx = 0; tx < d.width; tx += kTile) {
            const int yEnd = std::min(ty + kTile, d.height), xEnd = std::min(tx + kTile, d.width);
            for (int ny = ty; ny < yEnd; ++ny) {
                uint8_t* dst = d.TopRow(ny);
                // Clockwise, new (nx, ny) came from old (ny, H - 1 - nx);
                // counter-clockwise from old (W - 1 - ny, nx).
                const int sx = clockwise ? ny : s.width - 1 - ny;
                for (int nx = tx; nx < xEnd; ++nx) {
                    // Turning a picture 3 wide and 2 high clockwise gives one 2 wide and 3 high,
                    // whose top left pixel is old (0, 1), the former bottom left.
                    const int sy = clockwise ? s.height - 1 - nx : nx;
                    CopyPixel<N>(dst + nx * N, s.TopRow(sy) + sx * N);
                }
            }
        }
}

// Whether a 1-bit pixel of luminance level 0..4 is set at column x of stored
// row r: a 2 x 2 ordered dither.
inline bool DitherBit(int level, int x, int r)
{
    // In a 2 x 2 cell, levels 0 to 4 set 0, 1, 2, 3 and 4 pixels; level 2 is a checkerboard.
    switch (level) {
    case 4: return true;
    case 3: return !((x & 1) && (r & 1));
    case 2: return ((x ^ r) & 1) == 0;
    case 1: return !(x & 1) && !(r & 1);
    default: return false;
    }
}

}  // namespace

// Makes an empty picture of the old depth and colour table but leaves m_block alone. The caller
// fills in the pixels and then hands the block to ReplaceBlock, so a failure here keeps the old
// picture. A shape beyond the size limit is reported as kNoMemory too, because NewBlock returns an
// empty block for both.
bool CImageObject::NewShape(int width, int height, const BlockView& old, ImageBlock& block, BlockView& view)
{
    block = image::NewBlock(width, height, old.bits, old.table);
    if (!image::Describe(block, view)) {
        m_lastError = kNoMemory;
        return false;
    }
    CopyHeaderExtras(m_block, block);
    return true;
}

void CImageObject::NormalizeRect(int& x1, int& y1, int& x2, int& y2, int* whole, int* small) const
{
    // The -1 defaults must be resolved before the corners are put in order. In a picture 100 wide,
    // x1 = 50 and x2 = -1 mean 50..99; swapping first would end in 0..50.
    if (x1 == -1) x1 = 0;
    if (y1 == -1) y1 = 0;
    if (x2 == -1) x2 = m_width - 1;
    if (y2 == -1) y2 = m_height - 1;
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    // The max keeps the upper bound from falling below zero when there is no picture, since clamp
    // needs an ordered range.
    x1 = std::clamp(x1, 0, std::max(m_width - 1, 0));
    x2 = std::clamp(x2, 0, std::max(m_width - 1, 0));
    y1 = std::clamp(y1, 0, std::max(m_height - 1, 0));
    y2 = std::clamp(y2, 0, std::max(m_height - 1, 0));
    if (whole) *whole = 1;
    if (small) *small = 0;
    // small reports a part covering at most half of the picture: in 100 x 100, a part of 50 x 100
    // still counts and 51 x 100 does not. The whole picture is never small.
    if (x1 > 0 || y1 > 0 || x2 < m_width - 1 || y2 < m_height - 1) {
        if (whole) *whole = 0;
        const uint64_t area = uint64_t(x2 - x1 + 1) * uint64_t(y2 - y1 + 1);
        if (small) *small = area <= (uint64_t(m_width) * uint64_t(m_height)) >> 1 ? 1 : 0;
    }
}

int CImageObject::Crop(int x1, int y1, int x2, int y2)
{
    BlockView s;
    if (!View(s)) return 0;
    NormalizeRect(x1, y1, x2, y2);
    const int w = x2 - x1 + 1, h = y2 - y1 + 1;
    // The corners are inclusive and already limited to the picture, so equal dimensions can only
    // mean the full rectangle, and nothing needs copying.
    if (w == m_width && h == m_height) return 1;
    ImageBlock block;
    BlockView d;
    if (!NewShape(w, h, s, block, d)) return 0;
    // Zero for 1 and 4 bits, where pixels share a byte and a crop may start in the middle of one;
    // those rows are moved index by index.
    const int bytes = s.bits / 8;
    for (int k = 0; k < h; ++k) {
        const uint8_t* src = s.TopRow(y1 + k);
        uint8_t* dst = d.TopRow(k);
        if (bytes) std::memcpy(dst, src + size_t(x1) * size_t(bytes), size_t(w) * size_t(bytes));
        else
            for (int j = 0; j < w; ++j) image::SetIndexAt(s.bits, dst, j, image::IndexAt(s.bits, src, x1 + j));
    }
    ReplaceBlock(std::move(block));
    return 1;
}

// Nearest-neighbour scaling: pixels are picked from the source, never mixed, so table indices
// remain valid. Sizes below 1 fail with kNoMemory.
int CImageObject::Scale(int width, int height)
{
    BlockView s;
    if (!View(s)) return 0;
    if (width < 1 || height < 1) {
        m_lastError = kNoMemory;
        return 0;
    }
    if (width == m_width && height == m_height) return 1;
    ImageBlock block;
    BlockView d;
    if (!NewShape(width, height, s, block, d)) return 0;
    std::vector<int> column(static_cast<size_t>(width));
    // The source column is the same for all rows, so it is worked out once. Reducing 10 columns to
    // 4 picks 0, 2, 5 and 7. The 64-bit product keeps large widths from overflowing.
    for (int j = 0; j < width; ++j) column[size_t(j)] = int(int64_t(j) * s.width / width);
    const int bytes = s.bits / 8;
    for (int i = 0; i < height; ++i) {
        const uint8_t* src = s.TopRow(int(int64_t(i) * s.height / height));
        // The 1-bit and 4-bit branches below combine indices with OR, which works because a new
        // block starts out zeroed.
        uint8_t* dst = d.TopRow(i);
        for (int j = 0; j < width; ++j) {
            const int sx = column[size_t(j)];
            if (bytes) std::memcpy(dst + j * bytes, src + sx * bytes, size_t(bytes));
            else if (s.bits == 1) dst[j >> 3] |= uint8_t(image::Index1(src, sx) << (7 - (j & 7)));
            else dst[j >> 1] |= uint8_t(image::Index4(src, sx) << ((j & 1) ? 0 : 4));
        }
    }
    ReplaceBlock(std::move(block));
    return 1;
}

int CImageObject::Rotate(int degrees)
{
    if (!m_block) {
        m_lastError = kEmpty;
        return 0;
    }
    // Set in advance as the general code for a failed turn; NewShape replaces it with kNoMemory
    // when no block can be made.
    m_lastError = kRotateFailed;
    if (degrees == 90 || degrees == 270) {
        if (!RotateQuarter(degrees)) return 0;
    } else if (degrees == 180) {
        // Flipping top to bottom and then left to right moves (x, y) to (W - 1 - x, H - 1 - y),
        // which is a half turn, without a second block.
        Invert();
        Reverse();
    } else {
        m_lastError = kBadAngle;
        return 0;
    }
    m_lastError = kOk;
    return 1;
}

int CImageObject::RotateQuarter(int angle)
{
    BlockView s;
    if (!View(s)) return 0;
    ImageBlock block;
    BlockView d;
    // Height and width trade places, so the turn cannot be done within the old block.
    if (!NewShape(s.height, s.width, s, block, d)) return 0;
    const bool clockwise = angle == 90;
    switch (s.bits) {
    case 8: TurnPixels<1>(s, d, clockwise); break;
    case 16: TurnPixels<2>(s, d, clockwise); break;
    case 24: TurnPixels<3>(s, d, clockwise); break;
    case 32: TurnPixels<4>(s, d, clockwise); break;
    // At 1 and 4 bits a pixel has no byte address of its own, so the same coordinate mapping runs
    // through the index helpers, without tiles.
    default:
        for (int ny = 0; ny < d.height; ++ny) {
            uint8_t* dst = d.TopRow(ny);
            const int sx = clockwise ? ny : s.width - 1 - ny;
            for (int nx = 0; nx < d.width; ++nx) {
                const int sy = clockwise ? s.height - 1 - nx : nx;
                image::SetIndexAt(s.bits, dst, nx, image::IndexAt(s.bits, s.TopRow(sy), sx));
            }
        }
    }
    ReplaceBlock(std::move(block));
    return 1;
}

int CImageObject::Invert()
{
    BlockView v;
    if (!View(v)) return 0;
    std::vector<uint8_t> buffer(size_t(v.rowBytes));
    // Stopping at half the height matters, since going on would swap the rows back. With 5 rows, 0
    // trades with 4 and 1 with 3, while row 2 stays.
    for (int i = 0; i < v.height / 2; ++i) {
        uint8_t* a = v.Row(i);
        uint8_t* b = v.Row(v.height - 1 - i);
        std::memcpy(buffer.data(), a, buffer.size());
        std::memcpy(a, b, buffer.size());
        std::memcpy(b, buffer.data(), buffer.size());
    }
    m_lastError = kOk;
    return 1;
}

int CImageObject::Reverse()
{
    BlockView v;
    if (!View(v)) return 0;
    const int bytes = v.bits / 8;
    for (int r = 0; r < v.height; ++r) {
        uint8_t* row = v.Row(r);
        for (int k = 0; k < v.width / 2; ++k) {
            const int m = v.width - 1 - k;
            if (bytes)
                std::swap_ranges(row + k * bytes, row + (k + 1) * bytes, row + m * bytes);
            else {
                // Both indices are read before either is written; otherwise the first write would
                // destroy the value meant for column m.
                const int a = image::IndexAt(v.bits, row, k), b = image::IndexAt(v.bits, row, m);
                image::SetIndexAt(v.bits, row, k, b);
                image::SetIndexAt(v.bits, row, m, a);
            }
        }
    }
    m_lastError = kOk;
    return 1;
}

LogPalette CImageObject::ReducedPalette(int count)
{
    // Two colours are fixed as black and white instead of being drawn from the picture, matching
    // the table that ChangeFormat sets up for its dither.
    if (count == 2) {
        LogPalette p;
        p.entries = {{0, 0, 0, 0}, {255, 255, 255, 0}};
        return p;
    }
    const std::vector<uint8_t> table = MedianCutPalette(count);
    return MakeLogPalette(table.data(), count);
}

// Converts in three stages: settle the new colour table, create the block, then translate the
// pixels row by row. m_block is replaced at the very end, so an earlier failure leaves the picture
// as it was, although m_reducedPalette may already have changed.
int CImageObject::ChangeFormat(int bits)
{
    m_nearest.Free();
    m_lastError = kOk;
    BlockView s;
    if (!View(s)) return 0;
    if (!image::IsBlockDepth(bits)) {
        m_lastError = kNoMemory;  // no block of that depth can be made
        return 0;
    }
    if (bits == s.bits) return 1;
    const int d = image::TableEntries(bits);
    std::vector<uint8_t> table(size_t(d) * 4, 0);
    if (bits == 1) {
        // The dither sets a bit for light pixels: the table is black, then white.
        if (s.bits > 15) m_reducedPalette = ReducedPalette(2);
        image::SetTableColor(table.data(), 1, {255, 255, 255});
    } else if (s.bits <= 8 && bits <= 8) {
        // A larger table keeps the old entries and takes the rest from the
        // default palette, so no entry is left undefined.
        const std::vector<uint8_t> fill = image::DefaultPalette(d);
        // From 4 to 8 bits, 16 entries are kept and 240 come from the default palette. From 8 to
        // 4, the first 16 are kept and nothing is filled in; pixels that used later entries move
        // to the nearest of those 16.
        const int kept = std::min(d, s.entries);
        std::memcpy(table.data(), s.table, size_t(kept) * 4);
        std::memcpy(table.data() + kept * 4, fill.data() + kept * 4, size_t(d - kept) * 4);
    } else if (s.bits > 15 && bits < 16) {
        m_reducedPalette = ReducedPalette(d);
        for (int i = 0; i < d; ++i) {
            const PaletteEntry& e = m_reducedPalette.entries[size_t(i)];
            image::SetTableColor(table.data(), i, {e.red, e.green, e.blue});
        }
    }
    ImageBlock block = image::NewBlock(s.width, s.height, bits, d ? table.data() : nullptr);
    BlockView n;
    if (!image::Describe(block, n) || !m_nearest.Allocate()) {
        m_lastError = kNoMemory;
        return 0;
    }
    CopyHeaderExtras(m_block, block);
    // Has to follow CopyHeaderExtras, which has just copied the old depth's colours-used count
    // into this field.
    image::Put32(block.data() + 46, uint32_t(d));
    std::vector<Rgb> colors(size_t(s.width));
    for (int r = 0; r < s.height; ++r) {
        image::ReadRow(s, s.Row(r), 0, s.width, colors.data());
        uint8_t* dst = n.Row(r);
        for (int j = 0; j < s.width; ++j) {
            const Rgb c = colors[size_t(j)];
            switch (bits) {
            case 1:
                // Luminance falls into steps of 52: 51 gives level 0, 52 gives 1, and 208 upwards
                // gives 4. Clear pixels need no write, because the new rows are already zero.
                if (DitherBit(image::Luminance(c) / 52, j, r)) dst[j >> 3] |= uint8_t(0x80 >> (j & 7));
                break;
            case 4: image::SetIndex4(dst, j, NearestIndex(c.r, c.g, c.b, n.table, d)); break;
            case 8: dst[j] = uint8_t(NearestIndex(c.r, c.g, c.b, n.table, d)); break;
            case 16: image::Put16(dst + 2 * j, image::Encode16(c.r, c.g, c.b)); break;
            case 24: dst[3 * j] = c.b, dst[3 * j + 1] = c.g, dst[3 * j + 2] = c.r; break;
            default: dst[4 * j] = c.b, dst[4 * j + 1] = c.g, dst[4 * j + 2] = c.r, dst[4 * j + 3] = 0;
            }
        }
    }
    m_nearest.Free();
    // s still points into the old block, so the exchange waits until the last row has been read.
    ReplaceBlock(std::move(block));
    return 1;
}
