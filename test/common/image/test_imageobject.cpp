// The image object without a display: blank pictures and their names,
// palettes, nearest colours, saving by type and extension, the display palette
// of an 8-bit screen, and sizes no block can have.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "image/ImageLoad.h"
#include "image_util.h"

namespace {

using image::Rgb;

// Exercises the picture object without a display: making blank, copied and adopted pictures,
// choosing palettes and nearest colours, and saving by type. Most tests make a picture, then
// compare the getters, or pixels read from its block through PixelAt and ViewOf, with worked-out
// values. Creating and saving report 1 for success and 0 for refusal, and the refusal tests also
// check what state is left behind. The number in generated names and the screen format are shared
// between objects, so tests touching them depend on call order.
int NameNumber(const CImageObject& o)
{
    // Stays -1 when the name does not match, because the EXPECT below records the failure without
    // leaving the function.
    int n = -1;
    EXPECT_EQ(std::sscanf(o.GetName().c_str(), "UNNAMED%d.BMP", &n), 1) << o.GetName();
    return n;
}

TEST(ImageObject, GeneratedNamesCountAcrossObjects)
{
    CImageObject a, b, c;
    ASSERT_EQ(a.CreateBlank(4, 4, 1, 24, 0), 1);
    // Pixels here carry red in the third byte, 0x00FF0000 reading back as (255, 0, 0), whereas
    // CreateBlank takes red in the low byte.
    const uint32_t px[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0x00FFFFFF};
    ASSERT_EQ(b.CreateFromPixels(2, 2, px, 2), 1);  // what a copy from a device makes
    ASSERT_EQ(c.CreateBlank(4, 4, 1, 8, 0), 1);
    // Numbers are compared with the first object's, since pictures made earlier in the same
    // process may already have advanced the count.
    EXPECT_EQ(NameNumber(b), NameNumber(a) + 1);
    EXPECT_EQ(NameNumber(c), NameNumber(a) + 2);
    EXPECT_EQ(b.GetBits(), 32);
    EXPECT_EQ(PixelAt(b, 0, 0), (Rgb{255, 0, 0}));
    EXPECT_EQ(PixelAt(b, 1, 1), (Rgb{255, 255, 255}));
    EXPECT_EQ(b.Block().data()[54 + 3], 0);  // the fourth byte is written as 0
}

TEST(ImageObject, BlankPicturesFillEveryDepth)
{
    struct Case {
        int bits;
        uint32_t color;
        Rgb expected;
    };
    const uint32_t red = 0x0000FF;  // red in the low byte
    // Indexed depths take a palette entry: red is an exact entry at 4 and 8 bits, but one bit
    // offers only white and black and gives black. Sixteen bits keep five per channel, so 255
    // becomes 31 and reads back as 31 * 8 = 248. In 0x336699 the low byte 0x99 is red.
    for (const Case c : {Case{1, red, {0, 0, 0}}, Case{4, red, {255, 0, 0}}, Case{8, red, {255, 0, 0}},
                         Case{16, red, {248, 0, 0}}, Case{24, 0x336699, {0x99, 0x66, 0x33}},
                         Case{32, 0x336699, {0x99, 0x66, 0x33}}}) {
        SCOPED_TRACE(c.bits);
        CImageObject o;
        ASSERT_EQ(o.CreateBlank(10, 10, 1, c.bits, c.color), 1);
        EXPECT_EQ(o.GetColorCount(), c.bits <= 8 ? 1 << c.bits : 0);
        EXPECT_EQ(o.GetFileType(), 0);
        // Steps of 3 visit 0, 3, 6 and 9, so the first and last rows and columns are covered.
        for (int y = 0; y < 10; y += 3)
            for (int x = 0; x < 10; x += 3) EXPECT_EQ(PixelAt(o, x, y), c.expected);
    }
    CImageObject o;
    ASSERT_EQ(o.CreateBlank(10, 10, 1, 16, red), 1);
    const image::BlockView v = ViewOf(o);
    // 0x7C00 is 31 << 10: full red in the top five of fifteen colour bits.
    EXPECT_EQ(image::Get16(v.Row(0)), 0x7C00);
    // Byte 18 is the tenth two-byte pixel, the last of its row.
    EXPECT_EQ(image::Get16(v.Row(9) + 18), 0x7C00);
    ASSERT_EQ(o.CreateBlank(10, 2, 1, 1, red), 1);  // one bit: every byte set, entry 1
    // Ten one-bit pixels need two bytes, but rows are padded to four, so this shows the padding is
    // filled too.
    EXPECT_EQ(image::Get32(ViewOf(o).Row(1)), 0xFFFFFFFFu);
    EXPECT_EQ(IndexAt(o, 0, 0), 1);
}

TEST(ImageObject, SizesAndDepthsNoBlockCanHaveAreRefused)
{
    struct Case {
        int w, h, planes, bits;
    };
    // The last case is 46341 * 46341 = 2147488281 pixels, just past the largest signed 32-bit
    // value even before multiplying by three bytes each.
    for (const Case c : {Case{0, 10, 1, 8}, Case{10, -1, 1, 8}, Case{100000, 100000, 1, 32}, Case{10, 10, 1, 7},
                         Case{10, 10, 4, 1}, Case{46341, 46341, 1, 24}}) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " planes " << c.planes << " bits " << c.bits);
        CImageObject o;
        EXPECT_EQ(o.CreateBlank(c.w, c.h, c.planes, c.bits, 0), 0);
        // A bad depth or plane count reports the same error as a size too large to allocate.
        EXPECT_EQ(o.GetLastError(), CImageObject::kNoMemory);
        EXPECT_EQ(o.IsLoaded(), 0);
    }
}

