// The coefficient table and its ".GVK" file, "DA.txt", the debug switch file
// and the profile sections.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "GVKCalTable.h"
#include "GvkSettings.h"
#include "platform/archive.h"
#include "platform/profile.h"
#include "testsupport/fixture.h"

namespace {

std::string ReadBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Compares the bits of both arrays and leaves out the frequency labels, which need a check of
// their own.
bool SameNumbers(const CGVKCalTable& a, const CGVKCalTable& b) {
    return std::memcmp(a.m_fK, b.m_fK, sizeof a.m_fK) == 0 && std::memcmp(a.m_fB, b.m_fB, sizeof a.m_fB) == 0;
}

}  // namespace

using GvkFiles = testsupport::ScratchTest;

// Pins the file format byte by byte, then reads the file back into a table that was changed on
// purpose.
TEST_F(GvkFiles, FreshTableListsOnesAndZerosAndSavesItsGoldenFile) {
    CGVKCalTable table;
    const auto rows = table.ListRows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], (std::array<std::string, 6>{"01", "50Hz", "1.000000", "0.000000", "1.000000", "0.000000"}));
    EXPECT_EQ(rows[3][0], "04");
    EXPECT_EQ(rows[3][1], "400Hz");

    const std::string path = m_dir + "SN=XXXXXX.GVK";
    ASSERT_EQ(SaveCalFile(table, path), 1);
    // The length is given as 9: one byte that holds 8, then the eight letters of the tag.
    std::string golden = std::string("\x08GVKCal_A", 9);
    const char* labels[] = {"50Hz", "250Hz", "350Hz", "400Hz"};
    // 1.0f is 3F800000, stored low byte first. The explicit length is needed because the string
    // begins with zero bytes.
    const std::string one("\x00\x00\x80\x3F", 4), zero(4, '\0');
    // A group is K and B of range 0, K and B of range 1, then the label behind its length byte: 21
    // bytes for "50Hz" and 22 for each of the others.
    for (const char* label : labels) golden += one + zero + one + zero + char(std::strlen(label)) + label;
    const std::string bytes = ReadBytes(path);
    EXPECT_EQ(bytes.size(), 96u);
    EXPECT_EQ(bytes, golden);

    CGVKCalTable back;
    // Both a pair and a label are spoiled, so loading must restore the two kinds of data.
    back.SetPair(1, 2, 5.0f, 6.0f);
    back.m_strFreq[2] = "x";
    ASSERT_EQ(LoadCalFile(back, path), CalFileStatus::Ok);
    EXPECT_TRUE(SameNumbers(back, table));
    EXPECT_EQ(back.m_strFreq[2], "350Hz");
}

// Loading is all or nothing: whatever is wrong with a file, the table keeps its numbers, and the
// status tells the causes apart.
TEST_F(GvkFiles, RefusedFilesLeaveTheTableAsItWas) {
    CGVKCalTable saved;
    saved.SetPair(0, 1, 201.5f, -113.25f);
    const std::string good = m_dir + "good.GVK";
    ASSERT_EQ(SaveCalFile(saved, good), 1);
    const std::string bytes = ReadBytes(good);

    CGVKCalTable table;
    table.SetPair(1, 3, 9.0f, 9.5f);
    const CGVKCalTable before = table;
    // In the case of the overlong label, the last six bytes, a length byte and "400Hz", are cut
    // off. FF then announces a two-byte length, 10 27 or 10000, with no text behind it.
    struct Case {
        const char* name;
        std::string content;
        CalFileStatus status;
    } cases[] = {
        {"wrong tag", std::string("\x08GVKCal_B", 9) + bytes.substr(9), CalFileStatus::WrongTag},
        {"before the last label", bytes.substr(0, bytes.size() - 3), CalFileStatus::Truncated},
        {"in a float", bytes.substr(0, 30), CalFileStatus::Truncated},
        {"label longer than the file", bytes.substr(0, bytes.size() - 6) + "\xFF\x10\x27", CalFileStatus::Truncated},
        {"empty", "", CalFileStatus::Truncated},
    };
    for (const Case& c : cases) {
        const std::string path = m_dir + "bad.GVK";
        WriteBytes(path, c.content);
        std::string tag;
        EXPECT_EQ(LoadCalFile(table, path, &tag), c.status) << c.name;
        EXPECT_TRUE(SameNumbers(table, before)) << c.name;
        if (c.status == CalFileStatus::WrongTag) {
            EXPECT_EQ(tag, "GVKCal_B");
        }
    }
    EXPECT_EQ(LoadCalFile(table, m_dir + "missing.GVK"), CalFileStatus::CannotOpen);
    ASSERT_EQ(LoadCalFile(table, good), CalFileStatus::Ok);
    EXPECT_EQ(table.m_fK[1][0], 201.5f);
    EXPECT_EQ(table.m_fB[1][0], -113.25f);
    // The 9.0 set before is gone: a good file replaces every pair, not only those that differ from
    // a fresh table.
    EXPECT_EQ(table.m_fK[3][1], 1.0f);

    // Ranges are 0 and 1, groups 0 to 3; an index outside gives 0.
    EXPECT_EQ(table.SetPair(2, 0, 1, 1), 0);
    EXPECT_EQ(table.SetPair(0, 4, 1, 1), 0);
    EXPECT_EQ(table.SetPair(-1, 0, 1, 1), 0);
}

