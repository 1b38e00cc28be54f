/*
 * Fixes the archive's byte format by comparing a writer's output with literal bytes, then reads it
 * back and expects the same values. The stream carries no type marks, so reads have to follow the
 * order of the writes. A reader that meets short or damaged data turns Ok() false and stays that
 * way, handing out zeros and empty strings. The later tests take the same format through files,
 * including one written in pieces by way of an AtomicFile.
 */
#include "platform/archive.h"
#include "platform/atomicfile.h"

#include <unistd.h>

#include <cstring>

#include <cmath>
#include <functional>

#include "scratch.h"

using namespace platform;
using Bytes = std::vector<uint8_t>;

namespace {
// from + n must not pass b.size(), since the iterators are not checked; the tests assert the total
// size before they slice.
Bytes Slice(const Bytes& b, size_t from, size_t n) { return Bytes(b.begin() + from, b.begin() + from + n); }
}  // namespace

TEST(Archive, NumbersAreLittleEndianInTheirSizes) {
    ArchiveWriter w;
    w.WriteInt32(-2);
    w.WriteUInt32(0x01020304);
    w.WriteUInt16(0xBEEF);
    w.WriteUInt8(0x7F);
    w.WriteBool(true);
    w.WriteFloat(1.5f);
    w.WriteDouble(-0.1);
    const Bytes& b = w.Data();
    // Nothing is padded or tagged: 4 + 4 + 2 + 1 + 4 + 4 + 8 = 27 bytes, with a bool taking four
    // of them. ASSERT ends the test here, before a Slice could run past a short buffer.
    ASSERT_EQ(b.size(), 4u + 4 + 2 + 1 + 4 + 4 + 8);
    // -2 is 0xFFFFFFFE in two's complement, so the low byte FE comes first.
    EXPECT_EQ(Slice(b, 0, 4), (Bytes{0xFE, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(Slice(b, 4, 4), (Bytes{0x04, 0x03, 0x02, 0x01}));
    EXPECT_EQ(Slice(b, 8, 3), (Bytes{0xEF, 0xBE, 0x7F}));
    EXPECT_EQ(Slice(b, 11, 4), (Bytes{1, 0, 0, 0}));
    // 1.5f has the bits 0x3FC00000 and -0.1, below, has 0xBFB999999999999A.
    EXPECT_EQ(Slice(b, 15, 4), (Bytes{0x00, 0x00, 0xC0, 0x3F}));
    EXPECT_EQ(Slice(b, 19, 8), (Bytes{0x9A, 0x99, 0x99, 0x99, 0x99, 0x99, 0xB9, 0xBF}));

    ArchiveReader r(b);
    EXPECT_EQ(r.ReadInt32(), -2);
    EXPECT_EQ(r.ReadUInt32(), 0x01020304u);
    EXPECT_EQ(r.ReadUInt16(), 0xBEEF);
    EXPECT_EQ(r.ReadUInt8(), 0x7F);
    EXPECT_TRUE(r.ReadBool());
    EXPECT_EQ(r.ReadFloat(), 1.5f);
    EXPECT_EQ(r.ReadDouble(), -0.1);
    EXPECT_TRUE(r.Ok());
    EXPECT_TRUE(r.AtEnd());
    // Any nonzero BOOL is true, as the Windows programs tested it.
    ArchiveReader b2(Bytes{0, 1, 0, 0});
    // The bytes 0, 1, 0, 0 form 256; testing just the first byte would give false.
    EXPECT_TRUE(b2.ReadBool());
}

// The prefix grows with the length: one byte up to 254, then 0xFF and 16 bits up to 0xFFFD, then
// 0xFF 0xFFFF and 32 bits. 0xFFFE would fit 16 bits but is taken by the UTF-16 marker, so that
// length already needs the long form. 70000 is 0x11170, stored as 70 11 01 00.
TEST(Archive, StringPrefixesAtEveryBoundary) {
    struct Case {
        size_t len;
        Bytes prefix;
    } cases[] = {
        {0, {0x00}},
        {254, {0xFE}},
        {255, {0xFF, 0xFF, 0x00}},
        {0xFFFD, {0xFF, 0xFD, 0xFF}},
        {0xFFFE, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
        {70000, {0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}},
    };
    for (const Case& c : cases) {
        std::string s(c.len, 'k');
        if (c.len > 0) s[c.len - 1] = 'z';
        ArchiveWriter w;
        w.WriteString(s);
        // A known byte behind the text shows that the reader stops exactly at the string's end.
        w.WriteUInt8(0x55);
        ASSERT_EQ(w.Data().size(), c.prefix.size() + c.len + 1) << c.len;
        EXPECT_EQ(Slice(w.Data(), 0, c.prefix.size()), c.prefix) << c.len;
        ArchiveReader r(w.Data());
        EXPECT_EQ(r.ReadString(), s) << c.len;
        EXPECT_EQ(r.ReadUInt8(), 0x55) << c.len;
        EXPECT_TRUE(r.Ok()) << c.len;
    }
}

TEST(Archive, TextIsGbkOnDiskAndUtf16IsRead) {
    ArchiveWriter w;
    w.WriteString("测试");
    // The prefix counts GBK bytes, two for each of these characters, hence 4 and not the 6 bytes
    // of UTF-8.
    EXPECT_EQ(w.Data(), (Bytes{0x04, 0xB2, 0xE2, 0xCA, 0xD4}));

    // 0xFF 0xFFFE marks UTF-16; its own length (in 16-bit units) follows, in any
    // of the three forms.
    ArchiveReader r(Bytes{0xFF, 0xFE, 0xFF, 0x03, 0x4B, 0x6D, 0xD5, 0x8B, 0x41, 0x00,           // 测试A
                          0xFF, 0xFE, 0xFF, 0xFF, 0x02, 0x00, 0x3D, 0xD8, 0x00, 0xDE,           // 😀 as a pair
                          0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x00, 0x00, 0xDC,  // lone surrogate
                          0x01, 'x'});
    EXPECT_EQ(r.ReadString(), "测试A");
    EXPECT_EQ(r.ReadString(), "😀");
    // DC00 without a high surrogate before it becomes '?' but does not fail the reader, so the
    // string after it still reads.
    EXPECT_EQ(r.ReadString(), "?");
    EXPECT_EQ(r.ReadString(), "x");
    EXPECT_TRUE(r.Ok());
    EXPECT_TRUE(r.AtEnd());
}

TEST(Archive, ShortOrDamagedDataNeverYieldsValues) {
    using Read = std::function<void(ArchiveReader&)>;
    // The read of a row checks the value it gets back; the loop below checks what the rows have in
    // common. For example, prefix 10 with three bytes behind it gives an empty string and not
    // "abc", and a UTF-16 length of 2 needs four bytes but finds three.
    struct Case {
        const char* name;
        Bytes data;
        Read read;
    } cases[] = {
        {"empty int", {}, [](ArchiveReader& r) { EXPECT_EQ(r.ReadInt32(), 0); }},
        {"3-byte int", {1, 2, 3}, [](ArchiveReader& r) { EXPECT_EQ(r.ReadUInt32(), 0u); }},
        {"1-byte uint16", {9}, [](ArchiveReader& r) { EXPECT_EQ(r.ReadUInt16(), 0); }},
        {"3-byte BOOL", {1, 0, 0}, [](ArchiveReader& r) { EXPECT_FALSE(r.ReadBool()); }},
        {"7-byte double", {0, 0, 0, 0, 0, 0, 0xF0}, [](ArchiveReader& r) { EXPECT_EQ(r.ReadDouble(), 0.0); }},
        {"2-byte float", {0, 0x3F}, [](ArchiveReader& r) { EXPECT_EQ(r.ReadFloat(), 0.0f); }},
        {"string longer than data", {10, 'a', 'b', 'c'}, [](ArchiveReader& r) { EXPECT_EQ(r.ReadString(), ""); }},
        {"16-bit prefix cut", {0xFF, 0x10}, [](ArchiveReader& r) { EXPECT_EQ(r.ReadString(), ""); }},
        {"32-bit length absurd", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 'a'},
         [](ArchiveReader& r) { EXPECT_EQ(r.ReadString(), ""); }},
        {"64-bit length absurd", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 0, 0, 0, 0x80},
         [](ArchiveReader& r) { EXPECT_EQ(r.ReadString(), ""); }},
        {"UTF-16 marker twice", {0xFF, 0xFE, 0xFF, 0xFF, 0xFE, 0xFF, 0x00},
         [](ArchiveReader& r) { EXPECT_EQ(r.ReadString(), ""); }},
        {"UTF-16 odd byte short", {0xFF, 0xFE, 0xFF, 0x02, 0x41, 0x00, 0x42},
         [](ArchiveReader& r) { EXPECT_EQ(r.ReadString(), ""); }},
        {"UTF-16 length cut", {0xFF, 0xFE, 0xFF}, [](ArchiveReader& r) { EXPECT_EQ(r.ReadString(), ""); }},
        {"negative count", {0xFF, 0xFF, 0xFF, 0xFF}, [](ArchiveReader& r) { EXPECT_EQ(r.ReadCount(100), 0); }},
        {"count above max", {101, 0, 0, 0}, [](ArchiveReader& r) { EXPECT_EQ(r.ReadCount(100), 0); }},
        {"count cut", {5, 0}, [](ArchiveReader& r) { EXPECT_EQ(r.ReadCount(100), 0); }},
        {"bytes past end", {1, 2},
         [](ArchiveReader& r) {
             // Filled with 7 so that a buffer left untouched would show: a failed ReadBytes has to
             // zero it, and the OR is 0 only if all three bytes are.
             uint8_t b[3] = {7, 7, 7};
             EXPECT_FALSE(r.ReadBytes(b, 3));
             EXPECT_EQ(b[0] | b[1] | b[2], 0);
         }},
        {"reads after a failure keep failing", {1, 2, 3, 4, 5, 6},
         [](ArchiveReader& r) {
             // Six bytes are too few for a double. One byte would still fit, yet the next read
             // gives 0 as well, because the failure also drops what was left.
             EXPECT_EQ(r.ReadDouble(), 0.0);
             EXPECT_EQ(r.ReadUInt8(), 0);
             EXPECT_EQ(r.Remaining(), 0u);
         }},
    };
    for (Case& c : cases) {
        // The expectations inside the lambdas do not know their row, so the trace adds its name to
        // their messages.
        SCOPED_TRACE(c.name);
        ArchiveReader r(c.data);
        c.read(r);
        EXPECT_FALSE(r.Ok());
        EXPECT_EQ(r.ReadInt32(), 0);
    }
}

TEST(Archive, CountsAtTheirBoundsAreAccepted) {
    ArchiveWriter w;
    w.WriteInt32(0);
    w.WriteInt32(100);
    ArchiveReader r(w.Data());
    // Both ends of the range 0 to max are allowed. A refused count also comes back as 0, so Ok()
    // is what tells a real 0 from a failure.
    EXPECT_EQ(r.ReadCount(100), 0);
    EXPECT_EQ(r.ReadCount(100), 100);
    EXPECT_TRUE(r.Ok());
}

TEST(Archive, FileRoundTrip) {
    ScratchDir dir;
    ArchiveWriter w;
    w.WriteString("光源");
    w.WriteFloat(555.5f);
    ASSERT_TRUE(w.SaveToFile(dir / "a.arc"));
    EXPECT_EQ(ReadBytes(dir / "a.arc").size(), w.Data().size());

    ArchiveReader r;
    ASSERT_TRUE(r.LoadFromFile(dir / "a.arc"));
    EXPECT_EQ(r.ReadString(), "光源");
    EXPECT_EQ(r.ReadFloat(), 555.5f);
    EXPECT_TRUE(r.Ok());
    EXPECT_TRUE(r.AtEnd());
    EXPECT_FALSE(r.LoadFromFile(dir / "missing.arc"));
    // Saving does not create missing folders.
    EXPECT_FALSE(w.SaveToFile(dir / "no/folder/a.arc"));
}

// A large archive written in pieces to a file holds exactly the bytes built in
// memory, and reading it back through the file's window gives every value,
// also texts and float blocks that straddle the window's edges.
TEST(Archive, LargeArchiveStreamsThroughTheFileBothWays) {
    // Gives the same sequence on each call, so two writers can be compared. 7 and 300 share no
    // factor, so i * 7 % 300 takes each length from 0 to 299 once; with two GBK bytes for the last
    // character the texts cross the 254/255 prefix boundary. The float blocks add up to about 5
    // MB.
    auto write = [](ArchiveWriter& w) {
        for (int i = 0; i < 300; ++i) {
            w.WriteString(std::string(size_t(i * 7 % 300), char('a' + i % 26)) + "光");
            std::vector<float> block(size_t(4001 + i), float(i));
            w.WriteInt32(int32_t(block.size()));
            w.WriteBytes(block.data(), block.size() * sizeof(float));
            w.WriteDouble(i * 0.25);
        }
    };
    ArchiveWriter memory;
    write(memory);
    ScratchDir dir;
    const std::string path = dir / "big.arc";
    AtomicFile file;
    ASSERT_TRUE(file.Open(path));
    ArchiveWriter streamed(&file);
    write(streamed);
    // Finish the writer before committing the file: Commit puts in place what the file has been
    // given by then.
    ASSERT_TRUE(streamed.Finish());
    ASSERT_TRUE(file.Commit());
    const std::string onDisk = ReadBytes(path);
    // The sizes must match first, or memcmp could read past the shorter buffer.
    ASSERT_EQ(onDisk.size(), memory.Data().size());
    EXPECT_EQ(std::memcmp(onDisk.data(), memory.Data().data(), onDisk.size()), 0);

    ArchiveReader r;
    ASSERT_TRUE(r.LoadFromFile(path));
    for (int i = 0; i < 300; ++i) {
        ASSERT_EQ(r.ReadString(), std::string(size_t(i * 7 % 300), char('a' + i % 26)) + "光");
        std::vector<float> block;
        // The inner ReadInt32 runs before ReadFloatArray is entered, so the count is taken from
        // the stream ahead of its block.
        ASSERT_TRUE(r.ReadFloatArray(block, size_t(r.ReadInt32())));
        ASSERT_EQ(block.size(), size_t(4001 + i));
        EXPECT_EQ(block.front(), float(i));
        EXPECT_EQ(block.back(), float(i));
        EXPECT_EQ(r.ReadDouble(), i * 0.25);
    }
    EXPECT_TRUE(r.Ok());
    EXPECT_TRUE(r.AtEnd());
    // Standing at the end is no failure; reading past it is.
    EXPECT_EQ(r.ReadUInt8(), 0);
    EXPECT_FALSE(r.Ok());
}

// A count is bounded by the size the file had when it was opened; a file cut
// short while it is read fails the reader instead of yielding zeros as data.
TEST(Archive, FileCutShortWhileReadingFails) {
    ScratchDir dir;
    const std::string path = dir / "cut.arc";
    ArchiveWriter w;
    std::vector<float> block(100000, 1.0f);
    w.WriteInt32(int32_t(block.size()));
    w.WriteBytes(block.data(), block.size() * sizeof(float));
    ASSERT_TRUE(w.SaveToFile(path));
    ArchiveReader r;
    ASSERT_TRUE(r.LoadFromFile(path));
    // Remaining() is evaluated before the count is consumed, so the bound is 400004 / 4 = 100001,
    // and 100000 passes.
    const int32_t n = r.ReadCount(int32_t(r.Remaining() / sizeof(float)));
    ASSERT_EQ(n, 100000);
    // The reader already holds the file open and has accepted the count; now 1000 bytes are left
    // where the array alone needs 400000.
    ASSERT_EQ(truncate(path.c_str(), 1000), 0);
    std::vector<float> got;
    EXPECT_FALSE(r.ReadFloatArray(got, size_t(n)));
    EXPECT_TRUE(got.empty());
    EXPECT_FALSE(r.Ok());
}
