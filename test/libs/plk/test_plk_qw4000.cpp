// The QW4000 routines against the analyser simulator.
#include <memory>

#include "PlkTestUtil.h"
#include "Qw4000Sim.h"

namespace {

using sim::Qw4000Sim;

// The record sits behind a pointer so that a test can swap in a fresh one. Googletest builds a new
// fixture for each test, so no reading carries over from one test to the next.
class PlkQw4000 : public PlkSimTest {
protected:
    std::unique_ptr<CQW4000Reading> rec = std::make_unique<CQW4000Reading>();
    // Maps COM12 anew on each call, which lets one test go through several simulators. The address
    // 9 must match the one the simulator was built with.
    int Read(Qw4000Sim& sim, int mode, int english = 0) {
        MapPort(12, sim.Path());
        return plk_INS_QW4000_Test(12, 9, 9600, 1, mode, rec.get(), 1, nullptr, english);
    }
    // Builds the expected text from eight raw bytes and drops zeros, as plk's own text conversion
    // does. The caller must keep at + 8 within the part; the highest use is 840 + 72 + 8 = 920 of
    // 952.
    static std::string TextAt(const std::vector<uint8_t>& part, size_t at) {
        std::string s;
        for (size_t i = at; i < at + 8; ++i)
            if (part[i]) s.push_back(static_cast<char>(part[i]));
        return s;
    }
};

// The raw texts keep the first 36 of the 38 received in place. The other list leaves out 29 and
// 30, so from index 29 on it is shifted by two: 29 holds text 31 and 35 holds text 37.
TEST_F(PlkQw4000, NormalStateReadingFillsValuesAndTexts) {
    Qw4000Sim sim(9, 1);
    ASSERT_EQ(Read(sim, 1), 1);
    EXPECT_EQ(rec->m_iStatus, 1);
    for (int i = 0; i < 36; ++i) EXPECT_EQ(rec->m_fValues[i], Qw4000Sim::Value(i)) << i;
    for (int i = 0; i < 36; ++i) EXPECT_EQ(rec->m_strRawTexts[i], Qw4000Sim::NormalText(i)) << i;
    // texts: the 38 received without 29 and 30
    EXPECT_EQ(rec->m_strTexts[28], Qw4000Sim::NormalText(28));
    EXPECT_EQ(rec->m_strTexts[29], Qw4000Sim::NormalText(31));
    EXPECT_EQ(rec->m_strTexts[29].size(), 9u);
    EXPECT_EQ(rec->m_strTexts[35], Qw4000Sim::NormalText(37));
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(sim.AddressesUnderMark());
    EXPECT_TRUE(sim.CommandsUnderSpace());
    // Entry 0 is the address byte and entry 1 the first command. The parity has to change between
    // them, since it is what marks a byte as an address on the line.
    EXPECT_EQ(sim.Log().at(0).parity, sim::Parity::Mark);
    EXPECT_EQ(sim.Log().at(1).byte, 0xA1);
    EXPECT_EQ(sim.Log().at(1).parity, sim::Parity::Space);
    EXPECT_FALSE(sim.ProgramHasPortOpen());
}

// Both tables start with the first order of A and B, followed by 51 further A values and then 51 B
// values. In the odd table A(n) for n from 3 sits at 2 + (n - 3) / 2 and B(n) at 53 + (n - 3) / 2,
// so order 103 lands at 52 and 103. The even table does the same from orders 0 and 2.
TEST_F(PlkQw4000, HarmonicStateReadingFillsTables) {
    Qw4000Sim sim(9, 2);
    // Old contents show that a harmonic reading clears these texts rather than leaving them.
    for (auto& t : rec->m_strHarmonicTexts) t = "stale";
    ASSERT_EQ(Read(sim, 1), 1);
    EXPECT_EQ(rec->m_iStatus, 2);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(rec->m_fHarmonicValues[i], Qw4000Sim::Harmonic(i));
    EXPECT_EQ(rec->m_fOddTable[0], Qw4000Sim::GroupA(1));
    EXPECT_EQ(rec->m_fOddTable[1], Qw4000Sim::GroupB(1));
    EXPECT_EQ(rec->m_fOddTable[2], Qw4000Sim::GroupA(3));
    EXPECT_EQ(rec->m_fOddTable[52], Qw4000Sim::GroupA(103));
    EXPECT_EQ(rec->m_fOddTable[53], Qw4000Sim::GroupB(3));
    EXPECT_EQ(rec->m_fOddTable[103], Qw4000Sim::GroupB(103));
    EXPECT_EQ(rec->m_fEvenTable[0], Qw4000Sim::GroupA(0));
    EXPECT_EQ(rec->m_fEvenTable[1], Qw4000Sim::GroupB(0));
    EXPECT_EQ(rec->m_fEvenTable[52], Qw4000Sim::GroupA(102));
    EXPECT_EQ(rec->m_fEvenTable[103], Qw4000Sim::GroupB(102));
    // The ten texts overlap the end of group B (from byte 840 of the state part).
    std::vector<uint8_t> part(952);
    // Group B runs from byte 456 to 871, 104 floats of four bytes. Byte 840 is therefore B(96):
    // texts 0 to 3 cover B(96) to B(103), and texts 4 to 9 fall on zero bytes and come out empty.
    for (int n = 0; n < 104; ++n) sim::MeterFloat(Qw4000Sim::GroupB(n), &part[456 + 4 * n]);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(rec->m_strTexts[i], TextAt(part, 840 + 8 * i)) << i;
    for (auto& t : rec->m_strHarmonicTexts) EXPECT_EQ(t, "");
}

TEST_F(PlkQw4000, WaveformModes) {
    {
        Qw4000Sim sim(9, 1);
        rec->m_iWave1[5] = 4242;
        ASSERT_EQ(Read(sim, 2), 1);  // a fresh record (status 0) keeps its waveforms
        EXPECT_EQ(rec->m_iWave1[5], 4242);
        // Stands in for an earlier normal reading, which would have left status 1; mode 2 then
        // fills the waveforms.
        rec->m_iStatus = 1;
        ASSERT_EQ(Read(sim, 2), 1);
        for (int i : {0, 5, 243, 479}) {
            EXPECT_EQ(rec->m_iWave1[i], Qw4000Sim::Wave1(i)) << i;
            EXPECT_EQ(rec->m_iWave2[i], Qw4000Sim::Wave2(i)) << i;
        }
    }
    {
        Qw4000Sim sim(9, 1);
        auto fresh = std::make_unique<CQW4000Reading>();
        // The swapped-in record has status 0 again, so this shows that mode 3 fetches values and
        // waveforms in one call without an earlier reading.
        rec.swap(fresh);
        ASSERT_EQ(Read(sim, 3), 1);
        EXPECT_EQ(rec->m_fValues[8], Qw4000Sim::Value(8));
        EXPECT_EQ(rec->m_iWave2[479], Qw4000Sim::Wave2(479));
        EXPECT_EQ(rec->m_iWave1[0], Qw4000Sim::Wave1(0));
    }
    {
        Qw4000Sim sim(9, 2);
        // A leftover sample: in the harmonic state mode 3 zeroes the waveform, whereas mode 2 on a
        // fresh record left it alone.
        rec->m_iWave1[7] = 99;
        ASSERT_EQ(Read(sim, 3), 1);
        EXPECT_EQ(rec->m_iStatus, 2);
        EXPECT_EQ(rec->m_iWave1[7], 0);
        EXPECT_EQ(rec->m_fHarmonicValues[9], Qw4000Sim::Harmonic(9));
    }
}

// A reading is tried three times and a single message comes out at the end. The handshake count
// shows the retries: one per attempt normally, 3 * 3 = 9 when the command gets no answer, and 0
// when the address itself is not answered.
TEST_F(PlkQw4000, FailuresReportOnlyTheLastAttempt) {
    struct C {
        Qw4000Sim::Fault fault;
        const char* message;
        int handshakes;
    };
    const C cases[] = {
        {Qw4000Sim::Fault::BadStatus, "收到的状态字不正确!", 3},
        {Qw4000Sim::Fault::WrongEcho, "收到的反码不正确!", 3},
        {Qw4000Sim::Fault::SilentCommand, "没有读取到反码!", 9},  // 3 handshakes in each of 3 attempts
        {Qw4000Sim::Fault::NoAddressReply, "地址握手失败!", 0},
        {Qw4000Sim::Fault::ShortBlock, "没有读取到指定个数字节!", 3},
        {Qw4000Sim::Fault::BadEnd, "收到的0x0D不正确!", 3},
    };
    for (const auto& c : cases) {
        Qw4000Sim sim(9, 1, c.fault);
        // These three faults end in a time-out, so the waits are shortened for them. The others
        // send a wrong byte, which is refused as soon as it arrives.
        QuickTimeOuts(c.fault == Qw4000Sim::Fault::SilentCommand || c.fault == Qw4000Sim::Fault::NoAddressReply ||
                      c.fault == Qw4000Sim::Fault::ShortBlock);
        messages.clear();
        EXPECT_EQ(Read(sim, 1), 0) << c.message;
        EXPECT_EQ(messages, std::vector<std::string>{c.message});
        EXPECT_EQ(sim.Handshakes(), c.handshakes) << c.message;
        EXPECT_FALSE(sim.ProgramHasPortOpen()) << c.message;
    }
    QuickTimeOuts(false);
    {
        Qw4000Sim sim(9, 1, Qw4000Sim::Fault::BadStatus);
        messages.clear();
        EXPECT_EQ(Read(sim, 1, 1), 0);
        EXPECT_EQ(messages, std::vector<std::string>{"Communication Fail!"});
    }
    messages.clear();
    MapPort(3, (dir / "missing").string());
    // The seventh argument is 0 here and 1 in Read, yet the failure to open is still reported, in
    // the language the last argument selects.
    EXPECT_EQ(plk_INS_QW4000_Test(3, 9, 9600, 1, 1, rec.get(), 0, nullptr, 0), 0);
    EXPECT_EQ(plk_INS_QW4000_Test(3, 9, 9600, 1, 1, rec.get(), 0, nullptr, 1), 0);
    EXPECT_EQ(messages, (std::vector<std::string>{"打开串口失败!", "Open the port Fail!"}));
    messages.clear();
    // COM3 still leads nowhere, but no open message comes, so mode 4 is turned down before the
    // port is tried.
    EXPECT_EQ(plk_INS_QW4000_Test(3, 9, 9600, 1, 4, rec.get(), 1, nullptr, 0), 0);  // no such mode
    EXPECT_TRUE(messages.empty());
}

// The expected bytes are 0x80 shifted right by the range number: 3 gives 0x10, 0 gives 0x80 and 5
// gives 0x04. The argument after the 5 goes out as the third byte and decides whether the second
// byte comes from the 0 or from the 5.
TEST_F(PlkQw4000, CalibrationCaptureSendsRangeBytes) {
    Qw4000Sim sim(9, 1);
    MapPort(2, sim.Path());
    ASSERT_EQ(plk_INS_QW4000_Cal(2, 9, 9600, 1, rec.get(), 3, 0, 5, 0, 0, nullptr, 0), 1);
    EXPECT_EQ(sim.CaptureArgs(), (std::vector<uint8_t>{0x10, 0x80, 0x00}));
    EXPECT_EQ(rec->m_fValues[0], Qw4000Sim::Value(0));
    EXPECT_EQ(rec->m_fValues[4], Qw4000Sim::Value(4));
    EXPECT_EQ(rec->m_iWave1[100], Qw4000Sim::Wave1(100));
    EXPECT_EQ(rec->m_iWave2[479], Qw4000Sim::Wave2(479));
    ASSERT_EQ(plk_INS_QW4000_Cal(2, 9, 9600, 1, rec.get(), 0, 0, 5, 1, 0, nullptr, 0), 1);
    EXPECT_EQ(sim.CaptureArgs(), (std::vector<uint8_t>{0x80, 0x04, 0x01}));
    EXPECT_TRUE(messages.empty());
}

// Running numbers from 1 give each sent field its own value, so a swapped or missing one is
// noticed. The 73 floats make 73 * 4 = 292 bytes, and a -777 among them would mean that m_fUnsent
// was sent.
TEST_F(PlkQw4000, CalibrationValuesGoOutAsMeterFloatsInOrder) {
    Qw4000Sim sim(9, 1);
    MapPort(2, sim.Path());
    QW4000CalValues v{};
    float k = 1.0f;
    for (auto& f : v.m_fGroup1) f = k++;
    for (auto& f : v.m_fGroup2) f = k++;
    for (auto& f : v.m_fSingle) f = k++;
    for (auto& f : v.m_fUnsent) f = -777.0f;
    for (auto& t : v.m_fTables)
        for (auto& f : t) f = k++;
    ASSERT_EQ(plk_INS_QW4000_SetCal(2, 9, 9600, 1, &v, 1, nullptr, 0), 1);
    EXPECT_EQ(messages, std::vector<std::string>{"传送数据成功!"});
    auto bytes = sim.CalBytes();
    ASSERT_EQ(bytes.size(), 292u);
    for (int i = 0; i < 73; ++i) {
        unsigned char* q = bytes.data() + 4 * i;
        EXPECT_EQ(plk_btof196(q), float(i + 1)) << i;
    }
    messages.clear();
    // Three failed attempts give three messages here, unlike the reading routine, which reports
    // the last one.
    sim.SetFault(Qw4000Sim::Fault::BadEnd);
    EXPECT_EQ(plk_INS_QW4000_SetCal(2, 9, 9600, 1, &v, 1, nullptr, 0), 0);
    EXPECT_EQ(messages, std::vector<std::string>(3, "收到的0x0D不正确!"));  // messages on: every attempt
}

// The arrays must have room for 36 entries, the count for state 1. State 3 has no names but still
// returns 1, so callers must go by the count and not by the result.
TEST_F(PlkQw4000, NamesAndUnits) {
    std::string names[36], units[36];
    int count = -1;
    EXPECT_EQ(plk_INS_QW4000_GetName(2, names, units, &count), 1);
    EXPECT_EQ(count, 10);
    EXPECT_EQ(names[9], "Pthd");
    EXPECT_EQ(units[9], "%");
    EXPECT_EQ(plk_INS_QW4000_GetName(1, names, units, &count), 1);
    EXPECT_EQ(count, 36);
    EXPECT_EQ(names[23], "Z");
    EXPECT_EQ(units[23], "Ω");
    EXPECT_EQ(names[35], "INTEG_TA");
    EXPECT_EQ(units[35], "");
    EXPECT_EQ(plk_INS_QW4000_GetName(3, names, units, &count), 1);
    EXPECT_EQ(count, 0);
}

}  // namespace
