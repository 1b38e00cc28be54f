// The image-file layer through the image object: the loaded block's layout,
// round trips of every format and depth, type by content, header information
// without decoding, and malformed files refused whole.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "image/ImageLoad.h"
#include "image_util.h"

namespace {

using image::Rgb;

// Little-endian field writers for hand-built files.
void U16(std::string& b, uint32_t v)
{
    // The low byte goes first and bits above the sixteenth are dropped, so 0x7C00 is written as 00
    // 7C.
    b += char(v & 0xFF);
    b += char((v >> 8) & 0xFF);
}
void U32(std::string& b, uint32_t v)
{
    U16(b, v & 0xFFFF);
    U16(b, v >> 16);
}

// A BMP file (or block) written field by field: rows given in file order.
std::string Bmp(int w, int h, int bits, const std::string& table, uint32_t colorsUsed, uint32_t resolution,
                const std::vector<std::string>& rows)
{
    // The first row sets the row size used in the totals, so rows must not be empty and its
    // entries must have equal lengths. With a 3 x 2 picture of 24 bits the total is 54 + 2 * 12 =
    // 78.
    std::string b = "BM";
    const uint32_t rowBytes = uint32_t(rows[0].size()), total = 54 + uint32_t(table.size()) + rowBytes * uint32_t(rows.size());
    U32(b, total);
    U32(b, 0);
    U32(b, 54 + uint32_t(table.size()));
    U32(b, 40);
    U32(b, uint32_t(w));
    // A negative height marks a top-down file. The cast keeps its bit pattern, so -2 is written as
    // FE FF FF FF.
    U32(b, uint32_t(h));
    U16(b, 1);
    U16(b, uint32_t(bits));
    // Compression is 0 here, at offset 30 of the file; RleBmp overwrites this field afterwards.
    U32(b, 0);
    U32(b, rowBytes * uint32_t(rows.size()));
    U32(b, resolution);
    U32(b, resolution);
    U32(b, colorsUsed);
    U32(b, 0);
    b += table;
    for (const std::string& r : rows) b += r;
    return b;
}

// count entries (blue, green, red, 0): entry i = (10i, 20i, 30i) as red, green, blue.
std::string Table(int count, int full)
{
    // Entries from count up to full are zero, which is what a loader must leave where the file's
    // table was short. With both arguments 0 the result is empty, as the depths without a table
    // need. Channel values beyond 255 wrap when cast.
    std::string t;
    for (int i = 0; i < full; ++i) {
        const bool used = i < count;
        t += char(used ? 30 * i : 0);
        t += char(used ? 20 * i : 0);
        t += char(used ? 10 * i : 0);
        t += char(0);
    }
    return t;
}

struct LayoutCase {
    // The top and bottom rows double as input and expected output; the file order and the block
    // order are opposite, so the test passes them to Bmp in both orders.
    int bits;
    int usedEntries;     // written in the file's colours-used field (0: none)
    std::string top, bottom;  // rows as the block holds them, padded to 4 bytes
    std::string topInFile;    // the top row as written in the file, when it differs
};

// A 3 x 2 picture per depth, written as a top-down file with a short colour
// table and a resolution; the loaded block must be the canonical layout:
// bottom row first, full table, colours used and resolution 0, 16-bit top bit clear.
TEST(ImageFiles, LoadedBlockLayoutByteByByte)
{
    // The 1-bit rows A0 and 60 are the pixels 1,0,1 and 0,1,1. At 4 and 8 bits the indices run up
    // to 6, so seven entries suffice. The 16-bit top row is red, green, blue (7C00, 03E0, 001F);
    // the file writes its last pixel as 801F to show that the top bit gets cleared.
    const LayoutCase cases[] = {
        {1, 2, std::string("\xA0\0\0\0", 4), std::string("\x60\0\0\0", 4), ""},
        {4, 7, std::string("\x12\x30\0\0", 4), std::string("\x45\x60\0\0", 4), ""},
        {8, 7, std::string("\x01\x02\x03\0", 4), std::string("\x04\x05\x06\0", 4), ""},
        {16, 0, std::string("\x00\x7C\xE0\x03\x1F\x00\0\0", 8), std::string("\x00\x00\xFF\x7F\x10\x42\0\0", 8),
         std::string("\x00\x7C\xE0\x03\x1F\x80\0\0", 8)},
        {24, 0, std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09\0\0\0", 12),
         std::string("\x0A\x0B\x0C\x0D\x0E\x0F\x10\x11\x12\0\0\0", 12), ""},
        {32, 0, std::string("\x01\x02\x03\x00\x04\x05\x06\x00\x07\x08\x09\x00", 12),
         std::string("\x0A\x0B\x0C\x00\x0D\x0E\x0F\x00\x10\x11\x12\x00", 12), ""},
    };
    ImageScratch dir;
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.bits);
        // The loaded block must hold a table of full length even for a short one in the file. At 8
        // bits the file has 7 entries and its rows begin at 54 + 28 = 82, while the block's rows
        // begin at 54 + 1024 = 1078.
        const int full = c.bits <= 8 ? 1 << c.bits : 0;
        const int used = c.bits == 1 ? 2 : c.usedEntries;
        const std::string file = Bmp(3, -2, c.bits, Table(used, used), uint32_t(c.usedEntries), 2835,
                                     {c.topInFile.empty() ? c.top : c.topInFile, c.bottom});
        WriteBytes(dir / "layout.bmp", file);
        // The expected block comes from the same writer with a positive height, the rows swapped,
        // and colours used and resolution set to 0.
        const std::string expected = Bmp(3, 2, c.bits, Table(used, full), 0, 0, {c.bottom, c.top});

