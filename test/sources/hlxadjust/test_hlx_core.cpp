// HLX_Adjust's link and pulse test against the HLX source simulator.
#include <future>
#include <memory>

#include "AcSourceTest.h"
#include "HLXComm.h"
#include "HlxPulse.h"
#include "HlxSourceSim.h"
#include "testsupport/fixture.h"

using Fault = sim::AcSourceSim::Fault;

using HlxSimTest = sim::AcSourceTest<testsupport::ScratchTest, sim::HlxSourceSim, CHLXComm, 101>;

// Five accepted commands must leave five frames in the order of the calls. The voltage goes out
// with one decimal, the frequency with two and the address padded to two digits, so 7 becomes
// "07".
TEST_F(HlxSimTest, CommandsAndTheReading) {
    ASSERT_EQ(comm.CmdSet(1, 220.0f, 50.0f), 1);
    ASSERT_EQ(comm.CmdOutputOn(), 1);
    float v = 0, hz = 0, a = 0, w = 0, pf = 0;
    ASSERT_EQ(comm.CmdRead(&v, &hz, &a, &w, &pf), 1);
    ASSERT_EQ(comm.CmdOutputOff(), 1);
    ASSERT_EQ(comm.CmdChangeAddress(7), 1);
    EXPECT_TRUE(Messages().empty());
    // This copy is taken before address 100 is tried below, so the count of five covers the
    // accepted commands alone.
    const auto frames = sim->Frames();
    ASSERT_EQ(frames.size(), 5u);
    EXPECT_EQ(frames[0], "S:1:220.0:0:50.00/");
    EXPECT_EQ(frames[1], "O/");
    EXPECT_EQ(frames[2], "G/");
    EXPECT_EQ(frames[4], "A:07/");
    EXPECT_FLOAT_EQ(v, 220.0f);
    EXPECT_FLOAT_EQ(hz, 50.0f);
    EXPECT_FLOAT_EQ(a, 0.55f);
    EXPECT_FLOAT_EQ(pf, 0.98f);
    EXPECT_EQ(sim->WrongParityBytes(), 0);
    EXPECT_EQ(sim->Address(), 7) << "the source took its new address";
    EXPECT_EQ(comm.CmdChangeAddress(100), 0) << "two digits carry 0 to 99";
}

TEST_F(HlxSimTest, MessagesOfEachFailureInEitherLanguage) {
    struct Case {
        Fault fault;
        char letter;
        const char *en, *zh;
        int result;
    };
    // The first row expects 1 although a message appears: a setting the source refuses is still a
    // completed exchange. The other rows expect 0, because the reply was missing, cut short or
    // wrong.
    const Case cases[] = {
        {Fault::Echo, 'S', "Setting Error or Outputing...!", "设置失败,可是设置参数有误,或正在输出!", 1},
        {Fault::NoAddressReply, 'S', "Comm Fail, Addr.!", "通讯失败, 地址握手失败!", 0},
        {Fault::Silent, 'R', "Can not read Data!", "没有读取到反码!", 0},
        {Fault::WrongByte, 'F', "Can not read data!", "读取到反码不正确!", 0},
        {Fault::WrongByte, 'A', "Read Data error!", "读取到反码不正确!", 0},
        {Fault::ShortReply, 'G', "Can not Read Data!", "没有读取到反码!", 0},
        {Fault::Echo, 'G', "Read data Error!", "读取到反码不正确!", 0},
        {Fault::NoAddressReply, 'O', "Comm. Fail,Addr!", "通讯失败, 地址握手失败!", 0},
    };
    auto run = [&](char letter) {
        // One variable takes all five readings, since only the return value and the message are
        // compared here.
        float x;
        switch (letter) {
            case 'S': return comm.CmdSet(0, 150.0f, 60.0f);
            case 'R': return comm.CmdReset();
            case 'F': return comm.CmdOutputOff();
            case 'A': return comm.CmdChangeAddress(12);
            case 'G': return comm.CmdRead(&x, &x, &x, &x, &x);
            case 'O': return comm.CmdOutputOn();
        }
        // A letter without a branch gives -1, which matches neither 0 nor 1, so a mistyped row
        // fails.
        return -1;
    };
    // The messages are cleared before each run, so the comparison also proves that a failure shows
    // exactly one message.
    for (const Case& c : cases)
        for (int english : {1, 0}) {
            g_bEnglish = english;
            sim->fault = c.fault;
            ClearMessages();
            EXPECT_EQ(run(c.letter), c.result) << c.letter;
            EXPECT_EQ(Messages(), std::vector<std::string>{english ? c.en : c.zh}) << c.letter;
        }
    // The loop ends with the language at 0 and a fault set. Both are put back, because the last
    // check expects the English text and a failure that comes from the port alone.
    sim->fault = Fault::None;
    g_bEnglish = 1;
    comm.m_strPort = m_dir + "no-such-port";
    ClearMessages();
    EXPECT_EQ(run('G'), 0);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Open Serial Port!"});
}

