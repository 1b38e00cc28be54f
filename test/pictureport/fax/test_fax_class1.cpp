// Class 1: the engine's own T.30 procedure, engine to engine through the
// simulated modem pair, and against a scripted remote station for the frame
// contents and the error paths.
#include "FaxPages.h"
#include "FaxPair.h"
#include "FaxStation.h"
#include "fax/PageScan.h"

#include <gtest/gtest.h>

using namespace fax;
using faxsim::LineFrame;
using faxsim::LineMsg;
using faxsim::ScriptedRemote;
using faxtest::Pair;
using namespace faxtest;

// Runs the class 1 engine through whole simulated calls and checks its frames, page data, results
// and logs. The first test lets two engines talk to each other; the others put one engine on its
// own thread and play the far end step by step. A script reads what the engine has sent and then
// answers it, so reads and sends must keep the order of the call, or later checks see the wrong
// frames. Finish joins the engine's thread and blocks until the call is over, so a script has to
// bring the call to its end first.
TEST(FaxClass1, EngineToEngineWithAndWithoutErrorCorrection) {
    struct Case {
        faxtest::Coding coding;
        bool fine;
        // T.6 is paired with error correction here because the engine refuses a T.6 page without
        // it, before dialling; RefusalsBeforeTheTraining checks that.
        bool ecm;
    } cases[] = {
        {faxtest::Coding::T4OneD, false, false},
        {faxtest::Coding::T4TwoD, true, false},
        {faxtest::Coding::T4OneD, false, true},
        {faxtest::Coding::T4TwoD, true, true},
        {faxtest::Coding::T6, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "coding " << int(c.coding) << (c.fine ? " fine" : " normal")
                                        << (c.ecm ? " with ECM" : ""));
        // A new Pair for each case starts with empty command lists. Run waits for a set-up command
        // in the receiver's list before it dials, and one left from an earlier call would end that
        // wait too soon.
        Pair p;
        // Must be set before Run, which copies base into both sessions and also uses this flag to
        // choose the command that shows the receiver is ready.
        p.base.errorCorrection = c.ecm;
        // Height and seed differ between the pages, so a swapped or repeated page fails the
        // comparison.
        const std::vector<faxtest::Bitmap> pages = {faxtest::TestPage(160, 1), faxtest::TestPage(120, 2)};
        ASSERT_TRUE(faxtest::WriteFaxTiff(p.env.File("tx.tif"), pages, {c.coding, c.fine}));
        const auto [txResult, rxResult] = p.Run(1, p.env.File("tx.tif"));
        EXPECT_EQ(txResult, kDone);
        EXPECT_EQ(rxResult, kDone);
        std::string error;
        const auto got = faxtest::DecodeFaxTiff(p.env.File("rx.tif"), &error);
        // Stops the case on a wrong count, since the loop below indexes pages by the received page
        // number.
        ASSERT_EQ(got.size(), pages.size()) << error;
        // Decoded pixels are compared, not coded bytes: fill bits may differ in the stored data
        // without changing the picture.
        for (size_t i = 0; i < got.size(); ++i) EXPECT_TRUE(got[i] == pages[i]) << "page " << i + 1;

        const std::string tx = faxsim::FaxTestEnv::ReadFile(p.env.File("tx.log"));
        const std::string rx = faxsim::FaxTestEnv::ReadFile(p.env.File("rx.log"));
        std::string missing;
        // InOrder continues its search behind the previous hit, so a text listed twice, such as
        // the MCF line, has to be logged twice. With error correction the sender's log counts
        // pages from 0, without it from 1.
        if (c.ecm) {
            EXPECT_TRUE(InOrder(tx, {"CSI identity frame", "DIS capability frame", "sending TSI", "sending DCS",
                                     "CFR confirmation frame", "Sending page 0", "Sending block 0",
                                     "sending PPS-MPS", "MCF message confirmation", "Sending page 1",
                                     "sending PPS-EOP", "MCF message confirmation", "sending DCN"},
                                &missing))
                << missing << "\n" << tx;
            EXPECT_TRUE(InOrder(rx, {"sending CSI", "sending DIS", "TSI identity frame", "Remote fax ID is SENDER",
                                     "DCS capability frame", "training OK", "sending CFR", "Received PPS-MPS",
                                     "sending MCF", "Received PPS-EOP", "sending MCF"},
                                &missing))
                << missing << "\n" << rx;
        } else {
            // The 2700 bytes are 1.5 seconds of training check at 14400 bit/s: 14400 * 1.5 / 8.
            EXPECT_TRUE(InOrder(tx, {"CSI identity frame", "Remote fax ID is RECEIVER", "DIS capability frame",
                                     "sending TSI", "sending DCS", "training sequence for 2700 bytes",
                                     "CFR confirmation frame", "About to send page 1", "sending MPS",
                                     "MCF message confirmation", "About to send page 2", "sending EOP",
                                     "MCF message confirmation", "sending DCN"},
                                &missing))
                << missing << "\n" << tx;
            EXPECT_TRUE(InOrder(rx, {"sending CSI", "sending DIS", "TSI identity frame", "DCS capability frame",
                                     "training OK", "sending CFR", "Awaiting page 1", "MPS end of page 1",
                                     "sending MCF", "Awaiting page 2", "EOP end of page 2", "sending MCF",
                                     "Disconnecting"},
                                &missing))
                << missing << "\n" << rx;
        }
    }
}


