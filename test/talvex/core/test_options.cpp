// The test options' profile keys and the checks of OK, and the lamp-on check.
#include <gtest/gtest.h>

#include <fstream>

#include "Supplies.h"
#include "platform/profile.h"
#include "talvex/Clock.h"
#include "talvex/LampOnCheck.h"
#include "talvex/TalvexGlobals.h"
#include "talvex/TestOptions.h"
#include "testsupport/fixture.h"
#include "../talvex_test.h"

using namespace talvex;

namespace {
struct OptionsTest : testsupport::ScratchTest, talvex_test::TestClock {
    void SetUp() override {
        ScratchTest::SetUp();
        g_bEnglish = 1;
    }
};
}  // namespace

TEST_F(OptionsTest, ProfileKeysOfBothSections) {
    platform::Profile p(m_dir + "Talvex.ini");
    TestOptions o;
    o.Load(p);
    EXPECT_EQ(o.m_strPowerType, "QW9805/02");
    EXPECT_EQ(o.m_nTypeTotal, 1);
    o.m_nInterval = 5;
    o.m_strPowerType = "ZJ(9BITS)";
    o.m_fSetVol = 12.5f;
    o.m_fPowerOver = 2.25f;
    o.m_nSeleUI = 1;
    o.m_fLmK = 3.0f;  // the view's: not written here
    o.Save(p);
    EXPECT_EQ(p.GetString("LM OPTION3", "Power Type", ""), "ZJ(9BITS)");
    EXPECT_EQ(p.GetString("LM OPTION3", "Power Over", ""), "2.2");  // "%.1f" of 2.25
    EXPECT_EQ(p.GetString("ZJ UI", "SetVol", ""), "12.500000");
    EXPECT_EQ(p.GetInt("ZJ UI", "SeleUI", 0), 1);
    TestOptions back;
    back.Load(platform::Profile(m_dir + "Talvex.ini"));
    EXPECT_EQ(back.m_nInterval, 5);
    EXPECT_FLOAT_EQ(back.m_fSetVol, 12.5f);
    EXPECT_EQ(back.m_fLmK, 1.0f);
}

