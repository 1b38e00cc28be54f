// TIFF files through libtiff: the first directory. Bilevel, grey and palette
// images of 1, 4 and 8 bits and 8-bit RGB strips load directly into blocks of
// their depth; every other variant libtiff can read (tiles, 16-bit samples,
// YCbCr, CMYK, other orientations) goes through its RGBA reader into 24 bits.
#include <tiffio.h>

#include <algorithm>
#include <cstdint>
#include <cstdarg>
#include <cstring>
#include <new>

#include "FormatIO.h"
#include "image/Palette.h"

namespace imageload {

using namespace detail;

namespace {

// libtiff's messages go nowhere; an error is remembered for the result code.
int OnTiffError(TIFF*, void* user, const char*, const char*, va_list)
{
    *static_cast<bool*>(user) = true;
    // A nonzero result tells libtiff that the message is dealt with, so it does not go on to the
    // global handler, which could print it.
    return 1;
}

int OnTiffWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// The open options together with the error flag their handler writes to. libtiff holds the address
// of failed, so the object must stay in place and outlive each TIFF opened with it.
struct Options {
    TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
    bool failed = false;
    Options()
    {
        TIFFOpenOptionsSetErrorHandlerExtR(opts, OnTiffError, &failed);
        TIFFOpenOptionsSetWarningHandlerExtR(opts, OnTiffWarning, nullptr);
        // Caps a single allocation inside libtiff, so a header with absurd sizes leads to an error
        // instead of a huge request.
        TIFFOpenOptionsSetMaxSingleMemAlloc(opts, tmsize_t(image::kMaxBlockBytes));
    }
    ~Options() { TIFFOpenOptionsFree(opts); }
};

// Lets the early returns of the readers close the handle. unique_ptr does not call it for a null
// pointer.
struct CloseTiff {
    void operator()(TIFF* t) const { TIFFClose(t); }
};
using TiffFile = std::unique_ptr<TIFF, CloseTiff>;

// Returns a null handle on failure, with the code already recorded, so callers just return. The
// options must outlive the handle.
TiffFile Open(const std::string& path, Options& o)
{
    // Missing files are told apart from unreadable ones before libtiff sees them.
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        Fail(kPicCannotOpen);
        return {};
    }
    std::fclose(f);
    TiffFile t(TIFFOpenExt(path.c_str(), "r", o.opts));
    if (!t) Fail(kPicCorrupt);
    return t;
}

struct TiffShape {
    uint32_t width = 0, height = 0;
    // The initial values stand when a tag is absent. 0xFFFF matches none of the photometric values
    // DirectBits looks for, so a picture without that tag goes to the RGBA reader.
    uint16_t bps = 1, spp = 1, photometric = 0xFFFF, planar = PLANARCONFIG_CONTIG, orientation = ORIENTATION_TOPLEFT;
};

bool ReadShape(TIFF* t, TiffShape& s)
{
    // The sizes have no default and must be present. The INT32_MAX limit makes the later casts to
    // int exact and keeps the byte count in LoadRgba within 64 bits.
    if (!TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &s.width) || !TIFFGetField(t, TIFFTAG_IMAGELENGTH, &s.height) ||
        s.width == 0 || s.height == 0 || s.width > INT32_MAX || s.height > INT32_MAX)
        return Fail(kPicCorrupt);
    TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &s.bps);
    TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &s.spp);
    TIFFGetFieldDefaulted(t, TIFFTAG_PLANARCONFIG, &s.planar);
    TIFFGetFieldDefaulted(t, TIFFTAG_ORIENTATION, &s.orientation);
    // This tag has no default in libtiff, hence the plain call: when it is missing, the value set
    // in TiffShape remains.
    TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &s.photometric);
    return true;
}

// The block depth for a strip image read row by row, or 0 for the RGBA reader.
int DirectBits(TIFF* t, const TiffShape& s)
{
    if (TIFFIsTiled(t) || s.orientation != ORIENTATION_TOPLEFT) return 0;
    const bool grey = s.photometric == PHOTOMETRIC_MINISBLACK || s.photometric == PHOTOMETRIC_MINISWHITE;
    if (s.spp == 1 && (s.bps == 1 || s.bps == 4 || s.bps == 8) && (grey || s.photometric == PHOTOMETRIC_PALETTE))
        return s.bps;
    // More than three samples are allowed, as LoadDirect steps over the extra ones. Separate
    // planes are not, because it expects a pixel's samples side by side.
    if (s.spp >= 3 && s.bps == 8 && s.photometric == PHOTOMETRIC_RGB && s.planar == PLANARCONFIG_CONTIG) return 24;
    return 0;
}

