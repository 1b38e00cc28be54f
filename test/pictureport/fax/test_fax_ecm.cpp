// Error correction mode against a scripted remote station: block and frame
// sizes, repeats of the missing frames, the fourth PPR, the receiver not ready,
// and the receiving side's requests.
#include "FaxStation.h"
#include "FaxTestClock.h"
#include "fax/PageScan.h"

#include <gtest/gtest.h>

#include <set>

using namespace fax;
using namespace faxtest;

namespace {

// Facsimile control field values as FcfOf returns them: kFcd marks a frame carrying page data,
// kRcp the frame that closes a burst.
constexpr uint8_t kFcd = 0x06, kRcp = 0x86;

// A one-page file holding exactly `data` as its strip.
std::string RawPage(const faxsim::FaxTestEnv& env, const Bytes& data, uint16_t compression = 3) {
    // EXPECT and not ASSERT, since a fatal gtest assertion can't be used in a function that
    // returns a value; on a failed write the caller still gets the name. The name is fixed, so a
    // second page in the same env would replace the first.
    EXPECT_TRUE(WriteRawPage(env.File("raw.tif"), data, 100, compression));
    return env.File("raw.tif");
}

// The i / 256 term shifts the sequence by one for each 256-byte frame, so neighbouring frames
// differ and a frame sent under the wrong number shows up. Byte 0 of frame 3 is i = 768: 5376 + 3
// = 5379, which is 3 in a byte.
Bytes Pattern(size_t n) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 7 + i / 256);
    return b;
}

// One transmission of a block as the remote hears it.
struct Block {
    // Stays 0, with the lists empty, when the next message is missing or is not HDLC; the tests
    // then fail on the comparison.
    int code = 0;
    std::vector<int> numbers;  // frame numbers in order
    std::vector<Bytes> data;   // each frame's data, back in file bit order
    int rcp = 0;
};

// Takes one message off the line even when it is of the wrong kind, so calls must follow the order
// in which the engine sends: a block first, then Control for the command behind it.
Block TakeBlock(ScriptedRemote& r) {
    Block b;
    LineMsg m;
    if (!r.Next(m) || m.kind != LineMsg::Hdlc) return b;
    b.code = m.code;
    for (const LineFrame& f : m.frames) {
        // Bytes 0 to 2 are address, control and control field, byte 3 is the frame number and data
        // starts at 4. A data frame too short to hold a number is passed over.
        if (FcfOf(f) == kFcd && f.bytes.size() >= 4) {
            b.numbers.push_back(f.bytes[3]);
            Bytes d;
            for (size_t i = 4; i < f.bytes.size(); ++i) d.push_back(ReverseBits(f.bytes[i]));
            b.data.push_back(d);
        } else if (FcfOf(f) == kRcp) {
            ++b.rcp;
        }
    }
    return b;
}

// The engine calls; the remote offers error correction and trains it.
void StartEcmSend(Station& st, const std::string& file, uint32_t speed = 14400, const FaxClock* clock = nullptr) {
    // The ASSERTs below leave only this helper. The calling test goes on and fails at its own next
    // check.
    st.Start(file, [speed](FaxSettings& s) {
        s.errorCorrection = 1;
        s.connectSpeed = speed;
    }, clock);
    // Rate bits of the offer, which cap the speed the engine may train at. For 14400 the byte
    // becomes 0xC2 | 0x2C = 0xEE; for 2400 no rate bit is added and it stays 0xC2.
    const uint8_t rates = speed >= 14400 ? 0x2C : speed >= 9600 ? 0x0C : speed >= 4800 ? 0x08 : 0x00;
    ASSERT_TRUE(Answer(st.remote, Dis(static_cast<uint8_t>(0xC2 | rates), 0xF8, 0x44)));
    const Training t = ExpectTraining(st.remote);
    ASSERT_EQ(t.frames.size(), 2u);
    ASSERT_EQ(FifOf(t.Dcs(), 3) & 0x04, 0x04) << "the DCS asks for error correction";
    st.remote.Send({ScriptedRemote::Frame(0x84)});  // CFR
}

