/*
 * Checks CWhiteZoneSet from the geometry upwards: point in polygon, then the choice of a zone
 * name, the range of the zone diagram and last the file format. Geometry tests fill m_arZone
 * directly, while file tests build the archive bytes by hand, so that an error shared by Load and
 * Save cannot cancel itself out. Load gives 1 or 0, and after a 0 the set must still hold the
 * zones it had. The last test changes the process-wide program directory and does not put it back.
 */
#include "WhiteZoneSet.h"

#include "GradingGlobals.h"
#include "grading_test_util.h"

#include <platform/appdir.h>

namespace {

// Splits the corner pairs into the parallel arrays m_arX and m_arY, one entry in each per corner.
// PointInZone depends on equal lengths; arrays that differ are tested separately by calling it
// directly.
CWhiteZone Zone(const std::string& name, std::vector<std::pair<float, float>> corners) {
    CWhiteZone z;
    z.m_strName = name;
    for (auto& c : corners) {
        z.m_arX.push_back(c.first);
        z.m_arY.push_back(c.second);
    }
    return z;
}

int Inside(const CWhiteZone& z, float x, float y) { return CWhiteZoneSet::PointInZone(z.m_arX, z.m_arY, x, y); }

}  // namespace

TEST(WhiteZones, PointInZoneEdgesAndCorners) {
    const CWhiteZone square = Zone("S", {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    const CWhiteZone diamond = Zone("D", {{0.5f, 0}, {1, 0.5f}, {0.5f, 1}, {0, 0.5f}});
    struct Case {
        const CWhiteZone* zone;
        float x, y;
        int inside;
        const char* why;
    } cases[] = {
        {&square, 0.5f, 0.5f, 1, "centre"},
        {&square, 1.0f, 0.5f, 0, "right edge: a vertical edge counts only strictly right of the point"},
        {&square, 0.0f, 0.5f, 1, "left edge"},
        {&square, 0.5f, 0.0f, 1, "bottom edge: horizontal edges never count"},
        {&square, 1.5f, 0.5f, 0, "right of the square"},
        {&diamond, 0.3f, 1.0f, 1, "level with the top corner, left of it: one crossing at the corner"},
        {&diamond, 0.7f, 1.0f, 0, "level with the top corner, right of it"},
        {&diamond, 0.5f, 0.5f, 1, "centre of the diamond"},
        {&diamond, 0.1f, 0.1f, 0, "outside the lower left edge"},
    };
    for (const auto& c : cases) EXPECT_EQ(Inside(*c.zone, c.x, c.y), c.inside) << c.why;
    // The point lies on the segment itself, yet two corners enclose no area and must hold nothing.
    EXPECT_EQ(Inside(Zone("two", {{0, 0}, {1, 1}}), 0.5f, 0.5f), 0);
    EXPECT_EQ(CWhiteZoneSet::PointInZone({0, 1, 1}, {0, 0}, 0.5f, 0.1f), 0);  // unequal arrays hold nothing
}

TEST(WhiteZones, ClassifyRoundsToFourDecimalsAndTakesTheEarlierZone) {
    CWhiteZoneSet set;
    EXPECT_EQ(set.Classify(0.3f, 0.3f), "OUT");
    // The left edge lies at x = 0.3125: 0.31249 rounds onto it and is inside.
    set.m_arZone.push_back(Zone("R", {{0.3125f, 0}, {1, 0}, {1, 1}, {0.3125f, 1}}));
    // To four decimals 0.31249 becomes 0.3125, on the edge, and 0.31244 becomes 0.3124, just left
    // of it. The edge is 5/16, which a float holds exactly, so no representation error blurs the
    // comparison.
    EXPECT_EQ(set.Classify(0.31249f, 0.5f), "R");
    EXPECT_EQ(set.Classify(0.31244f, 0.5f), "OUT");

    // Two zones sharing the slanted edge (0.25, 0)-(0.5, 0.5): a point on it
    // belongs to both, so the earlier zone wins in either order.
    const CWhiteZone left = Zone("LEFT", {{0, 0}, {0.25f, 0}, {0.5f, 0.5f}, {0, 0.5f}});
    const CWhiteZone right = Zone("RIGHT", {{0.25f, 0}, {1, 0}, {1, 0.5f}, {0.5f, 0.5f}});
    // At y = 0.25, halfway up the shared edge, its x is 0.25 + 0.5 * 0.25 = 0.375. These values
    // are exact in binary, so the point is truly on the edge.
    EXPECT_EQ(Inside(left, 0.375f, 0.25f), 1);
    EXPECT_EQ(Inside(right, 0.375f, 0.25f), 1);
    CWhiteZoneSet lr, rl;
    lr.m_arZone = {left, right};
    rl.m_arZone = {right, left};
    EXPECT_EQ(lr.Classify(0.375f, 0.25f), "LEFT");
    EXPECT_EQ(rl.Classify(0.375f, 0.25f), "RIGHT");
    EXPECT_EQ(lr.Classify(0.2f, 0.25f), "LEFT");
    EXPECT_EQ(lr.Classify(0.8f, 0.25f), "RIGHT");
}

TEST(WhiteZones, DiagramRangeHasEqualScale) {
    CWhiteZoneSet empty;
    ZoneDiagramRange r = empty.DiagramRange(0, 0);
    EXPECT_FLOAT_EQ(r.xmin, -0.1f);
    EXPECT_FLOAT_EQ(r.xmax, 1.1f);
    CWhiteZoneSet cornerless;
    cornerless.m_arZone.push_back(CWhiteZone());
    r = cornerless.DiagramRange(0, 0);
    // A zone without corners gives the reversed range 1.1 to -0.1, unlike a set without zones, so
    // xmax - xmin can be negative.
    EXPECT_FLOAT_EQ(r.xmin, 1.1f);
    EXPECT_FLOAT_EQ(r.xmax, -0.1f);

    CWhiteZoneSet set;
    set.m_arZone.push_back(Zone("Z", {{0.3f, 0.3f}, {0.5f, 0.3f}, {0.5f, 0.4f}}));
    r = set.DiagramRange(400, 300);
    // Both axes must have the same pixels per unit, or the zones would look stretched on the 400
    // by 300 area. The limits below ask for a margin of at least 0.02 on each side of the zone's
    // 0.3 to 0.5.
    const float pxPerX = 400 / (r.xmax - r.xmin);
    const float pxPerY = 300 / (r.ymax - r.ymin);
    EXPECT_NEAR(pxPerX, pxPerY, 1e-2f);
    EXPECT_LE(r.xmin, 0.28f);
    EXPECT_GE(r.xmax, 0.52f);
}

TEST(WhiteZones, HandBuiltFileLoadsAndSavesBackByteForByte) {
    ScratchDir dir;
    // Layout: set tag, zone count, then for each zone its tag, name, corner count and the corners
    // as x, y float pairs.
    const std::string file = Bytes()
                                 .str("WZ A")
                                 .i32(1)
                                 .str("Zone A")
                                 .str("3000K")
                                 .i32(4)
                                 .f32(0.4562f).f32(0.4260f)
                                 .f32(0.4299f).f32(0.4165f)
                                 .f32(0.4147f).f32(0.3814f)
                                 .f32(0.4373f).f32(0.3893f)
                                 .b;
    WriteFileBytes(dir / "one.WCL", file);
    CWhiteZoneSet set;
    ASSERT_EQ(set.Load(dir / "one.WCL"), 1);
    ASSERT_EQ(set.m_arZone.size(), 1u);
    EXPECT_EQ(set.m_arZone[0].m_strName, "3000K");
    EXPECT_EQ(set.m_arZone[0].m_arY[2], 0.3814f);
    EXPECT_EQ(set.Classify(0.4338f, 0.4030f), "3000K");
    ASSERT_EQ(set.Save(dir / "back.WCL"), 1);
    EXPECT_EQ(ReadFileBytes(dir / "back.WCL"), file);
}

TEST(WhiteZones, RefusesWhatDoesNotFitAndKeepsItsZones) {
    ScratchDir dir;
    // The smallest zone used here, with one corner. In "wrong zone tag" it comes first and is
    // valid, so the set must stay untouched even when a later zone fails. In "absurd corner count"
    // 0x10000000 corners of 8 bytes make 0x80000000, more than a signed 32-bit size holds.
    // "truncated" keeps 20 bytes and so ends halfway through the corner count, which starts at
    // byte 18.
    const std::string zone = Bytes().str("Zone A").str("Z").i32(1).f32(0.1f).f32(0.2f).b;
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"wrong set tag", Bytes().str("WZ B").i32(1).raw(zone).b},
        {"wrong zone tag", Bytes().str("WZ A").i32(2).raw(zone).str("Zone B").str("Z").i32(0).b},
        {"absurd zone count", Bytes().str("WZ A").i32(0x7FFFFFFF).raw(zone).b},
        {"absurd corner count", Bytes().str("WZ A").i32(1).str("Zone A").str("Z").i32(0x10000000).f32(1).b},
        {"negative corner count", Bytes().str("WZ A").i32(1).str("Zone A").str("Z").i32(-1).b},
        {"truncated", (Bytes().str("WZ A").i32(1).raw(zone).b).substr(0, 20)},
    };
    for (const auto& c : cases) {
        CWhiteZoneSet set;
        set.m_arZone.push_back(Zone("KEEP", {{0, 0}, {1, 0}, {0, 1}}));
        // A new recorder for each case: a refused file must fail through the return value alone,
        // without a message.
        MessageRecorder rec;
        WriteFileBytes(dir / "bad.WCL", c.bytes);
        EXPECT_EQ(set.Load(dir / "bad.WCL"), 0) << c.name;
        ASSERT_EQ(set.m_arZone.size(), 1u) << c.name;
        EXPECT_EQ(set.m_arZone[0].m_strName, "KEEP") << c.name;
        EXPECT_TRUE(rec.texts.empty()) << c.name;
    }
    platform::SetProgramDir("/opt/orva");
    CWhiteZoneSet set;
    EXPECT_EQ(set.Load(dir / "missing.WCL"), 0);
    EXPECT_EQ(g_strPathW, "/opt/orva/Class\\White_ANSI.WCL");
}
