/*
 * Holds one bitmap block together with its name, header fields, file type and display palette.
 * Creating and loading take the same path: old state is dropped, a block is built or read,
 * ReadHeader copies its dimensions into the fields, and SetupPalette derives the display palette,
 * which needs those fields to be current. Failures give 0 or null, with the reason in m_lastError
 * where one is recorded. The name counter and screen format are shared by all objects and have no
 * lock.
 */
#include "image/ImageObject.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <strings.h>

#include "image/ImageLoad.h"

namespace {

// Shared by every image object of the module: the counter of generated names
// and the screen format that decides display palettes.
int g_nameCounter = 1;
int g_screenPlanes = 1, g_screenBits = 32;

// The position fixes the type code: TypeFromExtension returns i + 1 and SaveAs switches on it, so
// the order must match the kType constants.
const char* const kExtensions[] = {".BMP", ".GIF", ".PCX", ".TGA", ".JPG", ".TIF"};

}  // namespace

CImageObject::CImageObject() = default;
CImageObject::~CImageObject() = default;

// Images that already exist keep the format they copied earlier until their SetupPalette runs
// again.
void CImageObject::SetScreenFormat(int planes, int bits)
{
    g_screenPlanes = planes;
    g_screenBits = bits;
}

// Drops the block and what was derived from it, including the nearest-colour cache, whose answers
// hold for one colour table only. Dimensions, error code and save options stay, which Load relies
// on.
void CImageObject::Free()
{
    m_block = {};
    m_name.clear();
    m_reducedPalette = {};
    m_nearest.Free();
    m_palette = {};
}

void CImageObject::Reset()
{
    Free();
    m_lastError = kOk;
    m_screenPlanes = m_screenBits = m_paletteBytes = 0;
    m_gifTransparency = -1;
    m_posX = m_posY = 0;
    m_width = m_height = m_planes = m_bitsPerPixel = m_colorCount = m_fileType = 0;
    m_jpegQuality = 50;
    m_tiffOption = 1;
}

void CImageObject::NameGenerated()
{
    char buf[32];
    // The first name is UNNAMED1.BMP. Even a ten-digit counter gives only 21 characters, which fit
    // the buffer.
    std::snprintf(buf, sizeof buf, "UNNAMED%d.BMP", g_nameCounter++);
    m_name = buf;
}

// Without a readable block the old field values stay and View has set kEmpty.
void CImageObject::ReadHeader()
{
    image::BlockView v;
    if (!View(v)) return;
    m_width = v.width;
    m_height = v.height;
    m_planes = 1;
    m_bitsPerPixel = v.bits;
    m_colorCount = v.entries;
    m_lastError = kOk;
}

bool CImageObject::View(image::BlockView& view)
{
    if (!image::Describe(m_block, view)) {
        m_lastError = kEmpty;
        return false;
    }
    return true;
}

// Only the header fields follow the new block: m_palette stays until SetupPalette runs, and
// m_nearest until Free.
void CImageObject::ReplaceBlock(image::ImageBlock block)
{
    m_block = std::move(block);
    ReadHeader();
}

// The previous image is gone even when this fails, since Reset comes first. A plane count other
// than 1 yields an empty block and so ends in the same kNoMemory result as a failed allocation.
int CImageObject::CreateBlank(int width, int height, int planes, int bits, uint32_t color)
{
    Reset();
    const int entries = image::TableEntries(bits);
    const std::vector<uint8_t> table = image::DefaultPalette(image::IsBlockDepth(bits) ? entries : 0);
    image::ImageBlock block = planes == 1 ? image::NewBlock(width, height, bits, table.data()) : image::ImageBlock();
    image::BlockView v;
    if (!image::Describe(block, v)) {
        m_lastError = kNoMemory;
        return 0;
    }
    // The colour has red in its lowest byte: 0x00FF8000 gives r = 0, g = 128, b = 255.
    const int r = color & 0xFF, g = (color >> 8) & 0xFF, b = (color >> 16) & 0xFF;
    // Looked up once, before the loops, because every pixel gets the same index. The table
    // searched is the block's own, so the index fits what is stored with the pixels.
    const int index = bits == 4 || bits == 8 ? NearestIndex(r, g, b, v.table, entries) : 0;
    for (int row = 0; row < v.height; ++row) {
        uint8_t* p = v.Row(row);
        // At one bit per pixel whole bytes are filled, padding included, so each pixel has index
        // 1.
        if (bits == 1) {
            std::fill(p, p + v.rowBytes, uint8_t(0xFF));
            continue;
        }
        for (int x = 0; x < v.width; ++x) switch (bits) {
            case 4: image::SetIndex4(p, x, index); break;
            case 8: p[x] = uint8_t(index); break;
            case 16: image::Put16(p + 2 * x, image::Encode16(r, g, b)); break;
            case 24: p[3 * x] = uint8_t(b), p[3 * x + 1] = uint8_t(g), p[3 * x + 2] = uint8_t(r); break;
            default: p[4 * x] = uint8_t(b), p[4 * x + 1] = uint8_t(g), p[4 * x + 2] = uint8_t(r), p[4 * x + 3] = 0;
            }
    }
    m_block = std::move(block);
    ReadHeader();
    SetupPalette();
    NameGenerated();
    return 1;
}

