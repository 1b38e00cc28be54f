/*
 * Checks how results are graded into level codes and how level tables are loaded and saved.
 * GetChannelValue decides from the validity flags and the list type whether a result has a value
 * for a channel; GetLevelCode turns that value into one character per limit of the table. Load
 * replaces the limits only when the whole file is good. Two globals are shared state here:
 * g_bEnglish picks titles and messages, and g_strLevel holds the table path, which a failed Load
 * may change.
 */
#include "LevelTable.h"

#include "GradingGlobals.h"
#include "SpecData.h"
#include "grading_test_util.h"

#include <platform/appdir.h>

namespace {

// A result with every value present and distinct.
CSpecData FullResult() {
    CSpecData d;
    d.m_bElecValid = 1;
    d.m_bPhValid = 1;
    d.m_bSpecValid = 1;
    d.m_bColorValid = 1;
    d.m_fU = 220.0f;
    d.m_fI = 0.5f;
    d.m_fP = 10.0f;
    d.m_fPh = 800.0f;
    // Differs from m_fPh so that a test can tell which flux was used: channel 20 expects 90, which
    // is this 900 over the 10 of m_fP, not 80.
    d.m_fPhSpec = 900.0f;
    d.m_fRad = 2.5f;
    d.m_fx = 0.31f;
    d.m_fy = 0.32f;
    d.m_fu = 0.2f;
    d.m_fv = 0.47f;
    d.m_fCCT = 6500.0f;
    d.m_fDomWL = 480.0f;
    d.m_fPeakWL = 450.0f;
    d.m_fPur = 5.0f;
    d.m_fRa = 82.0f;
    d.m_fdC = 0.003f;
    return d;
}

// Fills the fixed bin arrays without a range check. Keep to ten bins at most; a file with eleven
// is refused on load.
CLevelLimit Limit(int channel, std::vector<std::pair<float, float>> bins) {
    CLevelLimit l;
    l.m_iChannel = channel;
    l.m_nCount = static_cast<int>(bins.size());
    for (size_t j = 0; j < bins.size(); ++j) {
        l.m_fLower[j] = bins[j].first;
        l.m_fUpper[j] = bins[j].second;
    }
    return l;
}

}  // namespace

TEST(GradingChannels, TitlesFollowTheInterfaceLanguage) {
    g_bEnglish = 1;
    EXPECT_EQ(GetChannelTitle(5), "Flux(lm)");
    EXPECT_EQ(GetChannelTitle(16), "Ld(nm)");
    // Channels run from 0 to 23; a number on either side gives an empty title, not an error.
    EXPECT_EQ(GetChannelTitle(-1), "");
    EXPECT_EQ(GetChannelTitle(24), "");
    g_bEnglish = 0;
    EXPECT_EQ(GetChannelTitle(5), "Φ(lm)");
    EXPECT_EQ(GetChannelTitle(8), "Φe(W)");
    std::vector<std::string> titles;
    // The leftover 99 shows that the list is replaced, not appended to: 24 entries must remain,
    // not 25.
    std::vector<int> channels{99};
    GetChannelNameList(titles, channels);
    ASSERT_EQ(titles.size(), 24u);
    ASSERT_EQ(channels.size(), 24u);
    EXPECT_EQ(titles[8], "Φe(mW)");  // the level editor's picker names it in mW
    EXPECT_EQ(channels[23], 23);
    g_bEnglish = 1;
    GetChannelNameList(titles, channels);
    EXPECT_EQ(titles[8], "Fe(mW)");
}