TEST(FaxClass1, IdentityAndDcsFollowTheDis) {
    struct Case {
        const char* what;
        // An upper limit, not the speed of the call: the rates in the DIS can lower it. The first
        // case asks for 14400 and trains with code 96, which is 9600 bit/s.
        uint32_t speed;
        faxtest::Coding coding;
        // Resolution of the page in the file. The DCS announces fine only if the remote offers it
        // too: the fine page sent to DIS byte 0x2E, which lacks bit 0x40, goes out with DCS byte
        // 0x06, also without that bit.
        bool fine;
        bool ecm;
        LineFrame dis;
        // The DCS is a choice from the DIS, not a copy. In the scan time case 0x68 offers 10 ms
        // with half of that for fine pages, and the normal page settles on plain 10 ms, 0x28.
        uint8_t dcs2, dcs3;
        int dcs4;      // -1: no fourth byte
        int tcfCode;
    } cases[] = {
        {"V.27 ter and V.29 remote", 14400, faxtest::Coding::T4OneD, false, false, Dis(0x4E, 0x08), 0x06, 0x08, -1, 96},
        {"fine 2-D page to a fine 2-D remote", 14400, faxtest::Coding::T4TwoD, true, false, Dis(0xEE, 0x00), 0xE2, 0x00, -1, 145},
        {"fine page to a normal remote", 9600, faxtest::Coding::T4OneD, true, false, Dis(0x2E, 0x78), 0x06, 0x78, -1, 96},
        {"scan time 10 ms", 4800, faxtest::Coding::T4OneD, false, false, Dis(0x0A, 0x68), 0x0A, 0x28, -1, 48},
        {"error correction offered", 14400, faxtest::Coding::T4OneD, false, true, Dis(0x6E, 0xF8, 0x44), 0x22, 0xF8, 0x04, 145},
        {"error correction not offered", 14400, faxtest::Coding::T4OneD, false, true, Dis(0x6E, 0xC8, 0x00), 0x22, 0xC8, 0x00, 145},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Station st;
        // The page file is written while the arguments are evaluated, and the lambda runs inside
        // Start before the thread exists, so the engine sees finished settings and a complete
        // file.
        st.Start(OneDPage(st.env, 50, c.fine, c.coding), [&](FaxSettings& s) {
            s.connectSpeed = c.speed;
            s.errorCorrection = c.ecm;
        });
        ASSERT_TRUE(Answer(st.remote, c.dis));
        const Training t = ExpectTraining(st.remote);
        // Dcs() takes the last frame of the list, so the count has to be checked before it is
        // used.
        ASSERT_EQ(t.frames.size(), 2u);
        // TSI: 17 spaces, then "ABC" last character first.
        Bytes tsi = {0xFF, 0x03, 0x43};
        // An identity field has 20 characters: 17 spaces and the three of "ABC".
        tsi.insert(tsi.end(), 17, ' ');
        tsi.insert(tsi.end(), {'C', 'B', 'A'});
        EXPECT_EQ(t.frames[0].bytes, tsi);
        const LineFrame& dcs = t.Dcs();
        EXPECT_EQ(FcfOf(dcs), 0x83);
        // FifOf gives 0xEE for a byte beyond the end of the frame. No case expects that value, so
        // a short DCS shows up as a mismatch.
        EXPECT_EQ(FifOf(dcs, 0), 0x00);
        EXPECT_EQ(FifOf(dcs, 1), c.dcs2);
        EXPECT_EQ(FifOf(dcs, 2), c.dcs3);
        // Address, control and frame code take three bytes and the information field three or
        // four. The fourth stays, even as 0x00, when the third byte has its extension bit 0x80
        // set.
        EXPECT_EQ(dcs.bytes.size(), c.dcs4 < 0 ? 6u : 7u);
        if (c.dcs4 >= 0) {
            EXPECT_EQ(FifOf(dcs, 3), c.dcs4);
        }
        EXPECT_EQ(t.code, c.tcfCode) << "the training check runs at the code in force";
        // A code is the bit rate divided by 100, with 1 added for short training, which the mask
        // removes. For 1.5 seconds, 145 gives 144 * 150 / 8 = 2700 bytes and 96 gives 1800.
        EXPECT_EQ(t.bytes, static_cast<size_t>((t.code & ~1) * 150 / 8));
        // DCN ends the call here, since the training has shown all that this test needs. The
        // answering side sends it as 0xFA, the calling side as 0xFB: the lowest bit tells which
        // station sends.
        st.remote.Send({ScriptedRemote::Frame(0xFA)});
        EXPECT_EQ(st.Finish(), kRemoteDcn);
    }
}

