/*
 * Checks that the test information texts pass between a record and the "ORVA_Test Info" profile
 * section, through the free functions and through the record's own members.
 */
#include "TestInfo.h"

#include "SpecData.h"
#include "grading_test_util.h"

#include <platform/profile.h>

TEST(TestInfo, DefaultsComeFromTheProfileSection) {
    ScratchDir dir;
    // Points the profile at an empty folder, so the first read finds no stored values and the
    // user's own settings stay out of the test.
    setenv("XDG_CONFIG_HOME", dir.path.c_str(), 1);
    CSpecData d;
    d.m_strDate = "2024-01-02 10:11";
    ReadTestInfoDefaults(d);
    EXPECT_EQ(d.m_strModel, "LIGHT");
    EXPECT_EQ(d.m_strNumber, "N-00000");
    EXPECT_EQ(d.m_strFactory, "OSTRELIN");
    EXPECT_EQ(d.m_strT, "25.3");
    EXPECT_EQ(d.m_strH, "65.0");
    EXPECT_EQ(d.m_strTester, "TORVEK");
    EXPECT_EQ(d.m_strRemark, "---");
    EXPECT_EQ(d.m_strSampleName, "");
    EXPECT_EQ(d.m_strSampleState, "");

    d.m_strModel = "灯具 A-1";
    d.m_strSampleStandard = "GB/T 24824";
    ASSERT_TRUE(WriteTestInfoDefaults(d));
    CSpecData e;
    // Preset because reading must leave the date untouched, not clear it.
    e.m_strDate = "kept";
    ReadTestInfoDefaults(e);
    EXPECT_EQ(e.m_strModel, "灯具 A-1");
    EXPECT_EQ(e.m_strSampleStandard, "GB/T 24824");
    EXPECT_EQ(e.m_strDate, "kept");  // the test time has no default
    const platform::Profile p = OrvaluxTestInfoProfile();
    EXPECT_EQ(p.GetString("ORVA_Test Info", "Model", ""), "灯具 A-1");
    EXPECT_FALSE(p.HasKey("ORVA_Test Info", "Date"));

    // The record's own members use the same section and keys.
    CSpecData f;
    f.LoadTestInfo();
    EXPECT_EQ(f.m_strModel, "灯具 A-1");
    f.m_strTester = "测试员";
    f.m_strDate = "2024-02-03 04:05";
    ASSERT_TRUE(f.SaveTestInfo());
    CSpecData g;
    g.LoadTestInfo();
    EXPECT_EQ(g.m_strTester, "测试员");
    // f had a date when it was saved; g stays empty because the date is not written.
    EXPECT_EQ(g.m_strDate, "");
    unsetenv("XDG_CONFIG_HOME");
}
