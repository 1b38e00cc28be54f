// The head over its serial line, through the entry points, against the head on a pty.
#include "FakeUsb.h"
#include "HeadDevice.h"
#include "HeadSim.h"
#include "OrvaBus.h"
#include "Serial.h"
#include "platform/message.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace orvabus;

namespace {

long long MsSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
}

// Connects the library to the simulated head's pty, with short timeouts so that failing cases end
// quickly. Timing, transport and filter position live in global state, so they are set again
// before each test.
struct OrvaSerial : ::testing::Test {
    void SetUp() override {
        Timing t;
        t.handshakeMs = 150;
        t.replyMs = 300;
        t.filterMs = 300;
        t.blockByteMs = 100;
        t.afterExposureMs = 0;
        State().timing = t;
        ORVA_GetCommMode(0, head.Path().c_str());
        ORVA_SetCommBaud(115200);
        // Filter moves are counted from the last position, so the step counts expected in the
        // frames need a known start.
        Head().m_iFilterPos = 0;
        platform::SetMessageSink([this](const platform::Message& m) {
            messages.push_back(m.text);
            return 1;
        });
    }
    void TearDown() override {
        // The sink captures this fixture, so it must be gone before the fixture is destroyed.
        platform::SetMessageSink(nullptr);
        State().timing = Timing{};
        ORVA_GetCommMode(1, "");
        // Whatever happened, the line is free again.
        Serial port;
        SerialHandle h = kInvalidSerialHandle;
        EXPECT_EQ(port.Open(h, head.Path(), 9600), 1) << "port left open";
        port.Close(h);
    }
    sim::HeadSim head;
    std::vector<std::string> messages;
};

using Frame = std::vector<uint8_t>;

}  // namespace

TEST_F(OrvaSerial, CommandFramesAndReplies) {
    float value = 0;
    int ad = 0;
    ASSERT_EQ(ORVA_SetCool(1), 1);
    ASSERT_EQ(ORVA_SetCool(0), 1);
    ASSERT_EQ(ORVA_TestTMP(2, 10, &value, &ad), 1);
    // The value comes low byte first: 0x27 * 256 + 0x10 = 9984 + 16 = 10000.
    EXPECT_EQ(ad, 10000) << "'G', 0x10, 0x27";
    EXPECT_FLOAT_EQ(value, float(Head().ConvertTemperature(2, 10000)));
    // The serial frame carries no count: a count the USB path refuses still reads.
    ad = 0;
    ASSERT_EQ(ORVA_TestTMP(2, 400, &value, &ad), 1);
    EXPECT_EQ(ad, 10000);
    ASSERT_EQ(ORVA_SamplePH(2, &value, 0), 1);
    EXPECT_EQ(value, 1000.0f) << "the reply's value, unscaled";
    ASSERT_EQ(ORVA_SeleColor(0, 1), 1);
    ASSERT_EQ(ORVA_SeleColor(4, 0), 1);
    // The last frame carries 13 because filter 4 stands at position 13 and the wheel is at 0 after
    // the call before it; m_iFilterPos then ends at 13 too.
    const std::vector<Frame> want = {
        {0xB2, 0x80, 0, 0, 0, 0, 0}, {0xB2, 0x00, 0, 0, 0, 0, 0}, {0xB8, 2, 0, 0, 0, 0, 0}, {0xB8, 2, 0, 0, 0, 0, 0},
        {0xB9, 4, 0, 0, 0, 0, 0},
        {0xB1, 0x10, 'U', 0, 0, 0, 0}, {0xB1, 13, 'Q', 0, 0, 0, 0},
    };
    EXPECT_EQ(head.Frames(), want);
    // Seven commands and seven wake-ups: each got through at the first attempt.
    EXPECT_EQ(head.Wakeups(), 7);
    EXPECT_EQ(head.BadParity(), 0) << "every address byte under mark parity";
    EXPECT_EQ(head.FramesUnderParity(), 0) << "frames go out without parity";
    EXPECT_EQ(head.Unknown(), 0);
    EXPECT_EQ(Head().m_iFilterPos, 13);
}

TEST_F(OrvaSerial, ExposureFrameAndBlock) {
    std::vector<float> pixels(1024);
    int sat = -1;
    ASSERT_EQ(ORVA_Sample(1, 0x12, 0x34, 300, pixels.data(), &sat), 1);
    // The time goes out low byte first: 300 is 0x012C, sent as 2C 01. The arguments 0x12 and 0x34
    // follow in reverse order.
    EXPECT_EQ(head.Frames().back(), (Frame{0xB7, 0x14, 0x04, 0x2C, 0x01, 0x34, 0x12}));
    for (int j = 0; j < 1024; ++j) ASSERT_EQ(pixels[j], float(2000 + 10 + j));
    EXPECT_EQ(sat, 0);
    float ph = 0;
    ORVA_GetLastPhAD(&ph);
    EXPECT_EQ(ph, 777.0f);
    // One word of 65535 among 1024 is enough to set the saturation flag; the rest are far below
    // it.
    head.SetWord([](int i) { return uint16_t(i == 700 ? 65535 : 5); });
    ASSERT_EQ(ORVA_Sample(0, 0, 0, 10, pixels.data(), &sat), 1);
    EXPECT_EQ(sat, 1);
}

