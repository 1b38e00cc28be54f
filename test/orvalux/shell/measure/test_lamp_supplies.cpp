// The lamp switched by each supply model against its simulator on a
// pseudo-terminal, and switched off again on every path that ends a test early.
#include <chrono>
#include <thread>

#include "GVKSupply.h"
#include "MeterSim.h"
#include "RvzSourceSim.h"
#include "StationSims.h"
#include "measure_fixture.h"

namespace {

// Switches a lamp on through four source types, g_iSouType 0 to 3, and compares what the simulator
// behind COM3 received with the result the test stored. A test maps COM3 to its simulator, fills
// in the source globals and runs one complete measurement first. It then goes through kEndings,
// where Arrange prepares a stop during the preheat or a failing scan, TestSingle has to return 0,
// and Disarm takes the preparation back. The engine, host, clock and source globals are shared by
// these steps, so their order within a test matters.
class LampTest : public MeasureCoreTest {
public:
    // The ways a test ends early once the lamp is on.
    enum class Ending { PreheatStopped, ScanFailed };

protected:
    void SetUp() override {
        MeasureCoreTest::SetUp();
        // The base SetUp clears g_bAutoLamp and sets g_iPerTime to 2, so these values have to be
        // written after it.
        g_bAutoLamp = 1;
        g_iPerTime = 1;
        g_strSouComm = "COM3";
        CRVZ1010MComm::SetTimeScale(0.02);
    }
    void TearDown() override {
        // The scale is static and would carry over into later tests in the same process.
        CRVZ1010MComm::SetTimeScale(1.0);
        MeasureCoreTest::TearDown();
    }
    // failScan is written for both endings, so one call does not inherit the scan setting of the
    // one before. The hook captures e by value because it runs after Arrange has returned.
    void Arrange(Ending e) {
        eng->failScan = e == Ending::ScanFailed;
        clock.onSleep = [e](int64_t now) {
            // now is the fake clock's total, not the time since this test began. After a complete
            // run has taken the clock past 1000, the first sleep already meets the 300 ms
            // condition.
            if (e == Ending::PreheatStopped && now >= 300) g_bStopTest = 1;
        };
    }
    void Disarm() {
        eng->failScan = false;
        clock.onSleep = nullptr;
    }
};

// Bytes that get no answer reach the simulator a moment after the call returns.
template <class Pred>
bool WaitFor(Pred pred) {
    // Polls in real time, not on the fake clock: 200 rounds of 5 ms give the simulator about a
    // second. The last pred() call still counts a change that came during the final sleep.
    for (int i = 0; i < 200 && !pred(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return pred();
}

const LampTest::Ending kEndings[] = {LampTest::Ending::PreheatStopped, LampTest::Ending::ScanFailed};

}  // namespace

TEST_F(LampTest, HlxSupply) {
    sim::HlxSim hlx;
    env.MapPort("COM3", hlx.Path());
    g_iSouType = 0;
    g_iSetType = 1;
    g_fSetVol = 220.0f;
    g_fSetCurr = 50.0f;
    ASSERT_EQ(test->TestSingle(settings), 1);
    // The frames fix the order: F/ before the settings, O/ after them, F/ again at the end.
    // g_fSetVol and g_fSetCurr appear with one and two decimals.
    EXPECT_EQ(hlx.Frames(), (std::vector<std::string>{"F/", "S:1:220.0:0:50.00/", "O/", "F/"}));
    EXPECT_FALSE(hlx.outputOn());
    EXPECT_GE(clock.now, 1000) << "the preheat";

    for (Ending e : kEndings) {
        hlx.ClearLog();
        Arrange(e);
        EXPECT_EQ(test->TestSingle(settings), 0);
        Disarm();
        EXPECT_FALSE(hlx.outputOn());
        EXPECT_EQ(hlx.Frames().back(), "F/");
    }
    EXPECT_TRUE(env.Messages().empty());

    // A source that stops answering after the switch-on: the failed switch-off is told.
    hlx.ClearLog();
    // The hook runs inside the scan, when the lamp is already on, so the switch-on is answered
    // properly and the wrong answer meets the switch-off.
    eng->onScan = [&] { hlx.answer = sim::Answer::Wrong; };
    EXPECT_EQ(test->TestSingle(settings), 0);
    EXPECT_EQ(LastStatus(), "Lamp Off fail...");
    eng->onScan = nullptr;
    hlx.answer = sim::Answer::Complement;

    // A lamp that cannot be switched on.
    hlx.answerAddress = false;
    EXPECT_EQ(test->TestSingle(settings), 0);
    EXPECT_EQ(LastStatus(), "Lamp On fail...");
}

TEST_F(LampTest, ZjSupplyReadsThePowerMeterAtSwitchOff) {
    sim::ZjSim zj;
    sim::MeterSim meter("QW9805/02");
    env.MapPort("COM3", zj.Path());
    g_iSouType = 1;
    g_iSetType2 = 0;
    g_fSetVol2 = 12.0f;
    g_fSetCurr2 = 0.35f;
    g_strPowType = "QW9805/02";
    g_strPowCom = meter.Path();
    ASSERT_EQ(test->TestSingle(settings), 1);
    EXPECT_EQ(zj.Frames(), (std::vector<std::string>{":12.000:0.3500/", "R"}));
    const CSpecData& d = host->stores.back().data;
    EXPECT_EQ(d.m_bElecValid, 1);
    EXPECT_FLOAT_EQ(d.m_fU, 22.5f);
    // Power here is the product 22.5 * 0.25 = 5.625 with a factor of 1, not the meter's own 5.5
    // and 0.925 that ElectricalValuesFromASupplyLibMeter expects.
    EXPECT_FLOAT_EQ(d.m_fP, 22.5f * 0.25f);
    EXPECT_FLOAT_EQ(d.m_fPF, 1.0f);

    for (Ending e : kEndings) {
        // The count is taken before the run, so the check below demands exactly one reset per
        // ending.
        const int resets = zj.resets;
        Arrange(e);
        EXPECT_EQ(test->TestSingle(settings), 0);
        Disarm();
        EXPECT_EQ(zj.resets, resets + 1);
    }
    EXPECT_TRUE(env.Messages().empty()) << "the early switch-off reads no meter";

    // The meter fails at a switch-off: the box (also for a pipe request), values 0.
    meter.SetFault(sim::MeterSim::Fault::Silent);
    g_bPipeRequest = 1;
    ASSERT_EQ(test->TestSingle(settings), 1);
    g_bPipeRequest = 0;
    EXPECT_EQ(env.Messages(), std::vector<std::string>{"Powermeter Comm. Fail!"});
    EXPECT_EQ(host->stores.back().data.m_fU, 0.0f);
}

TEST_F(LampTest, KeithleySourceMeter) {
    sim::K2420Sim k;
    env.MapPort("COM3", k.Path());
    g_iSouType = 3;
    g_iSetType2 = 1;
    g_fSetVol2 = 3.0f;
    g_fSetCurr2 = 350.0f;
    ASSERT_EQ(test->TestSingle(settings), 1);
    EXPECT_TRUE(WaitFor([&] { return !k.outputOn(); }));
    // *RST returns a SCPI instrument to its defaults, so it has to come before the settings.
    EXPECT_EQ(k.Lines().front(), "*RST") << ::testing::PrintToString(k.Lines());
    EXPECT_EQ(k.Lines().back(), ":OUTP OFF");
    EXPECT_EQ(host->stores.back().data.m_bElecValid, 1);
    EXPECT_FLOAT_EQ(host->stores.back().data.m_fPF, 1.0f);

    for (Ending e : kEndings) {
        Arrange(e);
        EXPECT_EQ(test->TestSingle(settings), 0);
        Disarm();
        EXPECT_TRUE(WaitFor([&] { return !k.outputOn(); }));
        EXPECT_EQ(k.Lines().back(), ":OUTP OFF");
    }
}

TEST_F(LampTest, GvkSource) {
    sim::RvzSourceSim gvk;
    env.MapPort("COM3", gvk.Path());
    gvk.SetReading("220.1", "0.450", "098.5", "0.990");
    g_iSouType = 2;
    g_iSetType = 1;
    g_fSetVol = 220.0f;
    g_fSetCurr = 50.0f;
    ASSERT_EQ(test->TestSingle(settings), 1);
    ASSERT_TRUE(gvk.WaitIdle());
    // The early endings below give the same letters without G, which is the reading taken before
    // the switch-off.
    EXPECT_EQ(gvk.Letters(), "MRDSMGRE");
    EXPECT_FALSE(gvk.OutputOn());
    const CSpecData& d = host->stores.back().data;
    EXPECT_EQ(d.m_bElecValid, 1);
    EXPECT_FLOAT_EQ(d.m_fU, 220.1f);
    EXPECT_FLOAT_EQ(d.m_fP, 98.5f);
    EXPECT_FLOAT_EQ(d.m_fPF, 0.99f);
    EXPECT_EQ(g_GVKSupply.m_fFrequenceUpper, 450.0f);
    EXPECT_EQ(g_GVKSupply.m_fAlarmPower, 1010.0f);

    for (Ending e : kEndings) {
        gvk.ClearCommands();
        Arrange(e);
        EXPECT_EQ(test->TestSingle(settings), 0);
        Disarm();
        ASSERT_TRUE(gvk.WaitIdle());
        EXPECT_EQ(gvk.Letters(), "MRDSMRE") << "switched off without a reading";
        EXPECT_FALSE(gvk.OutputOn());
    }
    EXPECT_TRUE(env.Messages().empty());

    // The parameters refused: the source's own box, no second one, the lamp-on failure.
    gvk.ClearCommands();
    gvk.refuseOnly = 'D';
    gvk.fault = sim::RvzSourceSim::Fault::Refuse;
    EXPECT_EQ(test->TestSingle(settings), 0);
    EXPECT_EQ(LastStatus(), "Lamp On fail...");
    EXPECT_EQ(env.Messages().size(), 1u) << ::testing::PrintToString(env.Messages());
    EXPECT_FALSE(gvk.OutputOn());

    // The start refused: this test's own box after the source's, and the output reset.
    env.ClearMessages();
    // The Refuse fault set above still holds; what changes is the refused command, from D to S.
    gvk.refuseOnly = 'S';
    EXPECT_EQ(test->TestSingle(settings), 0);
    EXPECT_EQ(env.Messages().size(), 1u) << ::testing::PrintToString(env.Messages());
}
