// The test document and its ".tvx" file: the written layout byte by byte, the
// older versions, and files that must be refused without touching the test
// that is loaded.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/archive.h"
#include "platform/profile.h"
#include "talvex/LMDoc.h"
#include "talvex/TalvexGlobals.h"
#include "testsupport/bytes.h"
#include "testsupport/fixture.h"

using namespace talvex;
using testsupport::PutF;
using testsupport::PutI32;
using testsupport::PutStr;

namespace {

const std::string kFixtures = std::string(ORVA_SOURCE_DIR) + "test/fixtures/talvex/";

struct LMDocTest : testsupport::ScratchTest {
    // A finished 3-point test with temperature and electrical series.
    static CLMDoc ThreePoints() {
        // The document holds the count, flags and texts, but the series live in global arrays. The
        // returned document is therefore complete only until another test is loaded or built over
        // them.
        CLMDoc doc;
        doc.m_nCount = 3;
        doc.m_nInterval = 5;
        doc.m_bTemperature = 1;
        doc.m_bElectrical = 1;
        doc.m_strModel = "灯泡型号";
        doc.m_strNumber = "411001";
        doc.m_strDate = "2024-06-11";
        doc.m_strTester = "Torvek";
        doc.m_strRemark = "";
        doc.m_strTemperature = "22.3";
        doc.m_strHumidity = "65";
        doc.m_Judge.m_fEndFlux = 1234.5f;
        doc.m_Judge.m_iTimeD = 30;
        const float flux[] = {100, 200.5f, 300.25f}, power[] = {10, 11, 12}, tmp[] = {25, 26, 27},
                    volt[] = {220, 221, 222}, amp[] = {0.5f, 0.25f, 0.125f};
        for (int i = 0; i < 3; ++i) {
            g_fFlux[i] = flux[i];
            g_fPower[i] = power[i];
            g_fTemperature[i] = tmp[i];
            g_fVoltage[i] = volt[i];
            g_fCurrent[i] = amp[i];
        }
        return doc;
    }
    // Writes the document together with the first m_nCount points of the global series, so it must
    // be called while the arrays still belong to doc.
    static std::vector<uint8_t> Bytes(const CLMDoc& doc) {
        platform::ArchiveWriter ar;
        doc.Serialize(ar);
        return ar.Data();
    }
    static bool Read(CLMDoc& doc, std::vector<uint8_t> bytes) {
        platform::ArchiveReader ar(std::move(bytes));
        return doc.Serialize(ar);
    }
};

// The layout of a version 2 file with count points, written out by hand.
std::vector<uint8_t> Golden() {
    // The header takes bytes 0 to 11, the flux 12 to 23, the power 24 to 35 and the temperature
    // flag 36 to 39. The judgement values are the last 28 bytes. Other tests patch and read the
    // data by these offsets.
    std::vector<uint8_t> b;
    PutI32(b, 2);  // version
    PutI32(b, 5);  // interval
    PutI32(b, 3);  // count
    for (float f : {100.0f, 200.5f, 300.25f}) PutF(b, f);
    for (float f : {10.0f, 11.0f, 12.0f}) PutF(b, f);
    PutI32(b, 1);
    for (float f : {25.0f, 26.0f, 27.0f}) PutF(b, f);
    PutI32(b, 1);
    for (float f : {220.0f, 0.5f, 221.0f, 0.25f, 222.0f, 0.125f}) PutF(b, f);  // interleaved per point
    // The leading 8 is the number of GBK bytes, two for each of the four characters, not the
    // number of characters.
    const uint8_t model[] = {8, 0xB5, 0xC6, 0xC5, 0xDD, 0xD0, 0xCD, 0xBA, 0xC5};  // "灯泡型号" in GBK
    b.insert(b.end(), std::begin(model), std::end(model));
    for (const char* s : {"411001", "2024-06-11", "Torvek", "", "22.3", "65"}) PutStr(b, s);
    // Rise percentage, manual flag, final flux, then window and tolerance for the flux and again
    // for the power. The start delay of 30 set in ThreePoints has no place here.
    PutI32(b, 80);
    PutI32(b, 0);
    PutF(b, 1234.5f);
    for (int v : {120, 1, 120, 1}) PutI32(b, v);
    return b;
}

}  // namespace

