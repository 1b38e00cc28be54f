// The fax control: its settings, and sessions on worker threads against the
// simulated modems (COM1 and COM2 joined by one telephone line).
#include "FaxControl.h"
#include "FaxModemSim.h"
#include "FaxPages.h"
#include "FaxTestClock.h"
#include "FaxTestEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

using pictureport::CFaxControl;

namespace {

// Tests run against two simulated modems, reached as ports 1 and 2. Controls local to a test are
// destroyed before these members, so a session still running then finds its modem in place.
class FaxControlTest : public ::testing::Test {
protected:
    FaxControlTest() : com1(line, 0), com2(line, 1)
    {
        env.MapPort(1, com1.Path());
        env.MapPort(2, com2.Path());
    }
    // Returns once the modem has been sent `command` (false after 10 s).
    static bool Heard(const faxsim::FaxModemSim& modem, const std::string& command)
    {
        // The whole list is searched on each pass, so a command that others have followed since
        // the last look still counts.
        for (int i = 0; i < 1000; ++i) {
            const auto c = modem.Commands();
            if (std::find(c.begin(), c.end(), command) != c.end()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    static bool Ends(const CFaxControl& fax, CFaxControl::Direction d)
    {
        // Waits up to about 30 s. The flag is read once more for the result, so a session that
        // ends during the last sleep still counts.
        for (int i = 0; i < 3000 && fax.Running(d); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return !fax.Running(d);
    }
    // A receiving control on COM2 that waits for a call.
    std::unique_ptr<CFaxControl> WaitingReceiver(const fax::FaxClock& clock = fax::SteadyClock())
    {
        auto rx = std::make_unique<CFaxControl>(clock);
        rx->SetCommPort(2);
        rx->SetFaxClass(2);
        // With a wait argument of 0 the call comes back while its session runs on a worker thread.
        EXPECT_EQ(rx->ReceiveFax(0, File("rx.tif").c_str(), "RECEIVER", File("rx.log").c_str()), 1);
        // Without this wait a caller could dial before the receiver is ready for a ring.
        EXPECT_TRUE(Heard(com2, "AT+FCR=1"));  // set up, waiting for RING
        return rx;
    }
    std::string File(const std::string& name) const { return env.File(name); }

    faxsim::FaxTestEnv env;
    // Must stay ahead of the modems, which are constructed with it.
    faxsim::SimLine line;
    faxsim::FaxModemSim com1, com2;
};

TEST_F(FaxControlTest, SettersRefuseBadValuesAndKeepThePrevious)
{
    CFaxControl fax;
    // This is a reference, so the effect of each setter shows in s without asking again.
    const fax::FaxSettings& s = fax.Settings();
    EXPECT_EQ(s.faxClass, 0);
    EXPECT_EQ(s.port, 0);
    EXPECT_EQ(s.connectSpeed, 14400u);

    // The good value goes first, so that the refused 3 and -1 have something to leave in place.
    fax.SetFaxClass(20), fax.SetFaxClass(3), fax.SetFaxClass(-1);
    EXPECT_EQ(s.faxClass, 20);
    fax.SetCommPort(4), fax.SetCommPort(5), fax.SetCommPort(0);
    EXPECT_EQ(s.port, 4);
    EXPECT_TRUE(fax.SetLocalId("LAB 1"));
    EXPECT_FALSE(fax.SetLocalId("ABCDEFGHIJKLMNOPQRSTU"));  // 21 characters
    // The id goes out inside a modem command, where a quote would change how the command reads;
    // the same holds for the semicolon in the number below.
    EXPECT_FALSE(fax.SetLocalId("A\"B"));
    EXPECT_EQ(s.localId, "LAB 1");
    EXPECT_TRUE(fax.SetPhoneNumber("0,555-1234"));
    EXPECT_FALSE(fax.SetPhoneNumber("555;ATH"));
    EXPECT_FALSE(fax.SetPhoneNumber(std::string(33, '5')));
    EXPECT_EQ(fax.PhoneNumber(), "0,555-1234");
    fax.SetErrorCorrection(7), fax.Set2D(0), fax.SetVerbose(0);
    EXPECT_EQ(s.errorCorrection, 1);
    EXPECT_EQ(s.twoD, 0);
    EXPECT_EQ(s.verbose, 0);

    // The connect speed goes out as a digit for 2400 to 14400 in steps of 2400.
    const std::pair<int, uint32_t> speeds[] = {{-1, 2400}, {0, 2400}, {4800, 4800}, {9000, 7200}, {14400, 14400},
                                               {28800, 14400}, {INT32_MAX, 14400}};
    for (const auto& [given, kept] : speeds) {
        // Values are rounded down to a step of 2400 and held within 2400 to 14400: 9000 is 3.75
        // steps and gives 7200, while -1 rises to 2400.
        fax.SetConnectSpeed(given);
        EXPECT_EQ(s.connectSpeed, kept) << given;
    }
}

TEST_F(FaxControlTest, ASendWithoutANumberStartsNothing)
{
    CFaxControl fax;
    fax.SetCommPort(1);
    EXPECT_EQ(fax.SendFax(0, nullptr, File("tx.tif").c_str(), nullptr, File("tx.log").c_str()), 0);
    EXPECT_EQ(fax.SendFax(1, "555;ATZ", File("tx.tif").c_str(), nullptr, File("tx.log").c_str()), 0);
    EXPECT_FALSE(fax.Running(CFaxControl::kSend));
    EXPECT_EQ(fax.LastResult(CFaxControl::kSend), CFaxControl::kNoResult);
    // A refused number leaves the other arguments unstored, so the next send does not pick up this
    // page file.
    EXPECT_EQ(fax.Settings().pageFile, "");  // nothing was taken either
    // Without this pause a command still on its way to the modem could be missed by the check for
    // an empty list.
    com1.Settle();
    EXPECT_TRUE(com1.Commands().empty());
    EXPECT_FALSE(std::filesystem::exists(File("tx.log")));

    // On a fresh control (no port) the session starts and cannot open the modem.
    CFaxControl fresh;
    // The 1 says only that a session started; the failure to open a modem appears in LastResult
    // once it has ended.
    EXPECT_EQ(fresh.SendFax(1, "123", File("tx.tif").c_str(), nullptr, nullptr), 1);
    EXPECT_TRUE(Ends(fresh, CFaxControl::kSend));
    EXPECT_EQ(fresh.LastResult(CFaxControl::kSend), CFaxControl::kNoModem);
}

TEST_F(FaxControlTest, TwoControlsFaxEachOther)
{
    const std::vector<faxtest::Bitmap> pages = {faxtest::TestPage(40, 1), faxtest::TestPage(30, 2)};
    ASSERT_TRUE(faxtest::WriteFaxTiff(File("tx.tif"), pages, {}));
    auto rx = WaitingReceiver();
    EXPECT_EQ(rx->ReceiveFax(0, nullptr, nullptr, nullptr), 0);  // one receive at a time
    EXPECT_TRUE(rx->Running(CFaxControl::kReceive));

    CFaxControl tx;
    tx.SetCommPort(1);
    tx.SetFaxClass(2);
    ASSERT_TRUE(tx.SetPhoneNumber("5551234"));
    // With wait: back once the session has ended.
    EXPECT_EQ(tx.SendFax(1, nullptr, File("tx.tif").c_str(), "SENDER", File("tx.log").c_str()), 1);
    EXPECT_FALSE(tx.Running(CFaxControl::kSend));
    EXPECT_EQ(tx.LastResult(CFaxControl::kSend), 0);
    EXPECT_EQ(com1.Dialled(), "5551234");

    // The receiver may finish after the sender, and its result and file are complete only then.
    EXPECT_TRUE(Ends(*rx, CFaxControl::kReceive));
    EXPECT_EQ(rx->LastResult(CFaxControl::kReceive), 0);
    std::string error;
    EXPECT_EQ(faxtest::DecodeFaxTiff(File("rx.tif"), &error), pages) << error;
}

TEST_F(FaxControlTest, AbortFromAnotherThreadEndsAWaitingReceive)
{
    faxsim::ScaledClock clock(20);
    CFaxControl rx(clock);
    rx.SetCommPort(2);
    rx.SetFaxClass(2);
    std::thread aborter([&] {
        // If the command is not heard, the abort still goes out, so that the blocked ReceiveFax
        // below can return. The 100 ms give the session time to get into its wait for a ring.
        if (Heard(com2, "AT+FCR=1")) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        rx.AbortFax();
    });
    EXPECT_EQ(rx.ReceiveFax(1, File("rx.tif").c_str(), nullptr, File("rx.log").c_str()), 1);
    aborter.join();
    EXPECT_TRUE(Ends(rx, CFaxControl::kReceive));
    EXPECT_EQ(rx.LastResult(CFaxControl::kReceive), fax::kAborted);
}

TEST_F(FaxControlTest, ImmediateAnswerAnswersWithoutARing)
{
    faxsim::ScaledClock clock(50);
    CFaxControl rx(clock);
    rx.SetCommPort(2);
    rx.SetFaxClass(2);
    rx.SetImmediateAnswer(1);
    ASSERT_EQ(rx.ReceiveFax(0, File("rx.tif").c_str(), nullptr, nullptr), 1);
    EXPECT_TRUE(Heard(com2, "ATA"));
    EXPECT_TRUE(Ends(rx, CFaxControl::kReceive));  // nobody called: no fax connection
    EXPECT_EQ(rx.LastResult(CFaxControl::kReceive), fax::kNoFaxConnection);
}

TEST_F(FaxControlTest, DestroyingTheControlWhileItWaitsForARingAbortsAndJoins)
{
    faxsim::ScaledClock clock(20);
    auto rx = WaitingReceiver(clock);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    rx.reset();  // the session sees the abort at its next look for RING
    // The log can be read at once only because the destructor has joined the session; otherwise
    // its closing entry might still be missing.
    const std::string log = faxsim::FaxTestEnv::ReadFile(File("rx.log"));
    EXPECT_NE(log.find("ended with result 15"), std::string::npos) << log;
    com2.Settle();
    const auto commands = com2.Commands();
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.back(), "");  // the modem was hung up and the port closed
}

}  // namespace
