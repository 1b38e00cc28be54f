// Scanned frames turned into image blocks, and frames whose shape does not add up.
#include "Scanner.h"

#include <gtest/gtest.h>

#include <cstring>

using pictureport::BlockFromFrames;
using pictureport::ScanFormat;
using pictureport::ScanFrame;

namespace {

// With lines left at -1 no line count is announced, and the height then follows from the bytes: 8
// bytes at 4 a line make 2 lines.
ScanFrame Frame(ScanFormat f, int depth, int ppl, int bpl, std::vector<uint8_t> bytes, int lines = -1)
{
    ScanFrame s;
    s.format = f, s.depth = depth, s.pixelsPerLine = ppl, s.bytesPerLine = bpl, s.lines = lines;
    s.bytes = std::move(bytes);
    return s;
}

// Describes the block anew for each pixel and counts y from the top of the picture. EXPECT is used
// because gtest's fatal ASSERT needs a function that returns void.
image::Rgb At(image::ImageBlock& b, int x, int y)
{
    image::BlockView v;
    EXPECT_TRUE(image::Describe(b, v));
    return image::ReadPixel(v, v.TopRow(y), x);
}

TEST(ScanFrames, GreyColourAndLineArt)
{
    // Grey, 8 bits, two lines of 3 pixels with a padding byte each.
    auto grey = BlockFromFrames({Frame(ScanFormat::Gray, 8, 3, 4, {10, 20, 30, 0, 40, 50, 60, 0})});
    image::BlockView v;
    ASSERT_TRUE(image::Describe(grey, v));
    EXPECT_EQ(v.bits, 8);
    EXPECT_EQ(v.width, 3);
    EXPECT_EQ(v.height, 2);
    EXPECT_EQ(At(grey, 2, 1), (image::Rgb{60, 60, 60}));

    // 16 bits: the high byte counts.
    const uint16_t deep[2] = {0x1234, 0xABCD};
    std::vector<uint8_t> bytes(4);
    // The copy leaves the samples in the machine's own byte order, so 0xABCD must come out as 0xAB
    // on any host.
    std::memcpy(bytes.data(), deep, 4);
    auto grey16 = BlockFromFrames({Frame(ScanFormat::Gray, 16, 2, 4, bytes)});
    EXPECT_EQ(At(grey16, 1, 0), (image::Rgb{0xAB, 0xAB, 0xAB}));

    // Line art: a set bit is black.
    auto art = BlockFromFrames({Frame(ScanFormat::Gray, 1, 10, 2, {0x80, 0x40})});
    ASSERT_TRUE(image::Describe(art, v));
    EXPECT_EQ(v.bits, 1);
    EXPECT_EQ(At(art, 0, 0), (image::Rgb{0, 0, 0}));
    EXPECT_EQ(At(art, 1, 0), (image::Rgb{255, 255, 255}));
    // Pixel 9 is the second bit from the top of the second byte, and 0x40 sets just that one: the
    // leftmost pixel sits in the highest bit.
    EXPECT_EQ(At(art, 9, 0), (image::Rgb{0, 0, 0}));

    // Colour in one frame, and in three.
    auto rgb = BlockFromFrames({Frame(ScanFormat::Rgb, 8, 2, 6, {1, 2, 3, 4, 5, 6})});
    ASSERT_TRUE(image::Describe(rgb, v));
    EXPECT_EQ(v.bits, 24);
    EXPECT_EQ(At(rgb, 1, 0), (image::Rgb{4, 5, 6}));
    auto three = BlockFromFrames({Frame(ScanFormat::Red, 8, 1, 1, {7}), Frame(ScanFormat::Green, 8, 1, 1, {8}),
                                  Frame(ScanFormat::Blue, 8, 1, 1, {9})});
    EXPECT_EQ(At(three, 0, 0), (image::Rgb{7, 8, 9}));

    // More lines announced than came: the complete ones.
    auto cut = BlockFromFrames({Frame(ScanFormat::Gray, 8, 2, 2, {1, 2, 3, 4, 5}, 100)});
    ASSERT_TRUE(image::Describe(cut, v));
    EXPECT_EQ(v.height, 2);
}

TEST(ScanFrames, ShapesThatDoNotAddUpGiveNoPicture)
{
    // The sizes are chosen close to the limit: two colour pixels need 6 bytes a line and get 5,
    // and two 16-bit samples need 4 bytes and get 3.
    const struct {
        const char* what;
        std::vector<ScanFrame> frames;
    } cases[] = {
        {"no frame", {}},
        {"depth 3", {Frame(ScanFormat::Gray, 3, 2, 2, {1, 2})}},
        {"no pixels", {Frame(ScanFormat::Gray, 8, 0, 2, {1, 2})}},
        {"line shorter than its pixels", {Frame(ScanFormat::Rgb, 8, 2, 5, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10})}},
        {"negative line length", {Frame(ScanFormat::Gray, 8, 2, -2, {1, 2})}},
        {"less than a line", {Frame(ScanFormat::Gray, 16, 2, 4, {1, 2, 3})}},
        {"no lines announced", {Frame(ScanFormat::Gray, 8, 1, 1, {1, 2}, 0)}},
        {"blue missing", {Frame(ScanFormat::Red, 8, 1, 1, {7}), Frame(ScanFormat::Green, 8, 1, 1, {8})}},
        {"absurd width", {Frame(ScanFormat::Gray, 8, INT32_MAX, INT32_MAX, {1})}},
    };
    // The case's text goes into the message, and EXPECT lets the remaining cases run after a
    // failure.
    for (const auto& c : cases) EXPECT_FALSE(BlockFromFrames(c.frames)) << c.what;
}

}  // namespace
