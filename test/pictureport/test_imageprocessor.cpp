// The image processor without a display: neighbourhood filters, tone and
// colour operations on every depth, and the table or pixel way of indexed pictures.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "../common/image/image_util.h"
#include "ImageProcessor.h"

namespace {

using image::Rgb;

std::string Bytes(const CImageObject& o)
{
    return std::string(reinterpret_cast<const char*>(o.Block().data()), o.Block().size());
}

std::string TableOf(CImageObject& o)
{
    const image::BlockView v = ViewOf(o);
    return std::string(reinterpret_cast<const char*>(v.table), size_t(v.entries) * 4);
}

std::vector<int> Indices(CImageObject& o)
{
    std::vector<int> out;
    for (int y = 0; y < o.GetHeight(); ++y)
        for (int x = 0; x < o.GetWidth(); ++x) out.push_back(IndexAt(o, x, y));
    return out;
}

void Fill(CImageObject& o, int w, int h, int bits, Rgb c)
{
    ASSERT_EQ(o.CreateBlank(w, h, 1, bits, uint32_t(c.r | c.g << 8 | c.b << 16)), 1);
}

// A grey picture of 24 bits whose pixel (x, y) has the grey g(x, y).
void Greys(CImageObject& o, int w, int h, const std::function<int(int, int)>& g)
{
    ASSERT_EQ(o.CreateBlank(w, h, 1, 24, 0), 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) SetPixel(o, x, y, {uint8_t(g(x, y)), uint8_t(g(x, y)), uint8_t(g(x, y))});
}

using Op = std::function<int(CImageProcessor&, CImageObject&)>;
const Op kMedian = [](CImageProcessor& p, CImageObject& o) { return p.MedianFilter(-1, -1, -1, -1, &o); };
const Op kLowPass = [](CImageProcessor& p, CImageObject& o) { return p.LowPassFilter(-1, -1, -1, -1, nullptr, &o); };
const Op kHighPass = [](CImageProcessor& p, CImageObject& o) { return p.HighPassFilter(-1, -1, -1, -1, &o); };
const Op kEdge = [](CImageProcessor& p, CImageObject& o) { return p.EdgeEnhance(-1, -1, -1, -1, &o); };

// The worked examples: a white pixel alone on black, and a pixel beside a strong edge.
TEST(Filters, WorkedExamples)
{
    struct Case {
        const char* name;
        Op op;
        Rgb centre, neighbour;  // the white pixel (3, 3) and its neighbour (2, 3) afterwards
    };
    const Case cases[] = {
        {"median", kMedian, {0, 0, 0}, {0, 0, 0}},
        {"low-pass", kLowPass, {28, 28, 28}, {14, 14, 14}},  // T = 255 / 9; a black pixel takes T / 2
        {"edge", kEdge, {255, 255, 255}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CImageObject o;
        Fill(o, 7, 7, 24, {0, 0, 0});
        SetPixel(o, 3, 3, {255, 255, 255});
        CImageProcessor p;
        ASSERT_EQ(c.op(p, o), 1);
        EXPECT_EQ(PixelAt(o, 3, 3), c.centre);
        EXPECT_EQ(PixelAt(o, 2, 3), c.neighbour);
    }
    CImageObject o;
    ASSERT_EQ(o.CreateBlank(7, 7, 1, 24, 0), 1);  // black on the left, white from column 4
    for (int y = 0; y < 7; ++y)
        for (int x = 4; x < 7; ++x) SetPixel(o, x, y, {255, 255, 255});
    SetPixel(o, 3, 3, {100, 150, 200});
    CImageProcessor p(&o);
    ASSERT_EQ(p.EdgeEnhance(-1, -1, -1, -1), 1);
    EXPECT_EQ(PixelAt(o, 3, 3), (Rgb{120, 180, 240}));
}

TEST(Filters, FlatGreyIsLeftAsItIs)
{
    for (const Op& op : {kMedian, kLowPass, kHighPass, kEdge}) {
        CImageObject o;
        Fill(o, 9, 9, 24, {128, 128, 128});
        const std::string before = Bytes(o);
        CImageProcessor p;
        ASSERT_EQ(op(p, o), 1);
        EXPECT_EQ(Bytes(o), before);
    }
}

// On a 4 x 4 picture only the pixel (2, 2) lies inside the two-pixel border.
TEST(Filters, FourByFourBorderRule)
{
    for (const Op& op : {kMedian, kLowPass, kEdge}) {
        CImageObject o, before;
        for (CImageObject* img : {&o, &before}) {
            Fill(*img, 4, 4, 24, {0, 0, 0});
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x)
                    if ((x + y) % 3 == 0) SetPixel(*img, x, y, {250, 200, 150});
            SetPixel(*img, 2, 2, {180, 180, 180});
        }
        CImageProcessor p;
        ASSERT_EQ(op(p, o), 1);
        int changed = 0;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                if (!(PixelAt(o, x, y) == PixelAt(before, x, y))) {
                    EXPECT_TRUE(x == 2 && y == 2) << x << "," << y;
                    ++changed;
                }
        EXPECT_EQ(changed, 1);
    }
}

TEST(Filters, RefusalsAndFailuresAreReported)
{
    CImageProcessor p;
    EXPECT_EQ(p.MedianFilter(-1, -1, -1, -1), 0);  // no image
    CImageObject one;
    Fill(one, 8, 8, 1, {0, 0, 0});
    const std::string before = Bytes(one);
    for (const Op& op : {kMedian, kLowPass, kHighPass, kEdge}) EXPECT_EQ(op(p, one), 0);
    EXPECT_EQ(Bytes(one), before);
    CImageObject o;
    Fill(o, 8, 8, 24, {10, 20, 30});
    const unsigned zero[9] = {};
    EXPECT_EQ(p.LowPassFilter(-1, -1, -1, -1, zero, &o), 0);  // no weight to divide by
}

TEST(Filters, EveryDepthWritesItsOwnWay)
{
    // The median of an 8-bit picture is the nearest entry to the median colour.
    CImageObject g;
    ASSERT_EQ(g.CreateBlank(5, 5, 1, 8, 0), 1);  // entry 1: black
    SetPixel(g, 2, 2, {0, 0, 0});               // entry 0: white
    CImageProcessor p(&g);
    ASSERT_EQ(p.MedianFilter(-1, -1, -1, -1), 1);
    EXPECT_EQ(IndexAt(g, 2, 2), 1);
    // 16 bits: the median's word with the top bit clear; 32 bits: a fourth byte 0.
    CImageObject w16, w32;
    Fill(w16, 5, 5, 16, {255, 255, 255});
    Fill(w32, 5, 5, 32, {255, 255, 255});
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) {
            ViewOf(w16).TopRow(y)[2 * x + 1] |= 0x80;
            ViewOf(w32).TopRow(y)[4 * x + 3] = 0x99;
        }
    ASSERT_EQ(p.MedianFilter(-1, -1, -1, -1, &w16), 1);
    ASSERT_EQ(p.MedianFilter(-1, -1, -1, -1, &w32), 1);
    EXPECT_EQ(image::Get16(ViewOf(w16).TopRow(2) + 4), 0x7FFF);
    EXPECT_EQ(ViewOf(w32).TopRow(2)[11], 0);
    EXPECT_EQ(ViewOf(w32).TopRow(1)[11], 0x99);  // the border is not touched
    // A rectangle limits the filter.
    CImageObject r;
    Fill(r, 12, 12, 24, {0, 0, 0});
    SetPixel(r, 3, 3, {255, 255, 255});
    SetPixel(r, 8, 8, {255, 255, 255});
    ASSERT_EQ(p.MedianFilter(6, 6, 10, 10, &r), 1);
    EXPECT_EQ(PixelAt(r, 3, 3), (Rgb{255, 255, 255}));
    EXPECT_EQ(PixelAt(r, 8, 8), (Rgb{0, 0, 0}));
}