        CImageObject o;
        ASSERT_EQ(o.Load(dir / "layout.bmp"), 1) << o.GetLastError();
        const std::string block(reinterpret_cast<const char*>(o.Block().data()), o.Block().size());
        // The sizes must match before the loop, which indexes both strings by the expected length.
        ASSERT_EQ(block.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(uint8_t(block[i]), uint8_t(expected[i])) << "offset " << i;
        EXPECT_EQ(o.GetWidth(), 3);
        EXPECT_EQ(o.GetHeight(), 2);
        EXPECT_EQ(o.GetBits(), c.bits);
        // The depths above 8 bits have no table, so their count is 0.
        EXPECT_EQ(o.GetColorCount(), full);
        EXPECT_EQ(o.GetFileType(), 1);
    }
}

struct RoundTrip {
    // loadedBits is the depth expected after loading, which differs where the format lacks the
    // saved one.
    int type, bits, loadedBits;
};

// Every format and depth it holds: saved by the image object, loaded back with
// the same pixels (and, for BMP, the same bytes).
TEST(ImageFiles, LosslessRoundTrips)
{
    // Types 3 and 6 return 16-bit and 32-bit pictures as 24 bits, and type 4 raises 1 and 4 bits
    // to 8. No colour is lost, because the pattern leaves the fourth byte of a 32-bit pixel at 0.
    // Type 2 appears with table depths alone, and type 5 is left out because it is lossy.
    const RoundTrip cases[] = {
        {1, 1, 1}, {1, 4, 4}, {1, 8, 8}, {1, 16, 16}, {1, 24, 24}, {1, 32, 32},  //
        {3, 1, 1}, {3, 4, 4}, {3, 8, 8}, {3, 24, 24}, {3, 16, 24}, {3, 32, 24},  //
        {4, 8, 8}, {4, 16, 16}, {4, 24, 24}, {4, 32, 32}, {4, 1, 8}, {4, 4, 8},  //
        {2, 1, 1}, {2, 4, 4}, {2, 8, 8},                                         //
        {6, 1, 1}, {6, 4, 4}, {6, 8, 8}, {6, 24, 24}, {6, 16, 24}, {6, 32, 24},
    };
    ImageScratch dir;
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " bits " << c.bits);
        CImageObject src;
        // A width of 13 ends partway through a byte at 1 and 4 bits, so the handling of row ends
        // is part of the round trip.
        MakePattern(src, 13, 7, c.bits);
        // The name has no extension, so the type found below can come from the content alone.
        const std::string path = dir / ("rt" + std::to_string(c.type) + "_" + std::to_string(c.bits));
        ASSERT_EQ(src.SaveAs(path, c.type), 1) << src.GetLastError();
        EXPECT_EQ(imageload::FileType(path), c.type);
        CImageObject back;
        ASSERT_EQ(back.Load(path), 1) << back.GetLastError();
        ASSERT_EQ(back.GetBits(), c.loadedBits);
        ASSERT_EQ(back.GetWidth(), 13);
        ASSERT_EQ(back.GetHeight(), 7);
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 13; ++x) ASSERT_EQ(PixelAt(back, x, y), PixelAt(src, x, y)) << x << "," << y;
        if (c.type == 1) {
            // The size check guards the memcmp, which would otherwise read beyond a shorter block.
            ASSERT_EQ(back.Block().size(), src.Block().size());
            EXPECT_EQ(0, std::memcmp(back.Block().data(), src.Block().data(), src.Block().size()));
        }
    }
}