TEST_F(GvkFiles, DaListIsClampedRefusedOrRewritten) {
    setlocale(LC_ALL, "de_DE.UTF-8");  // a decimal comma must not reach the file
    const std::string path = m_dir + "DA.txt";
    DaList list;
    // A missing file is no error, and the list keeps its three defaults.
    EXPECT_EQ(list.Read(path), DaList::ReadStatus::Missing);
    EXPECT_EQ(list.m_values, (std::vector<float>{0, 30000, 60000}));

    // Mixed line ends are accepted. Writing makes them all "\r\n" and drops the decimals, so 200.4
    // comes back as 200.
    WriteBytes(path, "DA_NUM:5\r\n100\r\n200.4\r\n300\n400\n500\n");
    ASSERT_EQ(list.Read(path), DaList::ReadStatus::Ok);
    EXPECT_EQ(list.m_values.size(), 5u);
    ASSERT_TRUE(list.Write(path));
    EXPECT_EQ(ReadBytes(path), "DA_NUM:5\r\n100\r\n200\r\n300\r\n400\r\n500\r\n");

    std::string many = "DA_NUM:150\n";
    for (int i = 0; i < 150; ++i) many += std::to_string(i * 10) + "\n";
    WriteBytes(path, many);
    ASSERT_EQ(list.Read(path), DaList::ReadStatus::Ok);
    // Only the first 100 of the 150 values are kept, so the last one is 99 * 10 = 990.
    EXPECT_EQ(list.m_values.size(), 100u);
    EXPECT_EQ(list.m_values.back(), 990.0f);

    const DaList kept = list;
    // In turn: too few values, one too large, a negative one, a negative count, a wrong keyword
    // and text in place of a number. None of them may change the list read before.
    for (const char* bad : {"DA_NUM:3\n1\n2\n", "DA_NUM:2\n1\n100000\n", "DA_NUM:2\n-5\n1\n", "DA_NUM:-1\n",
                            "DA:3\n1\n2\n3\n", "DA_NUM:2\n1\nx\n"}) {
        WriteBytes(path, bad);
        EXPECT_EQ(list.Read(path), DaList::ReadStatus::Refused) << bad;
        EXPECT_EQ(list.m_values, kept.m_values) << bad;
    }
    // The locale belongs to the whole process, so it is put back for the tests that follow.
    setlocale(LC_ALL, "C");
}

TEST_F(GvkFiles, DebugFileAndProfileSections) {
    const std::string pas = m_dir + "GVK_Tune.pas";
    GvkDebugFile d;
    d.Read(pas);
    EXPECT_EQ(d.m_bDebug, 0);
    WriteBytes(pas, "DEBUG:ON\r\nSet Freq:1 0 1 0 1 1\r\n");
    d.Read(pas);
    EXPECT_EQ(d.m_bDebug, 1);
    EXPECT_EQ(d.m_bShow[1], 0);
    EXPECT_EQ(d.m_bShow[5], 1);
    WriteBytes(pas, "DEBUG:ONX\r\n");
    // A fresh object, because d must keep what it read for the write below.
    GvkDebugFile other;
    other.Read(pas);
    EXPECT_EQ(other.m_bDebug, 0) << "only the word ON switches debug on";
    ASSERT_TRUE(d.Write(pas));
    EXPECT_EQ(ReadBytes(pas), "DEBUG:ON\r\nSet Freq:1 0 1 0 1 1\r\n");

    setlocale(LC_ALL, "de_DE.UTF-8");
    GvkMainSettings s;
    s.m_fVol = 123.5f;
    s.m_iAddr = 70;
    platform::Profile p = GvkProfile();
    ASSERT_TRUE(s.Save(p));
    // A second profile object, so the values come from what Save stored and not from the memory of
    // p.
    platform::Profile again = GvkProfile();
    // A decimal point, although the locale set above uses a comma.
    EXPECT_EQ(again.GetString("GVK", "Vol", ""), "123.500000");
    GvkMainSettings back;
    back.Load(again);
    // 123.5 has an exact binary form, so the trip through text can be compared without a
    // tolerance.
    EXPECT_EQ(back.m_fVol, 123.5f);
    EXPECT_EQ(back.m_iAddr, 70);
    GvkCalSettings cal;
    // Nothing was saved for these settings, so Load must supply the defaults.
    cal.Load(again);
    EXPECT_EQ(cal.m_strPowType, "QW2010/S");
    EXPECT_EQ(cal.m_iNewAddr, 65);
    setlocale(LC_ALL, "C");
}
