// The ballast driver's files and checks: limit.set (by its own spelling),
// btsta.dat with the allowed lamp currents, GBsta.dat, and the limit checks.
#include <gtest/gtest.h>

#include <clocale>
#include <fstream>
#include <string>

#include "talvex/Ballast.h"
#include "talvex/LampSupply.h"
#include "talvex/TalvexGlobals.h"
#include "testsupport/fixture.h"

using namespace talvex;

namespace {

struct LampSupplyTest : testsupport::ScratchTest {
    CLampSupply supply;
    void SetUp() override {
        ScratchTest::SetUp();
        g_bEnglish = 1;
        supply.m_strDir = m_dir;
        setlocale(LC_ALL, "de_DE.UTF-8");  // a decimal comma anywhere would show
    }
    void TearDown() override {
        setlocale(LC_ALL, "C");
        ScratchTest::TearDown();
    }
    void Write(const std::string& name, const std::string& text) { std::ofstream(m_dir + name) << text; }
    static std::string Limits(const char* curr) {
        std::string s = "VOL    RANGE(V):0 600\r\nFREQ   RANGE(kHz):20 30\r\nCURR   RANGE(mA):";
        s.append(curr).append("\r\n");
        return s;
    }
};

}  // namespace

TEST_F(LampSupplyTest, LimitSetIsReadByItsOwnNameOnly) {
    // Another program's "Limit.set" is not this file: defaults and the message.
    Write("Limit.set", "VOL    RANGE(V):0 300\nFREQ   RANGE(kHz):20 40\nCURR   RANGE(mA):0 450\n");
    supply.m_fVolMax = 1;
    EXPECT_EQ(supply.ReadLimitSet(m_dir), 0);
    EXPECT_EQ(supply.m_fVolMax, 600.0f);
    EXPECT_EQ(supply.m_fFreqMin, 20.0f);
    EXPECT_EQ(supply.m_fFreqMax, 30.0f);
    EXPECT_EQ(supply.m_fCurrMax, 600.0f);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], "Can't find the limit.set File");

    Write("limit.set", Limits("0 450"));
    EXPECT_EQ(supply.ReadLimitSet(m_dir), 1);
    EXPECT_EQ(supply.m_fCurrMax, 450.0f);
    EXPECT_EQ(supply.m_fVolMax, 600.0f);

    // A damaged file counts as a missing one.
    Write("limit.set", "VOL    RANGE(V):0 600\nFREQ   RANGE(kHz):30 20\n");
    EXPECT_EQ(supply.ReadLimitSet(m_dir), 0);
    EXPECT_EQ(supply.m_fCurrMax, 600.0f);
}

TEST_F(LampSupplyTest, AllowedCurrentRoundsUpAndIsClippedByTheLimits) {
    float lo = 0, hi = 0;
    AllowedCurrent(0.43f, 0.1f, 0, 600, &lo, &hi);
    EXPECT_EQ(lo, 390.0f);  // 0.387 A rounded up to 10 mA
    EXPECT_EQ(hi, 480.0f);  // 0.473 A
    AllowedCurrent(0.43f, 0.1f, 0, 450, &lo, &hi);
    EXPECT_EQ(hi, 450.0f);
    AllowedCurrent(0.43f, 0.1f, 400, 600, &lo, &hi);
    EXPECT_EQ(lo, 400.0f);
    // A whole multiple of 10 mA stays where it is.
    AllowedCurrent(0.5f, 0.2f, 0, 1000, &lo, &hi);
    EXPECT_EQ(lo, 400.0f);
    EXPECT_EQ(hi, 600.0f);
}

TEST_F(LampSupplyTest, LampTypesWithTheirCurrentRanges) {
    Write("limit.set", Limits("0 450"));
    Write("btsta.dat",
          "Power(W)  Current(A)   Us(V)\r\nLimit:0.1\r\nTYPE Number:2\r\nT8\r\nNum:2\r\n36 0.43 103\r\n"
          "18 0.37 59\r\nT5\r\nNum:1\r\n28 0.17 167\r\n");
    ASSERT_EQ(supply.ReadLimitSet(m_dir), 1);
    ASSERT_EQ(supply.ReadBTsta(), 1);
    EXPECT_FLOAT_EQ(supply.m_fL, 0.1f);
    ASSERT_EQ(supply.m_types.size(), 2u);
    EXPECT_EQ(supply.m_types[0].name, "T8");
    ASSERT_EQ(supply.m_types[0].entries.size(), 2u);
    const LampEntry& e = supply.m_types[0].entries[0];
    EXPECT_EQ(e.power, 36.0f);
    EXPECT_FLOAT_EQ(e.current, 0.43f);
    EXPECT_EQ(e.currentMin, 390.0f);
    EXPECT_EQ(e.currentMax, 450.0f);  // 480 clipped by limit.set
    EXPECT_EQ(supply.m_types[1].entries[0].voltage, 167.0f);
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(LampSupplyTest, LampTypeFileBoundsAndDamage) {
    // Twelve types announced: ten kept. A name of 200 characters keeps 63;
    // a type of 150 entries keeps 100 and the next type is read in its place.
    std::string text = "Power(W)  Current(A)   Us(V)\nLimit:0\nTYPE Number:12\n";
    for (int t = 0; t < 12; ++t) {
        if (t == 0)
            text.append(200, 'N');
        else
            text.append("L").append(std::to_string(t));
        const int n = t == 1 ? 150 : 1;
        text.append("\nNum:").append(std::to_string(n)).append("\n");
        for (int i = 0; i < n; ++i) text += "36 0.43 103\n";
    }
    Write("btsta.dat", text);
    ASSERT_EQ(supply.ReadBTsta(), 1);
    ASSERT_EQ(supply.m_types.size(), size_t(CLampSupply::kMaxTypes));
    EXPECT_EQ(supply.m_types[0].name, std::string(63, 'N'));
    EXPECT_EQ(supply.m_types[1].entries.size(), 100u);
    EXPECT_EQ(supply.m_types[2].name, "L2");
    EXPECT_EQ(supply.m_fL, 0.5f);  // a tolerance of 0 or less is 0.5

    // A file that ends inside a type is refused whole: the tables stay.
    Write("btsta.dat", "Power(W)  Current(A)   Us(V)\nLimit:0.1\nTYPE Number:2\nT8\nNum:3\n36 0.43 103\n");
    EXPECT_EQ(supply.ReadBTsta(), 0);
    EXPECT_EQ(supply.m_types.size(), size_t(CLampSupply::kMaxTypes));
    EXPECT_EQ(supply.m_fL, 0.5f);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], "Can't find the btsta.dat file");
}

