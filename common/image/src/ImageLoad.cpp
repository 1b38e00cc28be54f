// File type by content and the helpers shared by the formats.
#include "image/ImageLoad.h"

#include <cstring>
#include <fstream>

#include "FormatIO.h"
#include "image/Palette.h"
#include "platform/atomicfile.h"

namespace imageload {

namespace detail {

namespace {
// Held per thread, so a caller must ask for the error on the thread that made the failing call,
// and other threads cannot overwrite it.
thread_local int t_lastError = kPicOk;
}

// The returned Failure converts to the caller's own return type, which lets functions returning
// bool, int or ImageBlock record the code and leave in one statement.
Failure Fail(int code)
{
    t_lastError = code;
    return {};
}

void Succeed() { t_lastError = kPicOk; }

bool ReadFile(const std::string& path, std::string& bytes)
{
    if (!platform::ReadWholeFile(path, bytes)) return Fail(kPicCannotOpen);
    return true;
}

// A file shorter than n is not an error: bytes is cut to what was actually read, so callers must
// check its size before indexing. Success leaves an earlier error code in place.
bool ReadHead(const std::string& path, size_t n, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return Fail(kPicCannotOpen);
    bytes.assign(n, '\0');
    in.read(bytes.data(), std::streamsize(n));
    bytes.resize(size_t(in.gcount()));
    return true;
}

int WriteFile(const std::string& path, const std::string& bytes)
{
    if (!platform::WriteFileAtomic(path, bytes)) return Fail(kPicCannotWrite);
    Succeed();
    return 1;
}

bool ViewOf(const image::ImageBlock& block, image::BlockView& v)
{
    // The savers only read the block; Describe takes a mutable pointer because
    // the operations use the same view to write.
    auto& b = const_cast<image::ImageBlock&>(block);
    if (!image::Describe(b, v)) return Fail(kPicBadImage);
    return true;
}

// Writes exactly 3 * width bytes without row padding, so out must hold at least that many. Row y
// counts from the top of the picture. Rows of 24 bits are already in blue, green, red order and
// are copied whole.
void RowToBgr(const image::BlockView& v, int y, uint8_t* out)
{
    const uint8_t* row = v.TopRow(y);
    if (v.bits == 24) {
        std::memcpy(out, row, size_t(v.width) * 3);
        return;
    }
    for (int x = 0; x < v.width; ++x) {
        const image::Rgb c = image::ReadPixel(v, row, x);
        out[3 * x] = c.b;
        out[3 * x + 1] = c.g;
        out[3 * x + 2] = c.r;
    }
}

image::ImageBlock ReduceTo8(const image::BlockView& v)
{
    // The palette is built from the whole picture first, since every pixel is then matched against
    // the finished table. Source and result rows are paired in stored order, which keeps the
    // picture the same way up.
    const std::vector<uint8_t> table = image::MedianCutPalette(256, v);
    image::ImageBlock out = MakeBlock(v.width, v.height, 8, table.data());
    image::BlockView o;
    if (!out || !image::Describe(out, o)) return Fail(kPicNoMemory);
    image::NearestCache cache;
    if (!cache.Allocate()) return Fail(kPicNoMemory);
    for (int r = 0; r < v.height; ++r) {
        const uint8_t* src = v.Row(r);
        uint8_t* dst = o.Row(r);
        for (int x = 0; x < v.width; ++x) {
            const image::Rgb c = image::ReadPixel(v, src, x);
            dst[x] = uint8_t(cache.Lookup(c.r, c.g, c.b, o.table, 256));
        }
    }
    return out;
}

}  // namespace detail

using namespace detail;

int GetLastPicLibError() { return t_lastError; }

namespace {

bool IsBmpHead(const uint8_t* p, size_t n)
{
    // The 18 bytes cover the four-byte header size read at offset 14. More header sizes pass here
    // than image::Describe accepts, so a recognised file cannot simply be used as a block.
    if (n < 18 || p[0] != 'B' || p[1] != 'M') return false;
    switch (image::Get32(p + 14)) {
    case 12: case 40: case 52: case 56: case 64: case 108: case 124: return true;
    default: return false;
    }
}

bool IsPcxHead(const uint8_t* p, size_t n)
{
    if (n < 4 || p[0] != 0x0A) return false;
    const bool version = p[1] == 0 || p[1] == 2 || p[1] == 3 || p[1] == 4 || p[1] == 5;
    return version && p[2] <= 1 && (p[3] == 1 || p[3] == 2 || p[3] == 4 || p[3] == 8);
}

// TGA files carry no signature: the header's fields must all hold values the
// format allows.
bool IsTgaHead(const uint8_t* p, size_t n)
{
    if (n < 18) return false;
    const int mapType = p[1], type = p[2], mapEntry = p[7], depth = p[16], descriptor = p[17];
    // Width and height, at offsets 12 and 14, must not be zero, and the top two descriptor bits
    // must be clear.
    if (mapType > 1 || image::Get16(p + 12) == 0 || image::Get16(p + 14) == 0 || (descriptor & 0xC0)) return false;
    if (mapType == 1 && mapEntry != 15 && mapEntry != 16 && mapEntry != 24 && mapEntry != 32) return false;
    switch (type) {
    // Types 9, 10 and 11 are the run-length coded forms of 1, 2 and 3, hence the shared depth
    // rules.
    case 1: case 9: return mapType == 1 && depth == 8;
    case 2: case 10: return depth == 15 || depth == 16 || depth == 24 || depth == 32;
    case 3: case 11: return depth == 8;
    default: return false;
    }
}

}  // namespace

// The order counts: formats with a clear signature are tried first and TGA last, because its test
// rests on plausible field values alone. The longest test needs 18 of the 32 bytes. A file that
// cannot be opened also gives kNone, but with kPicCannotOpen recorded; an unknown type leaves the
// error code untouched.
int FileType(const std::string& path)
{
    std::string head;
    if (!ReadHead(path, 32, head)) return kNone;
    const auto* p = reinterpret_cast<const uint8_t*>(head.data());
    const size_t n = head.size();
    if (IsBmpHead(p, n)) return kBMP;
    if (n >= 6 && (head.compare(0, 6, "GIF87a") == 0 || head.compare(0, 6, "GIF89a") == 0)) return kGIF;
    if (n >= 3 && p[0] == 0xFF && p[1] == 0xD8 && p[2] == 0xFF) return kJPG;
    // The letters give the byte order, which decides on which side of 42 or 43 the zero byte
    // stands; 43 marks BigTIFF.
    if (n >= 4 && ((p[0] == 'I' && p[1] == 'I' && (p[2] == 42 || p[2] == 43) && p[3] == 0) ||
                   (p[0] == 'M' && p[1] == 'M' && p[2] == 0 && (p[3] == 42 || p[3] == 43))))
        return kTIF;
    if (IsPcxHead(p, n)) return kPCX;
    if (IsTgaHead(p, n)) return kTGA;
    return kNone;
}

}  // namespace imageload
