// Framed-protocol frames built and read without a port.
#include "rvzframe/RvzFrame.h"

#include <gtest/gtest.h>

#include <vector>

using Bytes = std::vector<uint8_t>;

TEST(RvzFrameFrames, RequestsCarryAddressLengthChecksumAndBraces) {
    EXPECT_EQ(rvzframe::EncodeRequest(rvzframe::kReadStatus, {}),
              (Bytes{0x7B, 0x7B, 0x01, 0xEE, 0x12, 0x00, 0x00, 0x01, 0x7D, 0x7D}));
    // The keep-alive's length field reads 1 with no data byte after it.
    EXPECT_EQ(rvzframe::EncodeKeepAlive(), (Bytes{0x7B, 0x7B, 0x01, 0xEE, 0x22, 0x00, 0x01, 0x12, 0x7D, 0x7D}));
    const uint8_t on[2] = {0x00, 0x02};
    EXPECT_EQ(rvzframe::EncodeRequest(rvzframe::kSetOutput, on),
              (Bytes{0x7B, 0x7B, 0x01, 0xEE, 0x14, 0x00, 0x02, 0x00, 0x02, 0x07, 0x7D, 0x7D}));
    // Request data go out unescaped, braces and all; the length is high byte first.
    const Bytes data(300, 0x7D);
    const Bytes f = rvzframe::EncodeRequest(0x21, data, {0x02, 0x03});
    ASSERT_EQ(f.size(), 310u);
    EXPECT_EQ(f[2], 0x02);
    EXPECT_EQ(f[3], 0x03);
    EXPECT_EQ(f[5], 0x01);
    EXPECT_EQ(f[6], 0x2C);
    EXPECT_EQ(f[307], static_cast<uint8_t>(0x02 + 0x03 + 0x21 + 0x01 + 0x2C + 300 * 0x7D));
}

TEST(RvzFrameFrames, UnstuffKeepsEscapedBracesAndRefusesLoneOnes) {
    struct Case {
        Bytes in;
        bool ok;
        Bytes out;
    };
    const Case cases[] = {
        {{0x41, 0x7D, 0x80, 0x42}, true, {0x41, 0x7D, 0x42}},
        {{0x7B, 0x80, 0x7D, 0x80}, true, {0x7B, 0x7D}},
        {{0x41, 0x80, 0x42}, true, {0x41, 0x80, 0x42}},  // an 0x80 after no brace is data
        {{}, true, {}},
        {{0x41, 0x7D}, false, {0x41, 0x7D}},              // closing brace last, no escape
        {{0x7B, 0x41, 0x42}, false, {0x7B, 0x41, 0x42}},  // followed by something else
        {{0x7D, 0x80, 0x7B}, false, {0x7D, 0x80, 0x7B}},
    };
    for (const Case& c : cases) {
        Bytes d = c.in;
        EXPECT_EQ(rvzframe::Unstuff(d), c.ok);
        EXPECT_EQ(d, c.out);
    }
}

TEST(RvzFrameFrames, RepliesAreReadUpToTheirCloseWithinTheRoom) {
    Bytes data;
    // A version reply whose data hold an escaped brace.
    const Bytes good = {0x7B, 0x7B, 0x01, 0xEE, 0x11, 0x00, 0x04, 'V', 0x7D, 0x80, '1', '3', 0x00, 0x7D, 0x7D};
    ASSERT_EQ(rvzframe::DecodeReply(good, 0x11, data), rvzframe::Status::Ok);
    EXPECT_EQ(data, (Bytes{'V', 0x7D, '1', '3'}));

    Bytes wrongStart = good;
    wrongStart[1] = 0x7C;
    EXPECT_EQ(rvzframe::DecodeReply(wrongStart, 0x11, data), rvzframe::Status::BadHeader);
    EXPECT_EQ(rvzframe::DecodeReply(good, 0x12, data), rvzframe::Status::BadHeader);
    EXPECT_EQ(rvzframe::DecodeReply(Bytes(good.begin(), good.begin() + 6), 0x11, data), rvzframe::Status::NoReply);
    EXPECT_EQ(rvzframe::DecodeReply(Bytes(good.begin(), good.end() - 1), 0x11, data), rvzframe::Status::NoReply);

    const Bytes lone = {0x7B, 0x7B, 0x01, 0xEE, 0x12, 0x00, 0x02, 0x7D, 0x01, 0x00, 0x7D, 0x7D};
    EXPECT_EQ(rvzframe::DecodeReply(lone, 0x12, data), rvzframe::Status::LoneBrace);

    // A reply that has not closed when its room is full has failed.
    Bytes flood = {0x7B, 0x7B, 0x01, 0xEE, 0x11, 0x00, 0x04};
    flood.resize(7 + 20, 'x');
    flood.push_back(0x7D);
    flood.push_back(0x7D);
    EXPECT_EQ(rvzframe::DecodeReply(flood, 0x11, data, 20), rvzframe::Status::Unclosed);
    EXPECT_EQ(rvzframe::DecodeReply(flood, 0x11, data, 22), rvzframe::Status::Ok);
    EXPECT_EQ(data.size(), 19u);
}

TEST(RvzFrameFrames, ParameterBlockLayout) {
    rvzframe::ParameterBlock p;
    p.voltageUpper = 250;
    p.voltageLow = 10;
    p.outputVoltage = 220;
    p.frequenceUpper = 65;
    p.frequenceLow = 45;
    p.outputFrequence = 50;
    p.alarmCurrent = 2.5f;
    p.alarmPower = 500;
    p.currentEn = 7;  // any non-zero switch goes out as 1
    p.outerUSample = true;
    p.voltageEn = 0;
    p.hamonicEn = 1;
    p.rangeU = 0x101;  // the low byte
    const auto b = rvzframe::EncodeParameterBlock(p);
    const float expect[8] = {250, 10, 220, 65, 45, 50, 2.5f, 500};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(rvzframe::GetFloat(b.data() + 4 * i), expect[i]) << i;
    EXPECT_EQ(b[0], 0x00);  // 250.0f = 0x437A0000, least significant byte first
    EXPECT_EQ(b[2], 0x7A);
    EXPECT_EQ(b[3], 0x43);
    EXPECT_EQ((Bytes{b[32], b[33], b[34], b[35], b[36]}), (Bytes{1, 0, 0, 1, 1}));

    auto raw = b;
    raw[32] = 200;
    raw[33] = 5;  // sampled inside: any non-zero
    const rvzframe::ParameterBlock d = rvzframe::DecodeParameterBlock(raw);
    EXPECT_EQ(d.currentEn, 200);
    EXPECT_FALSE(d.outerUSample);
    EXPECT_EQ(d.hamonicEn, 1);
    EXPECT_EQ(d.rangeU, 1);
    EXPECT_EQ(d.alarmCurrent, 2.5f);

    rvzframe::OutputSettings s{60, 110, 1.5f, 300, 1};
    const Bytes ex = rvzframe::EncodeOutputSettings(s);
    ASSERT_EQ(ex.size(), 17u);
    EXPECT_EQ(rvzframe::GetFloat(ex.data()), 60.0f);
    EXPECT_EQ(rvzframe::GetFloat(ex.data() + 12), 300.0f);
    EXPECT_EQ(ex[16], 1);
}
