/*
 * Checks how a class set sorts a result into a named class, and how the set is loaded, saved,
 * exported and edited. The bounds at index i of a class belong to the channel at index i of the
 * set. Classify goes through the classes in order, returns a name, sets the colour and leaves the
 * failing channels in the globals g_failChannels and g_nFailChannels, which the next call
 * overwrites. A test must therefore read the fail list right after the call it checks.
 */
#include "NewLEDClass.h"

#include "GradingGlobals.h"
#include "SpecData.h"
#include "grading_test_util.h"

#include <platform/archive.h>

namespace {

// Sets the three validity flags along with the values, because a channel whose flag is off counts
// as having no value.
CSpecData Result(float flux, float x, float cct) {
    CSpecData d;
    d.m_bPhValid = d.m_bSpecValid = d.m_bColorValid = 1;
    d.m_fPh = flux;
    d.m_fx = x;
    d.m_fCCT = cct;
    return d;
}

// Each pair is one channel's lower and upper bound, in the order of the set's channels. The
// default blue equals the colour given to loaded records that carry none.
CNewLED Class(const std::string& name, std::vector<std::pair<float, float>> pairs, uint32_t colour = OrvaRGB(0, 0, 255)) {
    CNewLED c;
    c.m_strName = name;
    for (auto& p : pairs) {
        c.m_arLower.push_back(p.first);
        c.m_arUpper.push_back(p.second);
    }
    c.m_crColor = colour;
    return c;
}

// Only the first g_nFailChannels entries belong to the latest Classify call.
std::vector<int> FailList() { return std::vector<int>(g_failChannels, g_failChannels + g_nFailChannels); }

// The colour Classify reports whenever no class is assigned: for "OUT", "---" and a set without
// channels.
const uint32_t kGrey = OrvaRGB(192, 192, 192);

}  // namespace

TEST(ClassSet, ClassifyWithInclusiveBoundsInSetOrder) {
    CNewLEDClass set;
    // Channel 5 reads the flux and 11 the x coordinate. The ranges of A and B overlap, so a result
    // that fits both shows that the first class in the set wins.
    set.m_arChannel = {5, 11};
    set.m_arClass.push_back(Class("A", {{100, 200}, {0.30f, 0.32f}}, OrvaRGB(255, 0, 0)));
    set.m_arClass.push_back(Class("B", {{100, 300}, {0.30f, 0.35f}}, OrvaRGB(0, 255, 0)));
    uint32_t colour = 0;
    EXPECT_EQ(set.Classify(Result(100, 0.30f, 0), 0, colour), "A");  // both lower bounds
    EXPECT_EQ(colour, OrvaRGB(255, 0, 0));
    EXPECT_EQ(set.Classify(Result(200, 0.32f, 0), 0, colour), "A");  // both upper bounds
    EXPECT_TRUE(FailList().empty());
    EXPECT_EQ(set.Classify(Result(250, 0.31f, 0), 0, colour), "B");  // A fails on flux, B holds it
    EXPECT_EQ(colour, OrvaRGB(0, 255, 0));
    // The flux failure in A is gone from the list once B accepts the result.
    EXPECT_TRUE(FailList().empty());

    // The fail list keeps the channels of the last class tried.
    EXPECT_EQ(set.Classify(Result(150, 0.40f, 0), 0, colour), "OUT");
    EXPECT_EQ(colour, kGrey);
    // Flux 150 fits both classes, and x 0.40 is above both upper bounds.
    EXPECT_EQ(FailList(), std::vector<int>{11});
    // Flux 350 now also exceeds B's limit of 300, so both channels are listed, in channel order.
    EXPECT_EQ(set.Classify(Result(350, 0.40f, 0), 0, colour), "OUT");
    EXPECT_EQ(FailList(), (std::vector<int>{5, 11}));

    // A channel without value: "---" with the marks of that class.
    CSpecData noFlux = Result(500, 0.40f, 0);
    noFlux.m_bPhValid = 0;
    EXPECT_EQ(set.Classify(noFlux, 0, colour), "---");
    EXPECT_EQ(colour, kGrey);
    // The missing flux itself is not listed; only x, which was measured and is out of range, is.
    EXPECT_EQ(FailList(), std::vector<int>{11});
}

