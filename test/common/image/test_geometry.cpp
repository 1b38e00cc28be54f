// Geometry and depth changes of the image object on every depth.
#include <gtest/gtest.h>

#include <cstring>

#include "image_util.h"

namespace {

using image::Rgb;

// The first three depths store indices into a colour table and the last three store the colours
// themselves, so a loop over this list covers both kinds of picture.
const int kDepths[] = {1, 4, 8, 16, 24, 32};

// A copy of the picture's pixels, top row first.
std::vector<Rgb> Pixels(CImageObject& o)
{
    // Colours are compared, not indices or raw bytes, so pictures of different depths or tables
    // can still compare equal.
    std::vector<Rgb> p;
    for (int y = 0; y < o.GetHeight(); ++y)
        for (int x = 0; x < o.GetWidth(); ++x) p.push_back(PixelAt(o, x, y));
    return p;
}

std::string Bytes(const CImageObject& o)
{
    // Headers, colour table and row padding are part of the string. That makes it stricter than
    // Pixels: it also shows a change that no pixel reveals.
    return std::string(reinterpret_cast<const char*>(o.Block().data()), o.Block().size());
}

TEST(Geometry, NormalizeRect)
{
    struct Case {
        // Corners are x, y, x, y and inclusive, so 0 to 639 is a width of 640.
        int in[4], out[4], whole, small;
    };
    // The picture has 640 * 480 = 307200 pixels, so half is 153600. The rectangle 10,10 to 329,249
    // covers 320 * 240 = 76800 and counts as small; 0,0 to 639,240 covers 640 * 241 = 154240 and
    // does not. Columns 700 to 800 both clamp to 639, which leaves one column, not an empty
    // rectangle.
    const Case cases[] = {
        {{-1, -1, -1, -1}, {0, 0, 639, 479}, 1, 0},
        {{700, 10, 800, 20}, {639, 10, 639, 20}, 0, 1},
        {{10, 10, 329, 249}, {10, 10, 329, 249}, 0, 1},
        {{329, 249, 10, 10}, {10, 10, 329, 249}, 0, 1},  // corners in any order
        {{-5, -9, 639, 479}, {0, 0, 639, 479}, 1, 0},
        {{0, 0, 639, 240}, {0, 0, 639, 240}, 0, 0},  // more than half the pixels
    };
    CImageObject o;
    ASSERT_EQ(o.CreateBlank(640, 480, 1, 8, 0), 1);
    for (const Case& c : cases) {
        // Both flags start at -1, a value the call is not expected to give, so an output left
        // unwritten fails the comparison.
        int r[4] = {c.in[0], c.in[1], c.in[2], c.in[3]}, whole = -1, small = -1;
        o.NormalizeRect(r[0], r[1], r[2], r[3], &whole, &small);
        EXPECT_EQ(std::vector<int>(r, r + 4), std::vector<int>(c.out, c.out + 4)) << c.in[0] << "," << c.in[1];
        EXPECT_EQ(whole, c.whole);
        EXPECT_EQ(small, c.small);
    }
}

TEST(Geometry, CropMovesEveryDepthsPixels)
{
    for (int bits : kDepths) {
        SCOPED_TRACE(bits);
        CImageObject o;
        MakePattern(o, 13, 7, bits);
        const std::string before = Bytes(o);
        // The far corner 12,6 is the last pixel of a 13 x 7 picture, and the negative near corner
        // clamps to 0,0.
        ASSERT_EQ(o.Crop(-1, -1, 12, 6), 1);  // the whole picture: untouched
        EXPECT_EQ(Bytes(o), before);

        CImageObject src;
        MakePattern(src, 13, 7, bits);
        // The corners are given in reverse order. Sorted, they span columns 3 to 10 and rows 2 to
        // 5, both ends included, which gives 8 x 4 pixels starting at (3, 2) of the source.
        ASSERT_EQ(o.Crop(10, 5, 3, 2), 1);
        ASSERT_EQ(o.GetWidth(), 8);
        ASSERT_EQ(o.GetHeight(), 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x) ASSERT_EQ(PixelAt(o, x, y), PixelAt(src, 3 + x, 2 + y)) << x << "," << y;
        // The block begins with a BMP file header, so its size fields must follow the new picture:
        // offset 2 holds the total size and offset 34 the bytes of the rows. At 24 bits that
        // second value is 24 * 4 = 96.
        EXPECT_EQ(image::Get32(o.Block().data() + 2), o.Block().size());
        EXPECT_EQ(image::Get32(o.Block().data() + 34), uint32_t(CImageObject::RowBytes(bits, 8) * 4));
    }
}

TEST(Geometry, ScaleTakesTheNearestPixelOnEveryDepth)
{
    CImageObject o;
    ASSERT_EQ(o.CreateBlank(4, 2, 1, 24, 0), 1);
    for (int x = 0; x < 4; ++x) SetPixel(o, x, 0, {uint8_t(10 * x + 10), 0, 0});
    ASSERT_EQ(o.Scale(2, 1), 1);
    EXPECT_EQ(PixelAt(o, 0, 0).r, 10);  // columns 0 and 2 of the top row
    EXPECT_EQ(PixelAt(o, 1, 0).r, 30);

    for (int bits : kDepths) {
        SCOPED_TRACE(bits);
        CImageObject src, s;
        MakePattern(src, 13, 7, bits);
        MakePattern(s, 13, 7, bits);
        ASSERT_EQ(s.Scale(5, 11), 1);
        // The source position is rounded down, not to the middle of the pixel: columns 0 to 4 read
        // source columns 0, 2, 5, 7 and 10. Width shrinks while height grows, so row i = 1 repeats
        // source row 0 (7 / 11 = 0).
        for (int i = 0; i < 11; ++i)
            for (int j = 0; j < 5; ++j) ASSERT_EQ(PixelAt(s, j, i), PixelAt(src, j * 13 / 5, i * 7 / 11));
        // A zero width is refused before the picture is given up: it keeps the width of 5 from the
        // scaling above.
        EXPECT_EQ(s.Scale(0, 5), 0);
        EXPECT_EQ(s.GetLastError(), CImageObject::kNoMemory);
        EXPECT_EQ(s.GetWidth(), 5);
    }
}

TEST(Geometry, RotationOfAMarkerOnEveryDepth)
{
    for (int bits : kDepths) {
        SCOPED_TRACE(bits);
        CImageObject src;
        MakePattern(src, 5, 3, bits);
        const Rgb marker = PixelAt(src, 0, 0);
        struct Turn {
            int degrees, x, y;
        };
        // With width 5 and height 3, the top-left pixel goes to (3 - 1, 0) at 90 degrees, to (0, 5
        // - 1) at 270 and to (4, 2) at 180.
        for (const Turn t : {Turn{90, 2, 0}, Turn{270, 0, 4}, Turn{180, 4, 2}}) {
            CImageObject o;
            MakePattern(o, 5, 3, bits);
            ASSERT_EQ(o.Rotate(t.degrees), 1);
            EXPECT_EQ(o.GetLastError(), 0);
            EXPECT_EQ(PixelAt(o, t.x, t.y), marker) << t.degrees;
        }
        // Every pixel of a clockwise turn: old (x, y) at (H - 1 - y, x).
        CImageObject o;
        MakePattern(o, 5, 3, bits);
        ASSERT_EQ(o.Rotate(90), 1);
        ASSERT_EQ(o.GetWidth(), 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) ASSERT_EQ(PixelAt(o, 2 - y, x), PixelAt(src, x, y));
        // Three more quarter turns complete the circle, so the original must come back with its
        // width of 5. The turns below add up to 270 + 270 + 180 = 720 degrees and must do the
        // same.
        for (int k = 0; k < 3; ++k) ASSERT_EQ(o.Rotate(90), 1);
        EXPECT_EQ(Pixels(o), Pixels(src));
        EXPECT_EQ(o.GetWidth(), 5);
        ASSERT_EQ(o.Rotate(270), 1);
        ASSERT_EQ(o.Rotate(270), 1);
        ASSERT_EQ(o.Rotate(180), 1);
        EXPECT_EQ(Pixels(o), Pixels(src));
    }
}

TEST(Geometry, RotationByAnotherAngleIsRefused)
{
    CImageObject o;
    // An object without a picture reports kEmpty even for an angle that is otherwise accepted.
    EXPECT_EQ(o.Rotate(90), 0);
    EXPECT_EQ(o.GetLastError(), CImageObject::kEmpty);
    MakePattern(o, 5, 3, 24);
    const std::string before = Bytes(o);
    EXPECT_EQ(o.Rotate(45), 0);
    EXPECT_EQ(o.GetLastError(), CImageObject::kBadAngle);
    EXPECT_EQ(Bytes(o), before);
}

TEST(Geometry, FlipsOnEveryDepthWithOddSizes)
{
    for (int bits : kDepths) {
        SCOPED_TRACE(bits);
        CImageObject src, o;
        MakePattern(src, 9, 5, bits);
        MakePattern(o, 9, 5, bits);
        // Invert swaps the rows and Reverse mirrors within them, so together they send (x, y) to
        // (8 - x, 4 - y). The odd sizes leave a middle row and column that must stay put, and 9
        // pixels end partway through a byte at 1 and 4 bits.
        ASSERT_EQ(o.Invert(), 1);
        ASSERT_EQ(o.Reverse(), 1);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 9; ++x) ASSERT_EQ(PixelAt(o, 8 - x, 4 - y), PixelAt(src, x, y));
    }
}

