// Talvex's form of the serial-port class: its number formats and frame check,
// its time-outs, writes and address handshakes against a pseudo-terminal.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "PtyDevice.h"
#include "Serial.h"

using namespace std::chrono;

namespace {

// Answers every byte that comes under mark parity with its complement.
void AnswerAddresses(sim::LambdaDevice& d, uint8_t b, sim::Parity p) {
    if (p == sim::Parity::Mark) d.WriteByte(static_cast<uint8_t>(~b));
}

uint32_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

}  // namespace

TEST(TalvexSerial, CrcOfTheHeadsFrames) {
    const uint8_t example[] = {0x01, 0x03, 0x00, 0x00, 0x00, 0x01};
    const uint16_t w = Serial::Crc16(example, 6);
    EXPECT_EQ(w, 0x840A);  // the standard 0x0A84 with its bytes exchanged
    // The frame carries the low byte of the result first: 0x0A, then 0x84.
    EXPECT_EQ(uint8_t(w & 0xFF), 0x0A);
    EXPECT_EQ(uint8_t(w >> 8), 0x84);
    // The standard check value of CRC-16/MODBUS over "123456789" is 0x4B37.
    const char* check = "123456789";
    EXPECT_EQ(Serial::Crc16(reinterpret_cast<const uint8_t*>(check), 9), 0x374B);
    EXPECT_EQ(Serial::Crc16(nullptr, 0), 0xFFFF);
}

TEST(TalvexSerial, MeterAndBigEndianFloats) {
    const struct {
        uint8_t b[4];
        float v;
    } meter[] = {{{0x80, 0, 0, 0}, 1.0f}, {{0x81, 0, 0, 0x80}, -2.0f}, {{0, 0, 0, 0}, 0.0f}};
    for (const auto& c : meter) EXPECT_EQ(Serial::btof196(c.b), c.v);
    // A zero exponent byte gives an exponent field of 0, whatever the mantissa.
    const uint8_t tiny[4] = {0x00, 0x01, 0x00, 0x40};
    EXPECT_EQ((Bits(Serial::btof196(tiny)) >> 23) & 0xFF, 0u);
    EXPECT_EQ(Bits(Serial::btof196(tiny)) & 0x7FFFFF, 0x400001u);
    const uint8_t one[4] = {0x3F, 0x80, 0x00, 0x00};
    EXPECT_EQ(Serial::Tof(one), 1.0f);
    const uint8_t minusPi[4] = {0xC0, 0x49, 0x0F, 0xDB};
    EXPECT_FLOAT_EQ(Serial::Tof(minusPi), -3.14159265f);
}

TEST(TalvexSerial, ReadsOneByteAtATimeWithinItsTimeouts) {
    sim::PtyDevice pty;
    Serial port(Serial::TalvexForm());
    SerialHandle h = kInvalidSerialHandle;
    ASSERT_EQ(port.Open(h, pty.Path(), 4800), 1);
    EXPECT_EQ(pty.Baud(), 4800);
    EXPECT_TRUE(pty.NoParity());
    uint8_t buf[4] = {};
    EXPECT_EQ(port.Input(h, buf, 0), 1);  // nothing asked: nothing read
    ASSERT_EQ(port.SetReadTime(h, 100, 2, 100), 1);
    pty.Write(std::string("AB"));
    const auto t0 = steady_clock::now();
    EXPECT_EQ(port.Input(h, buf, 4), 0);  // two of four came
    const auto ms = duration_cast<milliseconds>(steady_clock::now() - t0).count();
    EXPECT_GE(ms, 95);
    EXPECT_LT(ms, 600);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 2), "AB");
    // A whole block goes out in one write.
    const uint8_t frame[] = {0x7D, 0x03, 0x00, 0x0A, 0x84};
    EXPECT_EQ(port.Output(h, frame, 5), 1);
    EXPECT_EQ(pty.Read(5, 500), std::vector<uint8_t>(frame, frame + 5));
    port.Close(h);
}

TEST(TalvexSerial, AddressHandshakesAndAddressing) {
    sim::LambdaDevice dev(AnswerAddresses);
    Serial port(Serial::TalvexForm());
    SerialHandle h = kInvalidSerialHandle;
    ASSERT_EQ(port.Open(h, dev.Path(), 4800), 1);
    EXPECT_EQ(port.SetAd(h, "125"), 1);
    EXPECT_TRUE(dev.SpaceParity());
    EXPECT_EQ(port.SetAdNoParity(h, "47"), 1);
    EXPECT_TRUE(dev.NoParity());
    // Addressing that waits for no answer: under mark, then space.
    EXPECT_EQ(port.SendAd(h, "125"), 1);
    EXPECT_TRUE(dev.SpaceParity());
    // Each address byte came under mark parity, nothing else was sent.
    EXPECT_EQ(dev.Addresses(), (std::vector<int>{0x7D, 0x2F, 0x7D}));
    EXPECT_EQ(dev.Bytes(), (std::vector<uint8_t>{0x7D, 0x2F, 0x7D}));
    port.Close(h);
}
