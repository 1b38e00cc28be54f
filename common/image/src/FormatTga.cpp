// TGA files: colour-mapped 8 bits (15-, 16-, 24- or 32-bit map entries), true
// colour 15, 16, 24 and 32 bits, grey 8 bits; plain or run-length encoded; any
// origin corner. Written plain with the bottom-left origin and the version-2 footer.
#include <algorithm>
#include <cstring>

#include "FormatIO.h"

namespace imageload {

using namespace detail;
using image::Get16;

namespace {

constexpr size_t kHeader = 18;
const char kFooter[] = "TRUEVISION-XFILE.";

// depth is the pixel size as the file states it, bits the depth of the block it loads into; they
// differ for 15-bit pixels, which go into a 16-bit block.
struct TgaHeader {
    int idLength = 0, mapType = 0, type = 0, mapFirst = 0, mapLength = 0, mapEntry = 0;
    int width = 0, height = 0, depth = 0, descriptor = 0, bits = 0;
};

// Accepts just the combinations Decode can handle, so Decode may rely on pixels of 1 to 4 bytes
// and map entries of 2 to 4 without testing again.
bool ParseHeader(const uint8_t* p, size_t n, TgaHeader& h)
{
    if (n < kHeader) return Fail(kPicTruncated);
    h.idLength = p[0];
    h.mapType = p[1];
    h.type = p[2];
    h.mapFirst = Get16(p + 3);
    h.mapLength = Get16(p + 5);
    h.mapEntry = p[7];
    h.width = Get16(p + 12);
    h.height = Get16(p + 14);
    h.depth = p[16];
    h.descriptor = p[17];
    if (h.mapType > 1 || h.width == 0 || h.height == 0) return Fail(kPicCorrupt);
    if (h.mapType == 1 && h.mapEntry != 15 && h.mapEntry != 16 && h.mapEntry != 24 && h.mapEntry != 32)
        return Fail(kPicCorrupt);
    // The low three bits give the kind (1 mapped, 2 true colour, 3 grey) and the bit of value 8
    // marks run-length packets: type 10 is run-length true colour. The test below lets through
    // types 1 to 3 and 9 to 11.
    const int kind = h.type & 7;
    if ((h.type & ~8) < 1 || (h.type & ~8) > 3) return Fail(kPicCorrupt);
    if (kind == 1 && (h.mapType != 1 || h.depth != 8)) return Fail(kPicCorrupt);
    if (kind == 2 && h.depth != 15 && h.depth != 16 && h.depth != 24 && h.depth != 32) return Fail(kPicCorrupt);
    if (kind == 3 && h.depth != 8) return Fail(h.depth == 16 ? kPicUnsupported : kPicCorrupt);
    if (h.descriptor & 0xC0) return Fail(kPicUnsupported);  // interleaved rows
    h.bits = kind == 2 ? (h.depth == 15 ? 16 : h.depth) : 8;
    return true;
}

// Pixels of the stream, one stream row at a time, plain or run-length packets
// (a packet may run on into the next row).
class PixelStream {
public:
    PixelStream(const uint8_t* p, size_t n, int bpp, bool rle) : m_p(p), m_n(n), m_bpp(size_t(bpp)), m_rle(rle) {}
    // Writes count pixels to out or records kPicTruncated. Rows must be taken in stream order,
    // since the position and an unfinished packet carry over between calls.
    bool Row(uint8_t* out, int count)
    {
        for (int i = 0; i < count;) {
            if (!m_rle) {
                const size_t bytes = size_t(count) * m_bpp;
                // m_at never passes m_n, so the subtraction cannot wrap around; every read in this
                // class tests the remaining bytes this way before it advances.
                if (m_n - m_at < bytes) return Fail(kPicTruncated);
                std::memcpy(out, m_p + m_at, bytes);
                m_at += bytes;
                return true;
            }
            if (m_left == 0) {
                if (m_at >= m_n) return Fail(kPicTruncated);
                const uint8_t head = m_p[m_at++];
                // The low seven bits hold the length less one, the top bit the packet kind: 0x83
                // repeats the next pixel four times, 0x03 is followed by four separate pixels.
                m_left = (head & 0x7F) + 1;
                m_repeat = head & 0x80;
                if (m_repeat) {
                    if (m_n - m_at < m_bpp) return Fail(kPicTruncated);
                    std::memcpy(m_value, m_p + m_at, m_bpp);
                    m_at += m_bpp;
                }
            }
            // Stops at the end of the row; the rest of the packet stays in m_left, and a repeated
            // pixel in m_value, for the next row.
            const int k = std::min(m_left, count - i);
            for (int j = 0; j < k; ++j, ++i) {
                if (!m_repeat) {
                    if (m_n - m_at < m_bpp) return Fail(kPicTruncated);
                    std::memcpy(out + size_t(i) * m_bpp, m_p + m_at, m_bpp);
                    m_at += m_bpp;
                } else {
                    std::memcpy(out + size_t(i) * m_bpp, m_value, m_bpp);
                }
            }
            m_left -= k;
        }
        return true;
    }

private:
    const uint8_t* m_p;
    size_t m_n, m_bpp, m_at = 0;
    bool m_rle, m_repeat = false;
    int m_left = 0;
    // Four bytes suffice for a repeated pixel because ParseHeader admits no depth above 32.
    uint8_t m_value[4] = {};
};

// Reads one map entry stored blue first. A fourth byte, if there is one, is ignored.
image::Rgb MapEntry(const uint8_t* e, int bits)
{
    if (bits >= 24) return {e[2], e[1], e[0]};
    // Drops the top bit, which is not colour. The shift by 5 then copies a channel's high bits
    // into its low ones, so 0xF8 becomes 0xFF and 0 stays 0.
    const image::Rgb c = image::Decode16(uint16_t(image::Get16(e) & 0x7FFF));
    return {uint8_t(c.r | c.r >> 5), uint8_t(c.g | c.g >> 5), uint8_t(c.b | c.b >> 5)};
}

image::ImageBlock Decode(const uint8_t* p, size_t n)
{
    TgaHeader h;
    if (!ParseHeader(p, n, h)) return {};
    // The identification field may be up to 255 bytes long and reach past the end, so at is
    // compared with n before any n - at.
    size_t at = kHeader + size_t(h.idLength);
    uint8_t table[1024] = {};
    if ((h.type & 7) == 3)
        for (int i = 0; i < 256; ++i) image::SetTableColor(table, i, {uint8_t(i), uint8_t(i), uint8_t(i)});
    if (h.mapType == 1) {
        const size_t entry = size_t(h.mapEntry + 7) / 8;
        const size_t bytes = size_t(h.mapLength) * entry;
        if (at > n || n - at < bytes) return Fail(kPicTruncated);
        // A true-colour or grey file may carry a map too: its bytes are skipped but not used.
        // Entries that would land at index 256 or above are dropped.
        if ((h.type & 7) == 1)
            for (int i = 0; i < h.mapLength && h.mapFirst + i < 256; ++i)
                image::SetTableColor(table, h.mapFirst + i, MapEntry(p + at + size_t(i) * entry, h.mapEntry));
        at += bytes;
    }
    if (at > n) return Fail(kPicTruncated);
    const int bpp = (h.depth + 7) / 8;
    const bool rle = h.type & 8;
    // Plain data has a known size, so a cut file is refused before a block is made. The product
    // needs 64 bits: 65535 x 65535 x 4 is about 17 billion. Run-length data is checked while it is
    // read.
    if (!rle && uint64_t(h.width) * uint64_t(h.height) * uint64_t(bpp) > n - at) return Fail(kPicTruncated);
    image::ImageBlock out = MakeBlock(h.width, h.height, h.bits, h.bits == 8 ? table : nullptr);
    image::BlockView v;
    if (!out || !image::Describe(out, v)) return {};
    PixelStream in(p + at, n - at, bpp, rle);
    std::string line(size_t(h.width) * size_t(bpp), '\0');
    auto* s = reinterpret_cast<uint8_t*>(line.data());
    const bool topOrigin = h.descriptor & 0x20, rightOrigin = h.descriptor & 0x10;
    for (int sr = 0; sr < h.height; ++sr) {
        if (!in.Row(s, h.width)) return {};
        // Without the top-origin bit the first stream row is the bottom row of the picture.
        uint8_t* dst = topOrigin ? v.TopRow(sr) : v.Row(sr);
        for (int sc = 0; sc < h.width; ++sc) {
            // With a right origin each row is mirrored: in a width of 4, stream pixel 0 goes to x
            // = 3.
            const int x = rightOrigin ? h.width - 1 - sc : sc;
            const uint8_t* px = s + size_t(sc) * size_t(bpp);
            uint8_t* d = dst + size_t(x) * size_t(bpp);
            // The file's pixel has the same size and byte order as the block's at each accepted
            // depth, so it is copied unchanged.
            std::memcpy(d, px, size_t(bpp));
            if (bpp == 2) d[1] &= 0x7F;  // the attribute bit is not part of a block pixel
        }
    }
    Succeed();
    return out;
}

}  // namespace

image::ImageBlock LoadTGA(const std::string& path) { return LoadWith(path, Decode); }

int SaveTGA(const std::string& path, const image::ImageBlock& block)
{
    image::BlockView v;
    if (!ViewOf(block, v)) return 0;
    if (v.width > 65535 || v.height > 65535) return Fail(kPicUnsupported);
    // Blocks of 1 and 4 bits are widened to one byte per pixel, since the mapped form is written
    // with 8-bit indexes; deeper blocks keep their depth.
    const bool mapped = v.bits <= 8;
    const int bpp = mapped ? 1 : v.bits / 8;
    std::string out(kHeader, '\0');
    // Must not be used once the map or a row is appended, as out may then move its storage. All
    // header fields are therefore set first.
    auto* hd = reinterpret_cast<uint8_t*>(out.data());
    hd[1] = mapped ? 1 : 0;
    hd[2] = mapped ? 1 : 2;
    if (mapped) {
        image::Put16(hd + 5, uint32_t(v.entries));
        hd[7] = 24;
    }
    image::Put16(hd + 12, uint32_t(v.width));
    image::Put16(hd + 14, uint32_t(v.height));
    hd[16] = uint8_t(mapped ? 8 : v.bits);
    // Table entries are 4 bytes apart and the first three go out, in the order MapEntry reads for
    // a 24-bit map.
    for (int i = 0; mapped && i < v.entries; ++i) out.append(reinterpret_cast<const char*>(v.table) + 4 * i, 3);
    std::string line(size_t(v.width) * size_t(bpp), '\0');
    for (int r = 0; r < v.height; ++r) {
        // Rows go out from the bottom up, matching the descriptor byte that was left 0.
        const uint8_t* src = v.Row(r);
        if (mapped)
            for (int x = 0; x < v.width; ++x)
                line[size_t(x)] = char(image::IndexAt(v.bits, src, x));
        else
            std::memcpy(line.data(), src, line.size());
        out += line;
    }
    out.append(8, '\0');  // no extension area, no developer area
    // sizeof counts the closing zero byte, which belongs to the footer: 18 bytes here and the 8
    // before make 26.
    out.append(kFooter, sizeof kFooter);
    return WriteFile(path, out);
}

int GetTGAInfo(const std::string& path, int* width, int* height, int* planes, int* bits, int* colors)
{
    // ParseHeader needs no more than the 18 header bytes. A 15-bit file is reported as 16 bits,
    // the depth LoadTGA gives it.
    return InfoWith<TgaHeader>(path, kHeader, ParseHeader, width, height, planes, bits, colors);
}

}  // namespace imageload
