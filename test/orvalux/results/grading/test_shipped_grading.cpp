// The grading files that ship in the program directory.
#include "LevelTable.h"
#include "NewLEDClass.h"
#include "SpecData.h"
#include "WhiteZoneSet.h"
#include "grading_test_util.h"

#include <platform/path.h>

namespace {
std::string Shipped(const std::string& rel) { return platform::ResolvePath(std::string(ORVA_APPDIR) + rel); }
}  // namespace

// Each centre is compared with the zone of the same index, so the table below must keep the order
// of the zones in the file. The two ASSERT lines end the test before m_arZone[i] could read past a
// set that failed to load or holds fewer than eight zones.
TEST(ShippedGrading, AnsiQuadranglesHoldTheirCentres) {
    CWhiteZoneSet set;
    ASSERT_EQ(set.Load(Shipped("Class\\White_ANSI.WCL")), 1);
    ASSERT_EQ(set.m_arZone.size(), 8u);
    struct Centre {
        const char* name;
        float x, y;
    } centres[] = {{"2700K", 0.4578f, 0.4101f}, {"3000K", 0.4338f, 0.4030f}, {"3500K", 0.4073f, 0.3917f},
                   {"4000K", 0.3818f, 0.3797f}, {"4500K", 0.3611f, 0.3658f}, {"5000K", 0.3447f, 0.3553f},
                   {"5700K", 0.3287f, 0.3417f}, {"6500K", 0.3123f, 0.3282f}};
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(set.m_arZone[i].m_strName, centres[i].name);
        EXPECT_EQ(set.m_arZone[i].m_arX.size(), 4u);
        EXPECT_EQ(set.Classify(centres[i].x, centres[i].y), centres[i].name);
    }
    // Exact float comparison is meant: the first corner of the first zone and the last corner of
    // the last one must come back with no rounding, which also shows that nothing between them was
    // skipped or shifted.
    EXPECT_EQ(set.m_arZone[0].m_arX[0], 0.4813f);
    EXPECT_EQ(set.m_arZone[7].m_arY[3], 0.3261f);
    EXPECT_EQ(set.Classify(0.33f, 0.25f), "OUT");
}

TEST(ShippedGrading, ExampleLevelTableAndClassSet) {
    CLevelTable level;
    ASSERT_EQ(level.Load(Shipped("Class\\LED_LEVEL_1.sta")), 1);
    ASSERT_EQ(level.m_arLimit.size(), 2u);
    EXPECT_EQ(level.m_arLimit[0].m_iChannel, 15);
    EXPECT_EQ(level.m_arLimit[0].m_nCount, 10);
    CSpecData d;
    d.m_bSpecValid = d.m_bColorValid = 1;
    d.m_fCCT = 3000.0f;
    d.m_fRa = 85.0f;
    EXPECT_EQ(level.GetLevelCode(d, 0), "11");

    CNewLEDClass classes;
    ASSERT_EQ(classes.Load(Shipped("Class\\New.NCL")), 1);
    EXPECT_EQ(classes.m_arChannel, (std::vector<int>{15, 19}));
    ASSERT_EQ(classes.GetClassCount(), 3);
    uint32_t colour = 0;
    EXPECT_EQ(classes.Classify(d, 0, colour), "WW");
    // Only m_fRa changes after the call that gave "WW", so the drop from 85 to 70 alone costs the
    // record that class, and no other class takes it.
    d.m_fRa = 70.0f;
    EXPECT_EQ(classes.Classify(d, 0, colour), "OUT");
    // The marks are those of the last class tried ("CW"): both channels.
    ASSERT_EQ(g_nFailChannels, 2);
    EXPECT_EQ(g_failChannels[0], 15);
    EXPECT_EQ(g_failChannels[1], 19);
}
