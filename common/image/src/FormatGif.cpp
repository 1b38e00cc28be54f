// GIF files through giflib: the first image of the file on its logical screen,
// interlaced or not, with its transparent index; written as one image with a
// 2-, 16- or 256-entry colour map.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>

#include "FormatIO.h"

namespace imageload {

using namespace detail;

namespace {

// Read position in a file held in memory. at never passes n, because ReadInput takes no more than
// what is left.
struct Input {
    const uint8_t* p;
    size_t n, at;
};

// At the end of the data this returns fewer bytes than asked for, which giflib turns into an error
// that Code maps to kPicTruncated.
int ReadInput(GifFileType* gif, GifByteType* buf, int len)
{
    auto* in = static_cast<Input*>(gif->UserData);
    const size_t k = std::min(size_t(std::max(len, 0)), in->n - in->at);
    std::memcpy(buf, in->p + in->at, k);
    in->at += k;
    return int(k);
}

// Collects the encoded file in a string, so nothing reaches the disk until SaveGIF has finished
// encoding.
int WriteOutput(GifFileType* gif, const GifByteType* buf, int len)
{
    static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(buf), size_t(len));
    return len;
}

int Code(int gifError)
{
    switch (gifError) {
    case D_GIF_ERR_READ_FAILED:
    case D_GIF_ERR_EOF_TOO_SOON: return kPicTruncated;
    case D_GIF_ERR_NOT_ENOUGH_MEM: return kPicNoMemory;
    case D_GIF_ERR_OPEN_FAILED: return kPicCannotOpen;
    default: return kPicCorrupt;
    }
}

// Closes the reader on every return path; the close error is dropped.
struct CloseGif {
    void operator()(GifFileType* g) const { DGifCloseFile(g, nullptr); }
};
using GifReader = std::unique_ptr<GifFileType, CloseGif>;

// Reads records up to the first image descriptor, noting a transparent index
// from a graphic control extension on the way; false with the failure recorded.
bool FirstImage(GifFileType* gif, int* transparency)
{
    // On success giflib stands at the first image's pixel data, ready for DGifGetLine. With
    // several graphic control extensions before the image, the last one decides the transparency.
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) return Fail(Code(gif->Error));
        if (type == IMAGE_DESC_RECORD_TYPE) {
            if (DGifGetImageDesc(gif) == GIF_ERROR) return Fail(Code(gif->Error));
            return true;
        }
        if (type == TERMINATE_RECORD_TYPE) return Fail(kPicCorrupt);  // no image in the file
        if (type != EXTENSION_RECORD_TYPE) return Fail(kPicCorrupt);
        int code = 0;
        GifByteType* ext = nullptr;
        if (DGifGetExtension(gif, &code, &ext) == GIF_ERROR) return Fail(Code(gif->Error));
        // ext[0] is the length of the data after it, so a length of 4 or more makes ext[4]
        // readable. The bytes 4, 1, 0, 0, 7 have the transparency flag set and give index 7.
        if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4 && transparency)
            *transparency = (ext[1] & 1) ? ext[4] : -1;
        // The remaining sub-blocks must be read through before the next record type can be asked
        // for.
        while (ext)
            if (DGifGetExtensionNext(gif, &ext) == GIF_ERROR) return Fail(Code(gif->Error));
    }
}

// Rounds a colour map's depth up to one a block can have: 3 becomes 4, and 5 becomes 8.
int BlockBits(int gifBits) { return gifBits <= 1 ? 1 : gifBits <= 4 ? 4 : 8; }

}  // namespace

image::ImageBlock LoadGIF(const std::string& path, int* transparency)
{
    std::string bytes;
    if (!ReadFile(path, bytes)) return {};
    // bytes and in are declared before gif and so outlive it; giflib reads through a pointer to in
    // until it is closed.
    Input in{reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), 0};
    int err = 0;
    GifReader gif(DGifOpen(&in, ReadInput, &err));
    if (!gif) return Fail(Code(err));
    int transparent = -1;
    if (!FirstImage(gif.get(), &transparent)) return {};
    const GifImageDesc& d = gif->Image;
    // The image's own colour map takes precedence over the global one.
    const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
    if (!map || d.Width <= 0 || d.Height <= 0 || d.Left < 0 || d.Top < 0) return Fail(kPicCorrupt);
    // An image reaching past the logical screen enlarges the picture: screen width 100 with an
    // image at 80, 40 wide, gives 120.
    const int width = std::max(gif->SWidth, d.Left + d.Width), height = std::max(gif->SHeight, d.Top + d.Height);
    const int bits = BlockBits(map->BitsPerPixel);
    uint8_t table[1024] = {};
    for (int i = 0; i < map->ColorCount && i < 256; ++i)
        image::SetTableColor(table, i, {map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue});
    image::ImageBlock out = MakeBlock(width, height, bits, table);
    image::BlockView v;
    if (!out || !image::Describe(out, v)) return {};
    // Around the image lies the transparent colour, else the background.
    const int fill = transparent >= 0 ? transparent : gif->SBackGroundColor;
    // One row is filled and copied to the others: a screen far larger than its
    // image (a few bytes of file can ask for that) is filled at memory speed.
    if (fill > 0 && fill < map->ColorCount && (d.Width != width || d.Height != height)) {
        for (int x = 0; x < width; ++x) image::SetIndexAt(bits, v.Row(0), x, fill);
        for (int r = 1; r < height; ++r) std::memcpy(v.Row(r), v.Row(0), size_t(v.rowBytes));
    }
    std::vector<GifPixelType> line(size_t(d.Width));
    // Interlaced rows arrive in four passes. For height 10 they are 0, 8, then 4, then 2, 6, then
    // 1, 3, 5, 7, 9.
    static const int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
    const int passes = d.Interlace ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass)
        for (int y = d.Interlace ? kStart[pass] : 0; y < d.Height; y += d.Interlace ? kStep[pass] : 1) {
            if (DGifGetLine(gif.get(), line.data(), d.Width) == GIF_ERROR) return Fail(Code(gif->Error));
            uint8_t* dst = v.TopRow(d.Top + y);
            for (int x = 0; x < d.Width; ++x) {
                const int idx = line[size_t(x)];
                // Pixel data may hold an index beyond the colour map; refusing it also keeps every
                // index within the block's depth.
                if (idx >= map->ColorCount) return Fail(kPicCorrupt);
                image::SetIndexAt(bits, dst, d.Left + x, idx);
            }
        }
    // Written only once all rows are decoded, so a failed load leaves the caller's value
    // unchanged.
    if (transparency) *transparency = transparent;
    Succeed();
    return out;
}

