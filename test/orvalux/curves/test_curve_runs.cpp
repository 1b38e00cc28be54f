// The sweep on the pty ZJ simulator (each setting, the switch-off whatever the
// end, a silent supply, a stop during the delay) and the timed run on an
// injected clock with each kind of meter.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "AppGlobals.h"
#include "EngineGlobals.h"
#include "MeterSim.h"
#include "SpecDataList.h"
#include "StationSims.h"
#include "StationTestEnv.h"
#include "SupplyLib_testing.h"
#include "curves/CurveTests.h"
#include "platform/appdir.h"

using namespace std::chrono;

namespace {

// A spectral point that needs no instrument: photometric value 100 + k.
int FakeMeasure(CSpecDataItem& item, int& calls) {
    item.Reset();
    // The counter belongs to the fixture and is not set back between runs: the first point of a
    // test reads 100, the third 102, and a second run goes on from there.
    item.m_Data.m_fPh = 100.0f + float(calls++);
    item.m_Data.m_fx = 0.31f, item.m_Data.m_fCCT = 6500, item.m_Data.m_fPeakAD = 30000;
    return 1;
}

class CurveRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_bEnglish = 1;
        g_bDemo = false;
    }
    void TearDown() override {
        // gtest calls TearDown even when an ASSERT has left the test body early, so demo mode does
        // not leak into the next test.
        g_bDemo = false;
        SupplyLib_SetTimeScale(1.0);
    }
    // A sweep on COM4 with the simulator's answers and no measuring device.
    void Prepare(CCurrVsLSweep& s) {
        env.MapPort("COM4", zj.Path());
        s.m_strPort = "COM4";
        s.m_iResetPauseMs = 0;
        // This replaces the whole hook set, so it has to come before the two lambdas. The clock
        // and the sleep stay those of SystemHooks.
        s.hooks = SystemHooks();
        s.hooks.beep = [](int) {};
        s.hooks.measure = [this](CSpecDataItem& item) { return FakeMeasure(item, calls); };
    }
    sim::StationTestEnv env;
    sim::ZjSim zj;
    int calls = 0;
};

TEST_F(CurveRunTest, PointCountsOfTheExamples) {
    // From 20 to 50 by 5 is 6 steps, so 7 points with both ends counted. By 4 it is 7.5 steps,
    // taken as 8, hence 9 points.
    EXPECT_EQ(SweepPointCount(20, 50, 5), 7);
    EXPECT_EQ(SweepPointCount(20, 50, 4), 9);
    EXPECT_EQ(SweepPointCount(50, 45, 5), 0);
    EXPECT_EQ(SweepPointCount(30, 30, 5), 1);
    // Unit 0 counts minutes and unit 1 hours: 60 s / 5 s + 1 = 13, while 3600 s / 7 s = 514.3 is
    // taken as 514, plus 1.
    EXPECT_EQ(RunPointCount(1, 0, 5), 13);
    EXPECT_EQ(RunPointCount(1, 1, 7), 515);
}

TEST_F(CurveRunTest, SweepSetsEachCurrentReadsBackAndSwitchesOff) {
    CCurrVsLSweep s;
    Prepare(s);
    s.m_fCurr1 = 20, s.m_fCurr2 = 30, s.m_fInterval = 5, s.m_fSetVol = 10;
    std::vector<int> seen;
    // Packs the size of the copy and the point index into one number: 21 means two points held
    // when point 1 is reported, so the callback comes after the point is added.
    s.onPoint = [&](const CCurrVsLData& copy, int k) { seen.push_back(copy.GetCount() * 10 + k); };
    CCurrVsLData rec;
    rec.m_strModel = "kept";
    // A leftover point. Run has to drop it but keep the model text, so the record ends with 3
    // points and not 4.
    rec.AddPoint(1, 1, 1, 1, 1, 1, 1, 1, 1);
    const CurveRunEnd end = s.Run(rec);
    EXPECT_EQ(end.outcome, CurveOutcome::Done);
    EXPECT_EQ(end.text, "OK,please save file!");
    ASSERT_EQ(rec.GetCount(), 3);
    EXPECT_EQ(rec.m_strModel, "kept");
    EXPECT_FLOAT_EQ(rec.m_arCurrent[0], 350.0f) << "the current read back, in mA";
    EXPECT_FLOAT_EQ(rec.m_arVoltage[2], 12.5f);
    EXPECT_FLOAT_EQ(rec.m_arLum[2], 102.0f);
    EXPECT_EQ(seen, (std::vector<int>{10, 21, 32}));
    // Run may return before the simulator has counted the reset, so the test polls for up to 100 x
    // 10 ms.
    for (int i = 0; i < 100 && zj.resets == 0; ++i) std::this_thread::sleep_for(milliseconds(10));
    EXPECT_EQ(zj.resets, 1) << "switched off at the end";
    // A set frame carries volts with three decimals and amperes with four, so 20 mA becomes
    // 0.0200. "G" asks for the reading and the closing "R" is the reset; comparing the full list
    // also rules out extra frames.
    EXPECT_EQ(zj.Frames(), (std::vector<std::string>{":10.000:0.0200/", "G", ":10.000:0.0250/", "G",
                                                     ":10.000:0.0300/", "G", "R"}));

    // A sweep downwards measures nothing and still switches the supply off.
    s.m_fCurr1 = 50, s.m_fCurr2 = 45;
    EXPECT_EQ(s.Run(rec).text, "OK,please save file!");
    EXPECT_EQ(rec.GetCount(), 0);
    for (int i = 0; i < 100 && zj.resets < 2; ++i) std::this_thread::sleep_for(milliseconds(10));
    EXPECT_EQ(zj.resets, 2);
}

