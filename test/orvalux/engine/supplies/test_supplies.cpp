// The HLX, ZJ and Keithley drivers and the ZJ panel's exchanges against their
// simulators, through the real serial class on pseudo-terminals.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "StationSims.h"
#include "StationTestEnv.h"
#include "Supplies.h"

using namespace std::chrono;
using sim::Answer;

namespace {

// Checks the supply drivers and the ZJ panel by what they put on the wire and what they report
// back. A test maps a COM name to a simulator's path, calls the driver, and then reads the
// simulator's byte or line log and the messages caught by the environment. Simulator fields choose
// wrong, silent or late answers, so the failure paths run through the same code as the good ones.
// Success is 1 for most calls, but ZjSetVI and the panel's SetUI return 0 for it.
std::string Bytes(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

// Bytes that get no answer reach the simulator a moment after the call returns.
template <class Pred>
bool WaitFor(Pred pred, int ms = 1000) {
    // Looks every 5 ms, so the default 1000 ms allows 200 rounds. The condition is tested once
    // more after the last sleep, so a change during that sleep still counts.
    for (int i = 0; i < ms / 5 && !pred(); ++i) std::this_thread::sleep_for(milliseconds(5));
    return pred();
}

// The drivers' own waits run at a fifth of the instruments' timing.
struct SuppliesTest : ::testing::Test {
    // The scale is a global setting, which is why TearDown puts it back to 1.0.
    void SetUp() override { StationSetTimeScale(0.2); }
    void TearDown() override { StationSetTimeScale(1.0); }
    sim::StationTestEnv env;
};

}  // namespace

// ---------------------------------------------------------------- HLX

TEST_F(SuppliesTest, HlxSendsItsFramesAfterTheAddressAndChecksTheComplement) {
    sim::HlxSim hlx;
    env.MapPort("COM3", hlx.Path());

    EXPECT_EQ(HlxSetVI("COM3", 1, 220.0f, 0.35f, 1), 1);
    // Address 68 is the byte 0x44 that opens the expected log; the frame follows only after the
    // address has been answered.
    EXPECT_EQ(hlx.Addresses(), std::vector<int>{68});
    EXPECT_EQ(Bytes(hlx.Bytes()), std::string("\x44") + "S:1:220.0:0:00.35/");
    EXPECT_EQ(hlx.Baud(), 2400);

    hlx.ClearLog();
    EXPECT_EQ(HlxOutputOn("COM3", 1), 1);
    EXPECT_TRUE(hlx.outputOn());
    EXPECT_EQ(HlxOutputOff("COM3", 1), 1);
    EXPECT_FALSE(hlx.outputOn());
    // The literal is split because a hex escape takes in every hex digit after it: "\x44F" would
    // be read as one escape and not as 0x44 followed by 'F'.
    EXPECT_EQ(Bytes(hlx.Bytes()), "\x44O/\x44" "F/");
    // Each command does its own address handshake, so switching on and off gives two entries.
    EXPECT_EQ(hlx.Addresses(), (std::vector<int>{68, 68}));
    EXPECT_TRUE(env.Messages().empty());
}

// Voltage and current each fill five characters, padded with zeros, and the first number has one
// digit. 5.0 becomes 005.0 and 999.94 rounds to 999.9, while 1234.5, 100.00 and a first number of
// 10 need one character more and give an empty frame.
TEST_F(SuppliesTest, HlxFieldsThatDoNotFitAreRefusedNotCut) {
    EXPECT_EQ(HlxSetFrame(0, 5.0f, 0.1f), "S:0:005.0:0:00.10/");
    EXPECT_EQ(HlxSetFrame(9, 999.94f, 99.99f), "S:9:999.9:0:99.99/");
    EXPECT_EQ(HlxSetFrame(1, 1234.5f, 0.35f), "");
    EXPECT_EQ(HlxSetFrame(1, 220.0f, 100.0f), "");
    EXPECT_EQ(HlxSetFrame(10, 220.0f, 0.35f), "");

    sim::HlxSim hlx;
    env.MapPort("COM3", hlx.Path());
    EXPECT_EQ(HlxSetVI("COM3", 1, 1234.5f, 0.35f, 1), 0);
    EXPECT_TRUE(hlx.Bytes().empty()) << "nothing may reach the source";
    EXPECT_EQ(env.Messages(), std::vector<std::string>{"HLX: Setting Error or Outputing...!"});
}

TEST_F(SuppliesTest, HlxFailuresGiveTheirMessagesInBothLanguages) {
    sim::HlxSim hlx;
    env.MapPort("COM3", hlx.Path());
    struct Case {
        // Each row sets the language and the simulator's behaviour, makes one call and names the
        // message it must give. The calls capture nothing, so they fit a plain function pointer.
        int english;
        bool address;
        Answer answer;
        int (*call)();
        std::string message;
    };
    const Case cases[] = {
        {1, true, Answer::Wrong, [] { return HlxSetVI("COM3", 1, 220.0f, 0.35f, 1); },
         "HLX: Setting Error or Outputing...!"},
        {0, true, Answer::Wrong, [] { return HlxSetVI("COM3", 1, 220.0f, 0.35f, 1); },
         "HLX电源控制: 设置失败,可能是设置参数有误,或正在输出!"},
        {1, true, Answer::Wrong, [] { return HlxOutputOff("COM3", 1); }, "HLX: Can not read data!"},
        {0, true, Answer::Wrong, [] { return HlxOutputOff("COM3", 1); }, "HLX电源控制: 读取到反码不正确!"},
        {1, true, Answer::Wrong, [] { return HlxOutputOn("COM3", 1); }, "HLX: Read data error!"},
        {1, false, Answer::Complement, [] { return HlxSetVI("COM3", 1, 220.0f, 0.35f, 1); },
         "HLX: Comm Fail, Addr.!"},
        {1, false, Answer::Complement, [] { return HlxOutputOff("COM3", 1); }, "HLX: Comm. Fail, Addr.!"},
        {1, false, Answer::Complement, [] { return HlxOutputOn("COM3", 1); }, "HLX: Comm. Fail,Addr!"},
        {0, false, Answer::Complement, [] { return HlxOutputOn("COM3", 1); },
         "HLX电源控制: 通讯失败, 地址握手失败!"},
        {1, true, Answer::Complement, [] { return HlxSetVI("COM9", 1, 220.0f, 0.35f, 1); },
         "HLX: Open Serial Port Fail!"},
        {1, true, Answer::Complement, [] { return HlxOutputOff("COM9", 1); }, "HLX: Can not open serial port!"},
        {0, true, Answer::Complement, [] { return HlxOutputOn("COM9", 1); }, "HLX电源控制: 打开串口失败!"},
    };
    // COM9 leads to a path that does not exist, so the rows using it fail at opening, before any
    // address is sent.
    env.MapPort("COM9", "/nonexistent/tty");
    for (const Case& c : cases) {
        env.english = c.english;
        hlx.answerAddress = c.address;
        hlx.answer = c.answer;
        // Messages pile up in the environment, so they are cleared per row; the comparison then
        // also catches a second, unwanted message.
        env.ClearMessages();
        EXPECT_EQ(c.call(), 0) << c.message;
        EXPECT_EQ(env.Messages(), std::vector<std::string>{c.message});
    }
    // Without the message flag the same failure is silent.
    env.ClearMessages();
    hlx.answer = Answer::Wrong;
    EXPECT_EQ(HlxOutputOff("COM3", 0), 0);
    EXPECT_TRUE(env.Messages().empty());
}

TEST_F(SuppliesTest, HlxWithoutReplyByteFailsAfterItsTimeOut) {
    sim::HlxSim hlx;
    env.MapPort("COM3", hlx.Path());
    hlx.answer = Answer::Silent;
    auto t0 = steady_clock::now();
    EXPECT_EQ(HlxSetVI("COM3", 2, 12.0f, 1.0f, 1), 0);
    // The lower limit shows that the driver really waited for the missing byte and did not give up
    // at once.
    EXPECT_GE(steady_clock::now() - t0, milliseconds(980));
    EXPECT_EQ(env.Messages(), std::vector<std::string>{"HLX: Can not read Data!"});
}

TEST_F(SuppliesTest, HlxInDemoModeTouchesNoPort) {
    // COM9 is not mapped in this test, yet each call reports success and shows no message, because
    // demo mode returns before a port is needed.
    env.demo = true;
    EXPECT_EQ(HlxSetVI("COM9", 1, 220.0f, 0.35f, 1), 1);
    EXPECT_EQ(HlxOutputOn("COM9", 1), 1);
    EXPECT_EQ(HlxOutputOff("COM9", 1), 1);
    EXPECT_TRUE(env.Messages().empty());
}

// ---------------------------------------------------------------- ZJ

TEST_F(SuppliesTest, ZjSetSendsModeByteAndFrameAndSucceedsAsZero) {
    sim::ZjSim zj;
    env.MapPort("COM4", zj.Path());
    EXPECT_EQ(ZjSetVI("COM4", 0, 12.5f, 0.35f, 1), 0);
    EXPECT_EQ(zj.Addresses(), std::vector<int>{100});
    EXPECT_EQ(Bytes(zj.Bytes()), "\x64U:12.500:0.3500/");
    zj.ClearLog();
    EXPECT_EQ(ZjSetVI("COM4", 1, 3.0f, 1.25f, 1), 0);
    EXPECT_EQ(Bytes(zj.Bytes()), "\x64I:3.0000:1.2500/");
    EXPECT_TRUE(env.Messages().empty());

    // The complement is what the driver checks: an echo of 'U' is a byte error.
    zj.answer = Answer::Wrong;
    EXPECT_EQ(ZjSetVI("COM4", 0, 12.5f, 0.35f, 1), 1);
    env.english = 0;
    EXPECT_EQ(ZjSetVI("COM4", 0, 12.5f, 0.35f, 1), 1);
    EXPECT_EQ(env.Messages(), (std::vector<std::string>{"ZJ: Byte error!", "ZJ电源控制: 读取到反码不正确!"}));
}

TEST_F(SuppliesTest, ZjRefusalOfTheSettingIsAFailure) {
    sim::ZjSim zj;
    env.MapPort("COM4", zj.Path());
    // The simulator takes the address and mode byte but refuses the values, so the failure comes
    // from the last step of the exchange.
    zj.setReply = sim::ZjSim::SetReply::Fail;
    EXPECT_EQ(ZjSetVI("COM4", 0, 12.5f, 0.35f, 1), 1);
    EXPECT_EQ(env.Messages(), std::vector<std::string>{"ZJ: Set Error,please set again!"});
    // A reply that comes late but whole is still taken.
    zj.setReply = sim::ZjSim::SetReply::Echo;
    // The delay makes the driver keep reading until the whole reply has arrived; an early empty
    // read must not count as a failure.
    zj.setReplyDelayMs = 600;
    EXPECT_EQ(ZjSetVI("COM4", 0, 12.5f, 0.35f, 0), 0);
}

// The supply goes quiet after receiving the frame, so the driver cannot know whether the setting
// took effect. It must wait out the scaled reply window, return within 1500 ms after that, and
// send a reset.
TEST_F(SuppliesTest, ZjThatFallsSilentFailsInBoundedTimeAndIsReset) {
    sim::ZjSim zj;
    env.MapPort("COM4", zj.Path());
    zj.setReply = sim::ZjSim::SetReply::Silent;
    auto t0 = steady_clock::now();
    EXPECT_EQ(ZjSetVI("COM4", 0, 12.5f, 0.35f, 1), 1);
    auto took = steady_clock::now() - t0;
    EXPECT_LT(took, milliseconds(StationScaledMs(kZjReplyWindowMs) + 1500));
    EXPECT_GE(took, milliseconds(StationScaledMs(kZjReplyWindowMs)));
    // The reset gets no answer and may arrive after the call has returned, so the simulator is
    // given up to 500 ms to see it.
    for (int i = 0; i < 50 && zj.resets == 0; ++i) std::this_thread::sleep_for(milliseconds(10));
    EXPECT_EQ(zj.resets, 1) << "a supply that may have taken the setting is reset";
    EXPECT_EQ(env.Messages().size(), 1u);
}

TEST_F(SuppliesTest, ZjOffSendsResetAndReportsFailures) {
    sim::ZjSim zj;
    env.MapPort("COM4", zj.Path());
    // Unlike ZjSetVI, this call returns 1 for success. Its whole exchange is the address and an
    // 'R'.
    EXPECT_EQ(ZjOutputOff("COM4", 1), 1);
    EXPECT_TRUE(WaitFor([&] { return zj.resets == 1; }));
    EXPECT_EQ(Bytes(zj.Bytes()), "\x64R");

    env.MapPort("COM8", "/nonexistent/tty");
    EXPECT_EQ(ZjOutputOff("COM8", 1), 0);
    zj.answerAddress = false;
    // The message flag is 0 here, so the failed handshake adds nothing and only the COM8 message
    // is in the list.
    EXPECT_EQ(ZjOutputOff("COM4", 0), 0);
    EXPECT_EQ(env.Messages(), std::vector<std::string>{"ZJ: Can not open this serial port!"});
    zj.answerAddress = true;
    env.english = 0;
    env.ClearMessages();
    zj.answerAddress = false;
    EXPECT_EQ(ZjSetVI("COM4", 0, 1.0f, 0.1f, 1), 1);
    EXPECT_EQ(env.Messages(), std::vector<std::string>{"ZJ电源控制: 地址握手不正确，请确认仪器地址码!"});
}

// A name without the COM form sets g_bNotSerialPort, and while it is set the port functions return
// 0. Opening COM4 afterwards clears the flag, so one wrong name does not block later calls.
TEST_F(SuppliesTest, ANameThatIsNotACOMPortFailsEveryPortFunctionUntilTheNextCOMOpen) {
    sim::ZjSim zj;
    env.MapPort("COM4", zj.Path());
    EXPECT_EQ(ZjSetVI("/dev/null", 0, 1.0f, 0.1f, 1), 1);
    EXPECT_EQ(env.Messages(), std::vector<std::string>{"ZJ: Can not open this serial port!"});
    EXPECT_EQ(g_bNotSerialPort, 1);
    SerialHandle h = kInvalidSerialHandle;
    const uint8_t b = 'x';
    EXPECT_EQ(PortOutput(h, &b, 1), 0);
    EXPECT_EQ(PortSetReadTime(h, 1, 1, 1), 0);
    EXPECT_EQ(ZjSetVI("COM4", 0, 1.0f, 0.1f, 1), 0);
    EXPECT_EQ(g_bNotSerialPort, 0);
}

// Each field is six characters including the point, and decimals are given up before integer
// digits: 12.5 gives 12.500, 120 gives 120.00 and 99999 keeps only its point. 123456 leaves no
// room for the point, so the frame is empty.
TEST_F(SuppliesTest, ZjFieldsKeepTheirIntegerDigits) {
    EXPECT_EQ(ZjSetFrame(12.5f, 0.35f), ":12.500:0.3500/");
    EXPECT_EQ(ZjSetFrame(120.0f, 10.0f), ":120.00:10.000/");
    EXPECT_EQ(ZjSetFrame(99999.0f, 1.0f), ":99999.:1.0000/");
    EXPECT_EQ(ZjSetFrame(123456.0f, 1.0f), "");
}

// ---------------------------------------------------------------- Keithley 2420

TEST_F(SuppliesTest, K2420SetupSendsItsLinesWithTheVoltageDecimals) {
    sim::K2420Sim k;
    env.MapPort("COM5", k.Path());
    // Mode 0 sources the voltage and limits the current. The current is passed in milliamperes and
    // sent in amperes, so 20 becomes 2.000000e-02.
    ASSERT_EQ(K2420Setup("COM5", 0, 3.6f, 20.0f), 1);
    EXPECT_EQ(k.Baud(), 9600);
    // Setup can return before the simulator has split the last bytes into lines, so the log is
    // polled for up to 500 ms before it is compared.
    for (int i = 0; i < 50 && k.Lines().size() < 10; ++i) std::this_thread::sleep_for(milliseconds(10));
    EXPECT_EQ(k.Lines(), (std::vector<std::string>{
                             "*RST", ":SOUR:FUNC VOLT", ":SOUR:VOLT:MODE FIXED", ":SOUR:VOLT:RANG:AUTO ON",
                             ":SOUR:VOLT:LEV 3.600000e+00", ":SOUR:FUNC VOLT", ":SENS:CURR:PROT 2.000000e-02",
                             ":SENS:FUNC 'CURR'", ":SENS:CURR:RANG:AUTO ON", ":FORM:ELEM CURR"}));

    sim::K2420Sim k2;
    env.MapPort("COM6", k2.Path());
    // Mode 1 swaps the roles: 350 mA is sourced as 3.500000e-01 A, and the 12 V become the voltage
    // protection.
    ASSERT_EQ(K2420Setup("COM6", 1, 12.0f, 350.0f), 1);
    for (int i = 0; i < 50 && k2.Lines().size() < 9; ++i) std::this_thread::sleep_for(milliseconds(10));
    EXPECT_EQ(k2.Lines(), (std::vector<std::string>{
                              "*RST", ":SOUR:FUNC CURR", ":SOUR:CURR:MODE FIXED", ":SOUR:CURR:RANG:AUTO ON",
                              ":SOUR:CURR:LEV 3.500000e-01", ":SENS:FUNC 'VOLT'", ":SENS:VOLT:RANG:AUTO ON",
                              ":SENS:VOLT:PROT 1.200000e+01", ":FORM:ELEM VOLT"}));
    EXPECT_TRUE(env.Messages().empty());
}

TEST_F(SuppliesTest, K2420OnReadsTheMeasuredAndTheSetValue) {
    sim::K2420Sim k;
    env.MapPort("COM5", k.Path());
    // These settings decide which value is measured. In mode 0 the current comes from the ":MEAS?"
    // reply and the voltage is the set 3.6; in mode 1 the voltage is measured and the current is
    // the set 20 mA, returned as 0.02 A.
    K2420SetShellSettings({0, 3.6f, 20.0f});
    float v = 0, i = 0;
    ASSERT_EQ(K2420OutputOn("COM5", &v, &i), 1) << ::testing::PrintToString(k.Lines());
    EXPECT_FLOAT_EQ(i, 0.012345f);
    EXPECT_FLOAT_EQ(v, 3.6f);
    // The error query follows ":OUTP ON", so an error is found with the output already live; that
    // is why the failure paths have to switch it off.
    EXPECT_EQ(k.Lines(), (std::vector<std::string>{":TRIG:COUN 1", ":TRIG:OUTP SENS", "TRIG:DELay 0.003",
                                                   ":OUTP ON", ":SYST:ERR?", ":MEAS?"}));
    EXPECT_TRUE(k.outputOn());

    K2420SetShellSettings({1, 3.6f, 20.0f});
    k.SetMeasureReply("+3.456000E+00");
    ASSERT_EQ(K2420OutputOn("COM5", &v, &i), 1);
    EXPECT_FLOAT_EQ(v, 3.456f);
    EXPECT_FLOAT_EQ(i, 0.02f);

    ASSERT_EQ(K2420OutputOff("COM5"), 1);
    // ":OUTP OFF" is not answered, so the simulator may handle it shortly after the call returns.
    EXPECT_TRUE(WaitFor([&] { return !k.outputOn(); }));
    EXPECT_TRUE(env.Messages().empty());
}

TEST_F(SuppliesTest, K2420ErrorAnswerSwitchesTheOutputOffBeforeFailing) {
    sim::K2420Sim k;
    env.MapPort("COM5", k.Path());
    k.SetErrorReply("-221,\"Settings conflict\"");
    float v = -1, i = -1;
    EXPECT_EQ(K2420OutputOn("COM5", &v, &i), 0);
    EXPECT_TRUE(WaitFor([&] { return !k.outputOn(); }));
    EXPECT_EQ(k.Lines().back(), ":OUTP OFF");
    EXPECT_TRUE(env.Messages().empty()) << "the error answer is reported by the result alone";

    // A reply line that never ends is cut off, and the output is switched off too.
    k.SetErrorReply("0,\"No error\"");
    k.endless = true;
    EXPECT_EQ(K2420OutputOn("COM5", &v, &i), 0);
    EXPECT_TRUE(WaitFor([&] { return !k.outputOn(); }));
}

TEST_F(SuppliesTest, K2420ReplyReadersRefuseMalformedReplies) {
    sim::K2420Sim k;
    env.MapPort("COM5", k.Path());
    // An empty line, plain text and control bytes all hold no number. Each must fail the call and
    // leave the output off, not pass as a reading of 0.
    const char* bad[] = {"", "volts", "\x01\x02"};
    for (const char* reply : bad) {
        k.SetMeasureReply(reply);
        float v = 0, i = 0;
        EXPECT_EQ(K2420OutputOn("COM5", &v, &i), 0) << reply;
        EXPECT_TRUE(WaitFor([&] { return !k.outputOn(); })) << reply;
    }
}

// These calls take no message flag, so a port that cannot be opened is reported every time, in the
// language set at that moment.
TEST_F(SuppliesTest, K2420MissingPortAlwaysShowsItsMessage) {
    env.MapPort("COM8", "/nonexistent/tty");
    float v, i;
    EXPECT_EQ(K2420Setup("COM8", 0, 1.0f, 1.0f), 0);
    EXPECT_EQ(K2420OutputOn("COM8", &v, &i), 0);
    env.english = 0;
    EXPECT_EQ(K2420OutputOff("COM8"), 0);
    EXPECT_EQ(env.Messages(), (std::vector<std::string>{"Open Serial Port!", "Open Serial Port!", "打开串口失败!"}));
}

// ---------------------------------------------------------------- ZJ panel

TEST_F(SuppliesTest, ZjPanelReadsAndSetsWithAndWithoutHandshake) {
    sim::ZjSim zj;
    env.MapPort("COM2", zj.Path());
    CZJPanel panel;
    // Takes out the panel's own pauses, so the test waits only for the simulator.
    panel.SetPauses(0, 0, 0);
    float v = 0, i = 0;
    std::string vt, it;
    // The second argument chooses the handshake: with 1 the address "100" goes out first as 0x64,
    // with 0 the command byte is sent alone.
    ASSERT_EQ(panel.ReadUI("COM2", 1, "100", &v, &i, &vt, &it), 1);
    EXPECT_FLOAT_EQ(v, 12.5f);
    EXPECT_FLOAT_EQ(i, 0.35f);
    EXPECT_EQ(vt, "12.500");
    EXPECT_EQ(it, "0.3500");
    EXPECT_EQ(Bytes(zj.Bytes()), "\x64G");

    zj.ClearLog();
    // The 1 before the values selects 'I' mode. SetUI returns 0 for success, and the values and
    // texts it hands back are those the supply repeats.
    ASSERT_EQ(panel.SetUI("COM2", 0, "100", 1, 5.0f, 0.25f, &v, &i, &vt, &it), 0);
    EXPECT_EQ(Bytes(zj.Bytes()), "I:5.0000:0.2500/") << "single mode: no handshake";
    EXPECT_TRUE(zj.Addresses().empty());
    EXPECT_FLOAT_EQ(v, 5.0f);
    EXPECT_EQ(it, "0.2500");

    zj.ClearLog();
    EXPECT_EQ(panel.ResetSupply("COM2", 0, "100"), 1);
    EXPECT_TRUE(WaitFor([&] { return zj.resets == 1; }));
    EXPECT_EQ(Bytes(zj.Bytes()), "R");

    // Malformed read-back: a short reply is refused with its message.
    zj.SetReading("12.5");
    EXPECT_EQ(panel.ReadUI("COM2", 0, "100", &v, &i, &vt, &it), 0);
    // The short reading is still in place, yet the message changes to the byte error, so the
    // complement is checked before the data is read.
    zj.answer = Answer::Wrong;
    EXPECT_EQ(panel.ReadUI("COM2", 0, "100", &v, &i, &vt, &it), 0);
    EXPECT_EQ(env.Messages(), (std::vector<std::string>{"Can not read all data!", "byte error!"}));
}

TEST_F(SuppliesTest, ZjPanelSetStopsOnTheStopFlag) {
    sim::ZjSim zj;
    env.MapPort("COM2", zj.Path());
    // With no reply to the setting, SetUI stays in its waiting loop, which is where the stop flag
    // has to be noticed.
    zj.setReply = sim::ZjSim::SetReply::Silent;
    CZJPanel panel;
    float v = 0, i = 0;
    std::string vt, it;
    // Raises the flag after 300 ms from a second thread, because SetUI blocks this one. The result
    // 2 sets a stop apart from success (0).
    std::thread cancel([&] {
        std::this_thread::sleep_for(milliseconds(300));
        panel.m_bStop = 1;
    });
    auto t0 = steady_clock::now();
    EXPECT_EQ(panel.SetUI("COM2", 1, "100", 0, 5.0f, 0.25f, &v, &i, &vt, &it), 2);
    EXPECT_LT(steady_clock::now() - t0, milliseconds(1000));
    // The thread holds a reference to panel, so it must end before panel does. The checks above
    // use EXPECT and not ASSERT, as leaving early with an unjoined thread would end the program.
    cancel.join();
    EXPECT_TRUE(vt.empty());
}

TEST_F(SuppliesTest, ZjPanelRangesClampingAndSpins) {
    CZJPanel panel;
    panel.m_strAppDir = env.Dir();
    env.english = 0;
    // Without range.dat the call fails but the built-in limits of 120 V and 10 A stay usable.
    EXPECT_EQ(panel.ReadRange(), 0);
    EXPECT_EQ(env.Messages(), std::vector<std::string>{"未找到相应rang.dat文件!"});
    EXPECT_EQ(panel.RangeText(), "U:0.000V-120V I:0.000A-10A");

    {
        std::ofstream f(env.Dir() + "range.dat");
        f << "U RANGE:0 60\r\nI RANGE:0.001 5\r\n";
    }
    ASSERT_EQ(panel.ReadRange(), 1);
    EXPECT_EQ(panel.RangeText(), "U:0.000V-60V I:0.001A-5A");

    {
        std::ofstream f(env.Dir() + "range.dat");
        f << "U RANGE:0 30\r\n";  // truncated: the ranges stay
    }
    // The voltage line alone is readable, but 30 V is not taken over: both ranges change together
    // or not at all.
    EXPECT_EQ(panel.ReadRange(), 0);
    EXPECT_EQ(panel.RangeText(), "U:0.000V-60V I:0.001A-5A");

    panel.m_fVoltage = 130.0f;
    panel.m_fCurrent = 0.0f;
    // CheckValue pulls values to the nearest limit, 130 to 60 and 0 to 0.001, and returns 0
    // because it changed something. The second call finds both in range and returns 1.
    EXPECT_EQ(panel.CheckValue(), 0);
    EXPECT_FLOAT_EQ(panel.m_fVoltage, 60.0f);
    EXPECT_FLOAT_EQ(panel.m_fCurrent, 0.001f);
    EXPECT_EQ(panel.CheckValue(), 1);

    panel.m_fVoltage = 59.5f;
    // A negative argument raises the value, and the step from 59.5 stops at the upper limit of 60.
    panel.SpinVoltage(-1);
    EXPECT_FLOAT_EQ(panel.m_fVoltage, 60.0f);
    panel.m_fCurrent = 0.05f;
    // A positive argument lowers it: 0.05 less the step of 0.1 would be negative, so it stops at
    // 0.001. With 0 the step goes up, to 0.101.
    panel.SpinCurrent(1);
    EXPECT_FLOAT_EQ(panel.m_fCurrent, 0.001f);
    panel.SpinCurrent(0);
    EXPECT_NEAR(panel.m_fCurrent, 0.101f, 1e-6);
}

TEST_F(SuppliesTest, ZjPanelSettingsRoundTripThroughTheProfile) {
    const std::string ini = env.Dir() + "Orvalux.ini";
    CZJPanel a;
    // Nothing has been saved yet, so these values are the defaults LoadSettings falls back on.
    a.LoadSettings(ini);
    EXPECT_EQ(a.m_strCom, "COM1");
    EXPECT_EQ(a.m_iTypeZJ, 1);
    EXPECT_FLOAT_EQ(a.m_fCurrent, 0.1f);
    a.m_strCom = "COM3";
    a.m_fVoltage = 12.25f;
    a.m_iSeleUI = 1;
    a.m_iTypeZJ = 0;
    a.SaveSettings(ini);
    // A second panel does the reading, so the values can only have come from the file and not from
    // the first panel's members.
    CZJPanel b;
    b.LoadSettings(ini);
    EXPECT_EQ(b.m_strCom, "COM3");
    EXPECT_FLOAT_EQ(b.m_fVoltage, 12.25f);
    EXPECT_EQ(b.m_iSeleUI, 1);
    EXPECT_EQ(b.m_iTypeZJ, 0);
    std::ifstream f(ini);
    std::string all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // Looks at the stored text itself: six decimals with a point. A round trip alone would also
    // pass with another number format.
    EXPECT_NE(all.find("SetVol=12.250000"), std::string::npos);
}