// PPS or EOR: post-page byte, page, block, frames - 1.
Bytes Control(ScriptedRemote& r, uint8_t fcf) {
    // Gives back the information bytes alone. An empty result stands for silence, for more than
    // one frame or for another command, so comparing with the expected bytes covers those cases
    // too.
    const auto f = r.Frames();
    if (f.size() != 1 || FcfOf(f[0]) != fcf) return {};
    return Bytes(f[0].bytes.begin() + 3, f[0].bytes.end());
}

// One bit for each of the 256 possible frame numbers, lowest bit first: frame 10 is byte 1, bit 2,
// so 0x04. Numbers must lie in 0 to 255, or the write leaves the 32-byte map.
LineFrame Ppr(const std::set<int>& missing) {
    Bytes map(32, 0);
    for (int k : missing) map[k / 8] |= static_cast<uint8_t>(1 << (k % 8));
    return ScriptedRemote::Frame(0xBC, map);
}

// A zero byte of fill, then six end-of-line codes of 12 bits (0x001) packed into nine bytes.
const Bytes kRtc1D = {0x00, 0x00, 0x10, 0x01, 0x00, 0x10, 0x01, 0x00, 0x10, 0x01};

}  // namespace

TEST(FaxEcm, BlocksOfTheFrameSizes) {
    {
        SCOPED_TRACE("256 x 256 bytes: a full block, then one frame with the return to control");
        Station st;
        // 65536 bytes use up all 256 frame numbers, so the return to control has no room left and
        // needs a second block.
        const Bytes page = Pattern(256 * 256);
        StartEcmSend(st, RawPage(st.env, page));
        const Block b0 = TakeBlock(st.remote);
        ASSERT_EQ(b0.numbers.size(), 256u);
        EXPECT_EQ(b0.code, 146) << "short training";
        EXPECT_EQ(b0.rcp, 3);
        Bytes joined;
        for (size_t i = 0; i < b0.data.size(); ++i) {
            EXPECT_EQ(b0.numbers[i], static_cast<int>(i));
            EXPECT_EQ(b0.data[i].size(), 256u);
            joined.insert(joined.end(), b0.data[i].begin(), b0.data[i].end());
        }
        EXPECT_EQ(joined, page);
        EXPECT_EQ(Control(st.remote, 0xBF), (Bytes{0x00, 0, 0, 255})) << "PPS-NULL";
        // MCF. The engine may move on to the next block only after this answer.
        st.remote.Send({ScriptedRemote::Frame(0x8C)});
        const Block b1 = TakeBlock(st.remote);
        // Frame numbers start again at 0 in each block; the block number in the PPS below goes up
        // to 1 while the page number stays 0.
        ASSERT_EQ(b1.numbers, (std::vector<int>{0}));
        EXPECT_EQ(b1.data[0], kRtc1D);
        EXPECT_EQ(Control(st.remote, 0xBF), (Bytes{0x2F, 0, 1, 0})) << "PPS-EOP";
        st.remote.Send({ScriptedRemote::Frame(0x8C)});
        // DCN: after the last confirmation the engine ends the call.
        EXPECT_EQ(FcfOf(st.remote.Frames().at(0)), 0xFB);
        EXPECT_EQ(st.Finish(), kDone);
    }
    {
        SCOPED_TRACE("a last frame with 5 bytes free is filled; the return to control follows alone");
        Station st;
        // 251 + 10 bytes of return to control make 261, too many for one frame. The sequence is
        // not split: five zero bytes fill frame 0 and the sequence goes out as frame 1.
        const Bytes page = Pattern(251);
        StartEcmSend(st, RawPage(st.env, page));
        const Block b = TakeBlock(st.remote);
        ASSERT_EQ(b.numbers, (std::vector<int>{0, 1}));
        Bytes filled = page;
        filled.resize(256, 0);
        EXPECT_EQ(b.data[0], filled);
        EXPECT_EQ(b.data[1], kRtc1D);
        EXPECT_EQ(Control(st.remote, 0xBF), (Bytes{0x2F, 0, 0, 1}));
        st.remote.Send({ScriptedRemote::Frame(0x8C)});
        EXPECT_EQ(st.Finish(), kDone);
    }
}