// A GIF of map size 2^bits, every pixel its own index pattern, written with giflib.
void WriteGif(const std::string& path, int bits, int w, int h)
{
    std::vector<GifColorType> colors(size_t(1) << bits);
    // The red and blue values wrap at 256, but green is 255 - i, so no two entries are equal and a
    // wrong index shows as a wrong colour.
    for (size_t i = 0; i < colors.size(); ++i) colors[i] = {uint8_t(i * 3), uint8_t(255 - i), uint8_t(i * 7)};
    int err = 0;
    GifFileType* g = EGifOpenFileName(path.c_str(), false, &err);
    ASSERT_NE(g, nullptr);
    // giflib accepts maps whose size is a power of two, which the shift guarantees. It copies the
    // colours into the map and the writer copies the map, so this one is still owned here and is
    // freed after the file is closed.
    ColorMapObject* map = GifMakeMapObject(1 << bits, colors.data());
    EGifPutScreenDesc(g, w, h, bits, 0, map);
    EGifPutImageDesc(g, 0, 0, w, h, false, nullptr);
    std::vector<GifPixelType> line(static_cast<size_t>(w));
    for (int y = 0; y < h; ++y) {
        // With 40 x 9 pixels the sum reaches 39 + 40 = 79, so at 7 and 8 bits part of the map goes
        // unused. The expected depth therefore follows from the map's size, not from the largest
        // index present.
        for (int x = 0; x < w; ++x) line[size_t(x)] = GifPixelType((x + 5 * y) % (1 << bits));
        EGifPutLine(g, line.data(), w);
    }
    EGifCloseFile(g, &err);
    GifFreeMapObject(map);
}

TEST(ImageFiles, GifOfEveryMapSizeLoadsIntoTheSmallestBlockDepth)
{
    ImageScratch dir;
    for (int bits = 1; bits <= 8; ++bits) {
        SCOPED_TRACE(bits);
        WriteGif(dir / "g.gif", bits, 40, 9);
        int w = 0, h = 0, planes = 0, b = 0, colors = 0;
        CImageObject o;
        // The file information gives the depth of the map itself, while loading rounds it up to a
        // depth the block can have: a map of 8 colours is reported as 3 bits and loaded as 4.
        ASSERT_EQ(o.GetFileInfo(dir / "g.gif", &w, &h, &planes, &b, &colors), 1);
        EXPECT_EQ(w, 40);
        EXPECT_EQ(b, bits);
        EXPECT_EQ(colors, 1 << bits);
        ASSERT_EQ(o.Load(dir / "g.gif"), 1) << o.GetLastError();
        EXPECT_EQ(o.GetBits(), bits == 1 ? 1 : bits <= 4 ? 4 : 8);
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 40; ++x) {
                const int i = (x + 5 * y) % (1 << bits);
                ASSERT_EQ(IndexAt(o, x, y), i);
                ASSERT_EQ(PixelAt(o, x, y), (Rgb{uint8_t(i * 3), uint8_t(255 - i), uint8_t(i * 7)}));
            }
    }
}

TEST(ImageFiles, GifKeepsItsTransparentIndex)
{
    ImageScratch dir;
    WriteGif(dir / "plain.gif", 4, 8, 8);
    CImageObject o;
    ASSERT_EQ(o.Load(dir / "plain.gif"), 1);
    // A file that names no transparent index gives -1, which keeps it apart from index 0.
    EXPECT_EQ(o.GetGifTransparency(), -1);
    // SaveGIF takes the index as an argument, so 5 gets into the file without going through the
    // object. The next load must then replace the -1 held from the plain file.
    ASSERT_EQ(imageload::SaveGIF(dir / "t.gif", o.Block(), 5), 1);
    ASSERT_EQ(o.Load(dir / "t.gif"), 1);
    EXPECT_EQ(o.GetGifTransparency(), 5);
    // Type -1 saves in the type the picture was loaded from, here GIF.
    ASSERT_EQ(o.SaveAs(dir / "t2.gif", -1), 1);  // written back with the picture
    CImageObject again;
    ASSERT_EQ(again.Load(dir / "t2.gif"), 1);
    EXPECT_EQ(again.GetGifTransparency(), 5);
}

