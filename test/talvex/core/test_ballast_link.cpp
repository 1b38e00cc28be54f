// The ballast driver against the BT2401 simulator on a pseudo-terminal: the
// lamp-on exchange byte for byte, failure replies and retries, replies that
// come in pieces or never whole, the one-letter commands, and the user's stop
// during the warm-up.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "BallastSim.h"
#include "talvex/Ballast.h"
#include "talvex/Clock.h"
#include "talvex/LampSupply.h"
#include "talvex/TalvexGlobals.h"
#include "testsupport/fixture.h"
#include "../talvex_test.h"

using namespace talvex;
using sim::BallastSim;
using Steady = std::chrono::steady_clock;

namespace {

// The instruments' time-outs at a twentieth, unless a test needs them real.
SerialOptions Fast() { return talvex_test::FastForm(); }

struct BallastLinkTest : testsupport::ScratchTest, talvex_test::TestClock {
    BallastSim ballast;
    void SetUp() override {
        ScratchTest::SetUp();
        g_bEnglish = 1;
    }
    // A driver on the simulator with the Part's example settings checked.
    void Prepare(CLampSupply& s) {
        s.m_strPort = ballast.Path();
        ASSERT_EQ(s.CheckLimits(36, 0.43f, 25, 600, 350), 1);
    }
};

long long MsSince(Steady::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now() - t).count();
}

}  // namespace

TEST_F(BallastLinkTest, LampOnExchangeByteForByte) {
    CLampSupply s(Fast());
    Prepare(s);
    EXPECT_EQ(s.Exchange(), 0);
    const std::vector<std::string> sent = ballast.Sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], "T");
    EXPECT_EQ(sent[1], ": 36:0.430:25.0:600:350.0/");
    EXPECT_EQ(ballast.Baud(), 2400);
    EXPECT_TRUE(ballast.NoParity());
    EXPECT_FALSE(ballast.ProgramHasPortOpen());
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(BallastLinkTest, FailureRepliesAndTheirMessages) {
    const struct {
        BallastSim::Reply reply;
        int code;
        const char* message;
    } cases[] = {
        {BallastSim::Reply::Failed, 3, "Communication fail,Please check the type of the lamp !"},
        {BallastSim::Reply::ByHand, 4, "Reset or stop by manual!"},
        {BallastSim::Reply::BadCurrent, 5, "Please select warm-up Current!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        CLampSupply s(Fast());
        Prepare(s);
        ballast.reply = c.reply;
        m_messages.clear();
        const int before = ballast.Count("T");
        EXPECT_EQ(s.ExchangeRetry(), c.code);
        EXPECT_EQ(ballast.Count("T") - before, 3);  // three attempts in all
        ASSERT_EQ(m_messages.size(), 1u);         // one message after the last
        EXPECT_EQ(m_messages[0], c.message);
    }
    // A ballast that does not answer the letter: the communication message.
    CLampSupply s(Fast());
    Prepare(s);
    ballast.letters = BallastSim::Letters::Wrong;
    m_messages.clear();
    EXPECT_EQ(s.ExchangeRetry(), 1);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], "Communication fail!");
}

TEST_F(BallastLinkTest, ReplyInPiecesIsGathered) {
    // The second part comes after more than one read time-out.
    CLampSupply s(Fast());
    Prepare(s);
    ballast.reply = BallastSim::Reply::Pieces;
    ballast.replyDelayMs = 300;  // the scaled time-out is 100 ms
    EXPECT_EQ(s.Exchange(), 0);
}

TEST_F(BallastLinkTest, ReplyOfTheWrongLengthWaitsForTheStop) {
    // 37 characters never make a reply: the driver keeps waiting until the user stops.
    CLampSupply s(Fast());
    Prepare(s);
    ballast.reply = BallastSim::Reply::Short;
    std::thread stopper([&s] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        s.m_bStop = 1;
    });
    EXPECT_EQ(s.Exchange(), 2);
    stopper.join();
    EXPECT_EQ(s.m_bStop, 0);  // the stop request is taken
}