TEST(GradingChannels, ValueExistsOnlyUnderItsConditions) {
    struct Case {
        // The list type decides which channel may show a measurement. The same 800 is found under
        // channel 5 in list 0, 6 in list 1, 7 in list 2 and 22 in list 6, and a channel asked for
        // in the wrong list has no value.
        int channel, listType;
        // Changes a fresh full result before the lookup, so each row switches off or zeroes one
        // thing and no row affects the next.
        void (*tweak)(CSpecData&);
        int has;
        float value;
    };
    auto none = [](CSpecData&) {};
    // Channel 8 reports m_fRad times 1000, 2.5 becoming 2500, while channels 9, 10 and 23 return
    // the 2.5 as it is.
    const Case cases[] = {
        {0, 0, none, 1, 220.0f},
        {2, 0, [](CSpecData& d) { d.m_bElecValid = 0; }, 0, 0},
        {3, 0, none, 0, 0},
        {4, 0, none, 0, 0},
        {5, 0, none, 1, 800.0f},
        {5, 1, none, 0, 0},
        {5, 0, [](CSpecData& d) { d.m_bColorValid = 0; }, 0, 0},
        {6, 1, none, 1, 800.0f},
        {7, 2, none, 1, 800.0f},
        {8, 0, [](CSpecData& d) { d.m_bPhValid = 0; }, 1, 2500.0f},  // spectrum alone suffices for flux lists
        {8, 3, none, 1, 2500.0f},
        {8, 6, none, 0, 0},
        {9, 4, none, 1, 2.5f},
        {10, 5, none, 1, 2.5f},
        {11, 0, [](CSpecData& d) { d.m_bSpecValid = 0; }, 0, 0},
        {15, 0, none, 1, 6500.0f},
        {17, 0, [](CSpecData& d) { d.m_bColorValid = 0; }, 1, 450.0f},
        {18, 0, [](CSpecData& d) { d.m_bColorValid = 0; }, 1, 5.0f},
        {20, 0, none, 1, 90.0f},
        {20, 0, [](CSpecData& d) { d.m_fP = 0; }, 1, 0.0f},  // no power: efficiency 0, still a value
        {21, 0, none, 1, 0.003f},
        {22, 6, none, 1, 800.0f},
        {23, 6, none, 1, 2.5f},
        {23, 0, none, 0, 0},
        {24, 0, none, 0, 0},
        {-1, 0, none, 0, 0},
    };
    for (const Case& c : cases) {
        CSpecData d = FullResult();
        c.tweak(d);
        // A value no channel yields, used to detect a write to the output when the lookup returns
        // 0.
        float v = -12345.0f;
        EXPECT_EQ(GetChannelValue(c.channel, d, c.listType, v), c.has) << "channel " << c.channel;
        if (c.has)
            EXPECT_FLOAT_EQ(v, c.value) << "channel " << c.channel;
        else
            EXPECT_EQ(v, -12345.0f) << "channel " << c.channel << " must leave the value untouched";
    }
}

TEST(LevelTable, CodeTakesTheFirstBinWithLowerInclusiveUpperExclusive) {
    CLevelTable t;
    // The code digit is the index of the bin. The last two bins both start at 6500, so 6500 gives
    // "2" by order, while 7000 is excluded from the third bin and falls to the fourth, "3". Class
    // sets differ: there the upper bound still belongs to the class.
    t.m_arLimit.push_back(Limit(15, {{5000, 6000}, {6000, 6500}, {6500, 7000}, {6500, 9000}}));
    CSpecData d = FullResult();
    struct Case {
        float cct;
        const char* code;
    } cases[] = {{5000, "0"}, {5999.9f, "0"}, {6000, "1"}, {6500, "2"}, {6999, "2"}, {7000, "3"}, {9000, "*"}, {4999, "*"}};
    for (const auto& c : cases) {
        d.m_fCCT = c.cct;
        EXPECT_EQ(t.GetLevelCode(d, 0), c.code) << c.cct;
    }
    // A channel without value gives '*', the others still their digit.
    CLevelTable two;
    // Channel 3 has no value in a full result, so even a wide bin gives '*'. The 82 of channel 19
    // lies in its second bin and gives 1.
    two.m_arLimit.push_back(Limit(3, {{0, 1000}}));
    two.m_arLimit.push_back(Limit(19, {{0, 80}, {80, 90}}));
    EXPECT_EQ(two.GetLevelCode(FullResult(), 0), "*1");
    // One character per limit, so a table without limits gives an empty code.
    EXPECT_EQ(CLevelTable().GetLevelCode(FullResult(), 0), "");
}