TEST_F(OrvaSerial, HandshakeMustBeTheComplement) {
    head.mode = sim::HeadSim::Mode::EchoAddress;
    EXPECT_EQ(ORVA_SetCool(1), 0);
    // The command is given up at the handshake, before any of its frame is sent.
    EXPECT_TRUE(head.Frames().empty());
    head.mode = sim::HeadSim::Mode::WrongLetter;
    EXPECT_EQ(ORVA_SetCool(1), 0);
}

TEST_F(OrvaSerial, SilentHeadGetsFiveCompleteAttempts) {
    head.mode = sim::HeadSim::Mode::Silent;
    float v = 0;
    int ad = 0;
    EXPECT_EQ(ORVA_SamplePH(0, &v, 0), 0);
    EXPECT_EQ(head.Wakeups(), 5);
    EXPECT_EQ(ORVA_TestTMP(1, 3, &v, &ad), 0);
    // The simulator's count runs on through the test: five for ORVA_SamplePH, five more here, and
    // one for ORVA_SetCool make 11.
    EXPECT_EQ(head.Wakeups(), 10);
    EXPECT_EQ(ORVA_SetCool(1), 0);
    EXPECT_EQ(head.Wakeups(), 11) << "other commands try once";
}

TEST_F(OrvaSerial, ExposureDeadlines) {
    State().timing.mode0BaseMs = 300;
    State().timing.mode0PerTimeMs = 0;
    State().timing.triggerMs = 300;
    head.noBlock = true;
    std::vector<float> pixels(1024);
    int sat;
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(ORVA_Sample(0, 0, 0, 10, pixels.data(), &sat), 0);
    EXPECT_LT(MsSince(t0), 1200);
    EXPECT_TRUE(messages.empty()) << "mode 0 fails silently";
    EXPECT_EQ(ORVA_Sample(2, 0, 0, 10, pixels.data(), &sat), 0);
    // Mode 2 does report its timeout, once, with a text saying that the wait for the trigger ran
    // out.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "触发等待超时!");

    // A late first byte within the deadline is fine.
    head.noBlock = false;
    // The delay of 150 ms is half the 300 ms set above, so the block still starts in time.
    head.dataDelayMs = 150;
    EXPECT_EQ(ORVA_Sample(0, 0, 0, 10, pixels.data(), &sat), 1);
    // A block that stops after it began fails.
    head.dataDelayMs = 0;
    head.stallAfter = 1000;
    t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(ORVA_Sample(0, 0, 0, 10, pixels.data(), &sat), 0);
    EXPECT_LT(MsSince(t0), 1000);
    // The successful exposure before this one filled the same buffer; the zero shows that neither
    // its pixels nor part of the broken block is left for the caller.
    EXPECT_EQ(pixels[0], 0.0f);
}

TEST_F(OrvaSerial, IdentityRecordIsUsbOnlyAndMissingPortFails) {
    char rec[8];
    EXPECT_EQ(ORVA_SN_Read(rec), 0);
    EXPECT_EQ(ORVA_SN_Write("X", 9600), 0);
    // Both calls were refused without a single wake-up, so the head never noticed them.
    EXPECT_EQ(head.Wakeups(), 0);
    ORVA_GetCommMode(0, "/nonexistent/tty");
    EXPECT_EQ(ORVA_SetCool(1), 0);
    EXPECT_TRUE(messages.empty());
    ORVA_GetCommMode(0, head.Path().c_str());
}

TEST_F(OrvaSerial, DriverVersionOpensThePortForTheNextCommand) {
    char v[8];
    ASSERT_EQ(ORVA_GetDriverVer(v, 8), 1);
    EXPECT_EQ(ORVA_SetCool(1), 1);
    // The count covers both calls, so asking for the version sent no wake-up of its own.
    EXPECT_EQ(head.Wakeups(), 1);
}

// A port opened for the serial line and then left behind by a change of
// transport is let go, and the first USB command works.
TEST_F(OrvaSerial, ChangingTheTransportLetsGoOfTheOtherOne) {
    auto backend = std::make_shared<sim::FakeUsbBackend>();
    auto usbHead = std::make_shared<sim::FakeHead>();
    backend->Add(usbHead);
    // The backend is global: it has to be in place before the first USB command, and it is reset
    // at the end so that later tests do not reach this fake head.
    usb::SetDefaultBackend(backend);
    State().timing.closePauseMs = 0;
    char v[8];
    ASSERT_EQ(ORVA_GetDriverVer(v, 8), 1);  // leaves the port open
    ORVA_GetCommMode(1, "");
    EXPECT_EQ(ORVA_SetCool(1), 1);
    EXPECT_TRUE(usbHead->cooler);
    {
        Serial port;
        SerialHandle h = kInvalidSerialHandle;
        // The port is opened from outside while USB is still selected, since going back to serial
        // would take it again.
        EXPECT_EQ(port.Open(h, head.Path(), 9600), 1) << "serial port still held";
        port.Close(h);
    }
    // And back: the USB head is let go and the serial command runs.
    ORVA_GetCommMode(0, head.Path().c_str());
    EXPECT_EQ(ORVA_SetCool(0), 1);
    EXPECT_EQ(Head().m_pDevice, nullptr);
    // Only the last command woke the serial head; the one before it went to the USB head.
    EXPECT_EQ(head.Wakeups(), 1);
    usb::SetDefaultBackend(nullptr);
}