TEST(FaxEcm, OnlyTheMissingFramesGoAgain) {
    // A modem whose results come late must not make the engine take one
    // command's result for the next one's.
    for (int answerDelayMs : {0, 5}) {
        SCOPED_TRACE("modem answering after " + std::to_string(answerDelayMs) + " ms");
        FaxModemOptions slow;
        slow.answerDelayMs = answerDelayMs;
        Station st(slow);
        StartEcmSend(st, RawPage(st.env, Pattern(10 * 256)));
        const Block first = TakeBlock(st.remote);
        // 2560 bytes fill frames 0 to 9 exactly, and the return to control makes frame 10, hence
        // 11 frames and a last number of 10 in the PPS.
        ASSERT_EQ(first.numbers.size(), 11u);
        ASSERT_EQ(Control(st.remote, 0xBF), (Bytes{0x2F, 0, 0, 10}));
        st.remote.Send({Ppr({3, 7, 40, 200})});  // numbers past the block are no frames of it
        const Block again = TakeBlock(st.remote);
        ASSERT_EQ(again.numbers, (std::vector<int>{3, 7}));
        // The repeat must carry the same bytes under the same number, or the receiver would put
        // wrong data into its gap.
        EXPECT_EQ(again.data[0], first.data[3]);
        EXPECT_EQ(again.rcp, 3);
        EXPECT_EQ(Control(st.remote, 0xBF), (Bytes{0x2F, 0, 0, 10})) << "the block's full frame count";
        st.remote.Send({ScriptedRemote::Frame(0x8C)});
        EXPECT_EQ(st.Finish(), kDone);
    }
}

TEST(FaxEcm, FourthPprEndsTheBlockOrLowersTheSpeed) {
    {
        SCOPED_TRACE("T.4: EOR, ERR");
        Station st;
        // 600 bytes split into 256, 256 and 88; the last frame has room for the ten bytes of
        // return to control, so the block has 3 frames and the PPS says 2.
        StartEcmSend(st, RawPage(st.env, Pattern(600)));
        TakeBlock(st.remote);
        for (int i = 0; i < 4; ++i) {
            ASSERT_FALSE(Control(st.remote, 0xBF).empty()) << "PPS " << i;
            st.remote.Send({Ppr({1})});
            // Only the first three PPRs are answered by a repeat. After the fourth the next
            // message is a command, which has to be left for Control below.
            if (i < 3) {
                EXPECT_EQ(TakeBlock(st.remote).numbers, (std::vector<int>{1}));
            }
        }
        EXPECT_EQ(Control(st.remote, 0xCF), (Bytes{0x2F, 0, 0, 2})) << "EOR-EOP";
        // ERR accepts the end of the block. The call then counts as done although frame 1 was
        // never confirmed.
        st.remote.Send({ScriptedRemote::Frame(0x1C)});  // ERR
        EXPECT_EQ(FcfOf(st.remote.Frames().at(0)), 0xFB);
        EXPECT_EQ(st.Finish(), kDone);
    }
    {
        SCOPED_TRACE("T.6: CTC at the next lower speed, CTR, the frames again at that speed");
        Station st;
        // Compression 4 is T.6. Its lines are coded against the line above with no resynchronising
        // codes, so a lost frame would spoil the rest of the page; the engine slows down instead
        // of giving the frame up.
        StartEcmSend(st, RawPage(st.env, Pattern(600), 4));
        TakeBlock(st.remote);
        for (int i = 0; i < 4; ++i) {
            ASSERT_FALSE(Control(st.remote, 0xBF).empty());
            st.remote.Send({Ppr({0})});
            if (i < 3) TakeBlock(st.remote);
        }
        EXPECT_EQ(Control(st.remote, 0x13), (Bytes{0x00, 0x28})) << "CTC for 12000 bit/s";
        st.remote.Send({ScriptedRemote::Frame(0xC4)});  // CTR
        const Block slower = TakeBlock(st.remote);
        EXPECT_EQ(slower.code, 122);
        // Only the frame named in the fourth PPR is repeated after the change of speed, not the
        // whole block.
        EXPECT_EQ(slower.numbers, (std::vector<int>{0}));
        ASSERT_FALSE(Control(st.remote, 0xBF).empty());
        st.remote.Send({ScriptedRemote::Frame(0x8C)});
        EXPECT_EQ(st.Finish(), kDone);
    }
    {
        SCOPED_TRACE("T.6 at 2400 bit/s: no lower speed");
        Station st;
        StartEcmSend(st, RawPage(st.env, Pattern(600), 4), 2400);
        TakeBlock(st.remote);
        for (int i = 0; i < 4; ++i) {
            ASSERT_FALSE(Control(st.remote, 0xBF).empty());
            st.remote.Send({Ppr({0})});
            if (i < 3) TakeBlock(st.remote);
        }
        // With nothing slower to offer, the fourth PPR ends the call with an error instead of a
        // CTC.
        EXPECT_EQ(st.Finish(), kNoLowerSpeed);
    }
}

