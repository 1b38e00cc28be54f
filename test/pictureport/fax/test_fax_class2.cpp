// Class 2 and class 2.0 procedures: command transcripts and page data against
// the simulated modem, the capability selection, and two engines faxing each
// other through a pair of simulated modems.
#include "FaxPair.h"
#include "FaxPages.h"
#include "FaxTestClock.h"
#include "FaxTestEnv.h"
#include "fax/FaxSession.h"
#include "fax/PageScan.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace fax;
using faxsim::FaxModemOptions;
using faxtest::Pair;
using faxsim::FaxModemSim;
using Lines = std::vector<std::string>;
using Bytes = std::vector<uint8_t>;

namespace {

// Checks the commands, page bytes and results of the engine when the modem runs the fax protocol.
// The helpers below build the expected command list and data stream, and the tests compare them
// with what the simulated modem recorded. Whole calls run two engines through a Pair; checks that
// end at or before the dial need one modem and run the send on the test's own thread. Modem
// options are given at construction and the port is mapped before the session runs.
constexpr uint8_t DLE = 0x10;

// What the engine puts on the port for a page: bits reversed from the file,
// DLE doubled, the return to control of class 2.0, the terminator.
Bytes PageStream(const Bytes& strip, bool c20, bool twoD, bool last) {
    Bytes out;
    for (uint8_t b : strip) {
        const uint8_t r = ReverseBits(b);
        out.push_back(r);
        // The test comes after the reversal: file byte 0x08 turns into 0x10 and is doubled, while
        // file byte 0x10 turns into 0x08 and is not.
        if (r == DLE) out.push_back(r);
    }
    if (c20) {
        // Both forms hold six end-of-lines, read from bit 0 up; the 2-D form has a tag bit 1 after
        // each. Neither contains 0x10, so they can be appended after the doubling loop as they
        // are.
        const Bytes rtc = twoD ? Bytes{0x00, 0x60, 0x00, 0x0C, 0x80, 0x01, 0x30, 0x00, 0x06, 0xC0}
                               : Bytes{0x00, 0x08, 0x80, 0x00, 0x08, 0x80, 0x00, 0x08, 0x80};
        out.insert(out.end(), rtc.begin(), rtc.end());
        // In class 2.0 the terminator itself says whether another page follows. Class 2 ends each
        // page the same way and says it with AT+FET instead.
        out.insert(out.end(), {DLE, static_cast<uint8_t>(last ? '.' : ',')});
    } else {
        out.insert(out.end(), {DLE, 0x03});
    }
    return out;
}

// A file of one page with the given coded data.
std::string RawPageFile(const faxsim::FaxTestEnv& env, const Bytes& data) {
    // EXPECT is used because ASSERT returns without a value and would not compile in a function
    // that returns a string.
    EXPECT_TRUE(faxtest::WriteRawPage(env.File("raw.tif"), data, 1));
    return env.File("raw.tif");
}

// The set-up shared by sender and receiver, in the order the modem has to see it. The tests
// compare whole lists, so an added, dropped or moved command fails. The caller passes the complete
// capability command, as its values depend on role and page.
Lines SetupCommands(bool c20, const std::string& id, const std::string& caps) {
    Lines l = {"ATH&D2E0X0", "AT+FCLASS=?", c20 ? "AT+FCLASS=2.0" : "AT+FCLASS=2", "AT", "AT"};
    if (c20) l.push_back("AT+FNR=1,1,1,1");
    l.push_back((c20 ? "AT+FLI=\"" : "AT+FLID=\"") + id + "\"");
    l.push_back(c20 ? "AT+FCC=?" : "AT+FDCC=?");
    l.push_back(caps);
    return l;
}

// Follows ATH0 in both roles and takes the modem out of its fax class.
const Lines kClose = {"AT", "ATH0E1+FCLASS=0", ""};

}  // namespace

