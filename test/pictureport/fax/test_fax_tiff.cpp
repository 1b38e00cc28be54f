// TIFF fax page files: the writer's layout, libtiff reading what it writes,
// and the reader on good and refused files.
#include "FaxPages.h"
#include "FaxTestEnv.h"
#include "fax/TiffFax.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

using namespace fax;

namespace {

// Little- or big-endian bytes of a hand-made file.
struct Bytes {
    explicit Bytes(bool bigEndian = false) : mm(bigEndian) {}
    bool mm;
    std::string s;
    void u16(uint32_t v) {
        if (mm) s += {char(v >> 8), char(v)};
        else s += {char(v), char(v >> 8)};
    }
    void u32(uint32_t v) {
        if (mm) s += {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
        else s += {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    }
    // A type 3 value fills only the front half of the four-byte value field, so 3 is written as 00
    // 03 00 00 in a big-endian file; written as 32 bits it would land in the wrong half. With a
    // count of 2, as for tag 297, the second value is 0.
    void entry(uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
        u16(tag);
        u16(type);
        u32(count);
        if (type == 3) {
            u16(value);
            u16(0);
        } else {
            u32(value);
        }
    }
};

// The stream is a temporary, so the file is closed when the statement ends and can be read at
// once. An existing file is replaced, which lets a loop of cases reuse one path.
void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

struct Tag {
    uint16_t tag, type;
    uint32_t count, value;
};

// A one-page file: header, directory at 8, the resolution pairs, then 64 bytes
// of data. Values of 0xFFFFFFFF in `tags` stand for the offsets of the
// XResolution pair, YResolution pair and the data, in that order.
constexpr uint32_t kXRes = 0xFFFFFFF0, kYRes = 0xFFFFFFF1, kData = 0xFFFFFFF2;
std::string OnePage(std::vector<Tag> tags, bool mm = false, uint32_t next = 0, uint32_t yNum = 196, uint32_t yDen = 1) {
    Bytes b(mm);
    b.s = mm ? "MM" : "II";
    b.u16(42);
    b.u32(8);
    // With the 15 good tags the directory ends at 8 + 2 + 180 + 4 = 194; the pairs are then at 194
    // and 202, the data at 210, and the file is 274 bytes long.
    const uint32_t dirEnd = 8 + 2 + 12 * static_cast<uint32_t>(tags.size()) + 4;
    const uint32_t x = dirEnd, y = dirEnd + 8, data = dirEnd + 16;
    b.u16(static_cast<uint16_t>(tags.size()));
    for (const Tag& t : tags) {
        // The markers are resolved this late because the offsets depend on how many tags With and
        // Without have left. Other values go in as given, so a case can state a wrong one.
        const uint32_t v = t.value == kXRes ? x : t.value == kYRes ? y : t.value == kData ? data : t.value;
        b.entry(t.tag, t.type, t.count, v);
    }
    b.u32(next);
    b.u32(204);
    b.u32(1);
    b.u32(yNum);
    b.u32(yDen);
    b.s += std::string(64, '\x55');
    return b.s;
}

// The page that the cases alter: 100 lines in one strip, compression 3 with T4Options 1. Tags
// stand in ascending order, as TIFF asks, and one case swaps positions 3 and 4, so a tag inserted
// before those would change what it tests.
std::vector<Tag> GoodTags() {
    return {{256, 4, 1, 1728}, {257, 3, 1, 100}, {258, 3, 1, 1},     {259, 3, 1, 3},
            {262, 3, 1, 0},    {266, 3, 1, 1},   {273, 4, 1, kData}, {277, 3, 1, 1},
            {278, 3, 1, 100},  {279, 4, 1, 64},  {282, 5, 1, kXRes}, {283, 5, 1, kYRes},
            {292, 4, 1, 1},    {296, 3, 1, 2},   {297, 3, 2, 0}};
}

// The list is taken by value, so calls can be nested. The type is kept, and a tag that is not in
// the list changes nothing, without a failure.
std::vector<Tag> With(std::vector<Tag> tags, uint16_t tag, uint32_t value, uint32_t count = 1) {
    for (Tag& t : tags)
        if (t.tag == tag) {
            t.value = value;
            t.count = count;
        }
    return tags;
}

std::vector<Tag> Without(std::vector<Tag> tags, uint16_t tag) {
    std::erase_if(tags, [&](const Tag& t) { return t.tag == tag; });
    return tags;
}

// -1 for a file that cannot be opened stays apart from the 0 and 1 of ReadTiffIfd. The new reader
// and the cleared page start a walk at the header, so this gives the first page.
int Read(const std::string& path, FaxPageInfo& page) {
    PageFile f;
    if (!f.OpenRead(path)) return -1;
    TiffReader r;
    page = FaxPageInfo{};
    return ReadTiffIfd(f, page, r);
}

}  // namespace

TEST(FaxTiff, WriterLaysOutTwoPagesAsTheDirectoryTableSays) {
    faxsim::FaxTestEnv env;
    const std::string path = env.File("two.tif");
    PageFile f;
    TiffWriter w;
    ASSERT_TRUE(f.Create(path));
    ASSERT_TRUE(WriteTiffHeader(f, w));
    const uint8_t data1[5] = {1, 2, 3, 4, 5}, data2[4] = {6, 7, 8, 9};
    ASSERT_TRUE(f.Write(data1, 5));
    w.page.imageLength = 3;
    w.page.t4Options = 1;
    w.page.yResolution = kYResFine;
    // 214 is the directory with its resolution pairs: 2 bytes of count, 16 entries of 12, 4 for
    // the next offset and two pairs of 8.
    EXPECT_EQ(WriteTiffPage(f, w), 214);
    // The next page's data has to start at dataStart, which is 14 + 214 = 228 here.
    ASSERT_TRUE(f.Seek(w.dataStart));
    ASSERT_TRUE(f.Write(data2, 4));
    w.page.imageLength = 2;
    w.page.t4Options = 0;
    w.page.yResolution = kYResNormal;
    EXPECT_EQ(WriteTiffPage(f, w), 214);
    ASSERT_TRUE(f.Close());

    // Header; page 1 data (odd, padded) at 8; directory 1 at 14; page 2 data
    // at 228; directory 2 at 232.
    Bytes g;
    g.s = "II";
    g.u16(42);
    g.u32(14);
    // The length is given because the string holds a zero byte, the pad that makes the data even.
    // The strip byte count expected below is 6 as well, so the pad counts as data.
    g.s += std::string("\1\2\3\4\5\0", 6);
    // p is the directory's own offset in the file. The resolution pairs follow it at p + 198 (2 +
    // 192 + 4) and p + 206, and their entries must point there.
    auto dir = [&](uint32_t p, uint32_t data, uint32_t bytes, uint16_t lines, uint32_t t4, uint32_t yres,
                   uint16_t pageNo, uint32_t next) {
        const Tag tags[16] = {{254, 4, 1, 2},   {256, 4, 1, 1728},    {257, 3, 1, lines},   {258, 3, 1, 1},
                              {259, 3, 1, 3},   {262, 3, 1, 0},       {266, 3, 1, 1},       {273, 4, 1, data},
                              {277, 3, 1, 1},   {278, 3, 1, lines},   {279, 4, 1, bytes},   {282, 5, 1, p + 198},
                              {283, 5, 1, p + 206}, {292, 4, 1, t4},  {296, 3, 1, 2},       {297, 3, 2, pageNo}};
        g.u16(16);
        for (const Tag& t : tags) g.entry(t.tag, t.type, t.count, t.value);
        g.u32(next);
        g.u32(80300);
        g.u32(394);
        g.u32(yres);
        g.u32(394);
    };
    // Directory 1 was written before the length of page 2 was known, so the 232 in its next field
    // has to be put in when page 2 is written.
    dir(14, 8, 6, 3, 1, 77000, 0, 232);
    // The escapes are octal: \10 and \11 are the bytes 8 and 9 of data2.
    g.s += std::string("\6\7\10\11", 4);
    dir(232, 228, 4, 2, 0, 38500, 1, 0);
    EXPECT_EQ(faxsim::FaxTestEnv::ReadFile(path), g.s);
}

TEST(FaxTiff, LibtiffDecodesWhatTheWriterWrites) {
    faxsim::FaxTestEnv env;
    // Coded data from libtiff-written pages, stored again by the engine's writer.
    const faxtest::Bitmap p1 = faxtest::TestPage(120, 1), p2 = faxtest::TestPage(90, 2);
    ASSERT_TRUE(faxtest::WriteFaxTiff(env.File("a.tif"), {p1}, {faxtest::Coding::T4OneD}));
    ASSERT_TRUE(faxtest::WriteFaxTiff(env.File("b.tif"), {p2}, {faxtest::Coding::T4TwoD, true}));
    const auto s1 = faxtest::RawStrips(env.File("a.tif")), s2 = faxtest::RawStrips(env.File("b.tif"));
    ASSERT_EQ(s1.size(), 1u);
    ASSERT_EQ(s2.size(), 1u);

    PageFile f;
    TiffWriter w;
    ASSERT_TRUE(f.Create(env.File("out.tif")));
    ASSERT_TRUE(WriteTiffHeader(f, w));
    ASSERT_TRUE(f.Write(s1[0].data(), s1[0].size()));
    // Only the length is set for the first page; that it comes out one-dimensional and in normal
    // resolution rests on the writer's defaults.
    w.page.imageLength = 120;
    ASSERT_EQ(WriteTiffPage(f, w), 214);
    ASSERT_TRUE(f.Seek(w.dataStart));
    ASSERT_TRUE(f.Write(s2[0].data(), s2[0].size()));
    w.page.imageLength = 90;
    // The option has to match how the copied strip is coded, since libtiff decodes by it.
    w.page.t4Options = 1;
    w.page.yResolution = kYResFine;
    ASSERT_EQ(WriteTiffPage(f, w), 214);
    ASSERT_TRUE(f.Close());

    std::string error;
    const auto pages = faxtest::DecodeFaxTiff(env.File("out.tif"), &error);
    ASSERT_EQ(pages.size(), 2u) << error;
    EXPECT_TRUE(pages[0] == p1);
    EXPECT_TRUE(pages[1] == p2);
    const auto tags = faxtest::ReadPageTags(env.File("out.tif"));
    ASSERT_EQ(tags.size(), 2u);
    EXPECT_EQ(tags[1].t4Options, 1u);
    EXPECT_NEAR(tags[0].yResolution, 97.7, 0.1);
    EXPECT_NEAR(tags[1].yResolution, 195.4, 0.1);
}

TEST(FaxTiff, APageWithoutLinesLeavesNothingBeforeTheNextPage) {
    faxsim::FaxTestEnv env;
    PageFile f;
    TiffWriter w;
    ASSERT_TRUE(f.Create(env.File("c.tif")));
    ASSERT_TRUE(WriteTiffHeader(f, w));
    ASSERT_TRUE(f.Write("junk!", 5));
    w.page.imageLength = 0;
    // The five bytes took the file from 8 to 13; the refused page brings it back to 8.
    EXPECT_EQ(WriteTiffPage(f, w), -1);
    EXPECT_EQ(f.Size(), 8u) << "the page's bytes are cut off again";
    EXPECT_EQ(WriteTiffPage(f, w), -1) << "no data, no page";
    // No seek comes before this write, so the refused pages must also have left the position at 8;
    // the strip offset read back below shows it.
    ASSERT_TRUE(f.Write("\1\2", 2));
    w.page.imageLength = 1;
    EXPECT_EQ(WriteTiffPage(f, w), 214);
    ASSERT_TRUE(f.Close());
    FaxPageInfo page;
    ASSERT_EQ(Read(env.File("c.tif"), page), 1);
    EXPECT_EQ(page.stripOffset, 8u);
    EXPECT_EQ(page.stripByteCount, 2u);
    EXPECT_EQ(page.pageNumber, 0);
}

TEST(FaxTiff, ReaderTakesLittleAndBigEndianFilesAndTheirResolution) {
    faxsim::FaxTestEnv env;
    const faxtest::Bitmap p = faxtest::TestPage(40, 3);
    struct Case {
        faxtest::TiffOptions o;
        uint8_t options;
        uint8_t fillOrder;
    } cases[] = {
        {{faxtest::Coding::T4OneD, false, false, 1}, 0, 1},
        {{faxtest::Coding::T4OneD, true, true, 1}, kOptFine, 1},
        {{faxtest::Coding::T4TwoD, true, false, 2}, kOptFine | kOptTwoD, 2},
        {{faxtest::Coding::T6, false, true, 1}, kOptT6, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mm " << c.o.bigEndian << " coding " << int(c.o.coding));
        ASSERT_TRUE(faxtest::WriteFaxTiff(env.File("r.tif"), {p, p}, c.o));
        const auto strips = faxtest::RawStrips(env.File("r.tif"));
        PageFile f;
        ASSERT_TRUE(f.OpenRead(env.File("r.tif")));
        TiffReader r;
        FaxPageInfo page;
        ASSERT_EQ(ReadTiffIfd(f, page, r), 1);
        EXPECT_EQ(r.swap, c.o.bigEndian);
        EXPECT_NE(page.stripOffset, 0u);
        EXPECT_EQ(page.width, 1728);
        EXPECT_EQ(page.length, 40u);
        EXPECT_EQ(page.options, c.options);
        EXPECT_EQ(page.fillOrder, c.fillOrder);
        EXPECT_EQ(page.stripByteCount, strips[0].size());
        EXPECT_NE(page.nextDirectory, 0u);
        // The same page and reader go in again: nextDirectory from the first read tells where this
        // one starts.
        ASSERT_EQ(ReadTiffIfd(f, page, r), 1);
        EXPECT_EQ(page.pageNumber, 1);
        EXPECT_EQ(page.nextDirectory, 0u);
        std::vector<uint8_t> data(page.stripByteCount);
        ASSERT_TRUE(f.Seek(page.stripOffset));
        ASSERT_EQ(f.Read(data.data(), data.size()), static_cast<long>(data.size()));
        EXPECT_EQ(data, strips[1]);
    }
}

TEST(FaxTiff, ReaderRefusesPagesItCannotSend) {
    faxsim::FaxTestEnv env;
    const std::string path = env.File("bad.tif");
    struct Case {
        const char* what;
        std::string file;
        int result;        // of ReadTiffIfd
        bool sendable;
    } cases[] = {
        {"good little-endian page", OnePage(GoodTags()), 1, true},
        {"good big-endian page", OnePage(GoodTags(), true), 1, true},
        {"neither II nor MM", "XX" + OnePage(GoodTags()).substr(2), 0, false},
        {"magic 43", OnePage(GoodTags()).replace(2, 1, "\x2B"), 0, false},
        {"width 1727", OnePage(With(GoodTags(), 256, 1727)), 1, false},
        {"uncompressed", OnePage(With(GoodTags(), 259, 1)), 1, false},
        {"photometric 1", OnePage(With(GoodTags(), 262, 1)), 1, false},
        {"no photometric", OnePage(Without(GoodTags(), 262)), 1, false},
        {"two bits a sample", OnePage(With(GoodTags(), 258, 2)), 1, false},
        {"no XResolution", OnePage(Without(GoodTags(), 282)), 1, false},
        {"RowsPerStrip above the length", OnePage(With(GoodTags(), 278, 101)), 1, false},
        {"no strip bytes", OnePage(With(GoodTags(), 279, 0)), 1, false},
        {"two strips", OnePage(With(With(GoodTags(), 273, 200, 2), 279, 64, 2)), 1, false},
        {"strip past the end of the file", OnePage(With(GoodTags(), 279, 65)), 1, false},
        {"YResolution over 0", OnePage(GoodTags(), false, 0, 196, 0), 1, false},
        {"tags out of order", OnePage([] { auto t = GoodTags(); std::swap(t[3], t[4]); return t; }()), 1, false},
        {"directory past the end", OnePage(GoodTags()).replace(4, 4, std::string("\0\1\0\0", 4)), 0, false},
        {"chain back to itself", OnePage(GoodTags(), false, 8), 1, true},
        {"truncated directory", OnePage(GoodTags()).substr(0, 60), 0, false},
    };
    // Some cases in numbers: the data starts at 210, so 65 bytes end one past the file's 274. The
    // bytes 0 1 0 0 move the directory to 256, inside the filler, where the entry count reads as
    // 0x5555 and runs past the end. A file cut at 60 ends within the fifth entry, which starts at
    // 58.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(path, c.file);
        FaxPageInfo page;
        EXPECT_EQ(Read(path, page), c.result);
        if (c.result == 1) {
            // A result of 0 means that no directory could be read; 1 with a strip offset of 0
            // means that it was read but its page cannot be sent.
            EXPECT_EQ(page.stripOffset != 0, c.sendable);
        }
    }
    // The chain that comes back: the second read of the same walk is refused.
    WriteBytes(path, OnePage(GoodTags(), false, 8));
    PageFile f;
    ASSERT_TRUE(f.OpenRead(path));
    TiffReader r;
    FaxPageInfo page;
    ASSERT_EQ(ReadTiffIfd(f, page, r), 1);
    EXPECT_EQ(page.nextDirectory, 8u);
    // Both reads share r, and nextDirectory is 8, the offset just read. This refusal is what ends
    // a walk over such a file.
    EXPECT_EQ(ReadTiffIfd(f, page, r), 0);
    // A new walk from the header may read it again.
    page.nextDirectory = 0;
    // Only nextDirectory has changed and r is the same object, so a 0 there must also clear what
    // the reader holds against directories already read.
    EXPECT_EQ(ReadTiffIfd(f, page, r), 1);
}

TEST(FaxTiff, ResolutionDecidesFineAndCompression4MeansT6) {
    faxsim::FaxTestEnv env;
    const std::string path = env.File("res.tif");
    struct Case {
        uint32_t yNum, yDen;
        uint16_t compression;
        uint8_t options;
    } cases[] = {
        {196, 1, 3, kOptFine | kOptTwoD},
        {98, 1, 3, kOptTwoD},
        {77000, 394, 3, kOptFine | kOptTwoD},
        {38500, 394, 3, kOptTwoD},
        {98, 1, 4, kOptT6},
        {196, 1, 4, kOptT6 | kOptFine},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.yNum << "/" << c.yDen << " compression " << c.compression);
        // GoodTags keeps T4Options at 1, which gives kOptTwoD for compression 3 but is ignored for
        // compression 4. Fine is decided by the quotient: 77000 / 394 is 195.4 and counts as fine
        // like 196, while 38500 / 394 is 97.7 and does not.
        WriteBytes(path, OnePage(With(GoodTags(), 259, c.compression), false, 0, c.yNum, c.yDen));
        FaxPageInfo page;
        ASSERT_EQ(Read(path, page), 1);
        EXPECT_EQ(page.options, c.options);
    }
}