TEST(LevelTable, HandBuiltFileLoadsAndSavesBackByteForByte) {
    ScratchDir dir;
    // Table tag and limit count, then for the limit its tag, channel, bin count and the bounds as
    // alternating lower and upper values. Only bins in use are stored.
    const std::string file = Bytes()
                                 .str("LEVEL A")
                                 .i32(1)
                                 .str("LIMIT A")
                                 .i32(15)
                                 .i32(2)
                                 .f32(2700.0f)
                                 .f32(3000.0f)
                                 .f32(3000.0f)
                                 .f32(3500.5f)
                                 .b;
    WriteFileBytes(dir / "one.sta", file);
    CLevelTable t;
    ASSERT_EQ(t.Load(dir / "one.sta"), 1);
    ASSERT_EQ(t.m_arLimit.size(), 1u);
    const CLevelLimit& l = t.m_arLimit[0];
    EXPECT_EQ(l.m_iChannel, 15);
    EXPECT_EQ(l.m_nCount, 2);
    EXPECT_EQ(l.m_fLower[1], 3000.0f);
    EXPECT_EQ(l.m_fUpper[1], 3500.5f);
    // Slots 2 to 9 are not in the file and must read as zero.
    for (int j = 2; j < 10; ++j) EXPECT_EQ(l.m_fLower[j] + l.m_fUpper[j], 0.0f);
    ASSERT_EQ(t.Save(dir / "back.sta"), 1);
    EXPECT_EQ(ReadFileBytes(dir / "back.sta"), file);
}

TEST(LevelTable, RefusesWhatDoesNotFitAndKeepsItsLimits) {
    ScratchDir dir;
    // One valid limit record, from which several of the damaged files are built.
    const std::string limit = Bytes().str("LIMIT A").i32(5).i32(1).f32(0).f32(1).b;
    struct Case {
        const char* name;
        std::string bytes;
        // Only a wrong table tag is reported; the other damage is refused silently.
        // CNewLEDClass::Load does the opposite, staying silent on its wrong set tag.
        bool message;
    } cases[] = {
        {"wrong table tag", Bytes().str("LEVEL B").i32(1).raw(limit).b, true},
        {"wrong limit tag", Bytes().str("LEVEL A").i32(1).str("LIMIT B").i32(5).i32(1).f32(0).f32(1).b, false},
        {"eleven bins", Bytes().str("LEVEL A").i32(1).str("LIMIT A").i32(5).i32(11).raw(std::string(88, '\0')).b, false},
        {"negative bins", Bytes().str("LEVEL A").i32(1).str("LIMIT A").i32(5).i32(-1).b, false},
        {"absurd limit count", Bytes().str("LEVEL A").i32(0x7FFFFFFF).raw(limit).b, false},
        {"truncated", Bytes().str("LEVEL A").i32(2).raw(limit).raw(limit.substr(0, 10)).b, false},
        {"empty", "", false},
        {"huge tag length", std::string("\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 7), false},
    };
    for (const auto& c : cases) {
        CLevelTable t;
        t.AppendLimit(19);
        // A damaged file leaves the path alone, unlike a missing one.
        g_strLevel = "kept";
        MessageRecorder rec;
        WriteFileBytes(dir / "bad.sta", c.bytes);
        EXPECT_EQ(t.Load(dir / "bad.sta"), 0) << c.name;
        ASSERT_EQ(t.m_arLimit.size(), 1u) << c.name;
        EXPECT_EQ(t.m_arLimit[0].m_iChannel, 19) << c.name;
        EXPECT_EQ(g_strLevel, "kept") << c.name;
        EXPECT_EQ(rec.texts.size(), c.message ? 1u : 0u) << c.name;
    }
    g_bEnglish = 1;
    MessageRecorder rec;
    WriteFileBytes(dir / "bad.sta", cases[0].bytes);
    CLevelTable t;
    t.Load(dir / "bad.sta");
    ASSERT_EQ(rec.texts.size(), 1u);
    // The message quotes the tag that was found in the file.
    EXPECT_EQ(rec.texts[0], "Can not open file!\nLEVEL B");
}

TEST(LevelTable, MissingFilePointsThePathAtTheDefault) {
    // The default path is built from the program directory, so it is fixed here to make the
    // expected text known.
    platform::SetProgramDir("/opt/orva/");
    CLevelTable t;
    t.AppendLimit(1);
    EXPECT_EQ(t.Load("/nonexistent/x.sta"), 0);
    // The path moves to the default, but the default table is not loaded in its place: the limits
    // stay as they were.
    EXPECT_EQ(t.m_arLimit.size(), 1u);
    EXPECT_EQ(g_strLevel, "/opt/orva/Class\\LED_LEVEL_1.sta");
    // With a single limit, index 1 is already out of range and nothing is removed.
    EXPECT_EQ(t.RemoveLimit(1), 0);
    EXPECT_EQ(t.RemoveLimit(0), 1);
    EXPECT_TRUE(t.m_arLimit.empty());
}