TEST(FaxEcm, ReceiverNotReadyForSixtySeconds) {
    // Runs ten times as fast, so the sixty seconds pass in about six. Declared before the Station,
    // which is handed its address, so that it is destroyed after it.
    faxsim::ScaledClock fast(10);
    Station st;
    StartEcmSend(st, RawPage(st.env, Pattern(600)), 14400, &fast);
    TakeBlock(st.remote);
    ASSERT_FALSE(Control(st.remote, 0xBF).empty());
    int rr = 0;
    // The remote never becomes ready, so the loop ends only when the engine stops sending RR,
    // whether by silence or by another command.
    for (;;) {
        st.remote.Send({ScriptedRemote::Frame(0xEC)});  // RNR
        const auto f = st.remote.Frames(5000);
        if (f.size() != 1 || FcfOf(f[0]) != 0x6F) break;
        ++rr;
    }
    // More than one RR shows that the engine kept asking and did not give up at the first RNR.
    EXPECT_GT(rr, 1);
    EXPECT_EQ(st.Finish(), kReceiverNotReady);
}

namespace {

// The remote calls the engine and trains it for error correction at 14400 bit/s.
void StartEcmReceive(Station& st) {
    st.Start("", [](FaxSettings& s) { s.errorCorrection = 1; });
    const auto offer = Call(st);
    ASSERT_EQ(offer.size(), 2u);
    // The engine's own offer, compared whole: the rate byte is 0xEE as in StartEcmSend, and bit
    // 0x04 of the last byte offers error correction. The DCS sent next sets the same bit in its
    // fourth byte.
    ASSERT_EQ(offer[1].bytes, (Bytes{0xFF, 0x13, 0x80, 0x00, 0xEE, 0xF8, 0x44}));
    st.remote.Send({ScriptedRemote::Identity(0x43, "CALLER"), ScriptedRemote::Frame(0x83, {0x00, 0x22, 0xF8, 0x04})});
    // The training check: 2700 zero bytes are 21600 bits, 1.5 s at 14400 bit/s.
    st.remote.SendData(145, Bytes(2700, 0));
    const auto cfr = st.remote.Frames();
    ASSERT_EQ(cfr.size(), 1u);
    ASSERT_EQ(FcfOf(cfr[0]), 0x84);
}

// The reverse of TakeBlock: number first, then the data turned from file bit order into line
// order. With good = false the frame arrives with a failed frame check. k goes into one byte, so
// it must stay within 0 to 255.
LineFrame Fcd(int k, const Bytes& fileOrder, bool good = true) {
    Bytes fif = {static_cast<uint8_t>(k)};
    for (uint8_t b : fileOrder) fif.push_back(ReverseBits(b));
    LineFrame f = ScriptedRemote::Frame(kFcd, fif, false, good);
    return f;
}

// Frames of a page's data (256 bytes each, the last one shorter).
std::vector<Bytes> Split(const Bytes& data) {
    // Nothing is padded: 600 bytes give 256, 256 and 88, and empty data gives no frames.
    std::vector<Bytes> frames;
    for (size_t at = 0; at < data.size(); at += 256)
        frames.emplace_back(data.begin() + static_cast<long>(at), data.begin() + static_cast<long>(std::min(data.size(), at + 256)));
    return frames;
}

// Closes first sendings and repeats alike with three RCP frames, at the short training code 146;
// the long one, 145, was used for the training check.
void SendBlock(ScriptedRemote& r, const std::vector<LineFrame>& fcds) {
    std::vector<LineFrame> burst = fcds;
    for (int i = 0; i < 3; ++i) burst.push_back(ScriptedRemote::Frame(kRcp, {}, false));
    r.Send(burst, 146);
}

// The page number is fixed at 0. `last` is the frame count minus one, and stays that of the whole
// block after a repeat.
LineFrame Pps(uint8_t post, int block, int last) {
    return ScriptedRemote::Frame(0xBF, {post, 0, static_cast<uint8_t>(block), static_cast<uint8_t>(last)});
}

}  // namespace

