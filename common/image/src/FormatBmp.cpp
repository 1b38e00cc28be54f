// BMP files: uncompressed 1, 4, 8, 16, 24 and 32 bits, RLE8 and RLE4, 16- and
// 32-bit bit fields, bottom-up and top-down rows, the 12-byte core header and
// the 40-, 52-, 56-, 64-, 108- and 124-byte info headers.
#include <bit>
#include <cstring>

#include "FormatIO.h"

namespace imageload {

using namespace detail;
using image::Get16;
using image::Get32;

namespace {

// Values of the header's compression field; any other value is refused as unsupported.
enum { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3 };

// height is kept positive, with the sign of the file's field moved into topDown. core marks the
// 12-byte header, which has 16-bit dimensions, no compression field and 3-byte table entries.
struct BmpHeader {
    int width = 0, height = 0, bits = 0, compression = 0;
    bool topDown = false, core = false;
    uint32_t infoSize = 0;
};

// Reads and checks the headers; false with the failure recorded.
bool ParseHeader(const uint8_t* p, size_t n, BmpHeader& h)
{
    if (n < 2 || p[0] != 'B' || p[1] != 'M') return Fail(kPicCorrupt);
    if (n < 18) return Fail(kPicTruncated);
    h.infoSize = Get32(p + 14);
    switch (h.infoSize) {
    case 12: case 40: case 52: case 56: case 64: case 108: case 124: break;
    default: return Fail(kPicCorrupt);
    }
    if (n < 14 + size_t(h.infoSize)) return Fail(kPicTruncated);
    int64_t w, hh;
    int planes;
    h.core = h.infoSize == 12;
    if (h.core) {
        w = Get16(p + 18);
        hh = Get16(p + 20);
        planes = Get16(p + 22);
        h.bits = Get16(p + 24);
    } else {
        // The signed 32-bit fields are widened to 64 bits before the sign is removed, so a height
        // of -2147483648 becomes 2147483648 and fails the INT32_MAX check instead of overflowing.
        w = int32_t(Get32(p + 18));
        hh = int32_t(Get32(p + 22));
        planes = Get16(p + 26);
        h.bits = Get16(p + 28);
        h.compression = int(Get32(p + 30));
    }
    h.topDown = hh < 0;
    if (hh < 0) hh = -hh;
    if (planes != 1 || w <= 0 || hh <= 0 || w > INT32_MAX || hh > INT32_MAX) return Fail(kPicCorrupt);
    h.width = int(w);
    h.height = int(hh);
    const bool known = h.bits == 1 || h.bits == 2 || h.bits == 4 || h.bits == 8 || h.bits == 16 || h.bits == 24 ||
                       h.bits == 32;
    if (!known) return Fail(kPicCorrupt);
    // Each compression fits certain depths only, and run-length data must be bottom-up. Two-bit
    // pixels count as a known depth but are refused as unsupported.
    switch (h.compression) {
    case kRgb: return h.bits == 2 ? bool(Fail(kPicUnsupported)) : true;
    case kRle8: return (h.bits == 8 && !h.topDown) || Fail(kPicCorrupt);
    case kRle4: return (h.bits == 4 && !h.topDown) || Fail(kPicCorrupt);
    case kBitFields: return h.bits == 16 || h.bits == 32 || Fail(kPicCorrupt);
    default: return Fail(kPicUnsupported);
    }
}

// One colour channel of a bit-fields pixel: its mask's position and width.
struct Channel {
    int shift = 0;
    uint32_t max = 0;
    // Splits a mask into shift and maximum, refusing an empty or broken one. 0x07E0 gives shift 5
    // and max 63, and 63 & 64 is 0; 0x0500 gives max 5, and 5 & 6 is 4, so it fails.
    bool Set(uint32_t mask)
    {
        if (!mask) return false;
        shift = std::countr_zero(mask);
        max = mask >> shift;
        return (max & (max + 1)) == 0;  // one run of ones
    }
    // Scales the field to 0..255 with rounding: 16 of 31 gives (16 * 255 + 15) / 31 = 132. The
    // product is 64-bit because a mask may be up to 32 bits wide. Set must have succeeded, or max
    // could be 0.
    uint8_t Get(uint32_t v) const { return uint8_t((uint64_t((v >> shift) & max) * 255 + max / 2) / max); }
};

// RLE8 or RLE4 data into the zeroed rows of the block (bottom row first).
bool DecodeRle(const uint8_t* p, size_t n, const image::BlockView& v, bool four)
{
    size_t i = 0;
    int x = 0, y = 0;
    auto put = [&](int value) {
        if (four) image::SetIndex4(v.Row(y), x, value);
        else v.Row(y)[x] = uint8_t(value);
        ++x;
    };
    // Only the end marker (0, 1) finishes successfully; data that runs out before it is truncated,
    // even when every row has been filled.
    for (;;) {
        if (i + 2 > n) return Fail(kPicTruncated);
        const int a = p[i], b = p[i + 1];
        i += 2;
        if (a > 0) {
            // y is tested only where pixels are about to be written, so an end-of-line code after
            // the last row is accepted. A run may not continue into the next row.
            if (y >= v.height || x + a > v.width) return Fail(kPicCorrupt);
            // A 4-bit run alternates the two halves of its byte, high half first: a = 3 with b =
            // 0x5A writes 5, 10, 5.
            for (int k = 0; k < a; ++k) put(four ? ((k & 1) ? b & 0x0F : b >> 4) : b);
            continue;
        }
        if (b == 0) {
            x = 0;
            ++y;
        } else if (b == 1) {
            return true;
        } else if (b == 2) {
            if (i + 2 > n) return Fail(kPicTruncated);
            // A skip moves right and up without writing, so the pixels passed over keep index 0.
            x += p[i];
            y += p[i + 1];
            i += 2;
            if (x > v.width) return Fail(kPicCorrupt);
        } else {
            // Literal pixels: five 4-bit ones take 3 bytes, padded to 4 in the file. Only the 3
            // are checked here; if the padding byte is absent, the test at the top of the loop
            // refuses the file.
            const size_t bytes = four ? size_t(b + 1) / 2 : size_t(b);
            if (i + bytes > n) return Fail(kPicTruncated);
            if (y >= v.height || x + b > v.width) return Fail(kPicCorrupt);
            for (int k = 0; k < b; ++k) put(four ? ((k & 1) ? p[i + size_t(k / 2)] & 0x0F : p[i + size_t(k / 2)] >> 4) : p[i + size_t(k)]);
            i += (bytes + 1) & ~size_t(1);
        }
    }
}

image::ImageBlock Decode(const uint8_t* p, size_t n)
{
    BmpHeader h;
    if (!ParseHeader(p, n, h)) return {};
    // Bit-field masks follow a 40-byte header, or lie inside the longer ones.
    size_t tableStart = 14 + h.infoSize;
    Channel ch[3];
    bool plainFields = true;
    if (h.compression == kBitFields) {
        // After a 40-byte header the three masks take 12 more bytes, so whatever follows starts at
        // 66 instead of 54.
        if (h.infoSize == 40) tableStart += 12;
        if (n < 66) return Fail(kPicTruncated);
        const uint32_t m[3] = {Get32(p + 54), Get32(p + 58), Get32(p + 62)};
        for (int c = 0; c < 3; ++c)
            if (!ch[c].Set(m[c])) return Fail(kPicCorrupt);
        plainFields = h.bits == 16 ? (m[0] == 0x7C00 && m[1] == 0x03E0 && m[2] == 0x001F)
                                   : (m[0] == 0xFF0000 && m[1] == 0xFF00 && m[2] == 0xFF);
    }
    // Masks equal to the block's own layout allow whole rows to be copied. Other masks are
    // expanded to 24 bits: a 16-bit file with green mask 0x07E0 becomes a 24-bit block.
    const int outBits = plainFields ? h.bits : 24;
    uint8_t table[1024] = {};
    if (h.bits <= 8) {
        const uint32_t used = h.core ? 0 : Get32(p + 46);
        const uint32_t full = 1u << h.bits;
        // Limits the table to 2^bits entries, at most 256, which is what the 1024-byte array
        // holds. A count of 0 means the full table.
        if (used > full) return Fail(kPicCorrupt);
        const uint32_t entries = used ? used : full;
        const size_t entry = h.core ? 3 : 4;
        if (tableStart + entries * entry > n) return Fail(kPicTruncated);
        for (uint32_t i = 0; i < entries; ++i) std::memcpy(table + 4 * i, p + tableStart + i * entry, 3);
        tableStart += entries * entry;
    }
    const size_t offset = Get32(p + 10);
    // Pixel data may start after a gap but not inside the headers or table. This check also keeps
    // n - offset from wrapping in the size tests below.
    if (offset < tableStart || offset > n) return Fail(offset > n ? kPicTruncated : kPicCorrupt);
    const int64_t srcRow = image::RowBytes(h.bits, h.width);
    const bool rle = h.compression == kRle8 || h.compression == kRle4;
    // Done before the block is made, so a short file claiming huge dimensions is refused without
    // allocating for them. Run-length data has no predictable size and is checked while decoding.
    if (!rle && uint64_t(srcRow) * uint64_t(h.height) > n - offset) return Fail(kPicTruncated);

    image::ImageBlock out = MakeBlock(h.width, h.height, outBits, h.bits <= 8 ? table : nullptr);
    image::BlockView v;
    if (!out || !image::Describe(out, v)) return {};
    if (rle) {
        if (!DecodeRle(p + offset, n - offset, v, h.compression == kRle4)) return {};
        Succeed();
        return out;
    }
    for (int r = 0; r < h.height; ++r) {
        // Row(r) counts from the bottom, so a top-down file is read from its last row: with height
        // 10, r = 0 takes file row 9.
        const uint8_t* src = p + offset + size_t(h.topDown ? h.height - 1 - r : r) * size_t(srcRow);
        uint8_t* dst = v.Row(r);
        if (outBits == h.bits) {
            std::memcpy(dst, src, size_t(srcRow));
            if (h.bits == 16)  // the top bit of a 16-bit pixel is always clear in a block
                for (int x = 0; x < h.width; ++x) dst[2 * x + 1] &= 0x7F;
            continue;
        }
        for (int x = 0; x < h.width; ++x) {
            const uint32_t px = h.bits == 16 ? Get16(src + 2 * x) : Get32(src + 4 * x);
            // Channels were read in the order red, green, blue, while the block stores blue first.
            dst[3 * x] = ch[2].Get(px);
            dst[3 * x + 1] = ch[1].Get(px);
            dst[3 * x + 2] = ch[0].Get(px);
        }
    }
    Succeed();
    return out;
}

}  // namespace

image::ImageBlock LoadBMP(const std::string& path) { return LoadWith(path, Decode); }

int SaveBMP(const std::string& path, const image::ImageBlock& block)
{
    image::BlockView v;
    if (!ViewOf(block, v)) return 0;
    // The block is a BMP file image already.
    return WriteFile(path, std::string(reinterpret_cast<const char*>(block.data()), block.size()));
}

int GetBMPInfo(const std::string& path, int* width, int* height, int* planes, int* bits, int* colors)
{
    // 14 + 124 is the file header plus the longest info header accepted, which covers every field
    // ParseHeader reads.
    return InfoWith<BmpHeader>(path, 14 + 124, ParseHeader, width, height, planes, bits, colors);
}

}  // namespace imageload
