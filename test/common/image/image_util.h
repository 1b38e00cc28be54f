#pragma once
// Helpers of the image tests: a scratch folder, pixel access by top-down
// position, and patterned pictures of every depth.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "image/ImageBlock.h"
#include "image/ImageObject.h"

struct ImageScratch {
    std::string path;
    ImageScratch()
    {
        char tmpl[] = "/tmp/orva_image_XXXXXX";
        const char* p = mkdtemp(tmpl);
        EXPECT_NE(p, nullptr);
        path = p ? p : "/tmp";
    }
    ~ImageScratch()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string operator/(const std::string& rel) const { return path + "/" + rel; }
};

inline void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline image::BlockView ViewOf(CImageObject& o)
{
    image::BlockView v;
    EXPECT_TRUE(o.View(v));
    return v;
}

// Colour of the pixel at (x, y), y from the top.
inline image::Rgb PixelAt(CImageObject& o, int x, int y)
{
    const image::BlockView v = ViewOf(o);
    return image::ReadPixel(v, v.TopRow(y), x);
}

// Table index of the pixel at (x, y) of a 1-, 4- or 8-bit picture.
inline int IndexAt(CImageObject& o, int x, int y)
{
    const image::BlockView v = ViewOf(o);
    return image::IndexAt(v.bits, v.TopRow(y), x);
}

// Writes a colour (or, up to 8 bits, the table index c.r) at (x, y).
inline void SetPixel(CImageObject& o, int x, int y, image::Rgb c)
{
    const image::BlockView v = ViewOf(o);
    uint8_t* row = v.TopRow(y);
    switch (v.bits) {
    case 16: image::Put16(row + 2 * x, image::Encode16(c.r, c.g, c.b)); break;
    case 24: row[3 * x] = c.b, row[3 * x + 1] = c.g, row[3 * x + 2] = c.r; break;
    case 32: row[4 * x] = c.b, row[4 * x + 1] = c.g, row[4 * x + 2] = c.r, row[4 * x + 3] = 0; break;
    default: image::SetIndexAt(v.bits, row, x, c.r);
    }
}

// A picture of the depth with a pattern that differs at every pixel position
// (indices of the default palette up to 8 bits, colours above).
inline void MakePattern(CImageObject& o, int width, int height, int bits)
{
    ASSERT_EQ(o.CreateBlank(width, height, 1, bits, 0), 1);
    const int entries = image::TableEntries(bits);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (entries) SetPixel(o, x, y, {uint8_t((x * 7 + y * 3) % entries), 0, 0});
            else SetPixel(o, x, y, {uint8_t(x * 37 + y), uint8_t(y * 53 + x), uint8_t((x + y) * 11)});
        }
}
