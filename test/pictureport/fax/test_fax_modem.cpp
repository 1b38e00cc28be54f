// The modem port and command layer against the simulated modem: the open
// sequence, class choice, reset fallback, response lines and waits, the log,
// and the texts that go into command lines.
#include "FaxModemSim.h"
#include "FaxPages.h"
#include "FaxTestClock.h"
#include "FaxTestEnv.h"
#include "fax/FaxSession.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

using namespace fax;
using faxsim::FaxModemOptions;
using faxsim::FaxModemSim;

namespace {

using Lines = std::vector<std::string>;

// A simulated modem reachable as port 1, so a session needs only that port number in its settings.
// Members are built in the order declared: sim takes line in its constructor and must stay below
// it.
struct Modem {
    explicit Modem(FaxModemOptions o = {}) : sim(line, 0, std::move(o)) { env.MapPort(1, sim.Path()); }
    faxsim::FaxTestEnv env;
    faxsim::SimLine line;
    FaxModemSim sim;
};

// Real time for injected bytes to reach the port. Without it a test could read or discard before
// the bytes are there.
void Settle() { std::this_thread::sleep_for(std::chrono::milliseconds(30)); }

// Measures real time, not the session's scaled clock, so limits given to it are wall-clock
// milliseconds.
int64_t MsSince(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t).count();
}

}  // namespace

TEST(FaxModem, OpenSequenceChoosesTheClass) {
    struct Case {
        // 0 leaves the choice to the session; 20 stands for class 2.0.
        uint8_t asked;
        const char* list;
        int result;
        const char* command;  // the class command, "" when none goes out
        // OpenModem writes the class it chose back into the settings; it stays 0 when the modem
        // lists no fax class.
        uint8_t driven;
    } cases[] = {
        {0, "0,1,2", 0, "AT+FCLASS=1", 1},     // a modem that lists class 1 is driven in class 1
        {0, "0,2,2.0", 0, "AT+FCLASS=2", 2},   // automatic never picks 2.0
        {20, "0,2,2.0", 0, "AT+FCLASS=2.0", 20},
        {2, "0,2", 0, "AT+FCLASS=2", 2},
        {1, "0,2.0", 0, "AT+FCLASS=1", 1},     // the class asked for is not tested against the list
        {0, "0", 5, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "class " << int(c.asked) << " list " << c.list);
        FaxModemOptions o;
        o.classes = c.list;
        o.lowerCase = true;  // responses match whatever their case
        Modem m(o);
        CFaxSession s;
        s.Settings().port = 1;
        s.Settings().faxClass = c.asked;
        EXPECT_EQ(s.OpenModem(), c.result);
        EXPECT_EQ(s.Settings().faxClass, c.driven);
        s.CloseModem();
        m.sim.Settle();
        // The whole dialogue is compared, closing included. A chosen class adds its command and
        // two AT checks, making 8 lines; the list "0" leaves 5, and the modem is still put back to
        // class 0.
        Lines expected = {"ATH&D2E0X0", "AT+FCLASS=?"};
        if (*c.command) expected.insert(expected.end(), {c.command, "AT", "AT"});
        expected.insert(expected.end(), {"AT", "ATH0E1+FCLASS=0", ""});
        EXPECT_EQ(m.sim.Commands(), expected);
        EXPECT_EQ(m.sim.Baud(), 38400);
    }
}