// JPEG is lossy: a smooth picture comes back within a small error, grey as an
// 8-bit grey ramp and colour as 24 bits.
TEST(ImageFiles, JpegRoundTripWithinStatedError)
{
    ImageScratch dir;
    struct Case {
        bool grey;
        int quality;
        // meanLimit bounds the average error over all channels and maxLimit the worst single one,
        // so an error confined to a few pixels is caught as well as a small shift of the whole
        // picture.
        double meanLimit;
        int maxLimit;
    };
    for (const Case c : {Case{false, 50, 3.0, 24}, Case{true, 50, 2.0, 16}, Case{false, 95, 1.5, 8}}) {
        SCOPED_TRACE(testing::Message() << (c.grey ? "grey" : "colour") << " q" << c.quality);
        CImageObject src;
        ASSERT_EQ(src.CreateBlank(64, 48, 1, c.grey ? 8 : 24, 0), 1);
        if (c.grey) {  // a grey ramp table makes an 8-bit picture grey
            const image::BlockView v = ViewOf(src);
            // With this ramp the index equals the grey value, so SetPixel, which stores c.r as an
            // index at 8 bits, writes the grey directly.
            for (int i = 0; i < 256; ++i) image::SetTableColor(v.table, i, {uint8_t(i), uint8_t(i), uint8_t(i)});
        }
        // None of the values wraps: grey reaches 63 * 2 + 47 = 173, red 252, green 235, and blue
        // stays between 81 and 191. A wrap would put a sharp edge into the picture, where JPEG
        // errors are much larger than these limits.
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
                SetPixel(src, x, y, c.grey ? Rgb{uint8_t(x * 2 + y), 0, 0} : Rgb{uint8_t(x * 4), uint8_t(y * 5), uint8_t(128 + x - y)});
        ASSERT_EQ(imageload::SaveJPG(dir / "p.jpg", src.Block(), c.quality), 1);
        CImageObject back;
        ASSERT_EQ(back.Load(dir / "p.jpg"), 1) << back.GetLastError();
        ASSERT_EQ(back.GetBits(), c.grey ? 8 : 24);
        double sum = 0;
        int worst = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) {
                const Rgb a = PixelAt(src, x, y), b = PixelAt(back, x, y);
                // The channel differences are computed as int, so they can be negative before abs
                // is taken.
                for (int d : {a.r - b.r, a.g - b.g, a.b - b.b}) {
                    sum += std::abs(d);
                    worst = std::max(worst, std::abs(d));
                }
            }
        EXPECT_LE(sum / (64 * 48 * 3), c.meanLimit);
        EXPECT_LE(worst, c.maxLimit);
    }
}

TEST(ImageFiles, TypeComesFromTheContentNotTheName)
{
    ImageScratch dir;
    CImageObject o;
    MakePattern(o, 16, 16, 24);
    ASSERT_EQ(imageload::SaveJPG(dir / "photo.BMP", o.Block(), 80), 1);
    CImageObject j;
    ASSERT_EQ(j.Load(dir / "photo.BMP"), 1) << j.GetLastError();
    EXPECT_EQ(j.GetFileType(), 5);
    EXPECT_EQ(j.GetBits(), 24);

    // The text shares the B of the BMP signature but not the M, and its name ends in bmp, so
    // neither hint may be enough to recognise it.
    WriteBytes(dir / "notes.bmp", "Bitmap notes: nothing to see here.\n");
    EXPECT_EQ(j.Load(dir / "notes.bmp"), 0);
    EXPECT_EQ(j.GetLastError(), CImageObject::kUnknownType);
    EXPECT_EQ(j.IsLoaded(), 1);  // the picture stays
    EXPECT_EQ(j.GetFileType(), 5);
}