// The bits after a 1-bit row's last pixel stay where they are.
TEST(Geometry, MirrorOfOneBitRowsKeepsTheirPadBits)
{
    CImageObject o;
    ASSERT_EQ(o.CreateBlank(10, 2, 1, 1, 0), 1);  // every byte 0xFF, pad bits included
    // Index 0 clears pixels 1 to 9 and leaves pixel 0 set, so the row starts as 80 3F FF FF in
    // hex. Mirroring moves the set bit to pixel 9, bit 6 of the second byte: 0x40 plus the pad
    // bits 0x3F is 0x7F.
    for (int y = 0; y < 2; ++y)
        for (int x = 1; x < 10; ++x) SetPixel(o, x, y, {0, 0, 0});
    ASSERT_EQ(o.Reverse(), 1);
    const image::BlockView v = ViewOf(o);
    for (int r = 0; r < 2; ++r) {
        EXPECT_EQ(v.Row(r)[0], 0x00);
        EXPECT_EQ(v.Row(r)[1], 0x7F);  // pixel 9 set, then six pad bits
        EXPECT_EQ(v.Row(r)[2], 0xFF);
        EXPECT_EQ(v.Row(r)[3], 0xFF);
    }
}

TEST(Geometry, ChangeFormatToTheSameDepthOnlyEmptiesTheCache)
{
    CImageObject o;
    MakePattern(o, 6, 6, 24);
    const auto table = CImageObject::DefaultPalette(16);
    auto other = table;
    image::SetTableColor(other.data(), 0, {250, 2, 1});
    // This query fills the cache with the answer 2. The later colour 250, 2, 1 agrees with 255, 0,
    // 0 in the top five bits of each channel, so a coarse cache key could return the old 2 instead
    // of entry 0 of the changed table.
    ASSERT_EQ(o.NearestIndex(255, 0, 0, table.data(), 16), 2);
    const std::string before = Bytes(o);
    const uint8_t* data = o.Block().data();
    ASSERT_EQ(o.ChangeFormat(24), 1);
    // The same address shows that the block was not rebuilt.
    EXPECT_EQ(o.Block().data(), data);
    EXPECT_EQ(Bytes(o), before);
    EXPECT_EQ(o.NearestIndex(250, 2, 1, other.data(), 16), 0);  // searched again
}