TEST(FaxClass2, EngineToEngineTranscriptsAndPages) {
    struct Case {
        uint8_t faxClass;
        faxtest::Coding coding;
        bool fine;
        int pages;
    } cases[] = {
        {20, faxtest::Coding::T4OneD, false, 3},
        {20, faxtest::Coding::T4TwoD, true, 2},
        {2, faxtest::Coding::T4OneD, false, 2},
        {2, faxtest::Coding::T4TwoD, true, 2},
    };
    for (const Case& c : cases) {
        const bool c20 = c.faxClass == 20, twoD = c.coding == faxtest::Coding::T4TwoD;
        SCOPED_TRACE(testing::Message() << "class " << int(c.faxClass) << (twoD ? " 2-D" : " 1-D"));
        Pair p;
        std::vector<faxtest::Bitmap> pages;
        // Heights grow by 40 lines, 150, 190 and 230, so each page of a call can be told from the
        // others.
        for (int i = 0; i < c.pages; ++i) pages.push_back(faxtest::TestPage(150 + 40 * i, i));
        const std::string file = p.env.File("tx.tif");
        ASSERT_TRUE(faxtest::WriteFaxTiff(file, pages, {c.coding, c.fine}));

        const auto [txResult, rxResult] = p.Run(c.faxClass, file);
        EXPECT_EQ(txResult, kDone);
        EXPECT_EQ(rxResult, kDone);

        // Sender: set-up, dial, one transmit command a page, hang-up.
        const std::string vr = c.fine ? "1" : "0", df = twoD ? "1" : "0";
        // Resolution comes first in the setting and the coding fifth. The space in "AT+FCC ="
        // belongs to the command, since the strings are compared exactly.
        Lines tx = SetupCommands(c20, "SENDER", (c20 ? "AT+FCC =" : "AT+FDCC=") + vr + ",5,0,2," + df + ",0,0,0");
        tx.push_back("ATD5551234");
        for (int i = 0; i < c.pages; ++i) {
            tx.push_back("AT+FDT");
            // With 0 another page follows, 2 marks the last one: a call of two pages has AT+FET=0
            // and then AT+FET=2.
            if (!c20) tx.push_back(i + 1 < c.pages ? "AT+FET=0" : "AT+FET=2");
        }
        tx.push_back("ATH0");
        tx.insert(tx.end(), kClose.begin(), kClose.end());
        EXPECT_EQ(p.tx.Commands(), tx);

        // The page data as it went to the modem.
        const auto strips = faxtest::RawStrips(file);
        const auto blocks = p.tx.DataBlocks();
        // One block of data per page; this also guards strips[i] in the loop.
        ASSERT_EQ(blocks.size(), strips.size());
        bool doubled = false;
        for (size_t i = 0; i < blocks.size(); ++i) {
            EXPECT_EQ(blocks[i], PageStream(strips[i], c20, twoD, i + 1 == blocks.size())) << "page " << i + 1;
            // Looks for 0x08 in the file, the byte that becomes DLE on the port. Without one the
            // comparison above would pass even if doubling were broken.
            doubled = doubled || std::count(strips[i].begin(), strips[i].end(), ReverseBits(DLE)) > 0;
        }
        EXPECT_TRUE(doubled) << "the pages hold DLE bytes to double";

        // Receiver: set-up with its modem's capabilities, answer, one receive
        // command a page and one for the end of the call.
        Lines rx = SetupCommands(c20, "RECEIVER", (c20 ? "AT+FCC =1,5,0,2,1,0,0,0" : "AT+FDCC=1,5,0,2,1,0,0,0"));
        rx.insert(rx.end(), {"AT+FAA=0", "AT+FCR=1", "ATA"});
        // The loop runs once more than there are pages: three pages take four AT+FDR, the last of
        // which learns that the call is over.
        for (int i = 0; i <= c.pages; ++i) rx.push_back("AT+FDR");
        rx.push_back("ATH0");
        rx.insert(rx.end(), kClose.begin(), kClose.end());
        EXPECT_EQ(p.rx.Commands(), rx);

        std::string error;
        const auto got = faxtest::DecodeFaxTiff(p.env.File("rx.tif"), &error);
        ASSERT_EQ(got.size(), pages.size()) << error;
        for (size_t i = 0; i < got.size(); ++i) EXPECT_TRUE(got[i] == pages[i]) << "page " << i + 1;
        const auto tags = faxtest::ReadPageTags(p.env.File("rx.tif"));
        for (const auto& t : tags) {
            // Tags are checked besides the pixels because a reader relies on them: bit 1 marks 2-D
            // data, and the fine resolution is twice the normal one.
            EXPECT_EQ(t.t4Options, twoD ? 1u : 0u);
            EXPECT_NEAR(t.yResolution, c.fine ? 195.4 : 97.7, 0.1);
        }
        const std::string log = faxsim::FaxTestEnv::ReadFile(p.env.File("rx.log"));
        EXPECT_NE(log.find("\r\nFinal page " + std::to_string(c.pages) + " successfully received\r\n"),
                  std::string::npos);
    }
}