TEST_F(LMDocTest, ThreePointsSaveToTheLayoutAndReloadEqual) {
    const CLMDoc doc = ThreePoints();
    EXPECT_EQ(Bytes(doc), Golden());

    const std::string path = m_dir + "three.tvx";
    CLMDoc saved = doc;
    saved.SetModifiedFlag();
    ASSERT_TRUE(saved.OnSaveDocument(path));
    EXPECT_FALSE(saved.IsModified());
    EXPECT_EQ(testsupport::ReadBytes(path), Golden());

    // Cleared so that the comparison of bytes below can pass only if the load fills the arrays
    // again; Bytes would otherwise write the old values.
    for (int i = 0; i < 3; ++i) g_fFlux[i] = g_fPower[i] = g_fTemperature[i] = g_fVoltage[i] = g_fCurrent[i] = 0;
    CLMDoc loaded;
    ASSERT_TRUE(loaded.OnOpenDocument(path));
    EXPECT_EQ(loaded.GetPathName(), path);
    EXPECT_EQ(loaded.m_strModel, "灯泡型号");
    EXPECT_EQ(loaded.m_nCount, 3);
    EXPECT_EQ(loaded.m_nInterval, 5);
    EXPECT_EQ(loaded.m_Judge.m_fEndFlux, 1234.5f);
    EXPECT_EQ(loaded.m_Judge.m_iTimeD, 0);  // the start delay is not in the file
    loaded.m_Judge.m_iTimeD = 30;
    EXPECT_EQ(Bytes(loaded), Golden());
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(LMDocTest, EmptyTestWritesNoSeries) {
    CLMDoc doc = ThreePoints();
    // The flags stay 1 although no series follow, so the reader must go by the count as well as by
    // the flags.
    doc.m_nCount = 0;
    const auto bytes = Bytes(doc);
    // version, interval, count, the two flags, the texts, the judgement values.
    EXPECT_EQ(bytes.size(), 5 * 4 + (1 + 8) + 7 + 11 + 7 + 1 + 5 + 3 + 7 * 4);
    CLMDoc loaded;
    ASSERT_TRUE(Read(loaded, bytes));
    EXPECT_EQ(loaded.m_nCount, 0);
    EXPECT_EQ(loaded.m_bTemperature, 1);
}

TEST_F(LMDocTest, OlderVersionsLoadWithTheirFlagsAndSaveAsVersion2) {
    CLMDoc v0;
    // The file has no start delay, so loading must leave the one already in the document: 12 is
    // expected below.
    v0.m_Judge.m_iTimeD = 12;
    ASSERT_TRUE(v0.OnOpenDocument(kFixtures + "v0.tvx"));
    EXPECT_EQ(v0.m_bTemperature, 0);
    EXPECT_EQ(v0.m_bElectrical, 0);
    EXPECT_EQ(v0.m_nInterval, 5);
    EXPECT_EQ(v0.m_nCount, 3);
    EXPECT_EQ(g_fFlux[2], 30.0f);
    EXPECT_EQ(g_fPower[0], 1.5f);
    EXPECT_EQ(v0.m_strModel, "旧型号");
    EXPECT_EQ(v0.m_strHumidity, "60");
    JudgeBasis expect;
    expect.m_iUpTimePer = 75;
    expect.m_fEndFlux = 800.0f;
    expect.m_iFluxTime = 60;
    expect.m_iFluxPer = 2;
    expect.m_iPowerTime = 90;
    expect.m_iPowerPer = 3;
    expect.m_iTimeD = 12;
    EXPECT_EQ(v0.m_Judge, expect);
    // Saved again: version 2, both flags 0, no further series.
    const auto bytes = Bytes(v0);
    int32_t version, tflag, eflag;
    // The header is 12 bytes, and 3 points of flux and power take 3 * 2 * 4 = 24, which puts the
    // temperature flag at 36. As it is 0, no series follows and the electrical flag comes at 40.
    std::memcpy(&version, bytes.data(), 4);
    std::memcpy(&tflag, bytes.data() + 12 + 24, 4);
    std::memcpy(&eflag, bytes.data() + 12 + 24 + 4, 4);
    EXPECT_EQ(version, 2);
    EXPECT_EQ(tflag, 0);
    EXPECT_EQ(eflag, 0);

    // From the next load on the global arrays belong to v1: v0 still has its count of 3, but its
    // first two points are overwritten.
    CLMDoc v1;
    ASSERT_TRUE(v1.OnOpenDocument(kFixtures + "v1.tvx"));
    EXPECT_EQ(v1.m_bTemperature, 1);
    EXPECT_EQ(v1.m_bElectrical, 0);
    EXPECT_EQ(v1.m_nCount, 2);
    EXPECT_EQ(g_fTemperature[1], 26.5f);
    EXPECT_EQ(g_fFlux[1], 12.0f);
    EXPECT_EQ(v1.m_strModel, "V1");
}

TEST_F(LMDocTest, LongTextsTakeTheWiderSizes) {
    CLMDoc doc;
    // 255 is the first length that does not fit the short form, since a size byte of 0xFF is the
    // mark for a 16-bit size. The text then starts at 24 + 3 = 27.
    doc.m_strRemark = std::string(255, 'r');
    const auto bytes = Bytes(doc);
    // version, interval, count 0, two flags, model, number, date, tester (all empty): offset 24.
    ASSERT_GT(bytes.size(), 24u + 3 + 255);
    EXPECT_EQ(bytes[24], 0xFF);
    EXPECT_EQ(bytes[25], 0xFF);  // 255 as 16 bits
    EXPECT_EQ(bytes[26], 0x00);
    EXPECT_EQ(bytes[27], 'r');
    CLMDoc loaded;
    ASSERT_TRUE(Read(loaded, bytes));
    EXPECT_EQ(loaded.m_strRemark, doc.m_strRemark);
}

TEST_F(LMDocTest, MalformedFilesAreRefusedAndTheLoadedTestStays) {
    const std::vector<uint8_t> good = Golden();
    // The texts vary in length, so the judgement values are reached from the end: rise percentage
    // at end - 28, manual flag at end - 24, final flux at end - 20, flux window and tolerance at
    // end - 16 and end - 12, those of the power at end - 8 and end - 4.
    const size_t end = good.size();
    auto patch = [&](size_t at, int32_t v) {
        auto b = good;
        std::memcpy(b.data() + at, &v, 4);
        return b;
    };
    // A separate helper, because patch would convert the value to an integer: -1.0 would be stored
    // with the bits of the integer -1, not those of a float.
    auto patchF = [&](size_t at, float v) {
        auto b = good;
        std::memcpy(b.data() + at, &v, 4);
        return b;
    };
    auto cut = [&](size_t n) { return std::vector<uint8_t>(good.begin(), good.begin() + long(n)); };
    // A text whose size runs past the end of the data.
    std::vector<uint8_t> longText;
    for (int v : {2, 1, 0, 0, 0}) PutI32(longText, v);
    longText.push_back(200);
    longText.insert(longText.end(), 10, 'x');
    std::vector<uint8_t> hugeText = longText;
    // Keeps the five integers and drops the text. Then 0xFF leads to a 16-bit size, and its 0xFFFF
    // leads to a 32-bit one, stored low byte first: 0x7FFFFFF0, close to the largest signed value.
    hugeText.resize(20);
    for (uint8_t b : {0xFF, 0xFF, 0xFF, 0xF0, 0xFF, 0xFF, 0x7F}) hugeText.push_back(b);
    // A count that is in range but more than the data holds.
    std::vector<uint8_t> shortSeries;
    // The flux alone would need 360000 * 4 = 1,440,000 bytes, and only 4000 follow.
    for (int v : {2, 1, 360000}) PutI32(shortSeries, v);
    shortSeries.resize(shortSeries.size() + 4000);

    // The cuts fall in different parts: 6 bytes end inside the interval, 30 inside the power
    // series, end - 40 inside the tester's name, and end - 1 leaves the last tolerance a byte
    // short.
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty file", {}},
        {"version 3", patch(0, 3)},
        {"version -1", patch(0, -1)},
        {"count -1", patch(8, -1)},
        {"count 360001", patch(8, 360001)},
        {"count beyond the data", shortSeries},
        {"interval 0 with points", patch(4, 0)},
        {"interval -5 with points", patch(4, -5)},
        {"rise percentage 9", patch(end - 28, 9)},
        {"rise percentage 96", patch(end - 28, 96)},
        {"manual 2", patch(end - 24, 2)},
        {"final flux -1", patchF(end - 20, -1.0f)},
        {"final flux 100001", patchF(end - 20, 100001.0f)},
        {"final flux NaN", patchF(end - 20, NAN)},
        {"flux window 9", patch(end - 16, 9)},
        {"flux window 3601", patch(end - 16, 3601)},
        {"flux tolerance 0", patch(end - 12, 0)},
        {"power window 3601", patch(end - 8, 3601)},
        {"power tolerance 100", patch(end - 4, 100)},
        {"text longer than the file", longText},
        {"32-bit text size longer than the file", hugeText},
        {"cut in the header", cut(6)},
        {"cut in the series", cut(30)},
        {"cut in the texts", cut(end - 40)},
        {"cut in the judgement values", cut(end - 1)},
    };

    const std::string goodPath = m_dir + "good.tvx";
    testsupport::WriteBytes(goodPath, good);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CLMDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(goodPath));
        const std::string bad = m_dir + "bad.tvx";
        testsupport::WriteBytes(bad, c.bytes);
        m_messages.clear();
        EXPECT_FALSE(doc.OnOpenDocument(bad));
        ASSERT_EQ(m_messages.size(), 1u);
        EXPECT_NE(m_messages[0].find(bad), std::string::npos);
        // The loaded test is untouched: document, judgement and series.
        EXPECT_EQ(doc.GetPathName(), goodPath);
        // Bytes reads the global arrays, so a load that had begun to fill them before refusing the
        // file would show here.
        EXPECT_EQ(Bytes(doc), good);
    }
    // Interval 0 without points is a sound empty test.
    std::vector<uint8_t> emptyTest;
    for (int v : {2, 0, 0, 0, 0}) PutI32(emptyTest, v);
    for (int i = 0; i < 7; ++i) PutStr(emptyTest, "");
    for (int v : {80, 0, 0, 120, 1, 120, 1}) PutI32(emptyTest, v);
    CLMDoc doc;
    EXPECT_TRUE(Read(doc, emptyTest));
}

