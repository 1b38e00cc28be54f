// GVK_Tune's link against the source simulator: the frames on the line, the
// acknowledgements, and the messages of each failure in both languages.
#include <cstring>

#include "GVKCalTable.h"
#include "gvk_fixture.h"

using Fault = sim::AcSourceSim::Fault;

// One pass through a whole exchange, in the order a user would follow. The output is still on when
// the measurement is read, so the voltage can be checked against the line of the D command sent
// before it.
TEST_F(GvkSimTest, CommandsGoOutWholeAfterTheAddressAndAreAcknowledged) {
    ASSERT_EQ(comm.CmdSet(1, 220.0f, 0, 400.0f), 1);
    ASSERT_EQ(comm.CmdSetDA(0, 30000.0f, 0, 250.0f), 1);
    ASSERT_EQ(comm.CmdOutputOn(), 1);
    float hz = 0, v = 0, a = 0, w = 0, pf = 0;
    ASSERT_EQ(comm.CmdReadMeasure(&hz, &v, &a, &w, &pf), 1);
    ASSERT_EQ(comm.CmdOutputOff(), 1);
    ASSERT_EQ(comm.CmdReset(), 1);
    EXPECT_TRUE(Messages().empty());

    const std::vector<std::string> frames = sim->Frames();
    ASSERT_EQ(frames.size(), 6u);
    // Frames() leaves out the address byte, which is checked in the raw log further down. A frame
    // starts with the command letter, has its fields split by colons and ends in FF.
    EXPECT_EQ(frames[0], std::string("S:1:220.0:0:400.0\xFF"));
    EXPECT_EQ(frames[1], std::string("D:0:30000:0:250.0\xFF"));
    EXPECT_EQ(frames[2], std::string("O\xFF"));
    // The source's own line for 250 Hz, range 0: (30000 - B) / K volts.
    const double expected = (30000 - sim::GvkSourceSim::TrueB(1, 0)) / sim::GvkSourceSim::TrueK(1, 0);
    EXPECT_NEAR(v, expected, 1e-3);
    EXPECT_EQ(hz, 250.0f);
    EXPECT_NEAR(pf, 0.98f, 1e-5);
    // Every byte after the address went out under space parity; the port is closed.
    EXPECT_EQ(sim->WrongParityBytes(), 0);
    EXPECT_FALSE(sim->ProgramHasPortOpen());
    const auto log = sim->Log();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0].byte, 67);
    EXPECT_EQ(log[0].parity, sim::Parity::Mark);
}

// The refused setting still returns 1: the source did answer, so the only sign of the refusal is
// the message. The main dialog depends on this to avoid adding a communication failure of its own.
TEST_F(GvkSimTest, SetWhileTheOutputIsOnAsksToSwitchOffAndSucceeds) {
    ASSERT_EQ(comm.CmdOutputOn(), 1);
    for (int english : {1, 0}) {
        g_bEnglish = english;
        ClearMessages();
        EXPECT_EQ(comm.CmdSet(1, 220.0f, 1, 50.0f), 1);
        EXPECT_EQ(Messages(), std::vector<std::string>{english ? "Please press OFF!" : "请先关断再设置!"});
    }
}

