// GVK frames, built and read without a port.
#include "gvk/Gvk.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string Ff(std::string s) { return s + '\xFF'; }

void PutBe(float v, uint8_t* at) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(u >> (24 - 8 * i));
}

}  // namespace

TEST(GvkFrames, SetAndDaFramesAreByteExact) {
    setlocale(LC_ALL, "de_DE.UTF-8");  // a decimal comma must not reach a frame
    struct Case {
        std::string frame, expected;
    };
    const Case cases[] = {
        {gvk::EncodeSet(1, 220.0f, 0, 400.0f), Ff("S:1:220.0:0:400.0")},  // 400.00 cut to five characters
        {gvk::EncodeSet(0, 5.0f, 1, 50.0f), Ff("S:0:005.0:1:50.00")},
        {gvk::EncodeSet(1, 300.0f, 5, 400.0f), Ff("S:1:300.0:5:400.0")},
        {gvk::EncodeSetDA(0, 30000.0f, 0, 250.0f), Ff("D:0:30000:0:250.0")},
        {gvk::EncodeSetDA(1, 0.0f, 0, 50.0f), Ff("D:1:00000:0:50.00")},
        {gvk::EncodeSetDA(1, 99999.0f, 0, 50.0f), Ff("D:1:99999:0:50.00")},
        {gvk::EncodeCommand('R'), Ff("R")},
        {gvk::EncodeChangeAddress(65), Ff("A:A")},  // the address as one raw byte: 65 is 0x41
        {gvk::EncodeChangeAddress(0), Ff(std::string("A:\0", 3))},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.frame, c.expected);
        if (c.expected[0] == 'S' || c.expected[0] == 'D') {
            EXPECT_EQ(c.frame.size(), 18u);
        }
    }
    setlocale(LC_ALL, "C");

    // Values a field cannot carry, and digits that are not one, send nothing.
    EXPECT_EQ(gvk::EncodeSetDA(0, 100000.0f, 0, 50.0f), "");
    EXPECT_EQ(gvk::EncodeSetDA(0, -1.0f, 0, 50.0f), "");
    EXPECT_EQ(gvk::EncodeSet(0, -5.0f, 0, 50.0f), "");
    EXPECT_EQ(gvk::EncodeSet(2, 5.0f, 0, 50.0f), "");
    EXPECT_EQ(gvk::EncodeSet(1, 5.0f, 6, 50.0f), "");
    EXPECT_EQ(gvk::EncodeChangeAddress(255), "");  // would be taken for the end byte
    EXPECT_EQ(gvk::EncodeChangeAddress(-1), "");
}

TEST(GvkFrames, CoefficientBlockIsLittleEndianGroupByGroup) {
    gvk::Coefficients c{};
    for (int g = 0; g < 4; ++g)
        for (int r = 0; r < 2; ++r) c.k[g][r] = 100.0f * g + 10.0f * r + 1, c.b[g][r] = -(100.0f * g + 10.0f * r);
    const std::string frame = gvk::EncodeDownload(c);
    ASSERT_EQ(frame.size(), 67u);
    EXPECT_EQ(frame.substr(0, 2), "W:");
    EXPECT_EQ(static_cast<uint8_t>(frame.back()), 0xFF);
    // K of group 2, range 1 starts at byte 8 x (2 x 2 + 1) of the block.
    float k21;
    std::memcpy(&k21, frame.data() + 2 + 40, 4);
    EXPECT_EQ(k21, 211.0f);
    const gvk::Coefficients back = gvk::DecodeBlock(reinterpret_cast<const uint8_t*>(frame.data()) + 2);
    EXPECT_EQ(std::memcmp(&back, &c, sizeof c), 0);

    // The upload replaces all sixteen numbers, and only from a whole, acknowledged reply.
    std::vector<uint8_t> reply(65);
    reply[0] = static_cast<uint8_t>(~'E');
    gvk::EncodeBlock(c, reply.data() + 1);
    gvk::Coefficients out{};
    const gvk::Coefficients before = out;
    reply[0] = 'E';
    EXPECT_EQ(gvk::DecodeUpload(reply, out), gvk::Status::BadReply);
    EXPECT_EQ(gvk::DecodeUpload(std::span(reply).first(64), out), gvk::Status::NoReply);
    EXPECT_EQ(std::memcmp(&out, &before, sizeof out), 0);
    reply[0] = static_cast<uint8_t>(~'E');
    EXPECT_EQ(gvk::DecodeUpload(reply, out), gvk::Status::Ok);
    EXPECT_EQ(std::memcmp(&out, &c, sizeof c), 0);
}

TEST(GvkFrames, MeasureReplyHasBigEndianFloatsAndAPowerFactor) {
    std::vector<uint8_t> reply(30, 0x55);
    reply[0] = static_cast<uint8_t>(~'T');
    PutBe(50.0f, &reply[4]);
    PutBe(220.0f, &reply[11]);
    PutBe(0.5f, &reply[18]);
    PutBe(99.0f, &reply[25]);
    gvk::Measure m;
    ASSERT_EQ(gvk::DecodeMeasure(reply, m), gvk::Status::Ok);
    EXPECT_EQ(m.hertz, 50.0f);
    EXPECT_EQ(m.volts, 220.0f);
    EXPECT_EQ(m.amps, 0.5f);
    EXPECT_EQ(m.watts, 99.0f);
    EXPECT_FLOAT_EQ(m.pf, 0.9f);

    PutBe(0.0f, &reply[11]);  // no voltage: no power factor
    ASSERT_EQ(gvk::DecodeMeasure(reply, m), gvk::Status::Ok);
    EXPECT_EQ(m.pf, 0.0f);
    EXPECT_EQ(gvk::DecodeMeasure(std::span(reply).first(29), m), gvk::Status::NoReply);
    reply[0] = 'T';
    EXPECT_EQ(gvk::DecodeMeasure(reply, m), gvk::Status::BadReply);
}