// Fills the 2, 16 or 256 table entries for the sample depth, from the file's map or as a grey
// ramp. False means the palette is missing and the code is recorded.
bool FillTable(TIFF* t, const TiffShape& s, uint8_t* table)
{
    const int n = 1 << s.bps;
    if (s.photometric == PHOTOMETRIC_PALETTE) {
        uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
        // The three arrays belong to libtiff and last while the file is open, so they are not
        // freed here.
        if (!TIFFGetField(t, TIFFTAG_COLORMAP, &r, &g, &b)) return Fail(kPicCorrupt);
        // Some writers store 8-bit values in the 16-bit map.
        bool eight = true;
        // A single value of 256 or more proves that the map uses the full 16 bits. Then the high
        // byte is taken, so 0xFF00 becomes 255; otherwise 255 is used as it stands.
        for (int i = 0; i < n; ++i) eight = eight && r[i] < 256 && g[i] < 256 && b[i] < 256;
        const int shift = eight ? 0 : 8;
        for (int i = 0; i < n; ++i)
            image::SetTableColor(table, i, {uint8_t(r[i] >> shift), uint8_t(g[i] >> shift), uint8_t(b[i] >> shift)});
        return true;
    }
    for (int i = 0; i < n; ++i) {
        // Spreads the samples over 0 to 255. With 4 bits, sample 3 gives 3 * 255 / 15 = 51, or 204
        // when 0 means white.
        int v = i * 255 / (n - 1);
        if (s.photometric == PHOTOMETRIC_MINISWHITE) v = 255 - v;
        image::SetTableColor(table, i, {uint8_t(v), uint8_t(v), uint8_t(v)});
    }
    return true;
}

// Reads the picture line by line into a block of the given depth. failed refers to the flag in
// Options, so it shows errors raised during the loop too.
image::ImageBlock LoadDirect(TIFF* t, const TiffShape& s, int bits, const bool& failed)
{
    uint8_t table[1024] = {};
    if (bits <= 8 && !FillTable(t, s, table)) return {};
    image::ImageBlock out = MakeBlock(int(s.width), int(s.height), bits, bits <= 8 ? table : nullptr);
    image::BlockView v;
    if (!out || !image::Describe(out, v)) return {};
    // Bytes that hold pixels in one line: 10 pixels of 1 bit need 2. libtiff's own line size must
    // be at least that, or the copies below would run past buf.
    const size_t need = (size_t(s.width) * s.bps * s.spp + 7) / 8;
    const tmsize_t line = TIFFScanlineSize(t);
    if (line <= 0 || size_t(line) < need) return Fail(kPicCorrupt);
    std::string buf(size_t(line), '\0');
    auto* p = reinterpret_cast<uint8_t*>(buf.data());
    const int w = int(s.width);
    for (int y = 0; y < int(s.height); ++y) {
        // Both signs are checked, since an error may be reported through the handler while the
        // call itself returns success. Lines are read in rising order, which compressed strips
        // need.
        if (TIFFReadScanline(t, p, uint32_t(y), 0) < 0 || failed) return Fail(kPicCorrupt);
        uint8_t* dst = v.TopRow(y);
        if (bits == 24) {
            for (int x = 0; x < w; ++x) {
                // The step is the full sample count, so with four samples the fourth is passed
                // over. Red and blue change places because a block pixel starts with blue.
                const uint8_t* px = p + size_t(x) * s.spp;
                dst[3 * x] = px[2];
                dst[3 * x + 1] = px[1];
                dst[3 * x + 2] = px[0];
            }
            continue;
        }
        std::memcpy(dst, p, need);
        const int used = (w * bits) & 7;  // clear the bits after the last pixel
        // Three pixels of 4 bits use 12 bits, so used is 4 and the mask 0xF0 keeps the upper half
        // of the last byte. At 8 bits used is 0 and nothing is cleared.
        if (used) dst[need - 1] &= uint8_t(0xFF00 >> used);
    }
    return out;
}

