/*
 * Checks the chromaticity correction table at three levels: the arithmetic of a correction, the
 * editing and file format of the table, and the exported functions that work on one shared table.
 * The correction tests build small tables in memory and compare the corrected point with values
 * worked out by hand or through the u', v' conversions. The file tests assemble the expected bytes
 * themselves, so a change of the layout shows even if saving and loading still agree with each
 * other. The last test changes state that outlives it, the shared table, its path and the
 * correction type, and puts only the type back.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "CXYTable.h"
#include "TintShift.h"
#include "platform/archive.h"
#include "testsupport/bytes.h"

namespace fs = std::filesystem;
using namespace testsupport;

namespace {

// A fresh directory for one test, removed with its contents when the object goes out of scope. The
// path ends in a slash, so tests append a bare file name.
class TempDir {
public:
    TempDir() {
        // Must be a writable array: mkdtemp replaces the X characters in place.
        char tmpl[] = "/tmp/tintshift-XXXXXX";
        path = mkdtemp(tmpl);
        path += '/';
    }
    ~TempDir() { fs::remove_all(path); }
    std::string path;
};

// One table row without its name. A correction moves the point by (sx - tx, sy - ty), provided the
// point is within lim of the test point and use is not 0.
struct Entry {
    float tx, ty, sx, sy, lim;
    int use;
};

CXYTable Table(int mode, std::initializer_list<Entry> es) {
    CXYTable t;
    t.m_iMode = mode;
    for (auto& e : es) t.Add("r", e.tx, e.ty, e.sx, e.sy, e.lim, e.use);
    return t;
}

}  // namespace

// Result 1 does not imply that the point moved: a table with no enabled entry also gives 1 and the
// input back, while a missed limit or an unknown mode gives 0 and the input back. In the plain
// case 0.31 + (0.305 - 0.3) = 0.315. The weighted half-way case lies half of A's distance away on
// both axes and gets a quarter of the offset, 0.0025 instead of 0.01.
TEST(CxyCorrect, Cases) {
    struct Case {
        const char* what;
        CXYTable table;
        int type;
        float x, y;
        int result;
        float xo, yo;
    } cases[] = {
        {"empty table leaves the point", Table(0, {}), 0, 0.31f, 0.32f, 1, 0.31f, 0.32f},
        {"only disabled entries", Table(0, {{0.3f, 0.3f, 0.4f, 0.4f, 1, 0}}), 0, 0.31f, 0.32f, 1, 0.31f, 0.32f},
        {"offset", Table(0, {{0.3f, 0.3f, 0.305f, 0.3f, 0.02f, 1}}), 0, 0.31f, 0.31f, 1, 0.315f, 0.31f},
        {"nearest entry wins",
         Table(0, {{0.2f, 0.2f, 0.25f, 0.2f, 0.5f, 1}, {0.3f, 0.3f, 0.31f, 0.3f, 0.5f, 1}}), 0, 0.29f, 0.29f, 1,
         0.30f, 0.29f},
        {"tie goes to the earlier entry",
         Table(0, {{0.25f, 0.375f, 0.26f, 0.375f, 0.5f, 1}, {0.25f, 0.125f, 0.24f, 0.125f, 0.5f, 1}}), 0, 0.25f, 0.25f,
         1, 0.26f, 0.25f},
        {"nearer disabled entry skipped",
         Table(0, {{0.3f, 0.3f, 0.9f, 0.9f, 0.5f, 0}, {0.35f, 0.35f, 0.36f, 0.35f, 0.5f, 1}}), 0, 0.30f, 0.30f, 1,
         0.31f, 0.30f},
        {"outside the limit", Table(0, {{0.3f, 0.3f, 0.305f, 0.3f, 0.005f, 1}}), 0, 0.31f, 0.30f, 0, 0.31f, 0.30f},
        {"unknown mode", Table(2, {{0.3f, 0.3f, 0.305f, 0.3f, 0.5f, 1}}), 0, 0.31f, 0.30f, 0, 0.31f, 0.30f},
        // Weighted offset: full at the test point, none as far as A lies away per axis.
        {"weighted at the test point", Table(0, {{0.3f, 0.3f, 0.31f, 0.29f, 0.5f, 1}}), 1, 0.3f, 0.3f, 1, 0.31f,
         0.29f},
        {"weighted at A's distance", Table(0, {{0.3f, 0.3f, 0.31f, 0.29f, 0.5f, 1}}), 1, 0.1524f, 0.1926f, 1,
         0.1524f, 0.1926f},
        // A test point on A's coordinates: at the point itself the full offset (not 0/0).
        {"weighted, test point on A", Table(0, {{0.4476f, 0.4074f, 0.45f, 0.40f, 0.5f, 1}}), 1, 0.4476f, 0.4074f, 1,
         0.45f, 0.40f},
        {"weighted half way", Table(0, {{0.3f, 0.3f, 0.31f, 0.29f, 0.5f, 1}}), 1, 0.3738f, 0.3537f, 1, 0.3763f,
         0.3512f},
    };
    for (auto& c : cases) {
        // Start values no case expects, so a call that leaves the outputs unwritten fails even
        // where the result is 0.
        float xo = -1, yo = -1;
        EXPECT_EQ(c.table.Correct(c.x, c.y, &xo, &yo, c.type), c.result) << c.what;
        EXPECT_NEAR(xo, c.xo, 2e-5) << c.what;
        EXPECT_NEAR(yo, c.yo, 2e-5) << c.what;
    }
}

TEST(CxyCorrect, LimitIsInclusive) {
    // Values a float holds exactly, so |x - test x| equals the limit to the bit.
    CXYTable t = Table(0, {{0.25f, 0.25f, 0.375f, 0.25f, 0.125f, 1}});
    float xo, yo;
    // The distance is 0.375 - 0.25 = 0.125, exactly the limit, and the offset of 0.125 then gives
    // 0.5.
    EXPECT_EQ(t.Correct(0.375f, 0.25f, &xo, &yo, 0), 1);
    EXPECT_FLOAT_EQ(xo, 0.5f);
    EXPECT_EQ(t.Correct(0.375f + 1e-6f, 0.25f, &xo, &yo, 0), 0);
}

TEST(CxyCorrect, UvPrimeMode) {
    // Nearest chosen in x, y; limits and the offset in u', v'.
    CXYTable t = Table(1, {{0.3f, 0.3f, 0.31f, 0.31f, 0.01f, 1}});
    float u, v, tu, tv, su, sv;
    XyToUvPrime(0.305f, 0.302f, &u, &v);
    XyToUvPrime(0.3f, 0.3f, &tu, &tv);
    XyToUvPrime(0.31f, 0.31f, &su, &sv);
    float ex, ey;
    // The expected point takes the same route by hand: add the offset in u', v', then convert
    // back. Adding it in x, y would give 0.315, which the result only comes near.
    UvPrimeToXy(su - tu + u, sv - tv + v, &ex, &ey);
    float xo, yo;
    ASSERT_EQ(t.Correct(0.305f, 0.302f, &xo, &yo, 1), 1);  // the type does not apply
    EXPECT_FLOAT_EQ(xo, ex);
    EXPECT_FLOAT_EQ(yo, ey);
    EXPECT_NEAR(xo, 0.315, 0.002);
    // 0.004 in x moves u' by about 0.003: outside a u' limit of 0.0015.
    CXYTable t2 = Table(1, {{0.3f, 0.3f, 0.31f, 0.31f, 0.0015f, 1}});
    EXPECT_EQ(t2.Correct(0.304f, 0.3f, &xo, &yo, 0), 0);
    // Round trip of the conversions.
    float x, y;
    UvPrimeToXy(tu, tv, &x, &y);
    EXPECT_NEAR(x, 0.3, 1e-6);
    EXPECT_NEAR(y, 0.3, 1e-6);
}

TEST(CxyTable, EditOperations) {
    CXYTable t;
    EXPECT_EQ(t.m_iMode, 1);
    t.Add("a", 1, 2, 3, 4, 5, 1);
    t.Add("b", 6, 7, 8, 9, 10, 0);
    t.Add("c", 11, 12, 13, 14, 15, 1);
    // With three entries the valid indexes are 0 to 2, so both the count itself and -1 are
    // refused.
    EXPECT_EQ(t.Modify(3, "x", 0, 0, 0, 0, 0, 0), -1);
    EXPECT_EQ(t.Modify(-1, "x", 0, 0, 0, 0, 0, 0), -1);
    EXPECT_EQ(t.Modify(1, "B", 16, 17, 18, 19, 20, 1), 1);
    // Later entries move down: "B" goes from index 1 to 0, and index 2 is then past the end.
    // Delete reports success with 0, whereas Modify does so with 1.
    EXPECT_EQ(t.Delete(0), 0);
    EXPECT_EQ(t.Delete(2), -1);
    std::string n;
    float a, b, c, d, e;
    int u;
    ASSERT_EQ(t.GetEntry(0, &n, &a, &b, &c, &d, &e, &u), 0);
    EXPECT_EQ(n, "B");
    EXPECT_EQ(a, 16);
    EXPECT_EQ(e, 20);
    EXPECT_EQ(u, 1);
    EXPECT_EQ(t.GetEntry(2, &n, &a, &b, &c, &d, &e, &u), -1);
    t.RemoveAll();
    EXPECT_EQ(t.GetCount(), 0);
}

TEST(CxyFile, WritesTheLayoutByteByByte) {
    // German number formatting uses a decimal comma; the saved bytes must not depend on it. The
    // locale is process-wide, hence the reset at the end.
    setlocale(LC_ALL, "de_DE.UTF-8");
    TempDir dir;
    CXYTable t;
    t.m_iMode = 0;
    t.Add("LED 1", 0.31f, 0.32f, 0.315f, 0.325f, 0.004f, 1);
    t.Add("", 0.45f, 0.41f, 0.44f, 0.40f, 0.01f, 0);
    ASSERT_EQ(t.Save(dir.path + "CXY.dat"), 1);
    std::vector<uint8_t> want;
    PutStr(want, "CXY_B");
    PutI32(want, 2);
    PutStr(want, "LED 1");
    for (float f : {0.31f, 0.32f, 0.315f, 0.325f, 0.004f}) PutF(want, f);
    PutI32(want, 1);
    PutStr(want, "");
    for (float f : {0.45f, 0.41f, 0.44f, 0.40f, 0.01f}) PutF(want, f);
    PutI32(want, 0);
    // The mode comes last, after all entries; the zero before it is the second entry's use flag.
    PutI32(want, 0);
    EXPECT_EQ(ReadBytes(dir.path + "CXY.dat"), want);
    setlocale(LC_ALL, "C");
}

TEST(CxyFile, OldTagLoadsWithModeZeroAndIsSavedWithTheNewTag) {
    TempDir dir;
    std::vector<uint8_t> a;
    PutStr(a, "CXY_A");
    PutI32(a, 1);
    PutStr(a, "\xb1\xea\xd7\xbc");  // "标准" in GBK
    for (float f : {0.3f, 0.3f, 0.31f, 0.3f, 0.02f}) PutF(a, f);
    PutI32(a, 1);
    WriteBytes(dir.path + "a.dat", a);
    CXYTable t;
    ASSERT_EQ(t.Load(dir.path + "a.dat"), 1);
    EXPECT_EQ(t.m_iMode, 0);
    ASSERT_EQ(t.GetCount(), 1);
    EXPECT_EQ(t.m_strNames[0], "标准");
    ASSERT_EQ(t.Save(dir.path + "b.dat"), 1);
    std::vector<uint8_t> b = a;
    // Byte 0 is the length of the tag, so its last letter is byte 5. Apart from that letter and
    // the appended mode the file must be the same, which also shows the name going back to GBK.
    b[5] = 'B';
    PutI32(b, 0);
    EXPECT_EQ(ReadBytes(dir.path + "b.dat"), b);
}

TEST(CxyFile, DamagedFilesLeaveTheTable) {
    TempDir dir;
    std::vector<uint8_t> good;
    PutStr(good, "CXY_B");
    PutI32(good, 1);
    PutStr(good, "x");
    for (float f : {0.3f, 0.3f, 0.31f, 0.3f, 0.02f}) PutF(good, f);
    PutI32(good, 1);
    PutI32(good, 0);
    std::vector<uint8_t> wrongTag = good;
    wrongTag[4] = 'Z';
    // Cuts off the four bytes of the mode and two of the use flag, so the file ends inside the
    // entry; the next variant loses just the mode.
    std::vector<uint8_t> truncated(good.begin(), good.end() - 6);
    std::vector<uint8_t> noMode(good.begin(), good.end() - 4);
    std::vector<uint8_t> absurd = good;
    // The count follows the six tag bytes as a little-endian integer in bytes 6 to 9. This makes
    // it 268435455, far more than the file holds, and the variant below makes it -1.
    absurd[6] = 0xff, absurd[7] = 0xff, absurd[8] = 0xff, absurd[9] = 0x0f;
    std::vector<uint8_t> negative = good;
    negative[6] = 0xff, negative[7] = 0xff, negative[8] = 0xff, negative[9] = 0xff;
    struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {{"wrong tag", wrongTag}, {"truncated record", truncated}, {"missing mode", noMode},
                 {"absurd count", absurd}, {"negative count", negative}, {"empty", {}}, {"short tag", {5, 'C'}}};
    for (auto& c : cases) {
        CXYTable t;
        t.m_iMode = 1;
        // An entry and a mode of its own for each case, so a load that overwrites the table before
        // it notices the damage is caught.
        t.Add("keep", 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 1);
        WriteBytes(dir.path + "bad.dat", c.bytes);
        t.Load(dir.path + "bad.dat");
        EXPECT_EQ(t.GetCount(), 1) << c.what;
        EXPECT_EQ(t.m_strNames[0], "keep") << c.what;
        EXPECT_EQ(t.m_iMode, 1) << c.what;
    }
    CXYTable t;
    WriteBytes(dir.path + "good.dat", good);
    ASSERT_EQ(t.Load(dir.path + "good.dat"), 1);
    EXPECT_EQ(t.GetCount(), 1);
    EXPECT_EQ(t.Load(dir.path + "missing.dat"), 0);
    EXPECT_EQ(t.GetCount(), 1);
}

TEST(CxyExports, PathTypeAndCorrection) {
    TempDir dir;
    CXYTable t;
    t.m_iMode = 0;
    t.Add("x", 0.3f, 0.3f, 0.31f, 0.29f, 0.5f, 1);
    ASSERT_EQ(t.Save(dir.path + "CXY.dat"), 1);
    // Setting the path also loads the file into the shared table, which the following calls use.
    CXY_SetSavePathName(dir.path + "CXY.dat");
    EXPECT_EQ(TintShift_Table().GetCount(), 1);
    EXPECT_EQ(TintShift_SavePath(), dir.path + "CXY.dat");

    float xo, yo;
    // Type 0 from load: the plain offset.
    EXPECT_EQ(CXY_Correct(0.35f, 0.35f, &xo, &yo), 1);
    EXPECT_FLOAT_EQ(xo, 0.36f);
    EXPECT_EQ(CXY_SetCorrectType(7), 7);  // ignored
    EXPECT_EQ(CXY_Correct(0.35f, 0.35f, &xo, &yo), 1);
    EXPECT_FLOAT_EQ(xo, 0.36f);
    EXPECT_EQ(CXY_SetCorrectType(1), 1);
    EXPECT_EQ(CXY_Correct(0.35f, 0.35f, &xo, &yo), 1);
    // Away from the test point the weighted type applies less than the full 0.01, so x stays below
    // the plain result.
    EXPECT_LT(xo, 0.36f);
    // The type is kept between calls; later tests in the same process should find the plain offset
    // again.
    CXY_SetCorrectType(0);

    // A missing file leaves the loaded table.
    CXY_SetSavePathName(dir.path + "none.dat");
    EXPECT_EQ(TintShift_Table().GetCount(), 1);
}