// --- Tone and colour ------------------------------------------------------

TEST(Tone, ContrastWorkedExamples)
{
    // Greys 50..200, each as often: 50 goes to 0 and 200 to 254.
    CImageObject o;
    Greys(o, 151, 2, [](int x, int) { return 50 + x; });
    CImageProcessor p(&o);
    CImageProcessor::Histogram h;
    ASSERT_TRUE(CImageProcessor::BuildHistogram(o, -1, -1, -1, -1, h));
    EXPECT_EQ(h[CImageProcessor::kMaximum], 255);
    EXPECT_EQ(h[CImageProcessor::kThreshold], 10);
    EXPECT_EQ(h[CImageProcessor::kLow], 50);
    EXPECT_EQ(h[CImageProcessor::kHigh], 200);
    ASSERT_EQ(p.EqualizeContrast(-1, -1, -1, -1), 1);
    EXPECT_EQ(PixelAt(o, 0, 0), (Rgb{0, 0, 0}));
    EXPECT_EQ(PixelAt(o, 150, 1), (Rgb{254, 254, 254}));

    CImageObject c150;
    Greys(c150, 151, 2, [](int x, int) { return 50 + x; });
    ASSERT_EQ(p.ChangeContrast(150, -1, -1, -1, -1, &c150), 1);  // lo 25, hi 228
    EXPECT_EQ(PixelAt(c150, 0, 0), (Rgb{19, 19, 19}));

    CImageObject c100, c200;
    Greys(c100, 151, 2, [](int x, int) { return 50 + x; });
    Greys(c200, 151, 2, [](int x, int) { return 50 + x; });
    const std::string before = Bytes(c100);
    ASSERT_EQ(p.ChangeContrast(100, -1, -1, -1, -1, &c100), 1);
    EXPECT_EQ(Bytes(c100), before);
    ASSERT_EQ(p.ChangeContrast(200, -1, -1, -1, -1, &c200), 1);
    EXPECT_EQ(Bytes(c200), Bytes(o));
}