TEST(ImageObject, DefaultPalettes)
{
    const auto two = CImageObject::DefaultPalette(2);
    EXPECT_EQ(image::TableColor(two.data(), 0), (Rgb{255, 255, 255}));
    EXPECT_EQ(image::TableColor(two.data(), 1), (Rgb{0, 0, 0}));
    const auto sixteen = CImageObject::DefaultPalette(16);
    EXPECT_EQ(image::TableColor(sixteen.data(), 2), (Rgb{255, 0, 0}));
    EXPECT_EQ(image::TableColor(sixteen.data(), 7), (Rgb{0, 150, 150}));
    EXPECT_EQ(image::TableColor(sixteen.data(), 15), (Rgb{90, 90, 90}));
    const auto full = CImageObject::DefaultPalette(256);
    // Past the first sixteen, the checked entries repeat the base colours ever darker: entry i is
    // base i % 16 scaled by (16 - i / 16) / 16, rounded down. Entry 18 is thus base 2, red, at
    // 15/16.
    EXPECT_EQ(image::TableColor(full.data(), 16), (Rgb{239, 239, 239}));  // 255 * 15 / 16
    EXPECT_EQ(image::TableColor(full.data(), 18), (Rgb{239, 0, 0}));
    EXPECT_EQ(image::TableColor(full.data(), 255), (Rgb{5, 5, 5}));  // 90 * 1 / 16
    EXPECT_EQ(full[3], 0);
}

TEST(ImageObject, NearestIndexSearchesOncePerColourKey)
{
    CImageObject o;
    const auto table = CImageObject::DefaultPalette(16);
    EXPECT_EQ(o.NearestIndex(255, 0, 0, table.data(), 16), 2);
    // (250, 2, 1) has the same key: the cached answer comes back, even for a
    // table whose entry 0 is that very colour.
    auto other = table;
    image::SetTableColor(other.data(), 0, {250, 2, 1});
    // The cache does not take the table into account, so FreeNearestCache must run before
    // searching a different one; otherwise an index chosen for the old table is returned.
    EXPECT_EQ(o.NearestIndex(250, 2, 1, other.data(), 16), 2);
    o.FreeNearestCache();
    EXPECT_EQ(o.NearestIndex(250, 2, 1, other.data(), 16), 0);
    // Equal distances keep the earlier entry.
    std::vector<uint8_t> pair(8, 0);
    image::SetTableColor(pair.data(), 0, {100, 0, 0});
    image::SetTableColor(pair.data(), 1, {120, 0, 0});
    EXPECT_EQ(o.NearestIndex(110, 0, 0, pair.data(), 2), 0);
}

TEST(ImageObject, SaveByTypeAndExtension)
{
    ImageScratch dir;
    CImageObject o;
    MakePattern(o, 20, 10, 24);
    const std::string before = o.GetName();
    // Type -1 asks for the type to be taken from the extension. A refusal must come before the
    // file is created or the object's name changes.
    EXPECT_EQ(o.SaveAs(dir / "picture.jpeg", -1), 0);  // not an extension of the table
    EXPECT_FALSE(std::filesystem::exists(dir / "picture.jpeg"));
    EXPECT_EQ(o.GetName(), before);
    // A type outside the table is refused even though the extension is a known one.
    EXPECT_EQ(o.SaveAs(dir / "x.bmp", 7), 0);

    ASSERT_EQ(o.SaveAs(dir / "PICTURE.Jpg", -1), 1);
    EXPECT_EQ(o.GetFileType(), 5);
    EXPECT_EQ(imageload::FileType(dir / "PICTURE.Jpg"), 5);
    // Quality 50 unless told otherwise.
    ASSERT_EQ(imageload::SaveJPG(dir / "q50.jpg", o.Block(), 50), 1);
    EXPECT_EQ(ReadBytes(dir / "PICTURE.Jpg"), ReadBytes(dir / "q50.jpg"));
    // With the file gone, the one found below can only have been written by Save().
    std::filesystem::remove(dir / "PICTURE.Jpg");
    ASSERT_EQ(o.Save(), 1);  // the kept name and type
    EXPECT_EQ(imageload::FileType(dir / "PICTURE.Jpg"), 5);

    ASSERT_EQ(o.SaveAs(dir / "other.tif", 1), 1);  // the type given wins over the name
    EXPECT_EQ(imageload::FileType(dir / "other.tif"), 1);
}