TEST(FaxClass2, AbortEndsTheSendAfterTheConfirmedPage) {
    Pair p;
    // Atomic because the flag is shared between the engine and the modem's callback. The callback
    // is set before Run so that no confirmation is missed.
    std::atomic<int> abort{0};
    p.tx.OnPageConfirmed([&](int page) {
        if (page == 2) abort = 1;
    });
    // Three pages leave one unsent when the flag is raised on the second confirmation, which shows
    // that the abort works between pages.
    std::vector<faxtest::Bitmap> pages = {faxtest::TestPage(100, 1), faxtest::TestPage(100, 2),
                                          faxtest::TestPage(100, 3)};
    ASSERT_TRUE(faxtest::WriteFaxTiff(p.env.File("tx.tif"), pages, {}));
    const auto [txResult, rxResult] = p.Run(20, p.env.File("tx.tif"), &abort);
    EXPECT_EQ(txResult, kAborted);
    // The receiver expected another page, so the hang-up counts as an error on its side although
    // two pages are complete.
    EXPECT_EQ(rxResult, kHangupInReceive);
    EXPECT_EQ(p.tx.DataBlocks().size(), 2u);
    const auto got = faxtest::DecodeFaxTiff(p.env.File("rx.tif"));
    ASSERT_EQ(got.size(), 2u) << "the pages received before the hang-up stay";
    EXPECT_TRUE(got[0] == pages[0]);
    EXPECT_TRUE(got[1] == pages[1]);
}

TEST(FaxClass2, CapabilitySettingFollowsSpeedModemAndPage) {
    struct Case {
        uint8_t faxClass;
        // Speed turns into a rate code in steps of 2400: 9600 / 2400 - 1 is 3 and 14400 gives 5.
        // 1200 is raised to code 0 and 33600 limited to 5.
        uint32_t speed;
        // The second group limits the rate and the fifth the coding. With (0-3) in the second,
        // 14400 bit/s drops to code 3; a coding missing from the fifth is not converted, the send
        // is refused.
        const char* modemCaps;
        faxtest::Coding coding;
        bool fine;
        const char* setting;  // nullptr: refused before dialling
    } cases[] = {
        {20, 9600, "(0,1),(0-5),(0-2),(0-2),(0-3),(0,1),(0),(0-7)", faxtest::Coding::T4OneD, false, "AT+FCC =0,3,0,2,0,0,0,0"},
        {20, 14400, "(0,1),(0-3),(0-2),(0-2),(0-3),(0,1),(0),(0-7)", faxtest::Coding::T4OneD, false, "AT+FCC =0,3,0,2,0,0,0,0"},
        {20, 14400, "(0,1),(0-5),(0-2),(0-2),(0-1),(0,1),(0),(0-7)", faxtest::Coding::T4TwoD, true, "AT+FCC =1,5,0,2,1,0,0,0"},
        {20, 14400, "(0,1),(0-5),(0-2),(0-2),(0-3),(0,1),(0),(0-7)", faxtest::Coding::T6, false, "AT+FCC =0,5,0,2,3,0,0,0"},
        {2, 4800, "(0,1),(0-5),(0-2),(0-2),(0-1),(0,1),(0),(0-7)", faxtest::Coding::T4TwoD, false, "AT+FDCC=0,1,0,2,1,0,0,0"},
        {2, 1200, "(0,1),(0-5),(0-2),(0-2),(0-1),(0,1),(0),(0-7)", faxtest::Coding::T4OneD, false, "AT+FDCC=0,0,0,2,0,0,0,0"},
        {2, 33600, "(0,1),(0-5),(0-2),(0-2),(0-1),(0,1),(0),(0-7)", faxtest::Coding::T4OneD, false, "AT+FDCC=0,5,0,2,0,0,0,0"},
        {20, 14400, "(0,1),(0-5),(0-2),(0-2),(0),(0,1),(0),(0-7)", faxtest::Coding::T4TwoD, false, nullptr},
        {20, 14400, "(0,1),(0-5),(0-2),(0-2),(0-1),(0,1),(0),(0-7)", faxtest::Coding::T6, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.speed << " " << c.modemCaps << " coding " << int(c.coding));
        FaxModemOptions o;
        o.capabilities = c.modemCaps;
        // The call ends at the dial, after the capability command, so no station is needed at the
        // other end of the line.
        o.dialResult = "NO DIALTONE";
        faxsim::SimLine line;
        FaxModemSim modem(line, 0, o);
        faxsim::FaxTestEnv env;
        env.MapPort(1, modem.Path());
        ASSERT_TRUE(faxtest::WriteFaxTiff(env.File("p.tif"), {faxtest::TestPage(20, 0)}, {c.coding, c.fine}));
        CFaxSession s;
        s.Settings().port = 1;
        s.Settings().faxClass = c.faxClass;
        s.Settings().connectSpeed = c.speed;
        s.Settings().pageFile = env.File("p.tif");
        s.Settings().phoneOrAnswer = "1";
        // RunSend returns 1 both after a failed dial and after a refusal; LastResult tells them
        // apart.
        ASSERT_EQ(s.RunSend(), 1);
        modem.Settle();
        const Lines cmds = modem.Commands();
        const bool dialled = std::find(cmds.begin(), cmds.end(), "ATD1") != cmds.end();
        if (c.setting) {
            EXPECT_EQ(s.LastResult(), kNoDialtone);
            EXPECT_NE(std::find(cmds.begin(), cmds.end(), c.setting), cmds.end());
            EXPECT_TRUE(dialled);
        } else {
            EXPECT_EQ(s.LastResult(), kRemoteCannotDecode);
            EXPECT_FALSE(dialled);
        }
    }
}

