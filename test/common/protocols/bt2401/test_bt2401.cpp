// BT2401 frames, built and read without a port.
#include "bt2401/Bt2401.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>
#include <vector>

TEST(Bt2401Frames, SettingsFrameCutsEachFieldToItsWidth) {
    setlocale(LC_ALL, "de_DE.UTF-8");
    // The fields take at most 3, 5, 4, 3 and 5 characters, and a cut may drop decimals only. The
    // first field alone is padded with blanks: 9.95f lies just below 9.95, goes out as 9.9, and
    // with the two-digit 80 leaves the third frame at 24 characters.
    const struct {
        bt2401::Settings s;
        const char* frame;
    } cases[] = {
        {{36, 0.43f, 25, 600, 350}, ": 36:0.430:25.0:600:350.0/"},  // 26 characters
        {{150, 1.5f, 100, 600, 350}, ":150:1.500:100.:600:350.0/"},  // 1.500 whole; 100.0 cut to four
        {{5, 12.25f, 9.95f, 80, 1234.56f}, ":  5:12.25:9.9:80:1234./"},
    };
    for (const auto& c : cases) EXPECT_EQ(bt2401::EncodeSettings(c.s), c.frame);
    EXPECT_EQ(std::string(cases[0].frame).size(), 26u);
    setlocale(LC_ALL, "C");
}

// Each number here has more integer digits than its field is wide. NAN is different: printed as
// three letters it would fit the open-voltage field, so length alone cannot catch it.
TEST(Bt2401Frames, ValuesThatDoNotFitAreNotSentCut) {
    const struct {
        bt2401::Settings s;
        bt2401::Field bad;
    } cases[] = {
        {{1000, 0.43f, 25, 600, 350}, bt2401::Field::Power},
        {{36, 123456, 25, 600, 350}, bt2401::Field::RatedCurrent},
        {{36, 0.43f, 10000, 600, 350}, bt2401::Field::Frequency},
        {{36, 0.43f, 25, 1000, 350}, bt2401::Field::OpenVoltage},
        {{36, 0.43f, 25, 600, 123456}, bt2401::Field::LampCurrent},
        {{36, 0.43f, 25, NAN, 350}, bt2401::Field::OpenVoltage},
    };
    for (const auto& c : cases) {
        bt2401::Field bad = bt2401::Field::None;
        EXPECT_EQ(bt2401::EncodeSettings(c.s, &bad), "");
        EXPECT_EQ(bad, c.bad);
    }
}

TEST(Bt2401Frames, ReplyFailuresAndTheReading) {
    EXPECT_EQ(bt2401::ReplyFailure('F'), bt2401::Status::Failed);
    EXPECT_EQ(bt2401::ReplyFailure('B'), bt2401::Status::ByHand);
    EXPECT_EQ(bt2401::ReplyFailure('P'), bt2401::Status::BadCurrent);
    // A digit is how a reading starts, so it must not count as a failure letter.
    EXPECT_EQ(bt2401::ReplyFailure('3'), bt2401::Status::Ok);

    setlocale(LC_ALL, "de_DE.UTF-8");
    // Fields are told apart by position, since 25.0 and 0.980 touch without a blank. The output is
    // not in wire order: the leading 36.0 lands in v[4], 0.980 in v[5] and the 25.0 before it in
    // v[6].
    const std::string reply = "36.0   250 99.5 430.0  35.80 25.00.980";
    ASSERT_EQ(reply.size(), 38u);
    float v[7] = {};
    ASSERT_EQ(bt2401::DecodeReading(std::vector<uint8_t>(reply.begin(), reply.end()), v), bt2401::Status::Ok);
    const float expected[7] = {250, 99.5f, 430, 35.8f, 36, 0.98f, 25};
    for (int i = 0; i < 7; ++i) EXPECT_FLOAT_EQ(v[i], expected[i]) << i;
    setlocale(LC_ALL, "C");
    EXPECT_NE(bt2401::DecodeReading(std::vector<uint8_t>(reply.begin(), reply.end() - 1), v), bt2401::Status::Ok);
}
