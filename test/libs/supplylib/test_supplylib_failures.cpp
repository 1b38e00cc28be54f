// Failure paths of each protocol family, progress, and the exported helpers.
#include "MeterSim.h"
#include "Qw4000Sim.h"
#include "SupplyTestUtil.h"

namespace {

using sim::MeterSim;
using Fault = sim::MeterSim::Fault;
using SupplyLibFail = SupplySimTest;

// Type names are case-sensitive: "QW110" is known, "qw110" is not. SupplyLib_GetPower returns 0
// for success and 1 for failure, the reverse of the serial functions.
TEST_F(SupplyLibFail, UnknownTypeNameTouchesNothing) {
    Reading r;
    EXPECT_EQ(Get("/dev/null-none", "qw110", r), 1);
    EXPECT_EQ(r.kind, -7);
    EXPECT_EQ(r.U, -1.0f);
}

TEST_F(SupplyLibFail, ListAndVersion) {
    // The caller supplies the array, which must hold all 24 names.
    std::string names[24];
    int count = 0;
    EXPECT_EQ(SupplyLib_GetPowerList(count, names), 24);
    EXPECT_EQ(count, 24);
    const auto& types = sim::SupplyTypes();
    for (int i = 0; i < 24; ++i) EXPECT_EQ(names[i], types[i].name);
    std::string ver = SupplyLib_GetVer();
    // rfind with start 0 matches at the very beginning or not at all, so this is a prefix check.
    EXPECT_EQ(ver.rfind("Ver 1.00(2003.12.9)第一次使用SupplyLib.Dll!\r\n", 0), 0u);
    EXPECT_NE(ver.find("Ver 1.11(2011.12) BT2402_9600_36\r\n"), std::string::npos);
    int lines = 0;
    // Steps over each CR LF by two characters. As the text also ends with one, the count equals
    // the number of lines.
    for (size_t p = ver.find("\r\n"); p != std::string::npos; p = ver.find("\r\n", p + 2)) ++lines;
    EXPECT_EQ(lines, 12);
    EXPECT_EQ(ver.substr(ver.size() - 2), "\r\n");
}

// A block of 16 bytes gives the range 16, positions 0 to 15 and a closing 0. With show at 0
// nothing is sent even though a bar is passed.
TEST_F(SupplyLibFail, BlockProgressRangeEachByteThenZero) {
    MeterSim dev("QW110");
    ProgressLog log;
    Reading r;
    ASSERT_EQ(Get(dev.Path(), "QW110", r, &log, 1), 0);
    std::vector<std::pair<unsigned, long>> want = {{1030, 16}};
    for (int i = 0; i < 16; ++i) want.push_back({1026, i});
    want.push_back({1026, 0});
    EXPECT_EQ(log.sent, want);

    ProgressLog quiet;
    ASSERT_EQ(Get(dev.Path(), "QW110", r, &quiet, 0), 0);
    EXPECT_TRUE(quiet.sent.empty());

    // A meter that echoes the command itself fails before the block; only the range came.
    dev.SetFault(Fault::WrongEcho);
    ProgressLog failed;
    EXPECT_EQ(Get(dev.Path(), "QW110", r, &failed, 1), 1);
    EXPECT_EQ(failed.sent, (std::vector<std::pair<unsigned, long>>{{1030, 16}}));
}

// Each family: the faults it must refuse, the port closed after every one.
TEST_F(SupplyLibFail, FaultTable) {
    // One row is one instrument with one fault. A request count of 1 shows that the command was
    // not repeated; for HLX-500B with a wrong echo it is 0, because the address handshake fails
    // before a command is sent.
    struct C {
        const char* type;
        Fault fault;
        int requests;  // commands the instrument saw (retries show here)
    };
    const C cases[] = {
        {"QW9811/10", Fault::Short, 1},  {"QW9832", Fault::Silent, 1},     {"ZJ5010", Fault::WrongEcho, 1},
        {"QW9802_V1", Fault::Short, 1},  {"TYPE 8 BITS", Fault::BadCheck, 1}, {"TYPE 9 BITS", Fault::Silent, 0},
        {"TYPE 9 BITS", Fault::WrongEcho, 0}, {"ZJ Series", Fault::WrongEcho, 1}, {"ZJ(9BITS)", Fault::Short, 1},
        {"QW9805(9BITS)", Fault::Short, 1}, {"HLX-500B", Fault::BadCheck, 1}, {"HLX-500B", Fault::WrongEcho, 0},
        {"BT2401", Fault::Short, 1},     {"MeterPanel", Fault::Short, 1},   {"MeterPanel", Fault::Silent, 1},
        {"QW9811_9600", Fault::Short, 1}, {"QW9811_2400", Fault::Silent, 1}, {"QW9811_115200", Fault::NoEnd, 1},
        {"QW9811_9600", Fault::BadCheck, 1}, {"QW9811_9600", Fault::WrongLength, 1},
        {"BT2402_9600_36", Fault::Silent, 0},
    };
    for (const auto& c : cases) {
        MeterSim dev(c.type, {}, c.fault);
        Reading r;
        EXPECT_EQ(Get(dev.Path(), c.type, r), 1) << c.type << " fault " << int(c.fault);
        EXPECT_EQ(dev.Requests(), c.requests) << c.type << " fault " << int(c.fault);
        EXPECT_FALSE(dev.ProgramHasPortOpen()) << c.type;
    }
    // Get asks for messages by default, so these families report failure through the return value
    // alone.
    EXPECT_TRUE(messages.empty());
}

// The one byte on the line is the address, 68.
TEST_F(SupplyLibFail, HandshakeFailureSendsNoCommand) {
    MeterSim dev("HLX-500B", {}, Fault::WrongEcho);
    Reading r;
    EXPECT_EQ(Get(dev.Path(), "HLX-500B", r), 1);
    EXPECT_EQ(dev.Bytes(), std::vector<uint8_t>{68});
}

TEST_F(SupplyLibFail, TypeSpecificFields) {
    Reading r;
    {
        // The simulated meter sends power in another form here, and the result must still come
        // back as 1234. The QW9822 block does the same for the current, which must stay 0.25.
        MeterSim dev("QW9805(NEW)", {.P = 1234.0f});
        dev.kiloPower = true;
        ASSERT_EQ(Get(dev.Path(), "QW9805(NEW)", r), 0);
        EXPECT_NEAR(r.P, 1234.0f, 0.01f);
    }
    {
        MeterSim dev("QW9822");
        dev.milliCurrent = false;
        ASSERT_EQ(Get(dev.Path(), "QW9822", r), 0);
        EXPECT_NEAR(r.I, 0.25f, 1e-6f);
    }
    {
        // A slightly negative current is reported as 0, and the power is set to 0 with it.
        MeterSim dev("ZJ5010", {.I = -0.001f});
        ASSERT_EQ(Get(dev.Path(), "ZJ5010", r), 0);
        EXPECT_EQ(r.I, 0.0f);
        EXPECT_EQ(r.P, 0.0f);
    }
    {
        // A power factor above 1 is limited to 1, so 1.02 comes back as 1.0.
        MeterSim dev("QW9802_V1", {.PF = 1.02f});
        ASSERT_EQ(Get(dev.Path(), "QW9802_V1", r), 0);
        EXPECT_EQ(r.PF, 1.0f);
    }
    // The sign is dropped for these two types: the meter sends negative floats and the magnitudes
    // 0.25 and 22.5 are returned.
    for (const char* t : {"TYPE 8 BITS", "TYPE 9 BITS"}) {
        MeterSim dev(t);
        dev.negativeFloats = true;
        ASSERT_EQ(Get(dev.Path(), t, r), 0);
        EXPECT_EQ(r.I, 0.25f) << t;
        EXPECT_EQ(r.U, 22.5f) << t;
    }
    {
        MeterSim dev("MeterPanel", {}, Fault::NoEnd);  // no END: stops at 121 bytes, fields still found
        ASSERT_EQ(Get(dev.Path(), "MeterPanel", r), 0);
        EXPECT_NEAR(r.P, 5.5f, 1e-4f);
    }
    {
        MeterSim dev("QW9811_9600");
        // Data that needs stuffing must still decode to the plain values. The last frame is
        // compared byte for byte, so a change to the request's framing or trailing bytes shows
        // here as well.
        dev.stuffData = true;
        ASSERT_EQ(Get(dev.Path(), "QW9811_9600", r), 0);
        EXPECT_EQ(r.U, 22.5f);
        EXPECT_EQ(r.P, 5.5f);
        EXPECT_EQ(dev.LastFrame(), (std::vector<uint8_t>{'{', '{', '9', 0xEE, 0x18, 0, 0, 0x3F, '}', '}'}));
    }
}

// A refused reply is tried three times, and each attempt shows its own message, so a failure
// leaves three equal texts. The text depends on whether the instrument reported an error, the
// length was wrong or the check failed.
TEST_F(SupplyLibFail, BT2402MessagesAndRetries) {
    Reading r;
    {
        MeterSim dev("BT2402_9600_36", {}, Fault::Err);
        EXPECT_EQ(Get(dev.Path(), "BT2402_9600_36", r), 1);
        EXPECT_EQ(messages, std::vector<std::string>(3, "异常错误！！！"));
        EXPECT_EQ(dev.Requests(), 3);
    }
    messages.clear();
    {
        MeterSim dev("BT2402_9600_36", {}, Fault::WrongLength);
        EXPECT_EQ(Get(dev.Path(), "BT2402_9600_36", r), 1);
        EXPECT_EQ(messages, std::vector<std::string>(3, "通讯异常！！！"));
    }
    messages.clear();
    {
        MeterSim dev("BT2402_9600_36", {}, Fault::BadCheck);
        EXPECT_EQ(Get(dev.Path(), "BT2402_9600_36", r), 1);
        EXPECT_EQ(messages, std::vector<std::string>(3, "读取数据失败！！！"));
    }
    messages.clear();
    {
        MeterSim dev("BT2402_9600_36");
        // The status is a set of bits: 12 is 8 + 4 and 3 is 2 + 1, and each value gives two texts.
        // A start value of 0 puts the start-failure text in front, while 1 adds nothing. These are
        // warnings: the call still returns 0 and fills the reading.
        dev.bt2402Status = 12;
        dev.bt2402Start = 0;
        ASSERT_EQ(Get(dev.Path(), "BT2402_9600_36", r), 0);
        EXPECT_EQ(messages, (std::vector<std::string>{"启动失败", "过热", "灯电压超量程"}));
        EXPECT_FLOAT_EQ(r.I, 0.25f);
        messages.clear();
        dev.bt2402Status = 3;
        dev.bt2402Start = 1;
        ASSERT_EQ(Get(dev.Path(), "BT2402_9600_36", r), 0);
        EXPECT_EQ(messages, (std::vector<std::string>{"灯电流超量程", "预热电流过流"}));
    }
}

// With both COM1 and COM12 mapped, a parser that stopped at the first digit would reach the wrong
// analyser, which the zero handshake count on com1 rules out.
TEST_F(SupplyLibFail, QW4000ReadsTheWholePortNumber) {
    sim::Qw4000Sim com1(9, 1), com12(9, 2);
    MapPorts({{1, com1.Path()}, {12, com12.Path()}});
    Reading r;
    ASSERT_EQ(Get("COM12", "QW4000", r), 0);
    EXPECT_EQ(com1.Handshakes(), 0);
    EXPECT_EQ(r.U, sim::Qw4000Sim::Harmonic(0));  // harmonic state: U, I, P, PF of the harmonic values
    EXPECT_EQ(r.PF, sim::Qw4000Sim::Harmonic(5));
    // QW4000 is addressed by port number, so a path from which no COM number can be taken fails.
    EXPECT_EQ(Get("/dev/ttyNotACom", "QW4000", r), 1);
    // Other spellings of the same port, as the serial-port class accepts them.
    for (const char* name : {"com12", "\\\\.\\COM12"}) {
        // Cleared so that the values of the previous spelling cannot satisfy the check.
        r = Reading{};
        EXPECT_EQ(Get(name, "QW4000", r), 0) << name;
        EXPECT_EQ(r.U, sim::Qw4000Sim::Harmonic(0)) << name;
    }
    EXPECT_EQ(com1.Handshakes(), 0);
    com12.SetFault(sim::Qw4000Sim::Fault::BadStatus);
    EXPECT_EQ(Get("COM12", "QW4000", r), 1);
    // One text, although the analyser routine makes three attempts, because it reports the last
    // one.
    EXPECT_EQ(messages, std::vector<std::string>{"收到的状态字不正确!"});  // the analyser routine's own box
}

// These exports read the same byte formats as plk's converters. The comma locale from SetUp is in
// force, so "12.5V " must be parsed with a point; the unit after the number is ignored, and
// ASCIItof_2 also hands back the whole text.
TEST_F(SupplyLibFail, ExportedSerialFunctions) {
    unsigned char f[4] = {0x80, 0x00, 0x00, 0x40};
    EXPECT_EQ(btof196(f), 1.5f);
    unsigned char s[3] = {0x7F, 0x80, 0x00};
    EXPECT_EQ(btof(s), 0.25f);
    EXPECT_FLOAT_EQ(ASCIItof("12.5V ", 6), 12.5f);
    std::string text;
    EXPECT_FLOAT_EQ(ASCIItof_2("12.5V ", 6, text), 12.5f);
    EXPECT_EQ(text, "12.5V ");
    unsigned char bytes[] = {'A', 0, 'B'};
    EXPECT_EQ(sStringTo(bytes, 3), "AB");

    sim::LambdaDevice dev([](sim::LambdaDevice& d, uint8_t b, sim::Parity p) {
        // Answers an address byte under mark parity with its complement, which is what SetAd waits
        // for.
        if (p == sim::Parity::Mark) {
            uint8_t r = static_cast<uint8_t>(~b);
            d.Write(&r, 1);
        }
    });
    SUPPLY_HANDLE h = -1;
    ASSERT_EQ(Open(h, dev.Path(), 2400), 1);
    EXPECT_EQ(SetAd(h, "68"), 1);
    EXPECT_EQ(dev.Log().at(0).byte, 68);
    EXPECT_EQ(dev.Log().at(0).parity, sim::Parity::Mark);
    EXPECT_EQ(SetReadTime(h, 10, 1, 10), 1);
    unsigned char in = 0;
    // The handshake has already taken the device's one reply, so nothing is left to read and the
    // short time-out ends the call with 0.
    EXPECT_EQ(Input(h, &in, 1), 0);
    EXPECT_EQ(Close(h), 1);

    float v[7];
    // Here 0 means failure, as in the serial functions and unlike SupplyLib_GetPower.
    EXPECT_EQ(BT2401_FlashData((dir / "none").string(), v[0], v[1], v[2], v[3], v[4], v[5], v[6]), 0);
}

}  // namespace
