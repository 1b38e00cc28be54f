// The external test box's poll thread against the box simulator.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <mutex>

#include "ExTestBox.h"
#include "StationSims.h"
#include "StationTestEnv.h"

using namespace std::chrono;

namespace {

// Runs the test box's poll thread against a simulated box and checks its output bits, settings
// file, edge detection, delays and recovery from failures. The fixture maps COM3 to the simulator
// and collects the status texts and test signals that the box reports through its callback. A test
// then starts the thread, enables polling, changes the simulator's input or sets a result, and
// waits for reads, writes or events. Port mapping and settings come before Start, and waiting is
// done by condition with a time limit.
template <class Pred>
bool WaitFor(Pred pred, int ms) {
    // A limit of 3000 ms means up to 600 sleeps of 5 ms. The condition is evaluated once more on
    // return, so a change during the last sleep still counts.
    for (int i = 0; i < ms / 5 && !pred(); ++i) std::this_thread::sleep_for(milliseconds(5));
    return pred();
}

struct TestBoxTest : ::testing::Test {
    sim::StationTestEnv env;
    sim::TestBoxSim boxSim;
    std::mutex mutex;
    std::vector<std::string> statuses;
    std::vector<steady_clock::time_point> signals;
    // Declared last so that it is destroyed first, while the mutex, the vectors and the simulator
    // used by its thread still exist. The lock is needed because events arrive on that thread
    // while the test reads the vectors.
    CExTestBox box{[this](platform::Event e) {
        std::lock_guard<std::mutex> l(mutex);
        if (e.message == kExTestBoxStatus) statuses.push_back(e.text);
        if (e.message == kExTestBoxSignal) signals.push_back(steady_clock::now());
    }};

    void SetUp() override {
        env.MapPort("COM3", boxSim.Path());
        ExTestBoxSettings s;
        s.m_fDelayPass = 0.3f;
        s.m_fDelayFail = 0.3f;
        box.SetSettings(s);
    }
    size_t Signals() {
        std::lock_guard<std::mutex> l(mutex);
        return signals.size();
    }
    int CountStatus(const std::string& text) {
        std::lock_guard<std::mutex> l(mutex);
        return static_cast<int>(std::count(statuses.begin(), statuses.end(), text));
    }
    // Counts from the reads made so far, so the box has polled the current input several times
    // before a test checks for a signal or for its absence. A failed ASSERT here leaves this
    // helper but does not end the calling test.
    void WaitReads(int more) {
        int target = boxSim.reads + more;
        ASSERT_TRUE(WaitFor([&] { return boxSim.reads >= target; }, 3000));
    }
};

}  // namespace

TEST(ExTestBoxOutput, BitsOfPassAndFail) {
    struct Case {
        int pass, p1, p2, f1, f2;
        uint8_t out;
    };
    // The settings are bit numbers and the two bits are ORed: 0 and 2 give 0x05, while 3 twice
    // gives 0x08. In the last row the result is 5 and the fail bit 4 is set, so anything other
    // than 1 counts as a fail.
    const Case cases[] = {{1, 0, 2, 1, 1, 0x05}, {1, 3, 3, 1, 1, 0x08}, {0, 0, 0, 1, 1, 0x02},
                          {0, 0, 0, 7, 6, 0xC0}, {5, 0, 0, 4, 4, 0x10}};
    for (const Case& c : cases) {
        ExTestBoxSettings s;
        s.m_iPassOutDef = c.p1, s.m_iPassOutDef2 = c.p2, s.m_iFailOutDef = c.f1, s.m_iFailOutDef2 = c.f2;
        EXPECT_EQ(CExTestBox::OutputByteFor(c.pass, s), c.out);
    }
}

TEST(ExTestBoxSettingsFile, RoundTripAndDefaults) {
    sim::StationTestEnv env;
    const std::string ini = env.Dir() + "Orvalux.ini";
    ExTestBoxSettings a;
    // Nothing has been saved in this test yet, so the values checked next are the defaults.
    a.Load(ini);
    EXPECT_EQ(a.m_strExTestBoxCom, "COM3");
    EXPECT_EQ(a.m_iTestSigType, 1);
    EXPECT_EQ(a.m_iMaxSNNum, 8);
    a.m_fDelay = 0.5f;
    a.m_iPassOutDef2 = 4;
    a.m_strExTestBoxCom = "COM6";
    a.Save(ini);
    ExTestBoxSettings b;
    b.Load(ini);
    EXPECT_FLOAT_EQ(b.m_fDelay, 0.5f);
    EXPECT_EQ(b.m_iPassOutDef2, 4);
    EXPECT_EQ(b.m_strExTestBoxCom, "COM6");
    std::ifstream f(ini);
    std::string all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    EXPECT_NE(all.find("m_fDelay=0.5"), std::string::npos);
    EXPECT_NE(all.find("[ExTestBox]"), std::string::npos);
    ExTestBoxSettings bad = b;
    bad.m_fDelayPass = 31.0f;
    EXPECT_EQ(bad.IsValid(), 0);
    // Starting again from the good copy leaves m_iMaxSNNum as the one field at fault.
    bad = b;
    bad.m_iMaxSNNum = 1;
    EXPECT_EQ(bad.IsValid(), 0);
}

