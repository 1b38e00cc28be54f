// Composition of image objects: plain, masked, blended and shadowed blits,
// clipping, depth conversion and a picture drawn into itself.
#include <gtest/gtest.h>

#include "image_util.h"

namespace {

using image::Rgb;

// A 24-bit picture whose every pixel is its own colour (x * 10, y * 10, 7).
void Numbered(CImageObject& o, int w, int h, int bits = 24)
{
    ASSERT_EQ(o.CreateBlank(w, h, 1, bits, 0), 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) SetPixel(o, x, y, {uint8_t(x * 10), uint8_t(y * 10), 7});
}

TEST(Blit, RefusesPicturesBelowEightBitsAndBadOrigins)
{
    CImageObject dst, src;
    for (int bits : {1, 4}) {
        ASSERT_EQ(dst.CreateBlank(8, 8, 1, 24, 0xFFFFFF), 1);
        ASSERT_EQ(src.CreateBlank(4, 4, 1, bits, 0), 1);
        EXPECT_EQ(dst.BlitImage(&src, 0, 0, CImageObject::kBlitPlain, -1), 0);
        EXPECT_EQ(src.BlitImage(&dst, 0, 0, CImageObject::kBlitPlain, -1), 0);
        EXPECT_EQ(PixelAt(dst, 0, 0), (Rgb{255, 255, 255}));
    }
    Numbered(src, 4, 4);
    EXPECT_EQ(dst.BlitImage(nullptr, 0, 0, 0, -1), 0);
    EXPECT_EQ(dst.BlitImage(&src, 0, 0, 0, -1, -1, 0), 0);
    EXPECT_EQ(dst.BlitImage(&src, 0, 0, 7, -1), 0);    // no such kind
    EXPECT_EQ(dst.BlitImage(&src, 8, 0, 0, -1), 0);    // wholly beyond the right edge
    EXPECT_EQ(dst.BlitImage(&src, 0, 0, 0, -1, 4, 0), 0);  // origin beyond the source
    EXPECT_EQ(PixelAt(dst, 0, 0), (Rgb{255, 255, 255}));
}

TEST(Blit, ClipsAtEveryEdge)
{
    struct Case {
        int x, y;
        int fromX, fromY, toX, toY;  // destination pixels drawn (inclusive)
    };
    for (const Case c : {Case{-10, -10, 0, 0, 9, 9}, Case{25, 0, 25, 0, 29, 19}, Case{5, 26, 5, 26, 24, 29},
                         Case{-15, 20, 0, 20, 4, 29}}) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        CImageObject dst, src;
        ASSERT_EQ(dst.CreateBlank(30, 30, 1, 24, 0xFFFFFF), 1);
        Numbered(src, 20, 20);
        ASSERT_EQ(dst.BlitImage(&src, c.x, c.y, CImageObject::kBlitPlain, -1), 1);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 30; ++x) {
                const bool inside = x >= c.fromX && x <= c.toX && y >= c.fromY && y <= c.toY;
                ASSERT_EQ(PixelAt(dst, x, y), (inside ? PixelAt(src, x - c.x, y - c.y) : Rgb{255, 255, 255})) << x << "," << y;
            }
    }
}

TEST(Blit, SourceRectangleAndMask)
{
    CImageObject dst, src;
    ASSERT_EQ(dst.CreateBlank(10, 10, 1, 24, 0x000000), 1);
    ASSERT_EQ(src.CreateBlank(4, 4, 1, 24, 0xFFFFFF), 1);  // white, with a red cross
    for (int i = 0; i < 4; ++i) {
        SetPixel(src, i, 1, {255, 0, 0});
        SetPixel(src, 1, i, {255, 0, 0});
    }
    ASSERT_EQ(dst.BlitImage(&src, 2, 2, CImageObject::kBlitMasked, -1), 1);  // the top-left colour is left out
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(PixelAt(dst, 2 + x, 2 + y), ((x == 1 || y == 1) ? Rgb{255, 0, 0} : Rgb{0, 0, 0}));
    // An explicit transparent colour (red) and a part of the source.
    ASSERT_EQ(dst.CreateBlank(10, 10, 1, 24, 0x000000), 1);
    ASSERT_EQ(dst.BlitImage(&src, 0, 0, CImageObject::kBlitMasked, 0x0000FF, 2, 2, 2, 2), 1);
    EXPECT_EQ(PixelAt(dst, 0, 0), (Rgb{255, 255, 255}));
    EXPECT_EQ(PixelAt(dst, 1, 1), (Rgb{255, 255, 255}));
    EXPECT_EQ(PixelAt(dst, 2, 0), (Rgb{0, 0, 0}));
}