TEST_F(LMDocTest, FailedSaveOrOpenIsTold) {
    // A folder in place of the file: the rename fails, the folder stays, no
    // temporary file is left beside it.
    const std::string path = m_dir + "keep.tvx";
    ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
    testsupport::WriteBytes(path + "/inside", {1});
    CLMDoc doc = ThreePoints();
    doc.SetModifiedFlag();
    EXPECT_FALSE(doc.OnSaveDocument(path));
    // A failed save must not clear the mark, as the changes are still unsaved.
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(testsupport::ReadBytes(path + "/inside"), (std::vector<uint8_t>{1}));
    EXPECT_FALSE(doc.OnSaveDocument(m_dir + "no/such/folder.tvx"));
    EXPECT_EQ(m_messages.size(), 2u);
    m_messages.clear();
    EXPECT_FALSE(doc.OnOpenDocument(m_dir + "missing.tvx"));
    EXPECT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(doc.GetPathName(), "");
}

TEST_F(LMDocTest, TestInfoIsRememberedWithoutTheDate) {
    platform::Profile profile(m_dir + "Talvex.ini");
    CLMDoc doc;
    doc.ReadTestInfo(profile);
    EXPECT_EQ(doc.m_strModel, "Z-1000");
    EXPECT_EQ(doc.m_strNumber, "411001");
    EXPECT_EQ(doc.m_strTester, "Torvek");
    EXPECT_EQ(doc.m_strRemark, "");
    EXPECT_EQ(doc.m_strTemperature, "22.3");
    EXPECT_EQ(doc.m_strHumidity, "65");
    doc.m_strModel = "型号-2";
    // Set so that the checks below would find a date if WriteTestInfo stored one.
    doc.m_strDate = "2024-01-01";
    doc.WriteTestInfo(profile);
    platform::Profile again(m_dir + "Talvex.ini");
    CLMDoc next;
    next.ReadTestInfo(again);
    EXPECT_EQ(next.m_strModel, "型号-2");
    EXPECT_EQ(next.m_strDate, "");
    EXPECT_FALSE(again.HasKey("Test Info", "Date"));
}

TEST_F(LMDocTest, NewDocumentKeepsTextsAndInterval) {
    CLMDoc doc = ThreePoints();
    // The flag goes to 0 first, so the 1 expected below can only come from OnNewDocument.
    doc.m_bElectrical = 0;
    doc.SetModifiedFlag();
    doc.OnNewDocument();
    EXPECT_EQ(doc.m_nCount, 0);
    EXPECT_EQ(doc.m_bElectrical, 1);
    EXPECT_EQ(doc.m_bTemperature, 1);
    EXPECT_EQ(doc.m_nInterval, 5);
    EXPECT_EQ(doc.m_strModel, "灯泡型号");
    EXPECT_FALSE(doc.IsModified());
}