TEST(FaxEcm, ReceiverAsksForExactlyTheFramesItMissed) {
    Station st;
    // A real page, so that the engine can count its lines.
    const faxtest::Bitmap page = faxtest::TestPage(300, 6);
    ASSERT_TRUE(faxtest::WriteFaxTiff(st.env.File("src.tif"), {page}, {}));
    Bytes data = faxtest::RawStrips(st.env.File("src.tif")).at(0);
    data.insert(data.end(), kRtc1D.begin(), kRtc1D.end());
    const std::vector<Bytes> frames = Split(data);
    // Makes sure frame 10 exists and is not the last one, so it holds a full 256 bytes.
    ASSERT_GT(frames.size(), 11u);
    const int last = static_cast<int>(frames.size()) - 1;
    StartEcmReceive(st);

    // Frame 10 arrives with a bad frame check, frame 2 longer than a frame may be.
    std::vector<LineFrame> block;
    for (int k = 0; k <= last; ++k) {
        Bytes d = frames[static_cast<size_t>(k)];
        // Its frame check is good, so only the length can give it away.
        if (k == 2) d.resize(300, 0xAA);
        block.push_back(Fcd(k, d, k != 10));
    }
    SendBlock(st.remote, block);
    st.remote.Send({Pps(0x2F, 0, last)});
    const auto ppr = st.remote.Frames();
    ASSERT_EQ(ppr.size(), 1u);
    ASSERT_EQ(FcfOf(ppr[0]), 0xBC);
    // Bits past the last frame must stay clear too: numbers the block does not have are not asked
    // for.
    Bytes expected(32, 0);
    expected[0] = 0x04;  // frame 2
    expected[1] = 0x04;  // frame 10
    EXPECT_EQ(Bytes(ppr[0].bytes.begin() + 3, ppr[0].bytes.end()), expected);

    // Only the two gaps are filled, so the page can match below only if the engine kept the other
    // frames from the first burst.
    SendBlock(st.remote, {Fcd(2, frames[2]), Fcd(10, frames[10])});
    st.remote.Send({Pps(0x2F, 0, last)});
    const auto mcf = st.remote.Frames();
    ASSERT_EQ(mcf.size(), 1u);
    EXPECT_EQ(FcfOf(mcf[0]), 0x8C);
    EXPECT_EQ(st.Finish(), kDone);

    std::string error;
    const auto got = faxtest::DecodeFaxTiff(st.env.File("rx.tif"), &error);
    ASSERT_EQ(got.size(), 1u) << error;
    EXPECT_TRUE(got[0] == page) << "the length is the page's counted lines";
}

TEST(FaxEcm, PpsForAnotherBlockEndsTheReception) {
    Station st;
    StartEcmReceive(st);
    SendBlock(st.remote, {Fcd(0, Bytes(256, 0x11))});
    // Block 0 arrived, yet the PPS names block 1. The engine must not confirm data under the wrong
    // block number.
    st.remote.Send({Pps(0x00, 1, 0)});
    EXPECT_EQ(st.Finish(), kPpsOtherBlock);
}

TEST(FaxEcm, T6LineCount) {
    faxsim::FaxTestEnv env;
    for (int height : {1, 57, 400}) {
        const faxtest::Bitmap page = faxtest::TestPage(height, height);
        ASSERT_TRUE(faxtest::WriteFaxTiff(env.File("t6.tif"), {page}, {faxtest::Coding::T6}));
        const Bytes strip = faxtest::RawStrips(env.File("t6.tif")).at(0);
        EXPECT_EQ(CountT6Lines(strip.data(), strip.size(), 1728), static_cast<uint32_t>(height));
        // Cut short, only the lines that are whole count.
        EXPECT_LT(CountT6Lines(strip.data(), strip.size() / 2, 1728), static_cast<uint32_t>(height > 1 ? height : 2));
    }
    // 23 zero bits before the first one match no T.6 mode code, so counting stops before any line
    // is complete.
    const Bytes junk = {0x00, 0x00, 0x01, 0xFF};
    EXPECT_EQ(CountT6Lines(junk.data(), junk.size(), 1728), 0u);
}