TEST(Tone, AnAllBlackAreaIsLeftAlone)
{
    CImageObject o;
    Fill(o, 10, 10, 24, {0, 0, 0});
    SetPixel(o, 9, 9, {200, 200, 200});
    const std::string before = Bytes(o);
    CImageProcessor p(&o);
    CImageProcessor::Histogram h;
    EXPECT_FALSE(CImageProcessor::BuildHistogram(o, 0, 0, 5, 5, h));
    EXPECT_EQ(p.EqualizeContrast(0, 0, 5, 5), 0);
    EXPECT_EQ(p.ChangeContrast(150, 0, 0, 5, 5), 0);
    EXPECT_EQ(Bytes(o), before);
    CImageObject one;
    Fill(one, 4, 4, 1, {0, 0, 0});
    EXPECT_EQ(p.EqualizeContrast(-1, -1, -1, -1, -1, &one), 0);
}

// An 8-bit grey picture: luminance x * 2 + 40 in column x.
void IndexedGreys(CImageObject& o)
{
    ASSERT_EQ(o.CreateBlank(40, 20, 1, 8, 0), 1);
    const image::BlockView v = ViewOf(o);
    for (int i = 0; i < 256; ++i) image::SetTableColor(v.table, i, {uint8_t(i), uint8_t(i), uint8_t(i)});
    image::SetTableColor(v.table, 200, {8, 8, 8});  // a near-black entry no pixel uses
    o.FreeNearestCache();                           // its answers were for the default palette
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) SetPixel(o, x, y, {uint8_t(40 + 2 * x), 0, 0});
}