// libtiff converts the whole picture into 32-bit pixels first, so the raster and the block exist
// in memory together.
image::ImageBlock LoadRgba(TIFF* t, const TiffShape& s, const bool& failed)
{
    const uint64_t pixels = uint64_t(s.width) * s.height;
    // The raster takes 4 bytes per pixel, more than the 24-bit block, so it is held to the block
    // limit separately.
    if (pixels * 4 > image::kMaxBlockBytes) return Fail(kPicNoMemory);
    image::ImageBlock out = MakeBlock(int(s.width), int(s.height), 24);
    image::BlockView v;
    if (!out || !image::Describe(out, v)) return {};
    // The form that does not throw, so that running out of memory is reported as a failure code
    // like the other errors.
    std::unique_ptr<uint32_t[]> raster(new (std::nothrow) uint32_t[pixels]);
    if (!raster) return Fail(kPicNoMemory);
    char message[1024];
    // Asks first whether libtiff can convert this variant at all, which separates an unsupported
    // picture from a damaged one.
    if (!TIFFRGBAImageOK(t, message)) return Fail(kPicUnsupported);
    // Bottom-left order makes raster row 0 the lowest row, as v.Row counts below. The final 1
    // tells libtiff to stop at the first error rather than carry on with a partial picture.
    if (!TIFFReadRGBAImageOriented(t, s.width, s.height, raster.get(), ORIENTATION_BOTLEFT, 1) || failed)
        return Fail(kPicCorrupt);
    for (int r = 0; r < v.height; ++r) {
        const uint32_t* src = raster.get() + size_t(r) * s.width;
        uint8_t* dst = v.Row(r);
        for (int x = 0; x < v.width; ++x) {
            // The macros pick the channels out of the packed pixel whatever the byte order of the
            // machine. The alpha value is dropped.
            dst[3 * x] = uint8_t(TIFFGetB(src[x]));
            dst[3 * x + 1] = uint8_t(TIFFGetG(src[x]));
            dst[3 * x + 2] = uint8_t(TIFFGetR(src[x]));
        }
    }
    return out;
}

// A growing file in memory for libtiff's writer.
struct MemFile {
    std::string data;
    uint64_t pos = 0;
};

tmsize_t MemRead(thandle_t h, void* buf, tmsize_t n)
{
    auto* m = static_cast<MemFile*>(h);
    if (m->pos >= m->data.size()) return 0;
    const size_t k = std::min(size_t(n), m->data.size() - size_t(m->pos));
    std::memcpy(buf, m->data.data() + m->pos, k);
    m->pos += k;
    return tmsize_t(k);
}

tmsize_t MemWrite(thandle_t h, void* buf, tmsize_t n)
{
    auto* m = static_cast<MemFile*>(h);
    // Bounds the growth at twice the block limit. The -1 makes libtiff report a write error, which
    // ends the save.
    if (m->pos + uint64_t(n) > image::kMaxBlockBytes * 2) return -1;
    // Grows the data only when the write passes its end, with zeros in a gap left by a seek. A
    // write further back replaces bytes in place, as when libtiff fills in an offset after the
    // directory is placed.
    if (m->data.size() < m->pos + uint64_t(n)) m->data.resize(size_t(m->pos) + size_t(n));
    std::memcpy(m->data.data() + m->pos, buf, size_t(n));
    m->pos += uint64_t(n);
    return n;
}

toff_t MemSeek(thandle_t h, toff_t off, int whence)
{
    auto* m = static_cast<MemFile*>(h);
    // The sum is unsigned, so a negative offset passed as a large value wraps around to the right
    // position: base 100 with an offset of -4 gives 96.
    const uint64_t base = whence == SEEK_CUR ? m->pos : whence == SEEK_END ? m->data.size() : 0;
    m->pos = base + off;
    return m->pos;
}

// Nothing to release: the data stays with the MemFile, and SaveTIF takes it after TIFFClose.
int MemClose(thandle_t) { return 0; }
toff_t MemSize(thandle_t h) { return static_cast<MemFile*>(h)->data.size(); }
// 0 says that the file cannot be mapped, so libtiff uses the read and seek functions.
int MemMap(thandle_t, void**, toff_t*) { return 0; }
void MemUnmap(thandle_t, void*, toff_t) {}

// Sets the size, depth and colour tags from the view. The caller provides map so that the colour
// arrays are still there after the return.
bool SetLayout(TIFF* t, const image::BlockView& v, std::vector<uint16_t>& map)
{
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(v.width));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(v.height));
    TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // Every deeper block is written as 8-bit RGB, which is why SaveTIF converts those rows.
    if (v.bits > 8) {
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        return true;
    }
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, v.bits);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    const image::Rgb black{}, white{255, 255, 255};
    // Plain black and white, in either order, and the 8-bit grey ramp need no colour map:
    // FillTable rebuilds the same table from the photometric tag. Other tables, including 4-bit
    // greys, are written as palettes.
    if (v.bits == 1 && image::TableColor(v.table, 0) == black && image::TableColor(v.table, 1) == white)
        return TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    if (v.bits == 1 && image::TableColor(v.table, 0) == white && image::TableColor(v.table, 1) == black)
        return TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    if (v.bits == 8 && image::IsGreyRamp(v.table, 256)) return TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
    map.assign(size_t(v.entries) * 3, 0);
    for (int i = 0; i < v.entries; ++i) {
        const image::Rgb c = image::TableColor(v.table, i);
        // Multiplying by 257 spreads 0 to 255 over 0 to 65535, and the high byte is the old value
        // again. The smallest nonzero result is 257, so FillTable does not mistake such a map for
        // an 8-bit one.
        map[size_t(i)] = uint16_t(c.r * 257);
        map[size_t(v.entries + i)] = uint16_t(c.g * 257);
        map[size_t(2 * v.entries + i)] = uint16_t(c.b * 257);
    }
    return TIFFSetField(t, TIFFTAG_COLORMAP, map.data(), map.data() + v.entries, map.data() + 2 * v.entries);
}

}  // namespace