TEST_F(CurveRunTest, DemoRecordsTheSetCurrents) {
    CCurrVsLSweep s;
    Prepare(s);
    g_bDemo = true;
    s.m_fCurr1 = 20, s.m_fCurr2 = 25, s.m_fInterval = 5;
    CCurrVsLData rec;
    ASSERT_EQ(s.Run(rec).outcome, CurveOutcome::Done);
    EXPECT_EQ(rec.m_arCurrent, (std::vector<float>{20, 25}));
}

TEST_F(CurveRunTest, SilentSupplyFailsInBoundedTimeAndIsSwitchedOff) {
    CCurrVsLSweep s;
    Prepare(s);
    zj.setReply = sim::ZjSim::SetReply::Silent;
    CCurrVsLData rec;
    const auto t0 = steady_clock::now();
    const CurveRunEnd end = s.Run(rec);
    // The bound is one answer timeout plus 2 s of slack, so a sweep that waited out the timeout
    // again for the later currents would soon exceed it.
    EXPECT_LT(steady_clock::now() - t0, milliseconds(CCurrVsLSweep::kSupplyAnswerMs + 2000));
    EXPECT_EQ(end.outcome, CurveOutcome::Failed);
    // The test sets no start current, so 20.00 is the sweep's default. The brackets name the step
    // that failed.
    EXPECT_EQ(end.text, "Test fail![ZJ ON 20.00 mA...]");
    EXPECT_EQ(rec.GetCount(), 0);
    for (int i = 0; i < 100 && zj.resets == 0; ++i) std::this_thread::sleep_for(milliseconds(10));
    EXPECT_EQ(zj.resets, 1);
    EXPECT_EQ(env.Messages(), std::vector<std::string>{"The ZJ supply does not answer!"});
}

TEST_F(CurveRunTest, StopDuringALongDelayEndsWithinMoments) {
    CCurrVsLSweep s;
    Prepare(s);
    s.m_fDelay = 5;
    CCurrVsLData rec;
    CurveRunEnd end;
    // The worker writes end and rec, and the test reads them after join(), which orders the two
    // threads' accesses.
    std::thread worker([&] { end = s.Run(rec); });
    std::this_thread::sleep_for(milliseconds(800));  // the setting is done, the delay runs
    const auto t0 = steady_clock::now();
    s.m_bStop = 1;
    worker.join();
    // To meet this bound the delay has to look at m_bStop while it waits; one long sleep would
    // fail here.
    EXPECT_LT(steady_clock::now() - t0, milliseconds(300));
    EXPECT_EQ(end.outcome, CurveOutcome::Stopped);
    EXPECT_EQ(end.text, "Stop test!");
    EXPECT_EQ(rec.GetCount(), 0);
    for (int i = 0; i < 100 && zj.resets == 0; ++i) std::this_thread::sleep_for(milliseconds(10));
    EXPECT_EQ(zj.resets, 1);
}

// ---------------------------------------------------------------- the timed run

// A clock that moves only when the run sleeps (and 30 ms for each point's work).
struct FakeClock {
    std::mutex m;
    int64_t now = 0, slept = 0;
    // The lambdas keep a pointer to this clock and a reference to calls, so both must outlive the
    // run. As fixture members they do.
    CurveRunHooks Hooks(int& calls) {
        CurveRunHooks h;
        h.tickMs = [this] {
            std::lock_guard<std::mutex> l(m);
            return now;
        };
        h.sleep = [this](int ms) {
            std::lock_guard<std::mutex> l(m);
            now += ms, slept += ms;
        };
        h.beep = [](int) {};
        h.measure = [this, &calls](CSpecDataItem& item) {
            std::lock_guard<std::mutex> l(m);
            now += 30;
            return FakeMeasure(item, calls);
        };
        return h;
    }
};

