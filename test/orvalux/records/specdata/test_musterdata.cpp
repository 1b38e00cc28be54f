/*
 * Checks the binary format of CMusterData, a list of named samples with paired spectra, against
 * bytes built by hand, through files on disk, and with damaged input. One two-sample set serves
 * the layout test, the round trip and, with single bytes changed or its end cut off, the refusals.
 * Reading is all or nothing: a set that fails to load must keep the samples it had.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "MusterData.h"
#include "platform/archive.h"

namespace fs = std::filesystem;

namespace {

// One sample with points and one left at its defaults, so both a filled and an empty point list
// are written. The values are exact in binary, so they can be compared for equality.
CMusterData TwoSamples()
{
    CMusterData set;
    CMusterType red;
    red.m_strName = "Red";
    red.m_arSpecA = {1.0f, 0.5f};
    red.m_arSpecB = {2.0f, 0.0f};
    CMusterType blank;  // default name, no points
    set.m_arType = {red, blank};
    return set;
}

std::vector<uint8_t> Bytes(const CMusterData& set)
{
    platform::ArchiveWriter w;
    set.Serialize(w);
    return w.Data();
}

void PutString(std::vector<uint8_t>& v, const std::string& s)
{
    // The length goes into a single byte, which is enough for the short texts used here.
    v.push_back(static_cast<uint8_t>(s.size()));
    v.insert(v.end(), s.begin(), s.end());
}
void PutInt(std::vector<uint8_t>& v, int32_t i)
{
    // Lowest byte first: 2 becomes 02 00 00 00. The unsigned cast keeps the shift independent of
    // the sign.
    for (int k = 0; k < 4; ++k) v.push_back(static_cast<uint8_t>(static_cast<uint32_t>(i) >> (8 * k)));
}
void PutFloat(std::vector<uint8_t>& v, float f)
{
    int32_t i;
    // Copies the bit pattern; a cast would convert the number instead.
    std::memcpy(&i, &f, 4);
    PutInt(v, i);
}

TEST(MusterData, BytesFollowTheLayout)
{
    std::vector<uint8_t> expected;
    PutString(expected, "Muster Dara");
    PutInt(expected, 2);
    PutString(expected, "Muster Type");
    PutString(expected, "Red");
    PutInt(expected, 2);
    for (float f : {1.0f, 2.0f, 0.5f, 0.0f}) PutFloat(expected, f);  // pairs a, b
    PutString(expected, "Muster Type");
    PutString(expected, "NEW");
    PutInt(expected, 0);
    EXPECT_EQ(Bytes(TwoSamples()), expected);
}

TEST(MusterData, FileRoundTripKeepsNamesOrderAndPairs)
{
    // The folder is created as "Cal" but loaded below as "cal" with a backslash, so on a file
    // system that distinguishes case Load has to find the real spelling.
    const fs::path path = fs::temp_directory_path() / ("patt_" + std::to_string(::getpid())) / "Cal" / "Patt.sta";
    fs::create_directories(path.parent_path());
    const CMusterData out = TwoSamples();
    ASSERT_EQ(out.Save(path.string()), 1);
    CMusterData in;
    // A Windows-style relative spelling resolves to the same file.
    ASSERT_EQ(in.Load(path.parent_path().parent_path().string() + "/cal\\Patt.sta"), 1);
    ASSERT_EQ(in.m_arType.size(), 2u);
    EXPECT_EQ(in.m_arType[0].m_strName, "Red");
    EXPECT_EQ(in.m_arType[0].m_arSpecA, out.m_arType[0].m_arSpecA);
    EXPECT_EQ(in.m_arType[0].m_arSpecB, out.m_arType[0].m_arSpecB);
    EXPECT_EQ(in.m_arType[1].m_strName, "NEW");
    EXPECT_TRUE(in.m_arType[1].m_arSpecA.empty());
    // A Chinese name goes through the code page and back.
    CMusterData zh;
    zh.m_arType.resize(1);
    zh.m_arType[0].m_strName = "红色LED";
    ASSERT_EQ(zh.Save(path.string()), 1);
    // The object still holds two samples; loading replaces them with one, and the failed load that
    // follows leaves that one in place.
    ASSERT_EQ(in.Load(path.string()), 1);
    EXPECT_EQ(in.m_arType[0].m_strName, "红色LED");
    EXPECT_EQ(in.Load(path.string() + ".missing"), 0);
    EXPECT_EQ(in.m_arType.size(), 1u);
    fs::remove_all(path.parent_path().parent_path());
}

TEST(MusterData, MalformedFilesAreRefusedWhole)
{
    const std::vector<uint8_t> good = Bytes(TwoSamples());
    // Byte 0 is the length of the set tag, so offset 1 is its first letter. The tag fills bytes 0
    // to 11 and the count 12 to 15, which puts the first letter of the sample tag at 17.
    auto patched = [&](size_t at, uint8_t value) {
        std::vector<uint8_t> v = good;
        v[at] = value;
        return v;
    };
    std::vector<uint8_t> absurdSamples = good;
    // The count becomes 0x7FFFFFFF, the largest positive value. Setting only the top byte to 0x80,
    // as below, makes it negative.
    absurdSamples[12] = 0xFF, absurdSamples[13] = 0xFF, absurdSamples[14] = 0xFF, absurdSamples[15] = 0x7F;
    std::vector<uint8_t> negative = good;
    negative[15] = 0x80;
    const size_t pointCount = 12 + 4 + 12 + 4;  // offset of the first sample's point count
    std::vector<uint8_t> absurdPoints = good;
    // 200 pairs need 1600 bytes, but only 36 follow the count.
    absurdPoints[pointCount] = 200;
    const std::vector<std::vector<uint8_t>> bad = {
        patched(1, 'X'),                                        // wrong set tag
        patched(17, 'X'),                                       // wrong sample tag
        absurdSamples,                                          // more samples than the file holds
        negative,                                               // negative count
        absurdPoints,                                           // more points than the file holds
        std::vector<uint8_t>(good.begin(), good.end() - 5),     // truncated
        std::vector<uint8_t>(good.begin(), good.begin() + 14),  // cut inside the count
        {},
    };
    for (size_t i = 0; i < bad.size(); ++i) {
        CMusterData set = TwoSamples();
        // A name the bytes do not contain, so a partly loaded set would be noticed.
        set.m_arType[0].m_strName = "Kept";
        platform::ArchiveReader r(bad[i]);
        EXPECT_FALSE(set.Serialize(r)) << i;
        ASSERT_EQ(set.m_arType.size(), 2u) << i;
        EXPECT_EQ(set.m_arType[0].m_strName, "Kept") << i;
    }
    CMusterData set;
    // The unchanged bytes must load, which shows that the refusals above come from the damage
    // alone.
    platform::ArchiveReader r(good);
    EXPECT_TRUE(set.Serialize(r));
    EXPECT_EQ(set.m_arType.size(), 2u);
}

}  // namespace