TEST_F(BallastLinkTest, OneLetterCommands) {
    CLampSupply s(Fast());
    s.m_strPort = ballast.Path();
    EXPECT_EQ(s.Stop(), 1);
    EXPECT_EQ(s.Reset(), 1);
    EXPECT_EQ(s.AuxTriggerOn(), 1);
    EXPECT_EQ(s.AuxTriggerOff(), 1);
    EXPECT_EQ(ballast.Sent(), (std::vector<std::string>{"S", "R", "A", "N"}));

    // A silent ballast: three attempts, then the message (the trigger forms only when asked).
    ballast.letters = BallastSim::Letters::Silent;
    ballast.ClearSent();
    EXPECT_EQ(s.ResetRetry(), 0);
    EXPECT_EQ(s.AuxTriggerOffRetry(0), 0);
    EXPECT_EQ(ballast.Count("R"), 3);
    EXPECT_EQ(ballast.Count("N"), 3);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], "Communication fail!");

    // A port that does not open: the stop command says so at each attempt.
    s.m_strPort = m_dir + "no-such-port";
    m_messages.clear();
    EXPECT_EQ(s.StopRetry(), 0);
    EXPECT_EQ(m_messages, (std::vector<std::string>{"Fail open the port!", "Fail open the port!",
                                                    "Fail open the port!", "Communication fail!"}));
}

TEST_F(BallastLinkTest, WarmupThatFailsSwitchesTheBallastOff) {
    CLampSupply s(Fast());
    Prepare(s);
    ballast.reply = BallastSim::Reply::ByHand;
    std::atomic<bool> cancelled{false};
    EXPECT_EQ(BallastWarmup(s, cancelled), 4);
    EXPECT_EQ(ballast.Count("T"), 3);
    EXPECT_EQ(ballast.Sent().back(), "S");
    EXPECT_EQ(clock.Slept(), 100);  // the pause before the stop, on the program's clock
}

// The user's cancel while the ballast stays silent after the frame: the
// exchange ends within the read time-out of the reply (2000 ms plus 2 ms a
// byte), is not tried again, and the ballast gets the stop command. Real
// instrument timing.
TEST_F(BallastLinkTest, CancelDuringWarmupIsFinalAndBounded) {
    CLampSupply s;
    Prepare(s);
    ballast.reply = BallastSim::Reply::Silent;
    std::atomic<bool> cancelled{false};
    Steady::time_point cancelAt{};
    std::thread user([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        cancelAt = Steady::now();
        cancelled = true;
        s.m_bStop = 1;
    });
    const int result = BallastWarmup(s, cancelled);
    user.join();
    EXPECT_EQ(result, 2);
    EXPECT_LE(MsSince(cancelAt), 2002 + 500);  // the bound, and the stop command's exchange
    EXPECT_EQ(ballast.Count("T"), 1);
    EXPECT_EQ(ballast.Sent().back(), "S");
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(BallastLinkTest, CancelAsTheBallastFinishesStillTakesTheLampOff) {
    CLampSupply s(Fast());
    Prepare(s);
    std::atomic<bool> cancelled{true};  // pressed while the reply came
    EXPECT_EQ(BallastWarmup(s, cancelled), 2);
    EXPECT_EQ(ballast.Sent().back(), "S");
}

TEST_F(BallastLinkTest, BallastReadingThroughSupplyLibsProtocol) {
    Serial serial(Fast());
    float v[7] = {};
    ASSERT_EQ(bt2401::Read(serial, ballast.Path(), v), bt2401::Status::Ok);
    EXPECT_FLOAT_EQ(v[1], 99.5f);
    EXPECT_FLOAT_EQ(v[2], 430.0f);
    EXPECT_EQ(ballast.Sent(), std::vector<std::string>{"G"});
}