TEST_F(TestBoxTest, OneSingleTestPerRisingEdge) {
    ExTestBoxSettings s = box.Settings();
    // Type 0 starts a test when bit 0 goes from 0 to 1; the default type 1 waits for the opposite
    // change.
    s.m_iTestSigType = 0;
    box.SetSettings(s);
    box.Start();
    box.SetUse(1);
    WaitReads(3);
    EXPECT_EQ(Signals(), 0u);
    boxSim.input = 0x01;
    WaitReads(5);
    EXPECT_EQ(Signals(), 1u);
    boxSim.input = 0x03;  // other bits change, bit 0 stays high
    WaitReads(5);
    boxSim.input = 0x00;  // the falling edge is not ours
    WaitReads(5);
    EXPECT_EQ(Signals(), 1u);
    boxSim.input = 0x01;
    WaitReads(5);
    EXPECT_EQ(Signals(), 2u);
    EXPECT_EQ(box.TriggerCount(), 2);
    // The number in brackets is the running trigger count, and the comparison is with the whole
    // text, leading space included.
    EXPECT_EQ(CountStatus(" Test...[2]"), 1);
    EXPECT_GT(CountStatus(" Read IO Byte: 0x01"), 0);
}

TEST_F(TestBoxTest, EnablingOnTheEndLevelStartsNoTest) {
    // "1变0" with the input idle at 0: no edge has been seen yet.
    boxSim.input = 0x00;
    box.Start();
    box.SetUse(1);
    WaitReads(5);
    EXPECT_EQ(Signals(), 0u);
    boxSim.input = 0x01;
    WaitReads(3);
    boxSim.input = 0x00;
    WaitReads(3);
    EXPECT_EQ(Signals(), 1u);
    // Off and on again: the level is unknown again.
    box.SetUse(0);
    // The read count returning to 0 shows that the thread has noticed the switch-off. Enabling
    // again before that could leave the remembered level in place and the test would prove
    // nothing.
    ASSERT_TRUE(WaitFor([&] { return box.ReadCount() == 0; }, 3000));
    box.SetUse(1);
    WaitReads(5);
    EXPECT_EQ(Signals(), 1u);
}

TEST_F(TestBoxTest, TheDelayBeforeTheTestIsHonoured) {
    env.english = 0;
    ExTestBoxSettings s = box.Settings();
    s.m_iTestSigType = 0;
    s.m_fDelay = 0.5f;
    box.SetSettings(s);
    box.Start();
    box.SetUse(1);
    WaitReads(3);
    // Taken before the input changes, so the measured time also includes the wait for the next
    // poll. That cannot make it shorter than the 500 ms delay, and 100 ms are allowed on top.
    const auto edge = steady_clock::now();
    boxSim.input = 0x01;
    ASSERT_TRUE(WaitFor([&] { return Signals() == 1; }, 3000));
    const auto after = duration_cast<milliseconds>(signals[0] - edge).count();
    EXPECT_GE(after, 500);
    EXPECT_LE(after, 600);
    EXPECT_EQ(CountStatus(" 延时后测试...[1]"), 1);
}

TEST_F(TestBoxTest, PassAndFailOutputsAreHeldThenCleared) {
    box.Start();
    box.SetUse(1);
    WaitReads(2);
    box.SetTestResult(1);
    // Each result makes two writes: the output bit, held for the 0.3 s set in SetUp, and then a
    // zero that clears it.
    ASSERT_TRUE(WaitFor([&] { return boxSim.Writes().size() == 2; }, 3000));
    auto w = boxSim.Writes();
    EXPECT_EQ(w[0].value, 0x01);
    EXPECT_EQ(w[1].value, 0x00);
    auto held = duration_cast<milliseconds>(w[1].at - w[0].at).count();
    EXPECT_GE(held, 300);
    EXPECT_LE(held, 400);
    // The next result is set after the first is finished, so writes 2 and 3 belong to the fail
    // alone.
    EXPECT_TRUE(WaitFor([&] { return !box.ResultPending(); }, 2000));

    box.SetTestResult(0);
    ASSERT_TRUE(WaitFor([&] { return boxSim.Writes().size() == 4; }, 3000));
    w = boxSim.Writes();
    EXPECT_EQ(w[2].value, 0x02);
    EXPECT_EQ(w[3].value, 0x00);
    EXPECT_EQ(CountStatus(" Output Delay..."), 2);
}

TEST_F(TestBoxTest, AResultThatCannotBeWrittenWaitsForTheBox) {
    boxSim.answerWrites = false;
    box.Start();
    box.SetUse(1);
    WaitReads(2);
    box.SetTestResult(0);
    ASSERT_TRUE(WaitFor([&] { return CountStatus(" IO_Write Fail!") >= 1; }, 5000));
    EXPECT_TRUE(box.ResultPending());
    EXPECT_TRUE(boxSim.Writes().empty());
    // The result is not set again here; the box must have kept it and must repeat the write by
    // itself.
    boxSim.answerWrites = true;
    ASSERT_TRUE(WaitFor([&] { return boxSim.Writes().size() == 2; }, 6000));
    EXPECT_EQ(boxSim.Writes()[0].value, 0x02);
    EXPECT_EQ(boxSim.Writes()[1].value, 0x00);
    // The box marks the result done once its closing write has returned.
    EXPECT_TRUE(WaitFor([&] { return !box.ResultPending(); }, 2000));
}

TEST_F(TestBoxTest, AMissingPortPausesThePolling) {
    // Replaces the mapping made in SetUp, and has to come before Start so that the thread never
    // opens the simulator.
    env.MapPort("COM3", "/nonexistent/tty");
    box.Start();
    box.SetUse(1);
    std::this_thread::sleep_for(milliseconds(1500));
    // Either language may be in use, so both texts are counted. One or two failures in 1.5 s show
    // a pause between attempts; retrying at the polling rate would give far more.
    const int fails = CountStatus(" Read IO 通讯失败!") + CountStatus(" Read IO Fail!");
    EXPECT_GE(fails, 1);
    EXPECT_LE(fails, 2);
    // Stopping ends the thread at once, even inside a pause.
    auto t0 = steady_clock::now();
    box.Stop();
    EXPECT_LT(steady_clock::now() - t0, milliseconds(200));
}