TEST(Geometry, ChangeFormatToOneBitDithersByLuminance)
{
    CImageObject o;
    ASSERT_EQ(o.CreateBlank(4, 4, 1, 24, 0), 1);
    for (int y = 0; y < 4; ++y) {
        SetPixel(o, 0, y, {255, 255, 255});
        SetPixel(o, 1, y, {0, 0, 0});
        SetPixel(o, 2, y, {128, 128, 128});  // luminance 128, level 2
        SetPixel(o, 3, y, {128, 128, 128});
    }
    ASSERT_EQ(o.ChangeFormat(1), 1);
    ASSERT_EQ(o.GetBits(), 1);
    const image::BlockView v = ViewOf(o);
    // Black comes first here, the reverse of the white, black table that CreateBlank gives a 1-bit
    // picture, so a set bit now means white.
    EXPECT_EQ(image::TableColor(v.table, 0), (Rgb{0, 0, 0}));
    EXPECT_EQ(image::TableColor(v.table, 1), (Rgb{255, 255, 255}));
    EXPECT_EQ(image::Get32(o.Block().data() + 46), 2u);  // colours used
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(image::Index1(v.Row(r), 0), 1);
        EXPECT_EQ(image::Index1(v.Row(r), 1), 0);
        // Level 2 sets half of the grey pixels in a checkerboard. The parity uses r, which counts
        // from the bottom row: row 0 has pixel 2 set and pixel 3 clear, and row 1 the opposite.
        for (int x = 2; x < 4; ++x) EXPECT_EQ(image::Index1(v.Row(r), x), ((x ^ r) & 1) == 0 ? 1 : 0) << x << "," << r;
    }
}

