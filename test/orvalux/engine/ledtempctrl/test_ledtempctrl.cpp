// The LED temperature controller against the stand-in controller library.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include "LedTempCtrl.h"
#include "StationTestEnv.h"
#include "platform/appdir.h"

namespace {

struct StandIn {
    void* lib = nullptr;
    void (*reset)() = nullptr;
    void (*setFail)(int, int) = nullptr;
    int (*log)(char*, int) = nullptr;
    StandIn() {
        lib = dlopen(MX100_DIR "libMX-100DLL.so", RTLD_NOW);
        // The pointers stay null in this case; the ASSERT in SetUp then keeps the test body from
        // calling them.
        if (!lib) return;
        reset = reinterpret_cast<void (*)()>(dlsym(lib, "MX100Sim_Reset"));
        setFail = reinterpret_cast<void (*)(int, int)>(dlsym(lib, "MX100Sim_SetFail"));
        log = reinterpret_cast<int (*)(char*, int)>(dlsym(lib, "MX100Sim_Log"));
        // The library stays loaded between tests, so forced failures and log entries of an earlier
        // test must be cleared.
        reset();
    }
    std::string Log() {
        char b[512];
        log(b, sizeof b);
        return b;
    }
};

struct LedTempTest : ::testing::Test {
    sim::StationTestEnv env;
    StandIn sim;
    void SetUp() override {
        ASSERT_TRUE(sim.lib) << dlerror();
        platform::SetProgramDir(MX100_DIR);
    }
    void TearDown() override { CMX100LEDTMP_Factory::ReleaseInstance(); }
};

}  // namespace

TEST(LedTempNoLibrary, EveryOperationFailsWithoutTheLibrary) {
    sim::StationTestEnv env;
    platform::SetProgramDir(env.Dir());
    CMX100LEDTMP* c = CMX100LEDTMP_Factory::GetInstance(0);
    // The factory hands out a controller even without the library; the failure shows in the
    // commands, which return 0.
    ASSERT_NE(c, nullptr);
    float t = -1, s = -1;
    EXPECT_EQ(c->Open(5), 0);
    EXPECT_EQ(c->SetTemp(30.0f), 0);
    EXPECT_EQ(c->SetControl(1), 0);
    EXPECT_EQ(c->ReadTemp(&t, &s), 0);
    EXPECT_EQ(MX100LibraryLoaded(), 0);
    CMX100LEDTMP_Factory::ReleaseInstance();
}

TEST_F(LedTempTest, FactoryKeepsOneControllerPerType) {
    CMX100LEDTMP* a = CMX100LEDTMP_Factory::GetInstance(1);
    EXPECT_EQ(CMX100LEDTMP_Factory::GetInstance(1), a);
    CMX100LEDTMP* b = CMX100LEDTMP_Factory::GetInstance(0);
    EXPECT_NE(b, a);
    EXPECT_NE(dynamic_cast<CMX100LEDTMPType1*>(a), nullptr);
    EXPECT_EQ(CMX100LEDTMP_Factory::GetInstance(2), nullptr);
    EXPECT_EQ(env.Messages(), std::vector<std::string>{"CMX100LEDTMP_Factory::GetInstance() error()!"});
}

TEST_F(LedTempTest, Type0CallsItsFunctionsBracketedByTakeAndRelease) {
    CMX100LEDTMP* c = CMX100LEDTMP_Factory::GetInstance(0);
    ASSERT_EQ(c->Open(LEDTMPPortNumber("COM5")), 1);
    EXPECT_EQ(sim.Log(), "9(0,0) 10(5,19200)");
    EXPECT_EQ(c->SetTemp(30.5f), 1);
    EXPECT_EQ(c->SetControl(1), 1);
    float t = 0, s = 0;
    EXPECT_EQ(c->ReadTemp(&t, &s), 1);
    EXPECT_FLOAT_EQ(t, 30.5f);
    EXPECT_FLOAT_EQ(s, 1.5f);
    // Every command is enclosed by 11 and 12. The temperature is passed in hundredths, 30.5 as
    // 3050, and a reading takes two calls, 2 and then 3.
    EXPECT_EQ(sim.Log(), "11 1(3050) 12 11 4(1) 12 11 2 3 12");
    EXPECT_EQ(c->SetBaud(9600), 1);
    // Changing the rate opens the remembered port 5 again, without the 11 and 12 around it.
    EXPECT_EQ(sim.Log(), "10(5,9600)");
}

TEST_F(LedTempTest, Type1UsesItsOwnFunctionsAndRate) {
    CMX100LEDTMP* c = CMX100LEDTMP_Factory::GetInstance(1);
    ASSERT_EQ(c->Open(3), 1);
    EXPECT_EQ(c->SetTemp(45.0f), 1);
    EXPECT_EQ(c->SetControl(1), 1);
    float t = 0, s = 0;
    EXPECT_EQ(c->ReadTemp(&t, &s), 1);
    EXPECT_FLOAT_EQ(t, 45.0f);
    EXPECT_FLOAT_EQ(s, 2.5f);
    EXPECT_EQ(c->SetControl(0), 1);
    // This type opens at 115200 instead of 19200, and its single call 6 delivers both values of a
    // reading.
    EXPECT_EQ(sim.Log(), "9(0,0) 10(3,115200) 11 5(4500) 12 11 7(1) 12 11 6 12 11 7(0) 12");
}

TEST_F(LedTempTest, FailuresOfTheLibraryAreFailuresOfTheCommand) {
    CMX100LEDTMP* c = CMX100LEDTMP_Factory::GetInstance(0);
    ASSERT_EQ(c->Open(5), 1);
    // Discards the entries made by Open so that the next comparison sees the command alone.
    sim.Log();
    // A failed take: no command call, the port is still released.
    sim.setFail(11, 1);
    EXPECT_EQ(c->SetControl(1), 0);
    EXPECT_EQ(sim.Log(), "11 12");
    sim.setFail(11, 0);
    // The reading succeeds but the second value does not.
    sim.setFail(3, 1);
    float t = 0, s = 0;
    EXPECT_EQ(c->ReadTemp(&t, &s), 0);
    EXPECT_EQ(sim.Log(), "11 2 3 12");
    // A failed reading skips the second value.
    sim.setFail(2, 1);
    EXPECT_EQ(c->ReadTemp(&t, &s), 0);
    EXPECT_EQ(sim.Log(), "11 2 12");
    sim.setFail(10, 1);
    EXPECT_EQ(c->Open(5), 0);
    EXPECT_EQ(LEDTMPPortNumber("COM12"), 12);
    // A name that is not a COM port gives 0, not the digit at its end.
    EXPECT_EQ(LEDTMPPortNumber("/dev/ttyS0"), 0);
}