TEST(ClassSet, EmptySetsAndClassesWithoutPairs) {
    uint32_t colour = 0;
    CNewLEDClass none;
    none.m_arClass.push_back(Class("A", {}));
    // Without channels the answer is an empty name, even though a class without bounds exists that
    // nothing could fail.
    EXPECT_EQ(none.Classify(Result(1, 0, 0), 0, colour), "");
    EXPECT_EQ(colour, kGrey);

    CNewLEDClass noClasses;
    noClasses.m_arChannel = {5};
    // With channels but no classes the result is "OUT", and the fail list is empty because nothing
    // was compared.
    EXPECT_EQ(noClasses.Classify(Result(1, 0, 0), 0, colour), "OUT");
    EXPECT_TRUE(FailList().empty());

    CNewLEDClass open;
    open.m_arChannel = {3};  // a channel that never has a value
    // The class below has no pair for this channel, so the missing value is never looked at and
    // the class accepts everything.
    open.m_arClass.push_back(Class("ANY", {}, OrvaRGB(1, 2, 3)));
    EXPECT_EQ(open.Classify(Result(1, 0, 0), 0, colour), "ANY");
    EXPECT_EQ(colour, OrvaRGB(1, 2, 3));
}

TEST(ClassSet, FailListAndPairsStayWithinTheirRoom) {
    CNewLEDClass set;
    // Flux 50 is outside 0 to 1 on each of the 150 channels, more failures than the global array
    // holds; the count must stop at kMaxFailChannels.
    set.m_arChannel.assign(150, 5);
    set.m_arClass.push_back(Class("A", std::vector<std::pair<float, float>>(150, {0.0f, 1.0f})));
    uint32_t colour = 0;
    EXPECT_EQ(set.Classify(Result(50, 0, 0), 0, colour), "OUT");
    EXPECT_EQ(g_nFailChannels, kMaxFailChannels);

    // A class with more pairs than the set has channels checks only the pairs
    // that have a channel.
    CNewLEDClass lopsided;
    lopsided.m_arChannel = {5};
    // 50 fits the first pair but neither of the others, so "A" proves that the surplus pairs are
    // skipped.
    lopsided.m_arClass.push_back(Class("A", {{0, 100}, {5, 6}, {7, 8}}));
    EXPECT_EQ(lopsided.Classify(Result(50, 0, 0), 0, colour), "A");
}

TEST(ClassSet, OlderClassRecordLoadsWithDefaultColourAndSavesInTheNewestTag) {
    ScratchDir dir;
    // Set header: tag, channel count, the channels 5 and 15, then the class count.
    const std::string head = Bytes().str("CNewLEDClass_A").i32(2).i32(5).i32(15).i32(1).b;
    // Pair count, then lower and upper bound alternating, not all lower bounds first.
    const std::string pairs = Bytes().i32(2).f32(100).f32(200).f32(2700).f32(3200).b;
    WriteFileBytes(dir / "a.NCL", head + Bytes().str("NewLED_A").str("WW").b + pairs);
    CNewLEDClass set;
    ASSERT_EQ(set.Load(dir / "a.NCL"), 1);
    EXPECT_EQ(set.m_arChannel, (std::vector<int>{5, 15}));
    ASSERT_EQ(set.GetClassCount(), 1);
    EXPECT_EQ(set.m_arClass[0].m_strName, "WW");
    EXPECT_EQ(set.m_arClass[0].m_arUpper, (std::vector<float>{200, 3200}));
    EXPECT_EQ(set.m_arClass[0].m_crColor, OrvaRGB(0, 0, 255));
    ASSERT_EQ(set.Save(dir / "b.NCL"), 1);
    // Saving upgrades only the class record: its tag becomes NewLED_B and the colour follows the
    // pairs. The set tag stays the same. Blue is stored as 0xFF0000 because red occupies the
    // lowest byte.
    EXPECT_EQ(ReadFileBytes(dir / "b.NCL"), head + Bytes().str("NewLED_B").str("WW").b + pairs + Bytes().i32(0xFF0000).b);
}