// The 20000 x 20000 header is read without decoding: the file holds no pixel
// data at all, so only a header reader can succeed on it.
TEST(ImageFiles, JpegInformationComesFromTheHeaderAlone)
{
    ImageScratch dir;
    CImageObject small;
    MakePattern(small, 16, 16, 24);
    ASSERT_EQ(imageload::SaveJPG(dir / "s.jpg", small.Block(), 50), 1);
    std::string bytes = ReadBytes(dir / "s.jpg");
    // The frame header starts at FF C0. After the marker come two bytes of length and one of
    // precision, which puts the height at offset 5 and the width at offset 7, high byte first:
    // 20000 is 4E 20.
    const size_t sof = bytes.find("\xFF\xC0");
    const size_t sos = bytes.find("\xFF\xDA");
    ASSERT_NE(sof, std::string::npos);
    ASSERT_NE(sos, std::string::npos);
    bytes[sof + 5] = char(20000 >> 8), bytes[sof + 6] = char(20000 & 0xFF);
    bytes[sof + 7] = char(20000 >> 8), bytes[sof + 8] = char(20000 & 0xFF);
    // The length of the scan header counts its own two bytes but not the marker, so the header
    // ends at sos + 2 + length. Cutting there drops the compressed data that follows.
    const size_t sosLength = size_t(uint8_t(bytes[sos + 2])) << 8 | uint8_t(bytes[sos + 3]);
    bytes.resize(sos + 2 + sosLength);
    WriteBytes(dir / "big.jpg", bytes);

    int w = 0, h = 0, planes = 0, bits = 0, colors = -1;
    CImageObject o;
    ASSERT_EQ(o.GetFileInfo(dir / "big.jpg", &w, &h, &planes, &bits, &colors), 1);
    EXPECT_EQ(w, 20000);
    EXPECT_EQ(h, 20000);
    EXPECT_EQ(planes, 1);
    EXPECT_EQ(bits, 24);
    // The variable started at -1, so 0 shows that the count was really written.
    EXPECT_EQ(colors, 0);
    // Loading it would need a block beyond the size limit.
    EXPECT_EQ(o.Load(dir / "big.jpg"), 0);
    EXPECT_EQ(o.GetLastError(), imageload::kPicNoMemory);
    EXPECT_EQ(o.IsLoaded(), 0);
}