TEST(FaxClass1, RefusalsBeforeTheTraining) {
    struct Case {
        const char* what;
        int lines;
        faxtest::Coding coding;
        bool ecm;
        LineFrame dis;
        int result;
    } cases[] = {
        {"2000 lines, normal remote without unlimited length", 2000, faxtest::Coding::T4OneD, false, Dis(0x0E, 0x70), kPageTooLong},
        {"2-D page to a remote without 2-D", 40, faxtest::Coding::T4TwoD, false, Dis(0x4E, 0x78), kRemoteCannotDecode},
        {"T.6 page to a remote without T.6", 40, faxtest::Coding::T6, true, Dis(0xCE, 0xF8, 0x04), kRemoteCannotDecode},
        {"remote not ready to receive", 40, faxtest::Coding::T4OneD, false, Dis(0x0C, 0x78), kRemoteCannotReceive},
        // A DIS that stops after its second byte: the rest counts as 0, whatever
        // the frames before it left behind: no unlimited length.
        {"short DIS", 2000, faxtest::Coding::T4OneD, false, ScriptedRemote::Frame(0x80, {0x00, 0x0E}), kPageTooLong},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Station st;
        st.Start(OneDPage(st.env, c.lines, false, c.coding), [&](FaxSettings& s) { s.errorCorrection = c.ecm; });
        LineMsg m;
        // The ring is taken by hand instead of with Answer, because the identity sent before the
        // DIS has to be a chosen one.
        ASSERT_TRUE(st.remote.Next(m) && m.kind == LineMsg::Ring);
        // An identity of 'x' (0x78) bytes first, so stale buffer bytes would read as unlimited length.
        st.remote.Send({ScriptedRemote::Identity(0x40, std::string(20, 'x')), c.dis});
        // The script reads no training: the engine has to give up on the DIS alone, and the result
        // tells which check stopped it.
        EXPECT_EQ(st.Finish(), c.result) << st.Log();
    }
    {
        SCOPED_TRACE("2000 lines to a fine remote");
        Station st;
        st.Start(OneDPage(st.env, 2000));
        // Byte 0x70 has no unlimited length bit (0x08), just as in the refused case, but 0x4E adds
        // the fine bit 0x40. The same 2000 lines then pass, so the length limit depends on the
        // remote's resolution.
        ASSERT_TRUE(Answer(st.remote, Dis(0x4E, 0x70)));
        EXPECT_EQ(ExpectTraining(st.remote).frames.size(), 2u);
        st.remote.Send({ScriptedRemote::Frame(0xFA)});
        EXPECT_EQ(st.Finish(), kRemoteDcn);
    }
    {
        SCOPED_TRACE("T.6 page without error correction");
        Station st;
        st.Start(OneDPage(st.env, 40, false, faxtest::Coding::T6));
        EXPECT_EQ(st.Finish(), kRemoteCannotDecode);
        st.modem.Settle();
        // rfind with start position 0 can match only at the beginning of the string, so this
        // checks that no command starts with ATD, in other words that the engine did not dial.
        for (const std::string& cmd : st.modem.Commands()) EXPECT_NE(cmd.rfind("ATD", 0), 0u) << cmd;
    }
}