TEST_F(LampSupplyTest, SecondLampTable) {
    EXPECT_EQ(supply.ReadGBsta(), 0);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], "Can't find the sta.dat file");
    g_bEnglish = 0;
    EXPECT_EQ(supply.ReadGBsta(), 0);
    EXPECT_EQ(m_messages.back(), "未找到GBsta.dat文件");

    std::string text = "Power(W)  Voltage(V) Current(A)  RES(ohm)\nNum:120\n";
    for (int i = 0; i < 120; ++i) text.append(std::to_string(i)).append(" 103 0.43 240\n");
    Write("GBsta.dat", text);
    ASSERT_EQ(supply.ReadGBsta(), 1);
    ASSERT_EQ(supply.m_gbRows.size(), 100u);
    EXPECT_EQ(supply.m_gbRows[99].power, 99.0f);
    EXPECT_EQ(supply.m_gbRows[0].resistance, 240.0f);
}

TEST_F(LampSupplyTest, LimitChecks) {
    const struct {
        float P, Ir, F, V, C;
        int result;
        const char* message;
    } cases[] = {
        {36, 0.43f, 25, 600, 350, 1, nullptr},
        {151, 0.43f, 25, 600, 350, 0, "The Power setting too high!"},
        {36, 0.43f, 25, 600, 601,
         0, "The Current setting too high!\nPlease check:\n1:Whether the lamp right!\n2:Whether the lamp is too hot!"},
        {36, 0.43f, 25, 601, 350, 0, "The Voltage setting too high!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.P + c.C + c.V);
        m_messages.clear();
        EXPECT_EQ(supply.CheckLimits(c.P, c.Ir, c.F, c.V, c.C), c.result);
        if (c.message) {
            ASSERT_EQ(m_messages.size(), 1u);
            EXPECT_EQ(m_messages[0], c.message);
        } else {
            EXPECT_TRUE(m_messages.empty());
        }
    }
    // A refused power is stored as 150 W; the others as given.
    supply.CheckLimits(151, 0.43f, 25, 600, 350);
    EXPECT_EQ(supply.Settings().power, 150.0f);
    EXPECT_EQ(supply.Settings().lampCurrent, 350.0f);

    // Limits that allow what the ballast's frame cannot carry: refused, not sent cut.
    supply.m_fVolMax = 5000;
    m_messages.clear();
    EXPECT_EQ(supply.CheckLimits(36, 0.43f, 25, 1000, 350), 0);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], "The Voltage setting too high!");
}

TEST_F(LampSupplyTest, RememberedSettingsOfTheTestStart) {
    // No lamp type known: refused with the lamp-type file's message.
    BallastSettings s;
    EXPECT_EQ(CheckRememberedSettings(supply, s), 0);
    EXPECT_EQ(m_messages.back(), "Can't find the btsta.dat file");

    Write("btsta.dat", "Power(W)  Current(A)   Us(V)\nLimit:0.1\nTYPE Number:1\nT8\nNum:2\n36 0.43 103\n18 0.37 59\n");
    ASSERT_EQ(supply.ReadBTsta(), 1);
    s.m_iLamp = 7;    // beyond the list: the last type
    s.m_iPower = -3;  // below it: the first entry
    s.m_fCurr = 400;
    s.m_fFreq = 26;
    ASSERT_EQ(CheckRememberedSettings(supply, s), 1);
    const bt2401::Settings sent = supply.Settings();
    EXPECT_EQ(sent.power, 36.0f);
    EXPECT_FLOAT_EQ(sent.ratedCurrent, 0.43f);
    EXPECT_EQ(sent.frequency, 26.0f);
    EXPECT_EQ(sent.openVoltage, kOpenVoltage);
    EXPECT_EQ(sent.lampCurrent, 400.0f);
}