TEST(ImageObject, SaveOfABlankPictureWritesNothing)
{
    ImageScratch dir;
    const auto cwd = std::filesystem::current_path();
    // A generated name has no folder, so a file written under it would land in the current
    // directory; moving to the empty scratch folder makes any such write visible.
    std::filesystem::current_path(dir.path);
    CImageObject o;
    ASSERT_EQ(o.CreateBlank(8, 8, 1, 8, 0), 1);
    EXPECT_EQ(o.Save(), 0);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path));
    std::filesystem::current_path(cwd);
    CImageObject empty;
    EXPECT_EQ(empty.SaveAs(dir / "e.bmp", 1), 0);
    EXPECT_EQ(empty.GetLastError(), CImageObject::kEmpty);
    EXPECT_FALSE(std::filesystem::exists(dir / "e.bmp"));
}

TEST(ImageObject, TypeFromExtension)
{
    // Case is ignored and the dot is required: ".BMP" counts as an extension, "bmp" does not.
    // Longer spellings such as "jpeg" and "tiff" are not accepted.
    const std::pair<const char*, int> cases[] = {
        {"a.bmp", 1}, {"A.GIF", 2}, {"x.Pcx", 3}, {"x.tga", 4}, {"PICTURE.Jpg", 5}, {"x.TIF", 6},
        {".BMP", 1},  {"x.jpeg", -1}, {"x.tiff", -1}, {"bmp", -1}, {"", -1},
    };
    for (const auto& [name, type] : cases) EXPECT_EQ(CImageObject::TypeFromExtension(name), type) << name;
}

// On a screen of 256 colours a deep picture gets a 256-entry median-cut
// display palette while its block keeps no colour table.
TEST(ImageObject, DisplayPaletteOfAnEightBitScreen)
{
    // The format is static, so it is set before the picture is made and changed again before the
    // next one.
    CImageObject::SetScreenFormat(1, 8);
    CImageObject deep;
    MakePattern(deep, 30, 20, 24);
    // 256 entries of four bytes each.
    EXPECT_EQ(deep.GetPaletteBytes(), 1024);
    EXPECT_EQ(deep.DisplayPalette().entries.size(), 256u);
    EXPECT_EQ(deep.GetColorCount(), 0);
    EXPECT_EQ(deep.SelectPalette(nullptr), 1);
    CImageObject::SetScreenFormat(1, 32);

    CImageObject again;
    MakePattern(again, 30, 20, 24);
    EXPECT_EQ(again.GetPaletteBytes(), 0);
    EXPECT_TRUE(again.DisplayPalette().entries.empty());
    EXPECT_EQ(again.SelectPalette(nullptr), 1);  // nothing to select on a true-colour screen
    CImageObject indexed;
    ASSERT_EQ(indexed.CreateBlank(4, 4, 1, 4, 0), 1);
    // An indexed picture has a display palette even on a true-colour screen: 16 entries of four
    // bytes.
    EXPECT_EQ(indexed.GetPaletteBytes(), 64);
    EXPECT_EQ(indexed.DisplayPalette().entries.size(), 16u);
    EXPECT_EQ(indexed.DisplayPalette().entries[2], (PaletteEntry{255, 0, 0, 0}));
    CImageObject none;
    // Without a picture the call fails, unlike the true-colour case above, which succeeds with
    // nothing to select.
    EXPECT_EQ(none.SelectPalette(nullptr), 0);
}

TEST(ImageObject, AdoptedBlocksAreCheckedAndNamed)
{
    CImageObject o;
    EXPECT_EQ(o.CreateFromHandle({}), 0);
    EXPECT_EQ(o.IsLoaded(), 0);
    image::ImageBlock bad = image::ImageBlock::Allocate(60);
    // Having bytes is not enough: this block was allocated but never set up as a picture, so
    // adoption fails and the object stays unloaded.
    EXPECT_EQ(o.CreateFromHandle(std::move(bad)), 0);
    EXPECT_EQ(o.IsLoaded(), 0);
    ASSERT_EQ(o.CreateFromHandle(image::NewBlock(3, 3, 8, CImageObject::DefaultPalette(256).data())), 1);
    EXPECT_EQ(o.GetBits(), 8);
    int n = -1;
    EXPECT_EQ(std::sscanf(o.GetName().c_str(), "BITMAP%03d", &n), 1);
    // Adopted pictures get a different name form from blank ones, with a number from 0 to 127.
    EXPECT_GE(n, 0);
    EXPECT_LE(n, 127);
    EXPECT_EQ(o.GetFileType(), 0);
}

}  // namespace