TEST(FaxClass1, TrainingStepsDownAfterEachFtt) {
    Station st;
    st.Start(OneDPage(st.env, 30));
    ASSERT_TRUE(Answer(st.remote, Dis(0x6E, 0x78)));
    std::vector<int> codes;
    std::vector<uint8_t> rates;
    // Eight rounds, one for each speed the engine has to offer. The FTT after the last one leaves
    // no slower speed, so the engine ends the call by itself.
    for (int i = 0; i < 8; ++i) {
        const Training t = ExpectTraining(st.remote);
        ASSERT_EQ(t.frames.size(), 2u) << "training " << i;
        codes.push_back(t.code);
        // The mask keeps the four rate bits of the DCS and drops the receive, resolution and 2-D
        // bits: 0x22 becomes 0x20.
        rates.push_back(FifOf(t.Dcs(), 1) & 0x3C);
        st.remote.Send({ScriptedRemote::Frame(0x44)});  // FTT
    }
    // The speed does not fall at each step: 73 is 7200 bit/s in V.17, and the next is 96, which is
    // 9600 bit/s in V.29. The rate bits tell equal speeds apart, 0x24 for code 97 and 0x04 for
    // code 96.
    EXPECT_EQ(codes, (std::vector<int>{145, 121, 97, 73, 96, 72, 48, 24}));
    EXPECT_EQ(rates, (std::vector<uint8_t>{0x20, 0x28, 0x24, 0x2C, 0x04, 0x0C, 0x08, 0x00}));
    EXPECT_EQ(st.Finish(), kFttFailed) << "no speed below 2400";
}

TEST(FaxClass1, LinesArePaddedToTheMinimumScanTime) {
    struct Case {
        uint32_t speed;
        uint8_t disRates, disScan;
        // One byte more than the scan time itself: 9600 bit/s * 0.010 s / 8 is 12 bytes, so 13 are
        // required, and 14400 * 0.020 / 8 is 36, so 37.
        int minBytes;  // 0: no padding
    } cases[] = {
        {9600, 0x0C, 0x60, 13},   // 10 ms at 9600 bit/s
        {14400, 0x2C, 0x00, 37},  // 20 ms at 14400 bit/s
        {14400, 0x2C, 0x70, 0},   // 0 ms
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.speed << " scan " << int(c.disScan));
        Station st;
        const std::string file = OneDPage(st.env, 80);
        st.Start(file, [&](FaxSettings& s) { s.connectSpeed = c.speed; });
        // The fixed bits say that the remote can receive, takes fine pages (0x42) and has no
        // length limit (0x08), so just the rates and the scan time vary.
        ASSERT_TRUE(Answer(st.remote, Dis(static_cast<uint8_t>(0x42 | c.disRates), static_cast<uint8_t>(0x08 | c.disScan))));
        ASSERT_EQ(ExpectTraining(st.remote).frames.size(), 2u);
        st.remote.Send({ScriptedRemote::Frame(0x84)});  // CFR
        const Bytes page = PageData(st.remote);
        // Between the end-of-lines in front of the 80 lines (the return to control follows).
        const std::vector<int> lengths = LineLengths(page);
        // The 80 lines have an end-of-line in front of each, which gives 79 distances between
        // them. The check also keeps begin() + 79 inside the vector.
        ASSERT_GE(lengths.size(), 79u);
        // Later distances are left out because the end-of-lines of the return to control stand
        // close together and would become the minimum.
        const int shortest = *std::min_element(lengths.begin(), lengths.begin() + 79);
        if (c.minBytes) EXPECT_GE(shortest, c.minBytes);
        else EXPECT_LT(shortest, 13) << "blank lines go unpadded";
        // The padded data still decodes to the page.
        Bytes fileOrder;
        // The line carries the first bit of a byte in bit 0, while the TIFF strip has it in the
        // top bit.
        for (uint8_t b : page) fileOrder.push_back(ReverseBits(b));
        ASSERT_TRUE(WriteRawPage(st.env.File("padded.tif"), fileOrder, 80));
        const auto got = faxtest::DecodeFaxTiff(st.env.File("padded.tif"));
        ASSERT_EQ(got.size(), 1u);
        // OneDPage draws its page with seed 3, so the same call gives the expected picture.
        EXPECT_TRUE(got[0] == faxtest::TestPage(80, 3));
        ASSERT_EQ(FcfOf(st.remote.Frames().at(0)), 0x2F);  // EOP
        st.remote.Send({ScriptedRemote::Frame(0x8C)});    // MCF
        EXPECT_EQ(st.Finish(), kDone);
    }
}