TEST(Tone, EightBitPicturesChangeTheirTableOrTheirPixels)
{
    CImageProcessor p;
    {   // The whole picture: only the table changes; near-black entries become black.
        CImageObject o;
        IndexedGreys(o);
        const std::vector<int> indices = Indices(o);
        ASSERT_EQ(p.EqualizeContrast(-1, -1, -1, -1, -1, &o), 1);
        EXPECT_EQ(Indices(o), indices);
        EXPECT_EQ(image::TableColor(ViewOf(o).table, 200), (Rgb{0, 0, 0}));
        EXPECT_EQ(PixelAt(o, 0, 0), (Rgb{0, 0, 0}));
        EXPECT_GE(PixelAt(o, 39, 0).r, 250);
        EXPECT_EQ(o.DisplayPalette().entries[39].red, image::TableColor(ViewOf(o).table, 39).r);
    }
    {   // A small rectangle: the table stays, only the rectangle's indices change.
        CImageObject o;
        IndexedGreys(o);
        const std::string table = TableOf(o);
        const std::vector<int> indices = Indices(o);
        ASSERT_EQ(p.EqualizeContrast(10, 5, 19, 9, -1, &o), 1);
        EXPECT_EQ(TableOf(o), table);
        const std::vector<int> after = Indices(o);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 40; ++x) {
                const bool inside = x >= 10 && x <= 19 && y >= 5 && y <= 9;
                if (!inside) {
                    ASSERT_EQ(after[size_t(y * 40 + x)], indices[size_t(y * 40 + x)]);
                }
            }
        EXPECT_EQ(PixelAt(o, 10, 5), (Rgb{0, 0, 0}));  // the rectangle's darkest grey
        EXPECT_EQ(PixelAt(o, 19, 9).r, 242);  // 18 * 256 / 19
    }
    {   // A large rectangle: the table changes, and the pixels outside keep their look.
        CImageObject o, before;
        IndexedGreys(o);
        IndexedGreys(before);
        ASSERT_EQ(p.EqualizeContrast(0, 0, 39, 14, -1, &o), 1);
        EXPECT_NE(TableOf(o), TableOf(before));
        for (int y = 15; y < 20; ++y)
            for (int x = 0; x < 40; ++x) {
                // Within the nearest-colour cache's grain: colours of one
                // 15-bit key share the answer of the first one looked up.
                const Rgb was = PixelAt(before, x, y), now = PixelAt(o, x, y);
                EXPECT_NEAR(now.r, was.r, 9) << x << "," << y;
            }
        EXPECT_EQ(PixelAt(o, 0, 0), (Rgb{0, 0, 0}));
    }
}

TEST(Tone, Brightness)
{
    int r = 100, g = 0, b = 200;
    CImageProcessor::ScaleColor(150, r, g, b);
    EXPECT_EQ(std::vector<int>({r, g, b}), std::vector<int>({150, 126, 255}));
    struct Case {
        int factor, zeroBecomes;
    };
    for (const Case c : {Case{101, 1}, Case{200, 254}, Case{99, 0}}) {
        int z = 0, u = 0, v = 0;
        CImageProcessor::ScaleColor(c.factor, z, u, v);
        EXPECT_EQ(z, c.zeroBecomes) << c.factor;
    }
    struct Pic {
        int factor;
        Rgb expected;
    };
    for (const Pic c : {Pic{150, {150, 126, 255}}, Pic{300, {200, 254, 255}}, Pic{-5, {0, 0, 0}}}) {
        SCOPED_TRACE(c.factor);
        CImageObject o;
        Fill(o, 3, 3, 24, {100, 0, 200});
        CImageProcessor p(&o);
        ASSERT_EQ(p.ChangeBrightness(c.factor, -1, -1, -1, -1), 1);
        EXPECT_EQ(PixelAt(o, 1, 1), c.expected);
    }
    // 8 bits: the whole picture through the table, a part through its pixels.
    CImageObject whole, part;
    IndexedGreys(whole);
    IndexedGreys(part);
    const std::vector<int> indices = Indices(whole);
    const std::string table = TableOf(part);
    CImageProcessor p;
    ASSERT_EQ(p.ChangeBrightness(50, -1, -1, -1, -1, &whole), 1);
    EXPECT_EQ(Indices(whole), indices);
    EXPECT_EQ(PixelAt(whole, 30, 0).r, 50);
    ASSERT_EQ(p.ChangeBrightness(50, 20, 0, 39, 19, &part), 1);
    EXPECT_EQ(TableOf(part), table);
    EXPECT_EQ(PixelAt(part, 28, 0).r, 48);  // grey 96 halved
    EXPECT_EQ(PixelAt(part, 10, 0).r, 60);
}