TEST(FaxClass2, DialResults) {
    struct Case {
        const char* response;
        int result;
    } cases[] = {{"NO DIALTONE", kNoDialtone}, {"BUSY", kBusy}, {"NO ANSWER", kNoAnswer}, {"NO CARRIER", kNoCarrier}};
    faxsim::FaxTestEnv env;
    // One file serves all cases, as the calls fail at the dial and its data is not sent.
    const std::string file = RawPageFile(env, {0x00, 0x10, 0xB2});
    for (const Case& c : cases) {
        FaxModemOptions o;
        o.dialResult = c.response;
        faxsim::SimLine line;
        FaxModemSim modem(line, 0, o);
        // Port 1 has to be mapped again in each round, because every case builds its own modem.
        env.MapPort(1, modem.Path());
        CFaxSession s;
        s.Settings().port = 1;
        s.Settings().faxClass = 2;
        s.Settings().pageFile = file;
        s.Settings().phoneOrAnswer = "1";
        s.RunSend();
        EXPECT_EQ(s.LastResult(), c.result) << c.response;
    }
}

TEST(FaxClass2, ModemCancelsThePage) {
    FaxModemOptions o;
    o.cancelPage = true;
    // The options go to the sender's modem alone; the receiver's keeps its defaults.
    Pair p(o);
    ASSERT_TRUE(faxtest::WriteFaxTiff(p.env.File("tx.tif"), {faxtest::TestPage(200, 4)}, {}));
    const auto [txResult, rxResult] = p.Run(20, p.env.File("tx.tif"));
    EXPECT_EQ(txResult, kModemCancelledPage);
    EXPECT_EQ(rxResult, kHangupInReceive);
    const auto blocks = p.tx.DataBlocks();
    ASSERT_EQ(blocks.size(), 1u);
    // A cancelled page ends with DLE ETX even in class 2.0, in place of the return to control and
    // DLE with a full stop.
    EXPECT_EQ(Bytes(blocks[0].end() - 2, blocks[0].end()), (Bytes{DLE, 0x03}));
    EXPECT_LE(blocks[0].size(), 4u) << "the page stopped at the CAN";
}

TEST(FaxClass2, ReceivedDleSubStandsForTwoDleBytes) {
    FaxModemOptions rxo;
    rxo.dleSub = true;
    Pair p({}, rxo);
    // File order: an EOL, then 0x08 0x08 (DLE DLE on the line), more data, two lines.
    const Bytes data = {0x00, 0x10, 0x08, 0x08, 0xA5, 0x00, 0x01, 0x5A, 0x00, 0x01, 0xC3};
    const auto [txResult, rxResult] = p.Run(20, RawPageFile(p.env, data));
    EXPECT_EQ(txResult, kDone);
    EXPECT_EQ(rxResult, kDone);
    const auto strips = faxtest::RawStrips(p.env.File("rx.tif"));
    ASSERT_EQ(strips.size(), 1u);
    EXPECT_EQ(Bytes(strips[0].begin(), strips[0].begin() + 9), (Bytes{0, 0, 0x10, 0x08, 0x08, 0xA5, 0x00, 0x01, 0x5A}));
    // The data holds three end-of-lines, 0x00 0x10 and twice 0x00 0x01, which give length 3. The
    // line count of 1 in the sent file has no part in it.
    EXPECT_EQ(faxtest::ReadPageTags(p.env.File("rx.tif"))[0].length, 3u);
}