TEST(FaxClass1, RejectedPagesGoAgainAfterRetraining) {
    Station st;
    const std::vector<faxtest::Bitmap> pages = {faxtest::TestPage(40, 1), faxtest::TestPage(40, 2)};
    ASSERT_TRUE(faxtest::WriteFaxTiff(st.env.File("tx.tif"), pages, {}));
    st.Start(st.env.File("tx.tif"));
    ASSERT_TRUE(Answer(st.remote, Dis(0x6E, 0x78)));
    // Plays one round as the receiver: takes TSI and DCS, confirms the training and returns the
    // page without its leading ones, so that two sends of a page can be compared byte for byte.
    auto trainAndTake = [&](uint8_t expectedPost) {
        EXPECT_EQ(ExpectTraining(st.remote).frames.size(), 2u);
        st.remote.Send({ScriptedRemote::Frame(0x84)});  // CFR
        return PageData(st.remote);
    };
    // Reads the frame that follows a page. With no frame it returns 0, which matches none of the
    // expected codes.
    auto post = [&] {
        const auto f = st.remote.Frames();
        return f.empty() ? uint8_t{0} : FcfOf(f[0]);
    };
    const Bytes first = trainAndTake(0x4F);
    EXPECT_EQ(post(), 0x4F);
    st.remote.Send({ScriptedRemote::Frame(0x4C)});  // RTN
    EXPECT_EQ(trainAndTake(0x4F), first) << "page 1 goes again after a new training";
    EXPECT_EQ(post(), 0x4F);
    st.remote.Send({ScriptedRemote::Frame(0x8C)});  // MCF: page 2 follows at once
    // After MCF no training comes, so the page data is read directly; trainAndTake would wait for
    // TSI and DCS here.
    const Bytes second = PageData(st.remote);
    EXPECT_NE(second, first);
    EXPECT_EQ(post(), 0x2F);
    // PIN on the last page has the same effect as RTN did on the first: a new training, then the
    // same page again.
    st.remote.Send({ScriptedRemote::Frame(0x2C)});  // PIN
    EXPECT_EQ(trainAndTake(0x2F), second);
    EXPECT_EQ(post(), 0x2F);
    st.remote.Send({ScriptedRemote::Frame(0x8C)});
    EXPECT_EQ(post(), 0xFB) << "DCN after the last page's MCF";
    EXPECT_EQ(st.Finish(), kDone);

    // A receiver that never takes the page: three sends, then the call ends unconfirmed.
    Station again;
    again.Start(OneDPage(again.env, 30));
    ASSERT_TRUE(Answer(again.remote, Dis(0x6E, 0x78)));
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(ExpectTraining(again.remote).frames.size(), 2u) << "send " << i + 1;
        again.remote.Send({ScriptedRemote::Frame(0x84)});
        PageData(again.remote);
        // The frame after the page has to be taken even though its value is not checked. Left
        // unread, it would be mistaken for the start of the next training.
        again.remote.Frames();
        again.remote.Send({ScriptedRemote::Frame(0x4C)});
    }
    // After the third rejection a lone DCN comes in place of TSI and DCS.
    const auto last = again.remote.Frames();
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(FcfOf(last[0]), 0xFB);
    EXPECT_EQ(again.Finish(), kNoFinalConfirm);
}