TEST(ClassSet, RefusesWhatDoesNotFitAndKeepsItsClasses) {
    ScratchDir dir;
    // A complete, valid class record, so that a case built on it fails only for the one thing its
    // name says.
    const std::string cls = Bytes().str("NewLED_B").str("X").i32(1).f32(0).f32(1).i32(7).b;
    struct Case {
        const char* name;
        std::string bytes;
        // Number of messages expected: a wrong set tag is refused silently, while damage found
        // after it is reported once.
        size_t messages;
    } cases[] = {
        {"wrong set tag", Bytes().str("CNewLEDClass_B").i32(1).i32(5).i32(1).raw(cls).b, 0},
        {"wrong class tag", Bytes().str("CNewLEDClass_A").i32(1).i32(5).i32(1).str("NewLED_C").b, 1},
        {"absurd channel count", Bytes().str("CNewLEDClass_A").i32(0x40000000).i32(5).b, 1},
        {"absurd class count", Bytes().str("CNewLEDClass_A").i32(1).i32(5).i32(0x7FFFFFFF).raw(cls).b, 1},
        {"absurd pair count", Bytes().str("CNewLEDClass_A").i32(1).i32(5).i32(1).str("NewLED_B").str("X").i32(-5).b, 1},
        {"truncated colour", Bytes().str("CNewLEDClass_A").i32(1).i32(5).i32(1).raw(cls.substr(0, cls.size() - 2)).b, 1},
        {"name length 2^32-1",
         Bytes().str("CNewLEDClass_A").i32(1).i32(5).i32(1).str("NewLED_B").raw(std::string("\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 7)).b, 1},
    };
    for (const auto& c : cases) {
        CNewLEDClass set;
        // Contents unlike those in the files, so a load that stores its channels or classes before
        // the whole file has been read would show.
        set.m_arChannel = {19};
        set.m_arClass.push_back(Class("KEEP", {{80, 100}}));
        MessageRecorder rec;
        WriteFileBytes(dir / "bad.NCL", c.bytes);
        EXPECT_EQ(set.Load(dir / "bad.NCL"), 0) << c.name;
        EXPECT_EQ(set.m_arChannel, std::vector<int>{19}) << c.name;
        ASSERT_EQ(set.GetClassCount(), 1) << c.name;
        EXPECT_EQ(set.m_arClass[0].m_strName, "KEEP") << c.name;
        EXPECT_EQ(rec.texts.size(), c.messages) << c.name;
    }
    g_bEnglish = 1;
    MessageRecorder rec;
    CNewLEDClass set;
    EXPECT_EQ(set.Load(dir / "missing.NCL"), 0);
    ASSERT_EQ(rec.texts.size(), 1u);
    EXPECT_EQ(rec.texts[0], "Can not open!\n\n" + (dir / "missing.NCL"));
}

TEST(ClassSet, CsvExportQuotesEveryCellAndEndsLinesWithAComma) {
    // A locale with a decimal comma: the export must still write 0.3125 with a point.
    GermanLocale de;
    g_bEnglish = 1;
    ScratchDir dir;
    CNewLEDClass set;
    set.m_arChannel = {11, 15};
    set.m_arClass.push_back(Class("A", {{0.3125f, 0.33f}, {2700, 3200.5f}}));
    set.m_arClass.push_back(Class("say \"hi\"", {{0, 1}, {2, 3}}));
    ASSERT_EQ(set.ExportCsv(dir / "set.csv"), 1);
    // Each channel takes two columns, lower and upper, with its title over the first and an empty
    // cell over the second. Quotes inside a name are doubled.
    EXPECT_EQ(ReadFileBytes(dir / "set.csv"),
              "\"Class Name\",\"x\",\"\",\"CCT(K)\",\"\",\r\n"
              "\"A\",\"0.3125\",\"0.33\",\"2700\",\"3200.5\",\r\n"
              "\"say \"\"hi\"\"\",\"0\",\"1\",\"2\",\"3\",\r\n");

    // Chinese titles and names are written in GBK, like every text file of the program.
    g_bEnglish = 0;
    CNewLEDClass zh;
    zh.m_arChannel = {5};
    zh.m_arClass.push_back(Class("暖白", {{1, 2}}));
    ASSERT_EQ(zh.ExportCsv(dir / "zh.csv"), 1);
    EXPECT_EQ(ReadFileBytes(dir / "zh.csv"),
              "\"Class Name\",\"\xA6\xB5(lm)\",\"\",\r\n"
              "\"\xC5\xAF\xB0\xD7\",\"1\",\"2\",\r\n");
    // The language is a global that outlives this test, so it is set back to English for those
    // that run after it.
    g_bEnglish = 1;
}

TEST(ClassSet, EditingOperationsCheckTheirIndex) {
    CNewLEDClass set;
    set.AddChannel(5);
    // The same channel may be added twice. That makes two entries, so index 2 is just past the end
    // and is refused.
    set.AddChannel(5);
    EXPECT_EQ(set.RemoveChannel(2), 0);
    EXPECT_EQ(set.RemoveChannel(1), 1);
    const CNewLED fresh = set.MakeNewClass();
    EXPECT_EQ(fresh.m_strName, "New Class");
    // A new class gets one bound pair for each channel of the set, here the one left after the
    // removal.
    EXPECT_EQ(fresh.m_arLower.size(), 1u);
    EXPECT_EQ(fresh.m_crColor, OrvaRGB(0, 0, 255));
    set.m_arClass.push_back(fresh);
    EXPECT_EQ(set.RemoveClass(-1), 0);
    EXPECT_EQ(set.RemoveClass(0), 1);
    EXPECT_EQ(set.GetClassCount(), 0);
}