TEST(ImageFiles, InformationOfEveryType)
{
    ImageScratch dir;
    CImageObject o;
    for (int type = 1; type <= 6; ++type) {
        SCOPED_TRACE(type);
        // GIF holds at most 256 colours, so type 2 gets an 8-bit picture and the others 24 bits.
        // The same object is reused, and MakePattern replaces its picture on each pass.
        MakePattern(o, 21, 11, type == 2 ? 8 : 24);
        ASSERT_EQ(o.SaveAs(dir / ("i" + std::to_string(type)), type), 1);
        int w = 0, h = 0, planes = 0, bits = 0, colors = -1;
        ASSERT_EQ(o.GetFileInfo(dir / ("i" + std::to_string(type)), &w, &h, &planes, &bits, &colors), 1);
        EXPECT_EQ(w, 21);
        EXPECT_EQ(h, 11);
        EXPECT_EQ(planes, 1);
        EXPECT_EQ(bits, type == 2 ? 8 : 24);
        EXPECT_EQ(colors, type == 2 ? 256 : 0);
    }
    // The value -7 cannot be a width, so finding it afterwards proves that the failed call left
    // the output alone.
    int w = -7;
    WriteBytes(dir / "t.txt", "plain text");
    EXPECT_EQ(o.GetFileInfo(dir / "t.txt", &w, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(o.GetLastError(), CImageObject::kUnknownType);
    EXPECT_EQ(w, -7);  // outputs unwritten
}

// --- Malformed files -------------------------------------------------------

std::string Cut(std::string b, double keep) { return b.substr(0, size_t(double(b.size()) * keep)); }
std::string Put16At(std::string b, size_t at, uint32_t v)
{
    // The string is passed by value, so the caller's valid file stays intact and calls can be
    // nested to change several fields. Both bytes must lie within the string.
    b[at] = char(v & 0xFF), b[at + 1] = char(v >> 8);
    return b;
}
// The low half is written first and the high half two bytes later, as U32 does.
std::string Put32At(std::string b, size_t at, uint32_t v) { return Put16At(Put16At(b, at, v & 0xFFFF), at + 2, v >> 16); }

// An 8-bit RLE BMP of the size with the given compressed data.
std::string RleBmp(int w, int h, const std::string& data)
{
    // The data goes in as one row, so the size fields match the compressed length and not w * h.
    // The 1 then written at offset 30 selects 8-bit run-length coding.
    std::string b = Bmp(w, h, 8, Table(256, 256), 0, 0, {data});
    return Put32At(b, 30, 1);
}

// A run-length TGA of 24 bits with the given packet data.
std::string RleTga(int w, int h, int depth, const std::string& data)
{
    // The header is 18 bytes, zero except for type 10 (run-length colour), the width at 12, the
    // height at 14 and the depth at 16.
    std::string b(18, '\0');
    b[2] = 10;
    b = Put16At(Put16At(b, 12, uint32_t(w)), 14, uint32_t(h));
    b[16] = char(depth);
    return b + data;
}

struct Malformed {
    const char* name;
    // A function and not a string, so that the bytes are built when the case runs, from the
    // fixture's valid files where it needs them.
    std::function<std::string()> bytes;
    int code;
};

class MalformedFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Two sources are needed because GIF holds no 24-bit picture and the PCX cases expect one
        // plane of 8 bits. The files are made afresh for each test and kept as strings, so a case
        // can alter a copy.
        MakePattern(m_src, 40, 30, 24);
        MakePattern(m_src8, 40, 30, 8);
        m_bmp = Saved(m_src, 1);
        m_pcx8 = Saved(m_src8, 3);
        m_tga = Saved(m_src, 4);
        m_gif = Saved(m_src8, 2);
        m_tif = Saved(m_src, 6);
        m_jpg = Saved(m_src, 5);
    }
    std::string Saved(CImageObject& o, int type)
    {
        const std::string path = m_dir / ("valid" + std::to_string(type));
        // EXPECT is used because a fatal assertion cannot stand in a function that returns a
        // value.
        EXPECT_EQ(o.SaveAs(path, type), 1);
        return ReadBytes(path);
    }
    ImageScratch m_dir;
    CImageObject m_src, m_src8;
    std::string m_bmp, m_pcx8, m_tga, m_gif, m_tif, m_jpg;
};