// The block is taken over by value, so Reset cannot touch it. A null block reports kEmpty, one
// that Describe cannot read reports kPicCorrupt.
int CImageObject::CreateFromHandle(image::ImageBlock block)
{
    Reset();
    image::BlockView v;
    if (!block || !image::Describe(block, v)) {
        m_lastError = block ? int(imageload::kPicCorrupt) : int(kEmpty);
        return 0;
    }
    m_block = std::move(block);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch()).count();
    char buf[32];
    // The mask keeps 0 to 127, so names repeat: 1000 ms gives 1000 - 7 * 128 = 104, hence
    // BITMAP104.
    std::snprintf(buf, sizeof buf, "BITMAP%03ld", long(ms & 0x7F));
    m_name = buf;
    ReadHeader();
    SetupPalette();
    return 1;
}

// Row 0 of the source is the top of the picture, hence TopRow below. The stride counts 32-bit
// words, not bytes, and may exceed the width when source rows are padded.
int CImageObject::CreateFromPixels(int width, int height, const uint32_t* rows, int64_t wordsPerRow)
{
    Reset();
    image::ImageBlock block = image::NewBlock(width, height, 32);
    image::BlockView v;
    if (!rows || !image::Describe(block, v)) {
        m_lastError = kNoMemory;
        return 0;
    }
    for (int y = 0; y < height; ++y) {
        const uint32_t* src = rows + y * wordsPerRow;
        uint8_t* dst = v.TopRow(y);
        // The top byte is cleared, so 0xFF102030 is stored as 0x00102030.
        for (int x = 0; x < width; ++x) image::Put32(dst + 4 * x, src[x] & 0x00FFFFFF);
    }
    m_block = std::move(block);
    ReadHeader();
    SetupPalette();
    NameGenerated();
    return 1;
}

// The type is checked before Free, so an unknown type leaves the current image untouched. Free is
// used rather than Reset to keep the position, JPEG quality and TIFF option across loads.
int CImageObject::Load(const std::string& name)
{
    const int type = imageload::FileType(name);
    if (type == imageload::kNone) {
        m_lastError = kUnknownType;
        return 0;
    }
    Free();
    m_fileType = type;
    m_name = name;
    m_gifTransparency = -1;  // only a GIF file brings a transparent index
    switch (type) {
    case kTypeBMP: m_block = imageload::LoadBMP(name); break;
    case kTypeGIF: m_block = imageload::LoadGIF(name, &m_gifTransparency); break;
    case kTypePCX: m_block = imageload::LoadPCX(name); break;
    case kTypeTGA: m_block = imageload::LoadTGA(name); break;
    case kTypeJPG: m_block = imageload::LoadJPG(name); break;
    default: m_block = imageload::LoadTIF(name);
    }
    // After a failed read the object holds no image but already carries the new name and type; the
    // sizes are zeroed so that they do not describe the old picture.
    if (!m_block) {
        m_lastError = imageload::GetLastPicLibError();
        m_width = m_height = m_planes = m_bitsPerPixel = m_colorCount = 0;
        return 0;
    }
    ReadHeader();
    SetupPalette();
    return 1;
}

// Reads a file's properties without changing the image held here; only m_lastError is updated.
int CImageObject::GetFileInfo(const std::string& name, int* width, int* height, int* planes, int* bits, int* colors)
{
    int result = 0;
    switch (imageload::FileType(name)) {
    case kTypeBMP: result = imageload::GetBMPInfo(name, width, height, planes, bits, colors); break;
    case kTypeGIF: result = imageload::GetGIFInfo(name, width, height, planes, bits, colors); break;
    case kTypePCX: result = imageload::GetPCXInfo(name, width, height, planes, bits, colors); break;
    case kTypeTGA: result = imageload::GetTGAInfo(name, width, height, planes, bits, colors); break;
    case kTypeJPG: result = imageload::GetJPGInfo(name, width, height, planes, bits, colors); break;
    case kTypeTIF: result = imageload::GetTIFInfo(name, width, height, planes, bits, colors); break;
    default: m_lastError = kUnknownType; return 0;
    }
    m_lastError = result ? kOk : imageload::GetLastPicLibError();
    return result;
}