TEST(FaxClass1, AnsweringSideOffersItsCapabilities) {
    struct Case {
        uint32_t speed;
        bool twoD, ecm;
        Bytes dis;
    } cases[] = {
        {14400, true, false, {0xFF, 0x13, 0x80, 0x00, 0xEE, 0x78}},
        {9600, false, false, {0xFF, 0x13, 0x80, 0x00, 0x4E, 0x78}},
        {4800, true, false, {0xFF, 0x13, 0x80, 0x00, 0xCA, 0x78}},
        {2400, false, false, {0xFF, 0x13, 0x80, 0x00, 0x42, 0x78}},
        {14400, true, true, {0xFF, 0x13, 0x80, 0x00, 0xEE, 0xF8, 0x44}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.speed << (c.twoD ? " 2-D" : "") << (c.ecm ? " ECM" : ""));
        Station st;
        // The empty file name makes Start run a receive. Call later reads errorCorrection from the
        // same settings to know which command to wait for.
        st.Start("", [&](FaxSettings& s) {
            s.connectSpeed = c.speed;
            s.twoD = c.twoD;
            s.errorCorrection = c.ecm;
        });
        const auto frames = Call(st);
        ASSERT_EQ(frames.size(), 2u);
        Bytes csi = {0xFF, 0x03, 0x40};
        csi.insert(csi.end(), 17, ' ');
        csi.insert(csi.end(), {'C', 'B', 'A'});
        EXPECT_EQ(frames[0].bytes, csi);
        // Control byte 0x13 marks the last frame of a sequence, 0x03 in the CSI means that more
        // follow. Error correction sets extension bit 0x80 in the sixth byte, turning 0x78 into
        // 0xF8, and adds a seventh.
        EXPECT_EQ(frames[1].bytes, c.dis);
        // A caller who leaves right after the DIS is no error: the receive ends with kDone
        // although no page came.
        st.remote.Send({ScriptedRemote::Frame(0xFB)});  // DCN
        EXPECT_EQ(st.Finish(), kDone);
    }
}

TEST(FaxClass1, TrainingCheckThresholds) {
    struct Case {
        // The longest run of zeros decides, not their total. In the third case 999 zeros follow
        // the disturbed byte, enough for CFR; in the fourth the runs are 500, 499 and 199, so 1198
        // zeros still bring FTT.
        Bytes tcf;
        uint8_t answer;
    } cases[] = {
        {Bytes(1000, 0), 0x84},  // 900 zeros in a row at 9600 bit/s: CFR
        {Bytes(899, 0), 0x44},   // one short: FTT
        {[] { Bytes b(600, 0); b.push_back(0x40); b.resize(1600, 0); return b; }(), 0x84},
        {[] { Bytes b(1200, 0); b[500] = 1; b[1000] = 1; return b; }(), 0x44},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tcf.size() << " bytes");
        Station st;
        st.Start("");
        ASSERT_EQ(Call(st).size(), 2u);
        // Rate bits 0x04 in this DCS announce 9600 bit/s in V.29, so the training and the page
        // have to be sent with code 96.
        st.remote.Send({ScriptedRemote::Identity(0x43, "CALLER"), Dcs(0x06)});
        st.remote.SendData(96, c.tcf);
        const auto answer = st.remote.Frames();
        ASSERT_EQ(answer.size(), 1u);
        EXPECT_EQ(FcfOf(answer[0]), c.answer);
        if (c.answer == 0x84) {
            // CFR: a page of two blank lines, then EOP.
            const Bytes line = {0x00, 0x80, 0xB2, 0x59, 0x01};  // EOL, white 1728, white 0 (line order)
            Bytes page = line;
            page.insert(page.end(), line.begin(), line.end());
            // Return to control: read from bit 0 up, 0x00 0x08 0x80 holds two end-of-lines of
            // eleven zeros and a one, and three such groups make six. They must not count as
            // lines, so the page length below stays 2.
            page.insert(page.end(), {0x00, 0x08, 0x80, 0x00, 0x08, 0x80, 0x00, 0x08, 0x80});
            st.remote.SendData(96, page);
            st.remote.Send({ScriptedRemote::Frame(0x2F)});
            const auto mcf = st.remote.Frames();
            ASSERT_EQ(mcf.size(), 1u);
            EXPECT_EQ(FcfOf(mcf[0]), 0x8C);
        } else {
            // The caller gives up after the FTT, and the receive still ends with kDone.
            st.remote.Send({ScriptedRemote::Frame(0xFB)});
        }
        EXPECT_EQ(st.Finish(), kDone);
        EXPECT_NE(st.Log().find("Remote fax ID is CALLER              "), std::string::npos) << "20 down to 1";
        if (c.answer == 0x84) {
            const auto tags = faxtest::ReadPageTags(st.env.File("rx.tif"));
            ASSERT_EQ(tags.size(), 1u);
            EXPECT_EQ(tags[0].length, 2u);
        }
    }
}