// Replaces the pulse's waits by a list of the requested milliseconds, so cycles of several seconds
// run at once and their timing can be compared exactly. The mutex is there because a pulse begun
// with Start sleeps on another thread than the test's.
class HlxPulseTest : public HlxSimTest {
protected:
    // The returned function holds a pointer to the fixture, so a pulse that uses it must not
    // outlive the fixture.
    HlxPulse::Sleep Sleeps() {
        return [this](int ms) {
            std::lock_guard<std::mutex> l(m_sleepMutex);
            sleeps.push_back(ms);
        };
    }
    std::mutex m_sleepMutex;
    std::vector<int> sleeps;
};

TEST_F(HlxPulseTest, CyclesUntilStoppedAndLeavesTheOutputOff) {
    // Declared ahead of the object it will own, because the count callback captures this pointer
    // by reference in order to stop the pulse from inside.
    std::unique_ptr<HlxPulse> pulse;
    std::vector<int> counts;
    std::promise<void> finished;
    pulse = std::make_unique<HlxPulse>(comm,
                                       HlxPulse::View{[&](int n) {
                                                          counts.push_back(n);
                                                          // Stopping from within the callback at count 3 still
                                                          // lets the third cycle finish, which is why the
                                                          // lists below hold six waits and three of each
                                                          // command.
                                                          if (n == 3) pulse->Stop();
                                                      },
                                                      [&] { finished.set_value(); }},
                                       Sleeps());
    ASSERT_TRUE(pulse->Start(1000, 2000));
    ASSERT_EQ(finished.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
    // Join comes before the lists are read: the worker fills counts without a lock, and only its
    // end makes reading them here free of a race.
    pulse->Join();
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 3}));
    // Waits of 1000 and 2000 ms are requested whole, not in steps of 100.
    EXPECT_EQ(sleeps, (std::vector<int>{1000, 2000, 1000, 2000, 1000, 2000}));
    EXPECT_EQ(sim->Count('S'), 3);
    EXPECT_EQ(sim->Count('O'), 3);
    EXPECT_EQ(sim->Count('R'), 3);
    EXPECT_EQ(sim->Frames()[0], "S:1:220.0:0:50.00/");
    EXPECT_FALSE(sim->OutputOn());
    EXPECT_FALSE(pulse->Running());
}

TEST_F(HlxPulseTest, LongWaitsGoInStepsAndAStopDuringTheOnTimeSwitchesOff) {
    // Gives the sleep function a way to the pulse, which is still being constructed when the
    // function is handed over. It is set before Run makes the first wait.
    std::atomic<HlxPulse*> self{nullptr};
    HlxPulse pulse(comm, {}, [&](int ms) {
        std::lock_guard<std::mutex> l(m_sleepMutex);
        sleeps.push_back(ms);
        // Fifty steps are 5000 ms, well inside the on time of 12345 ms.
        if (sleeps.size() == 50) self.load()->Stop();
    });
    self = &pulse;
    // Run works on the calling thread and returns the number of completed cycles. The cycle cut
    // short in its on time does not count, hence 0, yet its reset is still sent.
    EXPECT_EQ(pulse.Run(12345, 1), 0);
    // Steps of 100 ms with a look at the stop flag after each: the stop came
    // after the fiftieth, while the output was on.
    EXPECT_EQ(sleeps.size(), 50u);
    EXPECT_EQ(sleeps.front(), 100);
    EXPECT_EQ(sim->Count('O'), 1);
    EXPECT_EQ(sim->Count('R'), 1);
    EXPECT_FALSE(sim->OutputOn());

    // Uninterrupted: 123 steps of 100 ms for an on time of 12345 ms.
    sleeps.clear();
    // Stop at the first count does not shorten the on time, so a cycle is counted no earlier than
    // the end of its on time.
    HlxPulse counted(comm, {[&](int) { counted.Stop(); }, nullptr}, Sleeps());
    EXPECT_EQ(counted.Run(12345, 10), 1);
    // 123 steps for the on time, with none for the remaining 45 ms, plus one wait for the off
    // time: 124. The 10 ms are requested whole.
    EXPECT_EQ(sleeps.size(), 124u);
    EXPECT_EQ(sleeps.back(), 10);
}

TEST_F(HlxPulseTest, ASourceThatDoesNotAnswerTheResetEndsTheTest) {
    // The third reset goes unanswered. Run then returns the two completed cycles and the callback
    // never sees a 3, while the source has still logged three 'R' frames.
    sim->resetsToAnswer = 2;
    int last = 0;
    HlxPulse pulse(comm, {[&](int n) { last = n; }, nullptr}, Sleeps());
    EXPECT_EQ(pulse.Run(1000, 1000), 2);
    EXPECT_EQ(last, 2);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Can not read Data!"});
    EXPECT_EQ(sim->Count('R'), 3);
}