int SaveGIF(const std::string& path, const image::ImageBlock& block, int transparency)
{
    image::BlockView v;
    if (!ViewOf(block, v)) return 0;
    image::ImageBlock reduced;
    if (v.bits > 8) {
        // v is redirected to the reduced block, which therefore has to live until the last row is
        // written.
        reduced = ReduceTo8(v);
        if (!reduced || !image::Describe(reduced, v)) return 0;
    }
    // GIF stores its dimensions in 16-bit fields.
    if (v.width > 65535 || v.height > 65535) return Fail(kPicUnsupported);
    std::vector<GifColorType> colors(size_t(v.entries));
    for (int i = 0; i < v.entries; ++i) {
        const image::Rgb c = image::TableColor(v.table, i);
        colors[size_t(i)] = {c.r, c.g, c.b};
    }
    std::string out;
    int err = 0;
    GifFileType* gif = EGifOpen(&out, WriteOutput, &err);
    if (!gif) return Fail(kPicNoMemory);
    // giflib accepts only a power of two as the number of colours, which tables of 2, 16 or 256
    // entries satisfy. A null result is caught by ok below.
    ColorMapObject* map = GifMakeMapObject(v.entries, colors.data());
    const bool transparent = transparency >= 0 && transparency < v.entries;
    // The transparency extension belongs to the 89a version, and the version must be chosen before
    // the screen descriptor is written.
    EGifSetGifVersion(gif, transparent);
    bool ok = map && EGifPutScreenDesc(gif, v.width, v.height, v.bits, 0, map) != GIF_ERROR;
    // The control extension applies to the image after it, so it has to precede the image
    // descriptor. An index outside the table writes none.
    if (ok && transparent) {
        GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, 0, transparency};
        GifByteType ext[4];
        EGifGCBToExtension(&gcb, ext);
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext) != GIF_ERROR;
    }
    // The null map makes the image use the global colour map.
    ok = ok && EGifPutImageDesc(gif, 0, 0, v.width, v.height, false, nullptr) != GIF_ERROR;
    std::vector<GifPixelType> line(size_t(v.width));
    for (int y = 0; ok && y < v.height; ++y) {
        const uint8_t* src = v.TopRow(y);
        for (int x = 0; x < v.width; ++x)
            line[size_t(x)] = GifPixelType(image::IndexAt(v.bits, src, x));
        ok = EGifPutLine(gif, line.data(), v.width) != GIF_ERROR;
    }
    // Runs even after a failure because it releases gif, and it appends the closing bytes to out.
    // That is why ok is tested only afterwards.
    if (EGifCloseFile(gif, &err) == GIF_ERROR) ok = false;
    GifFreeMapObject(map);
    if (!ok) return Fail(kPicNoMemory);
    return WriteFile(path, out);
}

int GetGIFInfo(const std::string& path, int* width, int* height, int* planes, int* bits, int* colors)
{
    int err = 0;
    GifReader gif(DGifOpenFileName(path.c_str(), &err));
    if (!gif) return Fail(Code(err));
    int gifBits = gif->SColorMap ? gif->SColorMap->BitsPerPixel : 0;
    if (!gifBits) {  // no global map: the first image's own
        if (!FirstImage(gif.get(), nullptr)) return 0;
        if (!gif->Image.ColorMap) return Fail(kPicCorrupt);
        gifBits = gif->Image.ColorMap->BitsPerPixel;
    }
    // Reports the map's own depth, so an 8-colour map gives 3 bits here although LoadGIF would
    // build a 4-bit block from it.
    return SetInfo(width, height, planes, bits, colors, gif->SWidth, gif->SHeight, gifBits);
}

}  // namespace imageload