TEST(Geometry, ChangeFormatOfOneBitPicturesFollowsTheirTable)
{
    CImageObject o;
    ASSERT_EQ(o.CreateBlank(3, 1, 1, 1, 0), 1);  // table white, black: every pixel black
    // The value is a table index: entry 0 is white in this table, so the middle pixel turns white
    // although the colour passed looks black.
    SetPixel(o, 1, 0, {0, 0, 0});
    image::BlockView v = ViewOf(o);
    ASSERT_EQ(o.ChangeFormat(24), 1);
    EXPECT_EQ(PixelAt(o, 0, 0), (Rgb{0, 0, 0}));
    EXPECT_EQ(PixelAt(o, 1, 0), (Rgb{255, 255, 255}));

    // Black then white: set bits are 0x7FFF, clear bits 0.
    ASSERT_EQ(o.CreateBlank(3, 1, 1, 1, 0), 1);
    v = ViewOf(o);
    // Swapping the table changes what the same bits mean, so a conversion that assumed a fixed
    // black and white order would fail in one of the two halves.
    image::SetTableColor(v.table, 0, {0, 0, 0});
    image::SetTableColor(v.table, 1, {255, 255, 255});
    SetPixel(o, 1, 0, {0, 0, 0});
    ASSERT_EQ(o.ChangeFormat(16), 1);
    v = ViewOf(o);
    EXPECT_EQ(image::Get16(v.Row(0)), 0x7FFF);
    EXPECT_EQ(image::Get16(v.Row(0) + 2), 0);
    EXPECT_EQ(image::Get16(v.Row(0) + 4), 0x7FFF);
}

TEST(Geometry, ChangeFormatToADepthNoBlockHasIsRefused)
{
    CImageObject o;
    MakePattern(o, 6, 6, 8);
    const std::string before = Bytes(o);
    // The refusals run one after another on the same object, so the bytes must survive all five.
    for (int bits : {0, 2, 7, 15, 64}) {
        EXPECT_EQ(o.ChangeFormat(bits), 0) << bits;
        EXPECT_EQ(o.GetLastError(), CImageObject::kNoMemory);
        EXPECT_EQ(Bytes(o), before);
    }
}