TEST(FaxClass1, RepeatRequestsAndBadFrames) {
    {
        SCOPED_TRACE("CRP: the engine sends its last frame again");
        Station st;
        st.Start("");
        ASSERT_EQ(Call(st).size(), 2u);
        st.remote.Send({ScriptedRemote::Frame(0x1B)});  // CRP from the caller
        const auto again = st.remote.Frames();
        // One frame, not two: the repeat covers the DIS and leaves out the CSI sent before it.
        ASSERT_EQ(again.size(), 1u);
        EXPECT_EQ(FcfOf(again[0]), 0x80) << "the DIS";
        st.remote.Send({ScriptedRemote::Frame(0xFB)});
        EXPECT_EQ(st.Finish(), kDone);
        EXPECT_NE(st.Log().find("CRP command repeat frame"), std::string::npos);
    }
    {
        SCOPED_TRACE("a final frame the engine does not know: CRP");
        Station st;
        st.Start("");
        ASSERT_EQ(Call(st).size(), 2u);
        st.remote.Send({ScriptedRemote::Frame(0x5B)});
        const auto crp = st.remote.Frames();
        ASSERT_EQ(crp.size(), 1u);
        EXPECT_EQ(FcfOf(crp[0]), 0x1A);
        st.remote.Send({ScriptedRemote::Frame(0xFB)});
        EXPECT_EQ(st.Finish(), kDone);
    }
    {
        SCOPED_TRACE("ERROR after a frame: the last frame again, at most twice more");
        Station st;
        st.Start("");
        ASSERT_EQ(Call(st).size(), 2u);
        int resent = 0;
        // The first two bad frames bring the DIS again, the third ends the call. The script
        // therefore reads an answer in the first two rounds only.
        for (int i = 0; i < 3; ++i) {
            st.remote.Send({ScriptedRemote::Frame(0x83, {0x00, 0x06, 0x00}, true, false)});
            if (i < 2) {
                const auto again = st.remote.Frames();
                resent += again.size() == 1 && FcfOf(again[0]) == 0x80;
            }
        }
        EXPECT_EQ(resent, 2);
        EXPECT_EQ(st.Finish(), kNoFrame);
    }
    {
        SCOPED_TRACE("DCN while sending");
        Station st;
        st.Start(OneDPage(st.env, 20));
        LineMsg m;
        ASSERT_TRUE(st.remote.Next(m) && m.kind == LineMsg::Ring);
        // DCN arrives where the engine expects the DIS, so no training has taken place yet.
        st.remote.Send({ScriptedRemote::Frame(0xFA)});
        EXPECT_EQ(st.Finish(), kRemoteDcn);
    }
}
