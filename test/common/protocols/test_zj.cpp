// ZJ frames, built and read without a port.
#include "zj/Zj.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

// Each number fills six characters, and decimals give way to integer digits: 0.35 goes out as
// 0.3500 but 10 as 10.000. A value is refused once the point itself no longer fits.
TEST(ZjFrames, SetFrameKeepsEveryIntegerDigitOrIsRefused) {
    setlocale(LC_ALL, "de_DE.UTF-8");
    EXPECT_EQ(zj::EncodeSet(12.5f, 0.35f), ":12.500:0.3500/");
    EXPECT_EQ(zj::EncodeSet(0.0f, 10.0f), ":0.0000:10.000/");
    EXPECT_EQ(zj::EncodeSet(99999.0f, 1.0f), ":99999.:1.0000/");  // the point is the sixth character
    EXPECT_EQ(zj::EncodeSet(123456.0f, 1.0f), "");                 // six integer digits do not fit
    EXPECT_EQ(zj::EncodeSet(1.0f, 1e9f), "");
    setlocale(LC_ALL, "C");
}

TEST(ZjFrames, ReadingIsTwoSixCharacterDecimals) {
    setlocale(LC_ALL, "de_DE.UTF-8");
    // Two six-character fields, the colon and one closing character make 14. The closing character
    // belongs to neither number, yet a reply without it is refused as short.
    const std::string reply = "12.500:0.3500.";
    zj::Reading r;
    ASSERT_EQ(zj::DecodeReading(std::vector<uint8_t>(reply.begin(), reply.end()), r), zj::Status::Ok);
    EXPECT_FLOAT_EQ(r.volts, 12.5f);
    EXPECT_FLOAT_EQ(r.amps, 0.35f);
    EXPECT_EQ(r.voltsText, "12.500");
    EXPECT_EQ(r.ampsText, "0.3500");
    setlocale(LC_ALL, "C");
    EXPECT_EQ(zj::DecodeReading(std::vector<uint8_t>(reply.begin(), reply.end() - 1), r), zj::Status::ShortReply);
}