TEST(Tone, ReverseTwiceRestoresDeepPictures)
{
    for (int bits : {16, 24, 32}) {
        SCOPED_TRACE(bits);
        CImageObject o;
        MakePattern(o, 9, 5, bits);
        if (bits == 16) ViewOf(o).Row(0)[1] |= 0x80;
        if (bits == 32) ViewOf(o).Row(0)[3] = 0x42;
        std::string before = Bytes(o);
        if (bits == 16) before[54 + 1] &= 0x7F;  // bit 15 is lost
        const Rgb first = PixelAt(o, 3, 2);
        CImageProcessor p(&o);
        ASSERT_EQ(p.ReverseColors(-1, -1, -1, -1), 1);
        const int top = bits == 16 ? 248 : 255;  // the 8-bit value of a full 5-bit field
        EXPECT_EQ(PixelAt(o, 3, 2), (Rgb{uint8_t(top - first.r), uint8_t(top - first.g), uint8_t(top - first.b)}));
        ASSERT_EQ(p.ReverseColors(-1, -1, -1, -1), 1);
        EXPECT_EQ(Bytes(o), before);
    }
    CImageObject one;
    Fill(one, 10, 2, 1, {0, 0, 0});  // every bit set
    CImageProcessor p(&one);
    ASSERT_EQ(p.ReverseColors(2, 0, 4, 1), 1);
    EXPECT_EQ(ViewOf(one).Row(0)[0], 0xC7);
}

TEST(Tone, MakeGray)
{
    CImageProcessor p;
    CImageObject o;
    MakePattern(o, 16, 4, 8);
    std::vector<int> greys;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 16; ++x) greys.push_back(image::Luminance(PixelAt(o, x, y)));
    ASSERT_EQ(p.MakeGray(true, &o), 1);
    EXPECT_TRUE(image::IsGreyRamp(ViewOf(o).table, 256));
    EXPECT_EQ(Indices(o), greys);
    EXPECT_EQ(o.DisplayPalette().entries[77], (PaletteEntry{77, 77, 77, 0}));

    CImageObject w16;
    Fill(w16, 2, 2, 16, {248, 128, 0});  // fields 31, 16, 0
    ASSERT_EQ(p.MakeGray(false, &w16), 1);
    EXPECT_EQ(image::Get16(ViewOf(w16).Row(0)), ((59 * 16 + 30 * 31) / 100) * 0x421);
    CImageObject w24;
    Fill(w24, 2, 2, 24, {255, 0, 0});
    ASSERT_EQ(p.MakeGray(false, &w24), 1);
    EXPECT_EQ(PixelAt(w24, 1, 1), (Rgb{76, 76, 76}));
}

TEST(Tone, Colorize)
{
    struct Case {
        int bits;
        Rgb from, to;
    };
    // 16-bit pictures are coloured like 24-bit ones.
    for (const Case c : {Case{24, {255, 255, 255}, {255, 0, 0}}, Case{24, {128, 128, 128}, {128, 0, 0}},
                         Case{32, {128, 128, 128}, {128, 0, 0}}, Case{16, {248, 248, 248}, {248, 0, 0}}}) {
        SCOPED_TRACE(c.bits);
        CImageObject o;
        Fill(o, 3, 3, c.bits, c.from);
        CImageProcessor p(&o);
        ASSERT_EQ(p.Colorize(-1, -1, -1, -1, 0x0000FF), 1);
        EXPECT_EQ(PixelAt(o, 1, 1), c.to);
    }
    // Colour 0 blackens the rectangle: the nearest entry to black on 8 bits.
    CImageObject g;
    IndexedGreys(g);
    CImageProcessor p(&g);
    ASSERT_EQ(p.Colorize(0, 0, 4, 4, 0), 1);
    EXPECT_EQ(IndexAt(g, 0, 0), 0);
    EXPECT_EQ(IndexAt(g, 5, 0), 50);
    CImageObject one;
    Fill(one, 4, 4, 1, {0, 0, 0});
    EXPECT_EQ(p.Colorize(-1, -1, -1, -1, 0xFF, &one), 0);
}

}  // namespace