TEST(FaxModem, LogRecordsCommandsAndResponses) {
    Modem m;
    CFaxSession s;
    s.Settings().port = 1;
    s.Settings().faxClass = 20;
    s.Settings().logFile = m.env.File("fax.log");
    // The missing page stops the run after the modem has been opened, so the log holds the opening
    // and closing exchanges without a call.
    s.Settings().pageFile = m.env.File("missing.tif");
    // RunSend returns 1 although nothing was sent: that value tells only that the modem could be
    // used, and LastResult tells how the job ended.
    EXPECT_EQ(s.RunSend(), 1);
    EXPECT_EQ(s.LastResult(), kPageFileOpen);
    const std::string log = faxsim::FaxTestEnv::ReadFile(m.env.File("fax.log"));
    EXPECT_NE(log.find("ATH&D2E0X0\r\nOK\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("AT+FCLASS=?\r\n0,1,2,2.0\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("AT+FCLASS=2.0\r\nOK\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("ended with result 9\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("ATH0E1+FCLASS=0\r\n"), std::string::npos) << log;

    // Verbose off: nothing is added.
    CFaxSession quiet;
    // Copies the log file name as well, so the comparison below would catch both an added line and
    // a log started afresh.
    quiet.Settings() = s.Settings();
    quiet.Settings().verbose = 0;
    quiet.RunSend();
    EXPECT_EQ(faxsim::FaxTestEnv::ReadFile(m.env.File("fax.log")), log);
}

TEST(FaxModem, SilentModemGetsTheResetSequence) {
    faxsim::ScaledClock fast(10);
    {
        FaxModemOptions o;
        // This modem ignores everything until reset, which forces the session through its fallback
        // before any class query can succeed.
        o.deafUntilReset = true;
        Modem m(o);
        CFaxSession s(fast);
        s.Settings().port = 1;
        s.Settings().faxClass = 2;
        s.Settings().logFile = m.env.File("fax.log");
        EXPECT_EQ(s.RunSend(), 1) << "the reset brought the modem back";
        m.sim.Settle();
        const Lines cmds = m.sim.Commands();
        const Lines head(cmds.begin(), cmds.begin() + 8);
        // The first setup command gets no answer, the reset steps follow, and then the opening
        // starts over with the same setup command. Only the first eight commands are fixed here.
        EXPECT_EQ(head, (Lines{"ATH&D2E0X0", "", "ATH", "ATZ", "AT+FCLASS=0", "ATZ", "ATH&D2E0X0", "AT+FCLASS=?"}));
        EXPECT_NE(faxsim::FaxTestEnv::ReadFile(m.env.File("fax.log")).find("Attempting a fax mode reset ....\r\n"),
                  std::string::npos);
    }
    {
        FaxModemOptions o;
        o.deaf = true;
        Modem m(o);
        CFaxSession s(fast);
        s.Settings().port = 1;
        // 2 means that the port opened but the modem stayed silent even through the reset; 1, in
        // the next block, means that there was no port to open. RunSend turns the silent modem
        // into 0.
        EXPECT_EQ(s.OpenModem(), 2);
        EXPECT_EQ(s.RunSend(), 0);
    }
    {
        CFaxSession s(fast);
        EXPECT_EQ(s.OpenModem(), 1) << "no port set";
        s.Settings().port = 4;
        faxsim::FaxTestEnv env;
        // A port that is set but leads to no device gives the same result as no port at all.
        env.MapPort(4, "/nonexistent/tty");
        EXPECT_EQ(s.OpenModem(), 1);
    }
}

TEST(FaxModem, ResponseLines) {
    // Five times real speed: a time-out of 2 s takes about 0.4 s.
    faxsim::ScaledClock fast(5);
    Modem m;
    CFaxSession s(fast);
    s.Settings().port = 1;
    s.Settings().faxClass = 2;
    ASSERT_EQ(s.OpenModem(), 0);
    std::string line;

    m.sim.Inject("\r\n+fcon\r\n");
    // ReadLine takes a size and a time-out in seconds and returns the length. The empty line in
    // front is skipped and the text comes back in capitals.
    EXPECT_EQ(s.ReadLine(line, 64, 2), 5);
    EXPECT_EQ(line, "+FCON");

    // 70 characters: 63 fit, the rest is the next line.
    m.sim.Inject(std::string(70, 'x') + "\r\n");
    // A size of 64 leaves room for 63 characters; the other 7 of the 70 are kept for the next
    // call.
    EXPECT_EQ(s.ReadLine(line, 64, 2), 63);
    EXPECT_EQ(s.ReadLine(line, 64, 2), 7);

    // A line that stops half-way for longer than the time-out is no line.
    m.sim.Inject("CONNE");
    // The fragment is also dropped for good: the RING read next has length 4, with no CONNE in
    // front.
    EXPECT_EQ(s.ReadLine(line, 64, 1), 0);
    EXPECT_EQ(line, "");

    // A carriage return without its line feed ends the wait for it after the time-out.
    m.sim.Inject("RING\r");
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(s.ReadLine(line, 64, 2), 4);
    EXPECT_LT(MsSince(t0), 2000);

    // Nothing at all.
    t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(s.ReadLine(line, 64, 3), 0);
    EXPECT_LT(MsSince(t0), 1000) << "3 s of the test clock";

    // WaitFor skips other lines; WaitResult sorts results.
    m.sim.Inject("\r\n+FPS:1\r\nRING\r\nOK\r\n");
    EXPECT_EQ(s.WaitFor("OK", 2), 1);
    // WaitResult takes its time-out from the settings, unlike WaitFor, which is given one.
    s.Settings().resultTimeout = 2;
    m.sim.Inject("\r\n+FCERROR\r\n");
    // 0 is an error result, 1 a good one, and -1 means that none came in time. Lines that are
    // neither, such as NOISE, are passed over.
    EXPECT_EQ(s.WaitResult(), 0);
    m.sim.Inject("\r\nNOISE\r\nCONNECT\r\n");
    EXPECT_EQ(s.WaitResult(), 1);
    EXPECT_EQ(s.WaitResult(), -1);

    // A modem that talks on and on cannot hold a wait past its time.
    std::atomic<bool> talking{true};
    // A line every 20 ms keeps each single read from timing out, so the wait ends only if its
    // limit covers all lines together: 1 s here, about 200 ms of real time.
    std::thread chatter([&] {
        while (talking) {
            m.sim.Inject("\r\nRING\r\n");
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(s.WaitFor("OK", 1), 0);
    EXPECT_LT(MsSince(t0), 1000) << "1 s of the test clock";
    // The thread uses locals by reference and must be joined before they go. The checks since its
    // start are EXPECTs, because an early return would destroy a running thread and end the
    // program.
    talking = false;
    chatter.join();
    s.CloseModem();
}

TEST(FaxModem, SendCommandDiscardsEarlierInputWaitQuietKeepsIt) {
    Modem m;
    CFaxSession s;
    s.Settings().port = 1;
    s.Settings().faxClass = 2;
    ASSERT_EQ(s.OpenModem(), 0);
    std::string line;
    m.sim.Inject("\r\nRING\r\n");
    Settle();
    // Waits for the line to fall silent without consuming anything: the RING that came before is
    // still there to read.
    s.WaitQuiet();
    ASSERT_EQ(s.ReadLine(line, 64, 2), 4);
    EXPECT_EQ(line, "RING");

    m.sim.Inject("\r\nRING\r\n");
    Settle();
    // The stale RING is thrown away before the command goes out; otherwise it would be read as the
    // command's answer. The carriage return is part of the text passed in.
    s.SendCommand("AT\r");
    ASSERT_GT(s.ReadLine(line, 64, 2), 0);
    EXPECT_EQ(line, "OK");
    s.CloseModem();
}

TEST(FaxModem, DialAndIdentityTextsStayInsideTheirCommands) {
    struct Dial {
        const char* number;
        bool ok;
    } dials[] = {
        {"0123456789", true},   {"*31#,,W9P123T456", true}, {"+49 (0) 30-1234", false},
        {"(030) 123-45 67", true}, {"123\rATZ", false},     {"123;+FCLASS=0", false},
        {"123S=1", false},      {"", false},                {"123456789012345678901234567890123", false},
    };
    // Refused are characters that could end the dial command or start another, such as a carriage
    // return, a semicolon or S=, as well as a plus sign, an empty text and one of 33 characters.
    for (const Dial& d : dials) EXPECT_EQ(IsDialString(d.number), d.ok) << d.number;
    EXPECT_TRUE(IsLocalId("+49 30 1234 ORVA"));
    EXPECT_FALSE(IsLocalId("say \"hi\""));
    EXPECT_FALSE(IsLocalId("a\rATZ"));
    // 21 characters, one more than the 20 that the identity field of a fax call holds.
    EXPECT_FALSE(IsLocalId("123456789012345678901"));
    FaxSettings st;
    EXPECT_TRUE(SetLocalId(st, "LAB 1"));
    EXPECT_FALSE(SetLocalId(st, "LAB\"2"));
    EXPECT_EQ(st.localId, "LAB 1") << "a refused text leaves the old one";
    EXPECT_FALSE(SetPhoneNumber(st, "1\r2"));
    EXPECT_TRUE(SetPhoneNumber(st, "555"));
    EXPECT_EQ(st.phoneOrAnswer, "555");

    // A session given such texts anyway sends none of their harm.
    FaxModemOptions o;
    o.dialResult = "BUSY";
    Modem m(o);
    const std::string page = m.env.File("p.tif");
    ASSERT_TRUE(faxtest::WriteRawPage(page, {0x00, 0x01, 0x80, 0x00}, 1));
    CFaxSession s;
    s.Settings().port = 1;
    s.Settings().faxClass = 20;
    s.Settings().pageFile = page;
    // Written straight into the settings, past the checks in SetLocalId and SetPhoneNumber, so the
    // session has to guard its command lines itself.
    s.Settings().localId = "A\"B\rC";
    s.Settings().phoneOrAnswer = "123\rATZ";
    EXPECT_EQ(s.RunSend(), 1);
    EXPECT_EQ(s.LastResult(), kNoDialResponse);
    m.sim.Settle();
    // rfind with position 0 gives 0 only for a text that starts with ATD, so this proves that
    // nothing was dialled, not even the digits before the carriage return.
    for (const std::string& c : m.sim.Commands()) EXPECT_NE(c.rfind("ATD", 0), 0u) << c;

    s.Settings().phoneOrAnswer = "555";
    EXPECT_EQ(s.RunSend(), 1);
    // The same session with a good number gets as far as the simulator's BUSY, so the refusal
    // above came from the number alone.
    EXPECT_EQ(s.LastResult(), kBusy);
    m.sim.Settle();
    const Lines cmds = m.sim.Commands();
    // The quote and the carriage return are dropped and the letters kept. An inner quote would
    // close the text early, and a carriage return would end the command line.
    EXPECT_NE(std::find(cmds.begin(), cmds.end(), "AT+FLI=\"ABC\""), cmds.end());
    EXPECT_EQ(m.sim.Dialled(), "555");
}
