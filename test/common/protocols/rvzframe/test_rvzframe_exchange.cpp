// Framed-protocol exchanges through the real serial-port class against the
// source simulator on a pseudo-terminal.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <termios.h>

#include "RvzFrameSim.h"
#include "rvzframe/RvzFrame.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Fault = sim::RvzFrameSim::Fault;
using rvzframe::Status;

// Every test gets its own simulator, so a fault or a recorded request cannot carry over to the
// next one. The simulator is declared first and therefore outlives the serial object that talks to
// it.
class RvzFrameExchange : public ::testing::Test {
protected:
    RvzFrameExchange() {
        serial.SetTimeScale(0.05);  // the source's 1 s time-outs in 50 ms
        port.name = dev.Path();
    }
    sim::RvzFrameSim dev;
    Serial serial{Serial::ConsoleForm()};
    rvzframe::Port port;
};

}  // namespace

TEST_F(RvzFrameExchange, EachCommandGoesOutByteForByteAndItsReplyComesBack) {
    std::string version;
    ASSERT_EQ(rvzframe::ReadVersion(serial, port, version), Status::Ok);
    EXPECT_EQ(version, "V1.3");

    ASSERT_EQ(rvzframe::SetRemote(serial, port, true), Status::Ok);
    EXPECT_TRUE(dev.Remote());
    ASSERT_EQ(rvzframe::SetOutput(serial, port, true, 2), Status::Ok);
    EXPECT_TRUE(dev.OutputOn());
    std::array<uint8_t, 2> state{};
    ASSERT_EQ(rvzframe::ReadStatus(serial, port, state), Status::Ok);
    // The status byte is 1 while the output is on. The set-output command uses the opposite
    // coding, where 1 switches off.
    EXPECT_EQ(state[0], 1);
    ASSERT_EQ(rvzframe::SetOutput(serial, port, false, 2), Status::Ok);
    EXPECT_FALSE(dev.OutputOn());
    ASSERT_EQ(rvzframe::KeepAlive(serial, port), Status::Ok);

    rvzframe::ParameterBlock p;
    p.voltageUpper = 250;
    p.outputVoltage = 220;
    p.outputFrequence = 50;
    p.outerUSample = true;
    // The block goes into slot 1 and is read back from slot 1, so encoding and decoding are
    // checked together across the line.
    ASSERT_EQ(rvzframe::SetParam(serial, port, 1, p), Status::Ok);
    rvzframe::ParameterBlock back;
    ASSERT_EQ(rvzframe::ReadSlot(serial, port, 1, back), Status::Ok);
    EXPECT_EQ(back.outputVoltage, 220.0f);
    EXPECT_TRUE(back.outerUSample);
    ASSERT_EQ(rvzframe::SetParamEx(serial, port, {60, 110, 1.5f, 300, 1}), Status::Ok);

    // Requests are kept in sending order, so index 3 is ReadStatus, 5 is KeepAlive and 6 is
    // SetParam. A frame has ten bytes besides its data: two opening braces, two address bytes, the
    // command, two length bytes, the checksum and two closing braces. SetParam's 38 data bytes
    // thus give 48, and SetParamEx's four floats and one switch byte give 27. A call added above
    // shifts these indices.
    const auto frames = dev.Requests();
    ASSERT_EQ(frames.size(), 9u);
    const size_t sizes[] = {10, 11, 12, 10, 12, 10, 48, 11, 27};
    for (size_t i = 0; i < frames.size(); ++i) EXPECT_EQ(frames[i].size(), sizes[i]) << i;
    // The checksum is the low byte of the sum from the address through the data: 0x01 + 0xEE +
    // 0x12 is 0x101, which leaves 0x01. For the keep-alive below, the length byte 1 counts as
    // well: 0x112 leaves 0x12.
    EXPECT_EQ(frames[3], (Bytes{0x7B, 0x7B, 0x01, 0xEE, 0x12, 0x00, 0x00, 0x01, 0x7D, 0x7D}));
    EXPECT_EQ(frames[5], (Bytes{0x7B, 0x7B, 0x01, 0xEE, 0x22, 0x00, 0x01, 0x12, 0x7D, 0x7D}));
    EXPECT_EQ(dev.LastData(0x14), (Bytes{0x01, 0x02}));  // off, slot M3
    EXPECT_EQ(dev.BadChecksums(), 0);
    // Each exchange opens the port and closes it again, so nothing holds it between calls.
    EXPECT_FALSE(dev.ProgramHasPortOpen());
}

