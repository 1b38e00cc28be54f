// PCX files: 1 bit, 4 bits in four planes, 8 bits with the 256-colour palette
// at the end (grey without it), and 24 bits in three planes; run-length encoded
// or plain.
#include <algorithm>
#include <cstring>

#include "FormatIO.h"

namespace imageload {

using namespace detail;
using image::Get16;

namespace {

// Bytes before the encoded lines. ParseHeader requires all of them, so its fixed offsets and the
// colours Decode reads at 16 to 63 lie inside the buffer.
constexpr size_t kHeader = 128;
constexpr size_t kTail = 769;  // 0x0C and 256 (red, green, blue) entries

// bpp is the depth of one plane and bits the depth of the resulting block, so four planes of 1 bit
// give bits 4. bytesPerLine counts one plane, padding included.
struct PcxHeader {
    int width = 0, height = 0, bpp = 0, planes = 0, bytesPerLine = 0, bits = 0;
    bool rle = true;
};

// Fills h from the header bytes alone, so it serves both the loader and the information call. On
// false the failure code is already recorded.
bool ParseHeader(const uint8_t* p, size_t n, PcxHeader& h)
{
    // The first byte is tested before the length: an empty file or a foreign one is corrupt, while
    // a short file that starts properly is truncated.
    if (n < 1 || p[0] != 0x0A) return Fail(kPicCorrupt);
    if (n < kHeader) return Fail(kPicTruncated);
    if (p[2] > 1) return Fail(kPicCorrupt);
    h.rle = p[2] == 1;
    h.bpp = p[3];
    h.planes = p[65];
    h.bytesPerLine = Get16(p + 66);
    // The corners are inclusive, hence the + 1 below: x0 = 0 and x1 = 319 make a width of 320.
    // Refusing x1 < x0 keeps both sides at 1 or more.
    const int x0 = Get16(p + 4), y0 = Get16(p + 6), x1 = Get16(p + 8), y1 = Get16(p + 10);
    if (x1 < x0 || y1 < y0) return Fail(kPicCorrupt);
    h.width = x1 - x0 + 1;
    h.height = y1 - y0 + 1;
    if (h.bpp == 1 && h.planes == 1) h.bits = 1;
    else if (h.bpp == 1 && h.planes == 4) h.bits = 4;
    else if (h.bpp == 8 && h.planes == 1) h.bits = 8;
    else if (h.bpp == 8 && h.planes == 3) h.bits = 24;
    else if ((h.bpp == 1 || h.bpp == 2 || h.bpp == 4 || h.bpp == 8) && h.planes >= 1 && h.planes <= 4)
        return Fail(kPicUnsupported);
    else return Fail(kPicCorrupt);
    // A plane line has to hold every pixel, or Decode would read beyond it. Ten pixels of 1 bit
    // need (10 + 7) / 8 = 2 bytes; larger values are accepted as padding.
    if (h.bytesPerLine < (h.width * h.bpp + 7) / 8) return Fail(kPicCorrupt);
    return true;
}

// The scan lines' bytes, one line of every plane after another, run-length
// decoded across line ends as PCX readers do.
class Unpacker {
public:
    Unpacker(const uint8_t* p, size_t n, bool rle) : m_p(p), m_n(n), m_rle(rle) {}
    // Fills out with exactly len bytes or records kPicTruncated. What is left of a run stays in
    // m_run and m_value for the next call, so the lines must be asked for in order.
    bool Line(uint8_t* out, size_t len)
    {
        for (size_t i = 0; i < len;) {
            if (m_run > 0) {
                const size_t k = std::min(m_run, len - i);
                std::memset(out + i, m_value, k);
                m_run -= k;
                i += k;
                continue;
            }
            if (m_at >= m_n) return Fail(kPicTruncated);
            const uint8_t b = m_p[m_at++];
            // In a run-length file a byte below 0xC0 stands for itself. From 0xC0 up, the low six
            // bits count repeats of the following byte: 0xC5 0x10 gives five bytes 0x10. A count
            // of 0 uses up both bytes and yields nothing.
            if (!m_rle || b < 0xC0) {
                out[i++] = b;
                continue;
            }
            if (m_at >= m_n) return Fail(kPicTruncated);
            m_run = b & 0x3F;
            m_value = m_p[m_at++];
        }
        return true;
    }

private:
    const uint8_t* m_p;
    size_t m_n, m_at = 0, m_run = 0;
    uint8_t m_value = 0;
    bool m_rle;
};

image::ImageBlock Decode(const uint8_t* p, size_t n)
{
    PcxHeader h;
    if (!ParseHeader(p, n, h)) return {};
    uint8_t table[1024] = {};
    size_t end = n;
    if (h.bits == 1 || h.bits == 4) {
        const int entries = 1 << h.bits;
        bool any = false;
        // Looks for a nonzero byte among the header colours, 6 bytes for two entries or 48 for
        // sixteen. An all-zero table would make both colours of a 1-bit picture black.
        for (int i = 0; i < 3 * entries; ++i) any = any || p[16 + i] != 0;
        for (int i = 0; i < entries; ++i) {
            const uint8_t* c = p + 16 + 3 * i;
            image::SetTableColor(table, i, {c[0], c[1], c[2]});
        }
        if (h.bits == 1 && !any) image::SetTableColor(table, 1, {255, 255, 255});  // no palette: black and white
    } else if (h.bits == 8) {
        // The palette counts as present when the marker byte stands 769 bytes before the end and
        // the file has room for it after the header, at least 897 bytes in all.
        const bool tail = n >= kHeader + kTail && p[n - kTail] == 0x0C;
        for (int i = 0; i < 256; ++i) {
            const uint8_t* c = p + n - kTail + 1 + 3 * i;
            image::SetTableColor(table, i, tail ? image::Rgb{c[0], c[1], c[2]} : image::Rgb{uint8_t(i), uint8_t(i), uint8_t(i)});
        }
        // Keeps the unpacker out of the palette, so pixel data that is cut short fails instead of
        // taking colours for pixels.
        if (tail) end = n - kTail;
    }
    image::ImageBlock out = MakeBlock(h.width, h.height, h.bits, h.bits <= 8 ? table : nullptr);
    image::BlockView v;
    if (!out || !image::Describe(out, v)) return {};
    const size_t bpl = size_t(h.bytesPerLine);
    // One line of every plane, padding included. The padding has to be decoded to stay in step
    // with the stream, though the copies below leave it out.
    std::string line(bpl * size_t(h.planes), '\0');
    auto* s = reinterpret_cast<uint8_t*>(line.data());
    Unpacker in(p + kHeader, end - kHeader, h.rle);
    for (int y = 0; y < h.height; ++y) {
        if (!in.Line(s, line.size())) return {};
        uint8_t* dst = v.TopRow(y);
        switch (h.bits) {
        case 1: {
            const size_t bytes = size_t(h.width + 7) / 8;
            std::memcpy(dst, s, bytes);
            // Clears the bits after the last pixel. For a width of 10, 0xFF00 >> 2 ends in 0xC0,
            // which keeps the two leftmost bits of the second byte.
            if (h.width & 7) dst[bytes - 1] &= uint8_t(0xFF00 >> (h.width & 7));
            break;
        }
        case 4:
            for (int x = 0; x < h.width; ++x) {
                int idx = 0;
                // Plane 0 supplies the lowest bit of the index: bits 1, 0, 1, 0 from planes 0 to 3
                // make index 5.
                for (int pl = 0; pl < 4; ++pl) idx |= image::Index1(s + size_t(pl) * bpl, x) << pl;
                image::SetIndex4(dst, x, idx);
            }
            break;
        case 8: std::memcpy(dst, s, size_t(h.width)); break;
        default:
            // The planes come in the order red, green, blue, while a block pixel starts with blue,
            // so the third plane fills the first byte.
            for (int x = 0; x < h.width; ++x) {
                dst[3 * x] = s[2 * bpl + size_t(x)];
                dst[3 * x + 1] = s[bpl + size_t(x)];
                dst[3 * x + 2] = s[size_t(x)];
            }
        }
    }
    Succeed();
    return out;
}

// Appends one plane line to out in the coding that Unpacker reads. Runs end with the line because
// each call sees a single plane.
void Pack(const uint8_t* s, size_t len, std::string& out)
{
    for (size_t i = 0; i < len;) {
        // A run stops at 63, the largest count six bits hold: 100 equal bytes become 0xFF and the
        // value, then 0xE5 and the value for the other 37.
        size_t k = 1;
        while (i + k < len && k < 63 && s[i + k] == s[i]) ++k;
        // A single byte from 0xC0 up would be read as a count, so it is written as a run of one:
        // 0xD0 becomes 0xC1 0xD0.
        if (k > 1 || s[i] >= 0xC0) out += char(0xC0 | k);
        out += char(s[i]);
        i += k;
    }
}

}  // namespace

image::ImageBlock LoadPCX(const std::string& path) { return LoadWith(path, Decode); }

int SavePCX(const std::string& path, const image::ImageBlock& block)
{
    image::BlockView v;
    if (!ViewOf(block, v)) return 0;
    if (v.width > 65535 || v.height > 65535) return Fail(kPicUnsupported);
    // Blocks deeper than 8 bits are all written as three 8-bit planes; the other depths are kept.
    const int bits = v.bits > 8 ? 24 : v.bits;
    const int bpp = bits == 1 || bits == 4 ? 1 : 8;
    const int planes = bits == 4 ? 4 : bits == 24 ? 3 : 1;
    // Rounds the plane line up to an even number of bytes: 17 pixels of 1 bit need 3 bytes and get
    // 4.
    const size_t bpl = size_t((v.width * bpp + 7) / 8 + 1) & ~size_t(1);
    std::string out(kHeader, '\0');
    // Valid until out grows, so the header must be complete before the first Pack call appends to
    // it.
    auto* hd = reinterpret_cast<uint8_t*>(out.data());
    hd[0] = 0x0A;
    hd[1] = 5;
    hd[2] = 1;
    hd[3] = uint8_t(bpp);
    // The first corner stays 0, 0, so the inclusive last corner is the size less one.
    image::Put16(hd + 8, uint32_t(v.width - 1));
    image::Put16(hd + 10, uint32_t(v.height - 1));
    image::Put16(hd + 12, 72);
    image::Put16(hd + 14, 72);
    for (int i = 0; i < 16 && i < v.entries && bits <= 4; ++i) {
        const image::Rgb c = image::TableColor(v.table, i);
        hd[16 + 3 * i] = c.r;
        hd[17 + 3 * i] = c.g;
        hd[18 + 3 * i] = c.b;
    }
    hd[65] = uint8_t(planes);
    image::Put16(hd + 66, uint32_t(bpl));
    image::Put16(hd + 68, 1);
    std::string line(bpl * size_t(planes), '\0');
    std::string bgr(size_t(v.width) * 3, '\0');
    auto* s = reinterpret_cast<uint8_t*>(line.data());
    auto* c = reinterpret_cast<uint8_t*>(bgr.data());
    for (int y = 0; y < v.height; ++y) {
        // The padding byte of an even line is not written below, so without this it would carry
        // over data from the line before.
        std::fill(line.begin(), line.end(), '\0');
        const uint8_t* src = v.TopRow(y);
        switch (bits) {
        case 1: std::memcpy(s, src, size_t(v.width + 7) / 8); break;
        case 4:
            for (int x = 0; x < v.width; ++x) {
                const int idx = image::Index4(src, x);
                // The reverse of the loader's gathering: index 5 sets the pixel's bit in planes 0
                // and 2 and clears it in planes 1 and 3.
                for (int pl = 0; pl < 4; ++pl) image::SetIndex1(s + size_t(pl) * bpl, x, (idx >> pl) & 1);
            }
            break;
        case 8: std::memcpy(s, src, size_t(v.width)); break;
        default:
            RowToBgr(v, y, c);
            for (int x = 0; x < v.width; ++x) {
                s[size_t(x)] = c[3 * x + 2];
                s[bpl + size_t(x)] = c[3 * x + 1];
                s[2 * bpl + size_t(x)] = c[3 * x];
            }
        }
        for (int pl = 0; pl < planes; ++pl) Pack(s + size_t(pl) * bpl, bpl, out);
    }
    // The marker and 256 colours add 769 bytes as the last thing in the file, where Decode looks
    // for them.
    if (bits == 8) {
        out += char(0x0C);
        for (int i = 0; i < 256; ++i) {
            const image::Rgb t = image::TableColor(v.table, i);
            out += char(t.r);
            out += char(t.g);
            out += char(t.b);
        }
    }
    return WriteFile(path, out);
}

int GetPCXInfo(const std::string& path, int* width, int* height, int* planes, int* bits, int* colors)
{
    // The header is enough for the size and depth, so damage in the pixel data goes unnoticed
    // here.
    return InfoWith<PcxHeader>(path, kHeader, ParseHeader, width, height, planes, bits, colors);
}

}  // namespace imageload