class CurveTimedTest : public CurveRunTest {
protected:
    static void SetStandin(const char* lib, float u, float i, float p, int result) {
        // dlopen gives the same loaded object for the same file, so the values set here are those
        // the run reads. The handle stays open, which keeps them alive between the call and the
        // run. GPIB_SIM_DIR must end with a slash, as the name is simply appended.
        void* h = dlopen((std::string(GPIB_SIM_DIR) + lib).c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(h, nullptr) << dlerror();
        auto set = reinterpret_cast<void (*)(float, float, float, int)>(dlsym(h, "GpibSim_Set"));
        ASSERT_NE(set, nullptr);
        set(u, i, p, result);
    }
    FakeClock clock;
};

TEST_F(CurveTimedTest, OneMinuteAtFiveSecondsInDemo) {
    g_bDemo = true;
    CCurrVsTRun run;
    run.hooks = clock.Hooks(calls);
    run.m_fTolTime = 1, run.m_iTolType = 0, run.m_fInterval = 5, run.m_bHavePower = 1;
    CCurrVsTData rec;
    const CurveRunEnd end = run.Run(rec);
    EXPECT_EQ(end.text, "OK,please save file!");
    ASSERT_EQ(rec.GetCount(), 13);
    EXPECT_NEAR(rec.m_fTotalHours, 1.0f / 60, 1e-7);
    EXPECT_EQ(rec.TimeText(12), "00h01m00s") << "the last point at 60 s";
    EXPECT_FLOAT_EQ(rec.m_arCurrent[0], 0.02f);
    EXPECT_FLOAT_EQ(rec.m_arVoltage[0], 100.0f);
    EXPECT_FLOAT_EQ(rec.m_arPower[0], 100.0f);
    // The waits have to absorb the 30 ms of each measurement: 12 x 5000 + 30 = 60030. Sleeping a
    // full interval after each point would end at 12 x 5030 + 30 = 60390.
    EXPECT_EQ(clock.now, 12 * 5000 + 30) << "each point due one interval after the last";

    // Without the meter option every electrical value is 0.
    run.m_bHavePower = 0;
    // The clock goes on from 60030 and the record still holds 13 points, so the run has to count
    // time from its own start and clear the record first.
    run.Run(rec);
    EXPECT_EQ(rec.m_arCurrent, std::vector<float>(13, 0.0f));
}

TEST_F(CurveTimedTest, ZeroTotalStillMeasuresOnePoint) {
    CCurrVsTRun run;
    run.hooks = clock.Hooks(calls);
    run.m_fTolTime = 0;
    CCurrVsTData rec;
    EXPECT_EQ(run.Run(rec).text, "OK,please save file!");
    EXPECT_EQ(rec.GetCount(), 1);
}

TEST_F(CurveTimedTest, GpibStandInsAndAFailedReading) {
    platform::SetProgramDir(GPIB_SIM_DIR);
    CCurrVsTRun run;
    run.hooks = clock.Hooks(calls);
    run.m_fTolTime = 0, run.m_bHavePower = 1;
    CCurrVsTData rec;

    SetStandin("libWattGate.so", 230.5f, 0.25f, 55.0f, 1);
    run.m_strPowType = "MeterPanel_GPIB_ADDR:1";
    ASSERT_EQ(run.Run(rec).outcome, CurveOutcome::Done);
    EXPECT_FLOAT_EQ(rec.m_arVoltage[0], 230.5f);
    // The meter's own power is recorded: the product would be 230.5 x 0.25 = 57.6.
    EXPECT_FLOAT_EQ(rec.m_arPower[0], 55.0f);

    SetStandin("libSmuGate.so", 3.0f, 0.35f, 999.0f, 1);
    run.m_strPowType = "2420_GPIB_ADDR:24";
    ASSERT_EQ(run.Run(rec).outcome, CurveOutcome::Done);
    // For this type the library's 999 is ignored and power is voltage times current, 1.05.
    EXPECT_FLOAT_EQ(rec.m_arPower[0], 3.0f * 0.35f);

    SetStandin("libSmuGate.so", 3.0f, 0.35f, 0, 0);
    // One minute would give 13 points, so an empty record shows that the run did not carry on
    // after the failed reading.
    run.m_fTolTime = 1;
    const CurveRunEnd end = run.Run(rec);
    EXPECT_EQ(end.outcome, CurveOutcome::Failed);
    EXPECT_EQ(end.text, "Test fail![Fail...]");
    EXPECT_EQ(rec.GetCount(), 0) << "the failed reading ends the run at once";
    g_bEnglish = 0;
    EXPECT_EQ(run.Run(rec).text, "测试失败![采样电参数失败...]");
}

TEST_F(CurveTimedTest, SupplyLibMeterOnAPort) {
    sim::MeterSim meter("QW9805/02");
    CCurrVsTRun run;
    run.hooks = clock.Hooks(calls);
    run.m_fTolTime = 0, run.m_bHavePower = 1;
    run.m_strPowType = "QW9805/02", run.m_strPowCom = meter.Path();
    CCurrVsTData rec;
    ASSERT_EQ(run.Run(rec).outcome, CurveOutcome::Done);
    EXPECT_FLOAT_EQ(rec.m_arVoltage[0], 22.5f);
    EXPECT_FLOAT_EQ(rec.m_arCurrent[0], 0.25f);
    // Again the meter's own figure, since 22.5 x 0.25 would be 5.625.
    EXPECT_FLOAT_EQ(rec.m_arPower[0], 5.5f);
}

}  // namespace