// Conversions to a depth that holds every colour of the old one keep every pixel.
TEST(Geometry, ChangeFormatKeepsColoursWhereTheNewDepthHoldsThem)
{
    const std::pair<int, int> cases[] = {{1, 4}, {1, 8}, {4, 8}, {1, 24}, {4, 24}, {8, 24}, {8, 32},
                                         {16, 24}, {16, 32}, {24, 32}, {32, 24}, {8, 16}};
    for (const auto& [from, to] : cases) {
        SCOPED_TRACE(testing::Message() << from << " -> " << to);
        CImageObject src, o;
        MakePattern(src, 11, 5, from);
        MakePattern(o, 11, 5, from);
        if (to == 16) {  // 8-bit colours with the low three bits clear survive 16 bits
            image::BlockView v = ViewOf(o), s = ViewOf(src);
            for (int i = 0; i < 256; ++i) {
                const Rgb c = image::TableColor(v.table, i);
                image::SetTableColor(v.table, i, {uint8_t(c.r & 0xF8), uint8_t(c.g & 0xF8), uint8_t(c.b & 0xF8)});
                // The source gets the same rounded table, otherwise the comparison would measure
                // this preparation and not the conversion. For example, 255 becomes 248, which is
                // 31 * 8.
                image::SetTableColor(s.table, i, image::TableColor(v.table, i));
            }
        }
        ASSERT_EQ(o.ChangeFormat(to), 1);
        EXPECT_EQ(o.GetBits(), to);
        EXPECT_EQ(Pixels(o), Pixels(src));
    }
    // A larger table keeps the old entries and fills the rest from the default palette.
    CImageObject o;
    MakePattern(o, 4, 4, 1);
    image::SetTableColor(ViewOf(o).table, 0, {1, 2, 3});
    ASSERT_EQ(o.ChangeFormat(8), 1);
    const image::BlockView v = ViewOf(o);
    const auto fill = CImageObject::DefaultPalette(256);
    EXPECT_EQ(image::TableColor(v.table, 0), (Rgb{1, 2, 3}));
    EXPECT_EQ(image::TableColor(v.table, 1), (Rgb{0, 0, 0}));
    // The two old entries take the first 8 bytes, so the comparison covers the remaining 254
    // entries of 4 bytes.
    EXPECT_EQ(0, std::memcmp(v.table + 8, fill.data() + 8, 254 * 4));
    EXPECT_EQ(image::Get32(o.Block().data() + 46), 256u);
}

TEST(Geometry, ReductionOfADeepPictureUsesAMedianCutPalette)
{
    // Six colours with exact 5-bit channels come through 8 bits unchanged.
    const Rgb colours[] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}, {0, 0, 0}, {255, 255, 0}};
    CImageObject o;
    ASSERT_EQ(o.CreateBlank(12, 6, 1, 24, 0), 1);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 12; ++x) SetPixel(o, x, y, colours[(x + y) % 6]);
    ASSERT_EQ(o.ChangeFormat(8), 1);
    // The palette has the full 256 entries although the picture holds six colours.
    EXPECT_EQ(o.GetReducedPalette().entries.size(), 256u);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 12; ++x) ASSERT_EQ(PixelAt(o, x, y), colours[(x + y) % 6]);

    // Sixty-four greys into sixteen entries: the table spans the whole range.
    ASSERT_EQ(o.CreateBlank(64, 1, 1, 24, 0), 1);
    // The greys run from 0 to 252 in steps of 4, about four to a table entry. A limit of 16 is
    // four steps, while a table that missed one end of the range would be further off there.
    for (int x = 0; x < 64; ++x) SetPixel(o, x, 0, {uint8_t(x * 4), uint8_t(x * 4), uint8_t(x * 4)});
    ASSERT_EQ(o.ChangeFormat(4), 1);
    for (int x = 0; x < 64; ++x) EXPECT_NEAR(PixelAt(o, x, 0).g, x * 4, 16) << x;
}

}  // namespace