image::ImageBlock LoadTIF(const std::string& path)
{
    // Declared before the handle and so destroyed after it: closing the file may still use the
    // error flag.
    Options o;
    TiffFile t = Open(path, o);
    if (!t) return {};
    TiffShape s;
    if (!ReadShape(t.get(), s)) return {};
    const int bits = DirectBits(t.get(), s);
    image::ImageBlock out = bits ? LoadDirect(t.get(), s, bits, o.failed) : LoadRgba(t.get(), s, o.failed);
    // On failure the code has been recorded by the step that failed and must not be overwritten.
    if (out) Succeed();
    return out;
}

int SaveTIF(const std::string& path, const image::ImageBlock& block, int option)
{
    image::BlockView v;
    if (!ViewOf(block, v)) return 0;
    const bool known = option == COMPRESSION_NONE || option == COMPRESSION_LZW || option == COMPRESSION_ADOBE_DEFLATE ||
                       option == COMPRESSION_PACKBITS;
    // A known compression may still be absent from the libtiff in use, so that is asked before any
    // work starts.
    if (!known || !TIFFIsCODECConfigured(uint16_t(option))) return Fail(kPicUnsupported);
    Options o;
    MemFile mem;
    TIFF* t = TIFFClientOpenExt("memory", "w", &mem, MemRead, MemWrite, MemSeek, MemClose, MemSize, MemMap, MemUnmap,
                                o.opts);
    if (!t) return Fail(kPicNoMemory);
    std::vector<uint16_t> map;
    // The order matters: the default strip size is worked out from the width, depth and sample
    // count, so SetLayout has to come first.
    bool ok = SetLayout(t, v, map) && TIFFSetField(t, TIFFTAG_COMPRESSION, uint16_t(option)) &&
              TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t, 0));
    // Large enough for either use of the buffer: a converted RGB row or an unchanged row of an
    // indexed block.
    std::string row(std::max(size_t(v.width) * 3, size_t(v.rowBytes)), '\0');
    auto* p = reinterpret_cast<uint8_t*>(row.data());
    for (int y = 0; ok && y < v.height; ++y) {
        if (v.bits > 8) {
            RowToBgr(v, y, p);
            // RowToBgr puts blue first and the file needs red first, so the outer two bytes of
            // each pixel are swapped.
            for (int x = 0; x < v.width; ++x) std::swap(p[3 * x], p[3 * x + 2]);
        } else {
            std::memcpy(p, v.TopRow(y), size_t(v.rowBytes));
        }
        ok = TIFFWriteScanline(t, p, uint32_t(y), 0) >= 0;
    }
    ok = ok && TIFFWriteDirectory(t);
    // Closes on failure as well, and before the flag is tested: libtiff may write remaining data
    // here, and an error in that has to count.
    TIFFClose(t);
    if (!ok || o.failed) return Fail(kPicNoMemory);
    // The target is touched only now, with the complete picture in memory, so a failed encoding
    // leaves an existing file as it was.
    return WriteFile(path, mem.data);
}

// Reports the depth stored in the file, which may differ from the loaded block's: three 16-bit
// samples give 48 here, while LoadTIF makes a 24-bit block.
int GetTIFInfo(const std::string& path, int* width, int* height, int* planes, int* bits, int* colors)
{
    Options o;
    TiffFile t = Open(path, o);
    if (!t) return 0;
    TiffShape s;
    if (!ReadShape(t.get(), s)) return 0;
    // Two 16-bit header fields whose product no picture has (and no int holds)
    // make a header that does not fit.
    const int64_t depth = int64_t(s.bps) * s.spp;
    // The product can reach 65535 * 65535, which is why it is formed in 64 bits and bounded before
    // the cast to int.
    if (depth > INT16_MAX) return Fail(kPicCorrupt);
    return SetInfo(width, height, planes, bits, colors, int(s.width), int(s.height), int(depth));
}

}  // namespace imageload