TEST_F(GvkSimTest, FailuresShowTheCommandsOwnMessageInEitherLanguage) {
    struct Case {
        Fault fault;
        char letter;
        const char *en, *zh;
    };
    // The English text depends on the command as well as on the fault: Silent gives "Can not read
    // !" for D but "Can not read!" for T. The strings are compared whole, so that blank matters.
    const Case cases[] = {
        {Fault::NoAddressReply, 'S', "Address error!", "通讯失败, 地址握手失败!"},
        {Fault::NoAddressReply, 'A', "Comm.Fail,Addr. Error!", "通讯失败, 地址握手失败!"},
        {Fault::Silent, 'D', "Can not read !", "没有读取到反码!"},
        {Fault::Silent, 'T', "Can not read!", "没有读取到反码!"},
        {Fault::Echo, 'R', "Read data error!", "读取到反码不正确!"},
        {Fault::WrongByte, 'O', "Read data error!", "读取到反码不正确!"},
        {Fault::ShortReply, 'E', "Can not read!", "没有读取到反码!"},
        {Fault::WrongByte, 'W', "Read data error!", "读取到反码不正确!"},
    };
    CGVKCalTable table;
    // Maps a case's letter to its command. The five results of T share one variable because a
    // failed read has no values to check, and an unknown letter gives -1, which fails the
    // comparison with 0.
    auto run = [&](char letter) {
        float x;
        switch (letter) {
            case 'S': return comm.CmdSet(1, 220.0f, 1, 50.0f);
            case 'A': return comm.CmdChangeAddress(66);
            case 'D': return comm.CmdSetDA(1, 100.0f, 0, 50.0f);
            case 'T': return comm.CmdReadMeasure(&x, &x, &x, &x, &x);
            case 'R': return comm.CmdReset();
            case 'O': return comm.CmdOutputOn();
            case 'E': return comm.CmdUploadCoefficients(table);
            case 'W': return comm.CmdDownloadCoefficients(table);
        }
        return -1;
    };
    for (const Case& c : cases)
        for (int english : {1, 0}) {
            g_bEnglish = english;
            sim->fault = c.fault;
            ClearMessages();
            EXPECT_EQ(run(c.letter), 0) << c.letter;
            // Exactly one message per failure; a second box from a deeper layer would make the
            // vectors differ.
            EXPECT_EQ(Messages(), std::vector<std::string>{english ? c.en : c.zh}) << c.letter;
            EXPECT_FALSE(sim->ProgramHasPortOpen());
        }

    // A port that does not open.
    sim->fault = Fault::None;
    // This part comes last because the link no longer points at the simulator afterwards.
    comm.m_strPort = m_dir + "no-such-port";
    for (int english : {1, 0}) {
        g_bEnglish = english;
        ClearMessages();
        EXPECT_EQ(comm.CmdOutputOff(), 0);
        EXPECT_EQ(Messages(), std::vector<std::string>{english ? "Can not open serail port!" : "打开串口失败!"});
    }
}

// A failed upload must not leave a half-filled table, so the numbers are compared bit by bit with
// a copy taken before.
TEST_F(GvkSimTest, UploadReplacesTheWholeTableOnlyFromAWholeReply) {
    gvk::Coefficients stored{};
    for (int g = 0; g < 4; ++g)
        for (int r = 0; r < 2; ++r) stored.k[g][r] = 200.0f + g + r, stored.b[g][r] = -100.0f - g - r;
    sim->SetStored(stored);

    CGVKCalTable table;
    // One pair is moved off the fresh values; otherwise a failed upload that cleared the table
    // would pass unnoticed.
    table.SetPair(0, 0, 7.0f, 8.0f);
    const CGVKCalTable before = table;
    for (Fault f : {Fault::ShortReply, Fault::Echo}) {
        sim->fault = f;
        EXPECT_EQ(comm.CmdUploadCoefficients(table), 0);
        EXPECT_EQ(std::memcmp(table.m_fK, before.m_fK, sizeof table.m_fK), 0);
        EXPECT_EQ(std::memcmp(table.m_fB, before.m_fB, sizeof table.m_fB), 0);
    }
    sim->fault = Fault::None;
    ASSERT_EQ(comm.CmdUploadCoefficients(table), 1);
    const gvk::Coefficients got = table.Coefficients();
    EXPECT_EQ(std::memcmp(&got, &stored, sizeof got), 0);

    // And back: the download carries the table as it is.
    table.SetPair(1, 3, 1.5f, -2.5f);
    ASSERT_EQ(comm.CmdDownloadCoefficients(table), 1);
    // SetPair takes the range first and the group second, while the arrays are indexed group
    // first: SetPair(1, 3, ...) lands in k[3][1] and b[3][1].
    EXPECT_EQ(sim->Stored().k[3][1], 1.5f);
    EXPECT_EQ(sim->Stored().b[3][1], -2.5f);
}

TEST_F(GvkSimTest, ValuesThatDoNotFitAreNeverSent) {
    // 123456 needs six digits, and the DA field holds five, as in "30000" or "00000".
    EXPECT_EQ(comm.CmdSetDA(1, 123456.0f, 0, 50.0f), 0);
    // 255 is FF, the byte that ends a frame, so it cannot travel as an address.
    EXPECT_EQ(comm.CmdChangeAddress(255), 0);
    EXPECT_EQ(Messages().size(), 2u);
    EXPECT_TRUE(sim->Log().empty()) << "not even the address went out";
    // A new address is taken by the source.
    ASSERT_EQ(comm.CmdChangeAddress(66), 1);
    // The new address goes out as a single character: 66 is 'B'.
    EXPECT_EQ(sim->LastFrame(), std::string("A:B\xFF"));
    // The link is pointed at the new address, so the acknowledged reset shows that the source
    // answers there now.
    comm.m_iAddress = 66;
    EXPECT_EQ(comm.CmdReset(), 1);
}
