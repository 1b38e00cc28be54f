// Meter readings by type: demo values, the two GPIB libraries (stand-ins
// loaded by their fixed names, and missing), a SupplyLib meter on a
// pseudo-terminal, and the retries of a meter that fails.
#include <dlfcn.h>
#include <algorithm>
#include <gtest/gtest.h>

#include "EngineGlobals.h"
#include "MeterSim.h"
#include "SupplyLib_testing.h"
#include "gpibmeter/GpibMeter.h"
#include "platform/appdir.h"
#include "talvex/Clock.h"
#include "talvex/PowerMeter.h"
#include "testsupport/fixture.h"
#include "../talvex_test.h"

using namespace talvex;

namespace {

struct PowerMeterTest : testsupport::ScratchTest, talvex_test::TestClock {
    void SetUp() override {
        ScratchTest::SetUp();
        platform::SetProgramDir(m_dir);  // no meter library here
    }
    void TearDown() override {
        g_bDemo = false;
        SupplyLib_SetTimeScale(1.0);
        ScratchTest::TearDown();
    }
    // The stand-in's control, from the same library file the loader opens.
    static void SetStandin(const char* lib, float u, float i, float p, int result) {
        void* h = dlopen((std::string(GPIB_SIM_DIR) + lib).c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(h, nullptr) << dlerror();
        auto set = reinterpret_cast<void (*)(float, float, float, int)>(dlsym(h, "GpibSim_Set"));
        ASSERT_NE(set, nullptr);
        set(u, i, p, result);
    }
};

}  // namespace

TEST_F(PowerMeterTest, TypeListIsSupplyLibsThenTheGpibTypes) {
    const std::vector<std::string> names = MeterTypeNames();
    ASSERT_EQ(names.size(), 26u);
    EXPECT_EQ(names[0], "QW110");
    EXPECT_EQ(names[24], "2420_GPIB_ADDR:24");
    EXPECT_EQ(names[25], "MeterPanel_GPIB_ADDR:1");
    EXPECT_NE(std::find(names.begin(), names.end(), "BT2401"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "ZJ(9BITS)"), names.end());
}

TEST_F(PowerMeterTest, GpibMetersThroughTheirLibraries) {
    float P = -1, U = -1, I = -1;
    // Missing libraries fail the reading, with the values zeroed.
    EXPECT_FALSE(gpibmeter::LibraryPresent(gpibmeter::kPowerMeterType));
    EXPECT_EQ(ReadMeterOnce({"MeterPanel_GPIB_ADDR:1", "COM2"}, &P, &U, &I), 0);
    EXPECT_EQ(ReadMeterOnce({"2420_GPIB_ADDR:24", "COM2"}, &P, &U, &I), 0);
    EXPECT_EQ(U, 0.0f);

    platform::SetProgramDir(GPIB_SIM_DIR);
    SetStandin("libWattGate.so", 230.5f, 0.25f, 55.0f, 1);
    ASSERT_EQ(ReadMeterOnce({"MeterPanel_GPIB_ADDR:1", "COM2"}, &P, &U, &I), 1);
    EXPECT_FLOAT_EQ(U, 230.5f);
    EXPECT_FLOAT_EQ(I, 0.25f);
    EXPECT_FLOAT_EQ(P, 55.0f);

    SetStandin("libSmuGate.so", 3.0f, 0.35f, 999.0f, 1);
    ASSERT_EQ(ReadMeterOnce({"2420_GPIB_ADDR:24", "COM2"}, &P, &U, &I), 1);
    EXPECT_FLOAT_EQ(P, 3.0f * 0.35f);  // the SourceMeter's power is U x I

    // A reading the library reports as failed: five tries, 500 ms apart.
    SetStandin("libWattGate.so", 1, 1, 1, 0);
    EXPECT_EQ(ReadMeter({"MeterPanel_GPIB_ADDR:1", "COM2"}, &P, &U, &I), 0);
    EXPECT_EQ(clock.Slept(), 4 * 500);
}

TEST_F(PowerMeterTest, SupplyLibMeterOnAPort) {
    sim::MeterSim meter("QW9805/02");
    float P = 0, U = 0, I = 0;
    ASSERT_EQ(ReadMeter({"QW9805/02", meter.Path()}, &P, &U, &I), 1);
    EXPECT_FLOAT_EQ(U, 22.5f);
    EXPECT_FLOAT_EQ(I, 0.25f);
    EXPECT_FLOAT_EQ(P, 5.5f);
    EXPECT_EQ(clock.Slept(), 100);  // the pause after SupplyLib's reading
}

TEST_F(PowerMeterTest, FailingMeterIsTriedFiveTimes) {
    SupplyLib_SetTimeScale(0.01);
    sim::MeterSim meter("QW9805/02", {}, sim::MeterSim::Fault::Silent);
    float P = 7, U = 7, I = 7;
    EXPECT_EQ(ReadMeter({"QW9805/02", meter.Path()}, &P, &U, &I), 0);
    EXPECT_EQ(meter.Requests(), 5);
    EXPECT_EQ(clock.Slept(), 4 * 500 + 5 * 100);
    EXPECT_EQ(P, 7.0f);  // a failed reading leaves the values alone
    // A type no library knows fails at once, five times.
    EXPECT_EQ(ReadMeter({"NO SUCH METER", meter.Path()}, &P, &U, &I), 0);
}

TEST_F(PowerMeterTest, DemoValuesWithoutInstrument) {
    g_bDemo = true;
    float P = 0, U = 0, I = 0;
    ASSERT_EQ(ReadMeter({"QW9805/02", m_dir + "no-port"}, &P, &U, &I), 1);
    EXPECT_EQ(P, 100.0f);
    EXPECT_EQ(U, 100.0f);
    EXPECT_FLOAT_EQ(I, 0.02f);
    EXPECT_EQ(clock.Slept(), 0);
}