// The codes separate three outcomes: content not recognised, a known format whose data ends too
// early, and a known format with contradictory or unsupported fields. A huge size gives
// kPicTruncated when plain rows are missing from the file, but kPicNoMemory when run-length data
// leaves the length open.
TEST_F(MalformedFiles, AreRefusedWholeWithAClearCode)
{
    using namespace imageload;
    // In the RLE cases, 0A 01 is a run of 10 pixels in a row of 4. The bytes 04 01, 00 00, 02 01
    // fill one row, end it, start the next and then stop without an end mark. In the TGA case 83
    // repeats one pixel four times, and 03 announces four literal pixels of which a single byte
    // follows. Literals with zero bytes carry an explicit length, since a plain string would stop
    // at the first zero.
    const Malformed cases[] = {
        {"empty file", [] { return std::string(); }, CImageObject::kUnknownType},
        {"text", [] { return std::string("GIF? no, just text\n"); }, CImageObject::kUnknownType},
        {"BMP signature only", [] { return std::string("BM\x36\0\0\0", 6); }, CImageObject::kUnknownType},
        {"BMP rows cut short", [&] { return Cut(m_bmp, 0.6); }, kPicTruncated},
        {"BMP headers cut", [&] { return m_bmp.substr(0, 30); }, kPicTruncated},
        {"BMP absurd size, no rows", [&] { return Put32At(Put32At(m_bmp, 18, 0x7FFFFFF0), 22, 0x7FFFFFF0); }, kPicTruncated},
        {"BMP zero width", [&] { return Put32At(m_bmp, 18, 0); }, kPicCorrupt},
        {"BMP unknown compression", [&] { return Put32At(m_bmp, 30, 9); }, kPicUnsupported},
        {"BMP depth 7", [&] { return Put16At(m_bmp, 28, 7); }, kPicCorrupt},
        {"BMP two planes", [&] { return Put16At(m_bmp, 26, 2); }, kPicCorrupt},
        {"BMP rows beyond the end", [&] { return Put32At(m_bmp, 10, uint32_t(m_bmp.size() + 10)); }, kPicTruncated},
        {"BMP colours used beyond the table",
         [] { return Bmp(2, 2, 8, Table(256, 256), 300, 0, {std::string(4, '\0'), std::string(4, '\0')}); }, kPicCorrupt},
        {"BMP RLE run past the row", [] { return RleBmp(4, 2, std::string("\x0A\x01\x00\x01", 4)); }, kPicCorrupt},
        {"BMP RLE without its end", [] { return RleBmp(4, 2, std::string("\x04\x01\x00\x00\x02\x01", 6)); }, kPicTruncated},
        {"BMP RLE absurd size", [] { return Put32At(Put32At(RleBmp(4, 2, std::string("\0\1", 2)), 18, 60000), 22, 60000); },
         kPicNoMemory},
        {"PCX cut short", [&] { return Cut(m_pcx8, 0.4); }, kPicTruncated},
        {"PCX header cut", [&] { return m_pcx8.substr(0, 100); }, kPicTruncated},
        {"PCX two planes of 8 bits", [&] { std::string b = m_pcx8; b[65] = 2; return b; }, kPicUnsupported},
        {"PCX window inside out", [&] { return Put16At(m_pcx8, 4, 500); }, kPicCorrupt},
        {"PCX lines shorter than the width", [&] { return Put16At(m_pcx8, 66, 3); }, kPicCorrupt},
        {"TGA cut short", [&] { return Cut(m_tga, 0.5); }, kPicTruncated},
        {"TGA RLE packets cut", [] { return RleTga(4, 4, 24, std::string("\x83\x01\x02\x03\x03\x01", 6)); }, kPicTruncated},
        {"TGA RLE absurd size", [] { return RleTga(65535, 65535, 32, std::string("\xFF\1\2\3\4", 5)); }, kPicNoMemory},
        {"TGA interleaved rows", [&] { std::string b = m_tga; b[17] = char(0x40); return b; }, CImageObject::kUnknownType},
        {"GIF cut in its data", [&] { return Cut(m_gif, 0.7); }, kPicTruncated},
        {"GIF without an image", [] { return std::string("GIF89a\x02\0\x02\0\0\0\0;", 14); }, kPicCorrupt},
        {"TIFF cut short", [&] { return Cut(m_tif, 0.5); }, kPicCorrupt},
        {"TIFF directory beyond the end", [&] { return Put32At(m_tif, 4, 0x7FFFFFF0); }, kPicCorrupt},
        {"JPEG cut short", [&] { return Cut(m_jpg, 0.6); }, kPicTruncated},
        {"JPEG frame header of a bad length",
         [] { return std::string("\xFF\xD8\xFF\xC0\x00\x02", 6) + std::string(200, '\x55'); }, kPicCorrupt},
    };
    for (const Malformed& c : cases) {
        SCOPED_TRACE(c.name);
        CImageObject o;
        // A picture is loaded beforehand so that IsLoaded can tell a kept picture from a discarded
        // one.
        MakePattern(o, 5, 5, 24);
        // The same name is overwritten for each case, so no bytes of the previous one remain.
        WriteBytes(m_dir / "bad", c.bytes());
        EXPECT_EQ(o.Load(m_dir / "bad"), 0);
        EXPECT_EQ(o.GetLastError(), c.code);
        // An unknown type keeps the picture; a recognised file that fails leaves none.
        EXPECT_EQ(o.IsLoaded(), c.code == CImageObject::kUnknownType ? 1 : 0);
    }
}

TEST(ImageFiles, MissingFileIsAnUnknownType)
{
    CImageObject o;
    EXPECT_EQ(o.Load("/nonexistent/picture.bmp"), 0);
    EXPECT_EQ(o.GetLastError(), CImageObject::kUnknownType);
    // Called directly, the loader returns an empty block and leaves its reason in
    // GetLastPicLibError, which is read straight afterwards. That code tells a file that cannot be
    // opened from one that is not recognised; the object reports both as kUnknownType.
    EXPECT_EQ(imageload::LoadBMP("/nonexistent/picture.bmp").size(), 0u);
    EXPECT_EQ(imageload::GetLastPicLibError(), imageload::kPicCannotOpen);
}

}  // namespace