TEST(Blit, BlendedShares)
{
    struct Case {
        int percent;
        Rgb expected;
    };
    // Destination (200, 100, 0) under source (0, 100, 200), the destination's share in percent.
    for (const Case c : {Case{30, {60, 100, 140}}, Case{100, {198, 100, 2}}, Case{-5, {2, 100, 198}},
                         Case{0, {0, 100, 200}}}) {
        SCOPED_TRACE(c.percent);
        CImageObject dst, src;
        ASSERT_EQ(dst.CreateBlank(2, 2, 1, 24, 0x0064C8), 1);
        ASSERT_EQ(src.CreateBlank(2, 2, 1, 32, 0xC86400), 1);
        ASSERT_EQ(dst.BlitImage(&src, 0, 0, CImageObject::kBlitBlended, c.percent), 1);
        EXPECT_EQ(PixelAt(dst, 1, 1), c.expected);
    }
}

TEST(Blit, ShadowDarkensUnderTheSourceShape)
{
    CImageObject dst, src;
    ASSERT_EQ(dst.CreateBlank(6, 6, 1, 24, 0xFFFFFF), 1);
    ASSERT_EQ(src.CreateBlank(4, 4, 1, 24, 0x00FF00), 1);  // green background
    SetPixel(src, 2, 2, {10, 20, 30});
    SetPixel(src, 3, 1, {200, 0, 0});
    ASSERT_EQ(dst.BlitImage(&src, 1, 1, CImageObject::kBlitShadowed, -1), 1);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            const bool shape = (x == 3 && y == 3) || (x == 4 && y == 2);
            EXPECT_EQ(PixelAt(dst, x, y), (shape ? Rgb{78, 78, 78} : Rgb{255, 255, 255})) << x << "," << y;
        }
}

TEST(Blit, IntoOtherDepths)
{
    // 24 bits into 8: the destination's table entry nearest to each source colour.
    CImageObject dst, src;
    ASSERT_EQ(dst.CreateBlank(12, 12, 1, 8, 0), 1);
    Numbered(src, 12, 12);
    ASSERT_EQ(dst.BlitImage(&src, 0, 0, CImageObject::kBlitPlain, -1), 1);
    const image::BlockView v = ViewOf(dst);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            const Rgb c = PixelAt(src, x, y);
            int best = 0, bestD = 1 << 30;
            for (int i = 0; i < 256; ++i) {
                const Rgb t = image::TableColor(v.table, i);
                const int d = (c.r - t.r) * (c.r - t.r) + (c.g - t.g) * (c.g - t.g) + (c.b - t.b) * (c.b - t.b);
                if (d < bestD) best = i, bestD = d;
            }
            EXPECT_EQ(IndexAt(dst, x, y), best) << x << "," << y;  // every colour here has a key of its own
        }
    // 8 bits into 16 and 32: the colours of the table, the fourth byte 0.
    CImageObject pal, d16, d32;
    ASSERT_EQ(pal.CreateBlank(3, 3, 1, 8, 0x0000FF), 1);
    ASSERT_EQ(d16.CreateBlank(3, 3, 1, 16, 0), 1);
    ASSERT_EQ(d32.CreateBlank(3, 3, 1, 32, 0), 1);
    ViewOf(d32).Row(0)[3] = 0x55;
    ASSERT_EQ(d16.BlitImage(&pal, 0, 0, 0, -1), 1);
    ASSERT_EQ(d32.BlitImage(&pal, 0, 0, 0, -1), 1);
    EXPECT_EQ(image::Get16(ViewOf(d16).Row(0)), 0x7C00);
    EXPECT_EQ(PixelAt(d32, 0, 2), (Rgb{255, 0, 0}));
    EXPECT_EQ(ViewOf(d32).Row(0)[3], 0);
}

// A picture drawn into itself one pixel to the right reads the picture as it
// was, not the pixels it has just written.
TEST(Blit, IntoItselfReadsACopy)
{
    CImageObject o, before;
    Numbered(o, 8, 3);
    Numbered(before, 8, 3);
    ASSERT_EQ(o.BlitImage(&o, 1, 0, CImageObject::kBlitPlain, -1), 1);
    for (int y = 0; y < 3; ++y) {
        EXPECT_EQ(PixelAt(o, 0, y), PixelAt(before, 0, y));
        for (int x = 1; x < 8; ++x) EXPECT_EQ(PixelAt(o, x, y), PixelAt(before, x - 1, y)) << x << "," << y;
    }
}

}  // namespace
