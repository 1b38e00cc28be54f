#pragma once
// Helpers shared by the file formats of the image-file layer.
#include <cstdint>
#include <string>
#include <vector>

#include "image/ImageBlock.h"
#include "image/ImageLoad.h"

namespace imageload::detail {

// Records the code of this thread's last failure; returns the empty block or 0
// so that a reader can `return Fail(code);`.
struct Failure {
    operator image::ImageBlock() const { return {}; }
    operator int() const { return 0; }
    operator bool() const { return false; }
};
Failure Fail(int code);
void Succeed();

// The whole file; false (kPicCannotOpen recorded) when it cannot be read.
bool ReadFile(const std::string& path, std::string& bytes);
// At most n bytes from the start of the file (headers for the information calls).
bool ReadHead(const std::string& path, size_t n, std::string& bytes);
// Writes the bytes atomically; 1, or 0 with kPicCannotWrite.
int WriteFile(const std::string& path, const std::string& bytes);

// The block's view for a saver; false (kPicBadImage recorded) when invalid.
bool ViewOf(const image::ImageBlock& block, image::BlockView& v);

// Top-down row y of any depth as width (blue, green, red) triples.
void RowToBgr(const image::BlockView& v, int y, uint8_t* out);

// A deep block brought down to 8 bits with a 256-entry median-cut palette, for
// formats that hold only indexed colour; empty (kPicNoMemory) when it cannot be made.
image::ImageBlock ReduceTo8(const image::BlockView& v);

// A block of the shape, or Fail(kPicNoMemory) when the shape is refused.
inline image::ImageBlock MakeBlock(int width, int height, int bits, const uint8_t* table = nullptr)
{
    image::ImageBlock b = image::NewBlock(width, height, bits, table);
    if (!b) Fail(kPicNoMemory);
    return b;
}

inline int SetInfo(int* width, int* height, int* planes, int* bits, int* colors, int w, int h, int b)
{
    if (width) *width = w;
    if (height) *height = h;
    if (planes) *planes = 1;
    if (bits) *bits = b;
    if (colors) *colors = b <= 8 ? 1 << b : 0;
    Succeed();
    return 1;
}

// The whole file through a decoder of its bytes.
inline image::ImageBlock LoadWith(const std::string& path, image::ImageBlock (*decode)(const uint8_t*, size_t))
{
    std::string bytes;
    if (!ReadFile(path, bytes)) return {};
    return decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// Information from the file's first headBytes through a header parser that
// fills a header with width, height and bits.
template <class Header>
int InfoWith(const std::string& path, size_t headBytes, bool (*parse)(const uint8_t*, size_t, Header&), int* width,
             int* height, int* planes, int* bits, int* colors)
{
    std::string head;
    Header h;
    if (!ReadHead(path, headBytes, head) || !parse(reinterpret_cast<const uint8_t*>(head.data()), head.size(), h))
        return 0;
    return SetInfo(width, height, planes, bits, colors, h.width, h.height, h.bits);
}

}  // namespace imageload::detail