// Compares the last four characters without regard to case: "photo.jpg" gives 5, while
// "photo.jpeg" ends in "jpeg" without the dot and gives -1.
int CImageObject::TypeFromExtension(const std::string& name)
{
    if (name.size() < 4) return -1;
    const char* tail = name.c_str() + name.size() - 4;
    for (int i = 0; i < 6; ++i)
        if (strcasecmp(tail, kExtensions[i]) == 0) return i + 1;
    return -1;
}

// A type of -1 means take it from the extension. If none matches, the range check returns 0 and
// m_lastError keeps its earlier value.
int CImageObject::SaveAs(const std::string& name, int type)
{
    if (type == -1) type = TypeFromExtension(name);
    if (type < kTypeBMP || type > kTypeTIF) return 0;
    if (!m_block) {
        m_lastError = kEmpty;
        return 0;
    }
    // Name and type are taken over before writing, so they stay changed even if the save fails,
    // and a later Save uses them.
    m_fileType = type;
    m_name = name;
    int result;
    switch (type) {
    case kTypeBMP: result = imageload::SaveBMP(name, m_block); break;
    case kTypeGIF: result = imageload::SaveGIF(name, m_block, m_gifTransparency); break;
    case kTypePCX: result = imageload::SavePCX(name, m_block); break;
    case kTypeTGA: result = imageload::SaveTGA(name, m_block); break;
    case kTypeJPG: result = imageload::SaveJPG(name, m_block, m_jpegQuality); break;
    default: result = imageload::SaveTIF(name, m_block, m_tiffOption);
    }
    m_lastError = result ? kOk : imageload::GetLastPicLibError();
    return result;
}

int CImageObject::Save()
{
    if (m_name.empty()) return 0;
    // A copy is passed because SaveAs assigns to m_name while its own name argument is still in
    // use.
    return SaveAs(std::string(m_name), m_fileType);
}

// Images up to 8 bits get their own colour table as palette. Deeper ones need a reduced palette
// only when the screen has 15 bits or fewer; otherwise m_palette stays empty.
void CImageObject::SetupPalette()
{
    m_screenPlanes = g_screenPlanes;
    m_screenBits = g_screenBits;
    m_paletteBytes = 0;
    m_palette = {};
    image::BlockView v;
    if (!View(v)) return;
    if (v.bits > 8) {
        if (m_screenBits <= 15) {
            m_paletteBytes = 1024;
            const std::vector<uint8_t> table = MedianCutPalette(256);
            m_palette = MakeLogPalette(table.data(), 256);
        }
    } else {
        // Four bytes per entry, so 16 colours take 64 bytes; the count comes from the last
        // ReadHeader.
        m_paletteBytes = 4 * m_colorCount;
        m_palette = MakeLogPalette(v.table, m_colorCount);
    }
    m_lastError = kOk;
}

int CImageObject::SelectPalette(QPainter*)
{
    if (m_bitsPerPixel > 8 && m_screenBits > 8) return 1;
    if (m_palette.entries.empty()) return 0;
    if (!m_block) {
        m_lastError = kEmpty;
        return 0;
    }
    // Qt paints in true colour: there is no palette to realise on the device.
    m_lastError = kOk;
    return 1;
}

// The pointer leads into m_block and is of no use once the block is freed or replaced. The second
// row size is for a row of another depth, with width2 = -1 standing for the image's own width.
uint8_t* CImageObject::Lock(int* rowBytes, int depth, int* rowBytes2, int width2)
{
    if (!m_block) {
        m_lastError = kEmpty;
        return nullptr;
    }
    if (rowBytes) *rowBytes = RowBytes(m_bitsPerPixel, m_width);
    if (rowBytes2) *rowBytes2 = RowBytes(depth, width2 == -1 ? m_width : width2);
    return m_block.data();
}

// The cache does not record which table its answers came from, so m_nearest has to be freed before
// a different table is used.
int CImageObject::NearestIndex(int red, int green, int blue, const uint8_t* table, int count)
{
    return m_nearest.Lookup(red, green, blue, table, count);
}

LogPalette CImageObject::MakeLogPalette(const uint8_t* table, int count)
{
    LogPalette p;
    p.entries.resize(size_t(count));
    for (int i = 0; i < count; ++i) {
        const image::Rgb c = image::TableColor(table, i);
        p.entries[size_t(i)] = {c.r, c.g, c.b, 0};
    }
    return p;
}

// Images without pixels of more than 8 bits, or without a readable block, get the default palette
// instead of one computed from their colours.
std::vector<uint8_t> CImageObject::MedianCutPalette(int count)
{
    image::BlockView v;
    if (!image::Describe(m_block, v) || v.bits <= 8) return image::DefaultPalette(count);
    return image::MedianCutPalette(count, v);
}