TEST_F(OptionsTest, ChecksOfOk) {
    const struct {
        int interval, typeInterval, total, typeTotal;
        int readHead, readMeter;
        int result;
        const char* message;
    } cases[] = {
        {1, 0, 1000, 1, 1, 1, 0, "Too large data,please set again!"},  // 3600000 points
        {10, 0, 1, 0, 1, 1, 0, "Too less data,please set again!"},     // 6
        {6, 0, 1, 0, 1, 1, 0, "Too less data,please set again!"},      // 10
        {5, 0, 1, 0, 1, 1, 1, nullptr},                                // 12
        {1, 1, 1000, 1, 1, 0, 1, nullptr},                             // 60000 min at 1 min
        {5, 0, 1, 0, 0, 0, 0, "Please select a power or a photo!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.interval * 1000 + c.total);
        m_messages.clear();
        TestOptions o;
        o.m_nInterval = c.interval, o.m_nTypeInterval = c.typeInterval;
        o.m_nTotal = c.total, o.m_nTypeTotal = c.typeTotal;
        o.m_bFluxCheck = c.readHead, o.m_bPowerCheck = c.readMeter;
        CZJPanel zj;
        EXPECT_EQ(CheckOnAccept(o, zj), c.result);
        if (c.message) {
            ASSERT_EQ(m_messages.size(), 1u);
            EXPECT_EQ(m_messages[0], c.message);
        } else {
            EXPECT_TRUE(m_messages.empty());
        }
    }
}

TEST_F(OptionsTest, OkCorrectsWhatItMay) {
    TestOptions o;
    o.m_nInterval = 5, o.m_nTypeTotal = 0;
    CZJPanel zj;  // range.dat not read: 0-120 V, 0-10 A
    // The ZJ voltage beyond the range is set to the limit and refused.
    o.m_strPowerType = "ZJ Series";
    o.m_bZjCheck = 1;
    o.m_fSetVol = 130.0f;
    EXPECT_EQ(CheckOnAccept(o, zj), 0);
    EXPECT_EQ(o.m_fSetVol, 120.0f);
    EXPECT_EQ(m_messages.back(), "Set Range Error!");
    EXPECT_EQ(o.m_bZjCheck, 1);
    // Another meter type clears the ZJ switch; the ORVA heads' least fixed times.
    o.m_strPowerType = "QW9811/10";
    o.m_strLmType = "ORVA-2000";
    o.m_fIntTime = 5.0f;
    EXPECT_EQ(CheckOnAccept(o, zj), 1);
    EXPECT_EQ(o.m_bZjCheck, 0);
    EXPECT_EQ(o.m_fIntTime, 9.0f);
    o.m_strLmType = "ORVA-1200";
    o.m_fIntTime = 0.01f;
    CheckOnAccept(o, zj);
    EXPECT_FLOAT_EQ(o.m_fIntTime, 0.1f);

    // What a run takes from the options.
    o.m_strPowerType = "BT2401";
    o.m_nTypeInterval = 1;
    o.Publish();
    EXPECT_EQ(g_nInterval, 300);
    EXPECT_EQ(g_nTotalMinutes, 1);
    EXPECT_EQ(g_bBallastMeter, 1);
    EXPECT_EQ(g_bSupplyLampCtrl, 0);
}

TEST_F(OptionsTest, SupplyAdjustSettingsFromTheOptions) {
    TestOptions o;
    o.m_strPowerCom = "COM3";
    o.m_nSeleUI = 1;
    o.m_fSetVol = 12.5f;
    o.m_fSetCurr = 0.35f;
    CZJPanel panel;
    for (const char* type : {"ZJ Series", "ZJ(9BITS)"}) {
        o.m_strPowerType = type;
        ConfigureSupplyAdjust(o, panel);
        EXPECT_EQ(panel.m_iTypeZJ, std::string(type) == "ZJ(9BITS)" ? 1 : 0);
    }
    EXPECT_EQ(panel.m_strCom, "COM3");
    EXPECT_EQ(panel.m_strAddress, "100");
    EXPECT_EQ(panel.m_iSeleUI, 1);
    EXPECT_FLOAT_EQ(panel.m_fCurrent, 0.35f);
}

TEST_F(OptionsTest, LampOnCheckByPowerAndByFlux) {
    // The meter not read: the power check passes at once.
    LampOnCheck c;
    c.meterOn = 0;
    EXPECT_EQ(CheckLampOn(c), 1);

    // Three readings below the threshold, then one at it: a second between readings.
    std::vector<float> powers = {0.1f, 0.2f, 0.5f, 1.0f};
    size_t next = 0;
    c.meterOn = 1;
    c.readPower = [&](float* p) {
        *p = powers[std::min(next++, powers.size() - 1)];
        return 1;
    };
    EXPECT_EQ(CheckLampOn(c), 1);
    EXPECT_EQ(clock.Slept(), 3000);

    // Never lit: the question after 50 readings; Yes goes on for 50 more, No stops.
    powers = {0.0f};
    next = 0;
    int asked = 0;
    m_answer = platform::kIdYes;
    c.readPower = [&](float* p) {
        *p = 0.0f;
        if (++next == 60) m_answer = platform::kIdNo;
        return 1;
    };
    EXPECT_EQ(CheckLampOn(c), 0);
    for (const std::string& m : m_messages) asked += m == "The lamp has not been lightup,continue?";
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(next, 100u);

    // A failed reading ends the check with the instrument's message.
    m_messages.clear();
    c.readPower = [](float*) { return 0; };
    EXPECT_EQ(CheckLampOn(c), 0);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0].rfind("Powermeter Communication Failure!", 0), 0u);
    c.method = 1;
    c.readFlux = [](float*) { return 0; };
    EXPECT_EQ(CheckLampOn(c), 0);
    EXPECT_EQ(m_messages.back().rfind("Photometer Communication Failure!", 0), 0u);
    c.readFlux = [](float* f) {
        *f = 2.0f;
        return 1;
    };
    EXPECT_EQ(CheckLampOn(c), 1);
    c.method = 2;
    EXPECT_EQ(CheckLampOn(c), 0);
}