TEST_F(RvzFrameExchange, EscapedBracesInAMeasurementArriveUnescaped) {
    // 0x4348007D and 0x437B0000 hold both braces among their bytes.
    float withClose, withOpen;
    const uint32_t a = 0x4348007D, b = 0x437B0000;
    // Copying the bits gives floats with exactly these bytes, about 200.0019 and 251. The
    // comparisons below are exact on purpose, as one lost or extra byte would change the value.
    std::memcpy(&withClose, &a, 4);
    std::memcpy(&withOpen, &b, 4);
    dev.SetMeasurement({withClose, withOpen, 0.99f, 50, 500, 1, 2, 3, 4, 5, 6});
    rvzframe::Measurement m;
    ASSERT_EQ(rvzframe::ReadMeasure(serial, port, m), Status::Ok);
    EXPECT_EQ(m.Voltage(), withClose);
    EXPECT_EQ(m.Current(), withOpen);
    EXPECT_EQ(m.Frequency(), 50.0f);
    EXPECT_EQ(m.Power(), 500.0f);
}

TEST_F(RvzFrameExchange, WrongRepliesFailAndLeaveThePortClosed) {
    struct Case {
        Fault fault;
        Status expect;
    };
    const Case cases[] = {
        {Fault::Silent, Status::NoReply},     {Fault::WrongCommand, Status::BadHeader},
        {Fault::LoneBrace, Status::LoneBrace}, {Fault::ShortData, Status::BadLength},
        {Fault::LongData, Status::BadLength},  {Fault::Unclosed, Status::Unclosed},
    };
    for (const Case& c : cases) {
        dev.fault = c.fault;
        rvzframe::Measurement m;
        // A marker no reply would bring, so a partial copy from a failed exchange becomes visible.
        m.values[0] = -1;
        EXPECT_EQ(rvzframe::ReadMeasure(serial, port, m), c.expect) << rvzframe::StatusName(c.expect);
        EXPECT_EQ(m.values[0], -1.0f);  // nothing copied out
        EXPECT_FALSE(dev.ProgramHasPortOpen());
    }
    dev.fault = Fault::Refuse;
    EXPECT_EQ(rvzframe::SetRemote(serial, port, true), Status::Refused);
    // What a failed exchange left on the line does not spoil the next one.
    dev.fault = Fault::Unclosed;
    std::string version;
    EXPECT_EQ(rvzframe::ReadVersion(serial, port, version), Status::Unclosed);
    dev.fault = Fault::None;
    EXPECT_EQ(rvzframe::ReadVersion(serial, port, version), Status::Ok);
}

TEST_F(RvzFrameExchange, APortThatIsTakenOrMissingFails) {
    Serial other{Serial::ConsoleForm()};
    SerialHandle h = kInvalidSerialHandle;
    ASSERT_EQ(other.Open(h, port.name, 19200), 1);
    std::array<uint8_t, 2> state{};
    EXPECT_EQ(rvzframe::ReadStatus(serial, port, state), Status::NoPort);  // opened exclusively
    // The same call now succeeds, which shows that the other handle was the cause of the failure.
    // The port name is read on each call, so changing it below is enough to reach another device.
    other.Close(h);
    EXPECT_EQ(rvzframe::ReadStatus(serial, port, state), Status::Ok);
    port.name = "/dev/does-not-exist";
    EXPECT_EQ(rvzframe::ReadStatus(serial, port, state), Status::NoPort);
}

TEST(RvzFrameWrite, ARequestTheLineDoesNotTakeWholeFails) {
    // A line whose output is held: a request cannot go out whole.
    struct Held : sim::PtyDevice {
        void OnByte(uint8_t, sim::Parity) override {}
    } line;
    int fd = ::open(line.Path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    // TCOOFF suspends output on the terminal itself, not on this descriptor, so it still holds
    // after the close and stops what the serial object writes. The expected status is WriteFailed
    // and not NoReply: the exchange must end at the write and not go on to wait for an answer.
    ASSERT_EQ(::tcflow(fd, TCOOFF), 0);
    ::close(fd);
    Serial serial{Serial::ConsoleForm()};
    rvzframe::Port port;
    port.name = line.Path();
    std::array<uint8_t, 2> state{};
    EXPECT_EQ(rvzframe::ReadStatus(serial, port, state), Status::WriteFailed);
}