TEST(FaxClass2, SendStartsAtTheFirstSendablePage) {
    faxtest::Bitmap narrow;
    narrow.width = 1000;
    narrow.height = 10;
    // Rows of 1000 / 8 = 125 bytes, ten of them, all white. The width differs from the 1728 pixels
    // of a fax line, which makes the page unfit to send.
    narrow.bits.assign(125 * 10, 0);
    const faxtest::Bitmap good = faxtest::TestPage(80, 5);
    {
        Pair p;
        ASSERT_TRUE(faxtest::WriteFaxTiff(p.env.File("tx.tif"), {narrow, good}, {}));
        const auto [txResult, rxResult] = p.Run(2, p.env.File("tx.tif"));
        EXPECT_EQ(txResult, kDone);
        EXPECT_EQ(rxResult, kDone);
        const auto got = faxtest::DecodeFaxTiff(p.env.File("rx.tif"));
        // The narrow page is skipped and does not fail the call; the receiver gets the good page
        // as its only one.
        ASSERT_EQ(got.size(), 1u);
        EXPECT_TRUE(got[0] == good);
    }
    {
        faxsim::SimLine line;
        FaxModemSim modem(line, 0);
        faxsim::FaxTestEnv env;
        env.MapPort(1, modem.Path());
        ASSERT_TRUE(faxtest::WriteFaxTiff(env.File("tx.tif"), {narrow, narrow}, {}));
        CFaxSession s;
        s.Settings().port = 1;
        s.Settings().faxClass = 20;
        s.Settings().pageFile = env.File("tx.tif");
        s.Settings().phoneOrAnswer = "1";
        s.RunSend();
        modem.Settle();
        // Without a usable page the engine stops before it dials, so no call is made for nothing.
        EXPECT_EQ(s.LastResult(), kNoSendablePage);
        const Lines cmds = modem.Commands();
        EXPECT_EQ(std::find(cmds.begin(), cmds.end(), "ATD1"), cmds.end());
    }
}

TEST(FaxClass2, AnsweringWaitsForRingUntilAbortedOrAnswersAtOnce) {
    faxsim::ScaledClock fast(5);
    {
        faxsim::SimLine line;
        FaxModemSim modem(line, 1);
        faxsim::FaxTestEnv env;
        env.MapPort(2, modem.Path());
        std::atomic<int> abort{0};
        CFaxSession r(fast);
        r.Settings().port = 2;
        r.Settings().faxClass = 20;
        r.Settings().pageFile = env.File("rx.tif");
        r.Settings().phoneOrAnswer = "W";
        r.Settings().abortFlag = &abort;
        // RunReceive blocks this thread until the call or the wait ends, so the abort has to come
        // from another one. Nobody calls on this line, and the flag alone ends the wait.
        std::thread stopper([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            abort = 1;
        });
        r.RunReceive();
        stopper.join();
        EXPECT_EQ(r.LastResult(), kAborted);
        modem.Settle();
        const Lines c = modem.Commands();
        EXPECT_EQ(std::find(c.begin(), c.end(), "ATA"), c.end());
        const auto tags = faxtest::ReadPageTags(env.File("rx.tif"));
        EXPECT_TRUE(tags.empty()) << "the file holds the header and no page";
    }
    {
        Pair p;
        ASSERT_TRUE(faxtest::WriteFaxTiff(p.env.File("tx.tif"), {faxtest::TestPage(50, 9)}, {}));
        // With an answer other than "W", Run waits for ATA before it dials, because the receiver
        // goes on the line without a ring.
        const auto [txResult, rxResult] = p.Run(20, p.env.File("tx.tif"), nullptr, "I");
        EXPECT_EQ(txResult, kDone);
        EXPECT_EQ(rxResult, kDone);
        EXPECT_EQ(faxtest::DecodeFaxTiff(p.env.File("rx.tif")).size(), 1u);
    }
}
