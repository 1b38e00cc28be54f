// RVZ letter frames, built and read without a port.
#include "rvz/Rvz.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// TearDown also runs when an ASSERT leaves a test early, so the German locale does not leak into
// later tests.
struct GermanNumbers : ::testing::Test {
    void SetUp() override { setlocale(LC_ALL, "de_DE.UTF-8"); }
    void TearDown() override { setlocale(LC_ALL, "C"); }
};

using RvzFrames = GermanNumbers;

TEST_F(RvzFrames, ParameterGroupFrames) {
    rvz::Params p;
    p.freqUpper = 65, p.freqLow = 45, p.freqOut = 50, p.voltUpper = 250, p.voltLow = 0, p.voltOut = 220;
    p.alarmCurrent = 2, p.alarmPower = 500, p.currentEn = 1, p.rangeU = 1, p.slot = 1;
    // The slot goes out counted from 0. Frequencies and voltages are sent in tenths, the alarm
    // current in thousandths and the alarm power in whole units, each as four digits without a
    // point: 65 becomes 0650 and 2 becomes 2000. The T frame has no slot and no limits, only the
    // output values, the alarms and one switch digit.
    const std::string d = rvz::EncodeParamD(p);
    EXPECT_EQ(d, "0:0650:0450:0500:2500:0000:2200:2000:0500:1:1/");
    EXPECT_EQ(d.size(), 46u);
    EXPECT_EQ(rvz::EncodeParamT(p), "0500:2200:2000:0500:1/");

    // The largest values that fit, rounding, slot and switch digits.
    p.slot = 3, p.freqUpper = 999.9f, p.voltOut = 12.34f, p.alarmCurrent = 4.6f, p.alarmPower = 9999, p.currentEn = 0;
    p.rangeU = 0;
    // 12.34 in tenths is 123.4 and goes out as 0123, while 999.9 just fills its four digits.
    EXPECT_EQ(rvz::EncodeParamD(p), "2:9999:0450:0500:2500:0000:0123:4600:9999:0:0/");
    // Five alarm-current digits where the source takes them.
    p.alarmCurrent = 18.4f;
    // 18.4 becomes 18400, which needs the fifth digit; at the default width it would be refused.
    EXPECT_EQ(rvz::EncodeParamT(p, 5), "0500:0123:18400:9999:0/");
}

// A value whose field would need more characters than the frame holds is
// refused, never sent cut; so is a negative or non-numeric value.
TEST_F(RvzFrames, ValuesThatDoNotFitAreRefused) {
    // True only if both frames refuse the change, so it suits fields that both carry. Each call
    // starts from default parameters, which leaves the one changed field as the cause.
    const auto refused = [](auto change) {
        rvz::Params p;
        change(p);
        return rvz::EncodeParamD(p).empty() && rvz::EncodeParamT(p).empty();
    };
    EXPECT_TRUE(refused([](rvz::Params& p) { p.voltOut = 1000; }));  // 10000 would go out as 1000
    // The check has to come after rounding: 9999.6 tenths round to 10000, one digit too many.
    EXPECT_TRUE(refused([](rvz::Params& p) { p.freqOut = 999.96f; }));
    EXPECT_TRUE(refused([](rvz::Params& p) { p.alarmCurrent = 10; }));
    EXPECT_TRUE(refused([](rvz::Params& p) { p.alarmPower = 10000; }));
    EXPECT_TRUE(refused([](rvz::Params& p) { p.voltOut = -5; }));
    EXPECT_TRUE(refused([](rvz::Params& p) { p.freqOut = std::numeric_limits<float>::quiet_NaN(); }));
    EXPECT_TRUE(refused([](rvz::Params& p) { p.rangeU = 10; }));
    rvz::Params p;
    p.voltUpper = 1000;  // only in 'D'
    EXPECT_EQ(rvz::EncodeParamD(p), "");
    EXPECT_NE(rvz::EncodeParamT(p), "");
    // The reset clears the oversized voltUpper, so slot 4 alone causes the refusal.
    p = {};
    p.slot = 4;
    EXPECT_EQ(rvz::EncodeParamD(p), "");
}

// The factor is written with two decimals and leading zeros, then loses its point, so the four
// digits are hundredths: 0.5 is 00.50 and goes out as 0050.
TEST_F(RvzFrames, ZFrameCarriesTheFactorWithoutItsPoint) {
    EXPECT_EQ(rvz::EncodeZ({12.34f, 0, 1}), "1234:0:1/");
    EXPECT_EQ(rvz::EncodeZ({0.5f, 1, 0}), "0050:1:0/");
    EXPECT_EQ(rvz::EncodeZ({99.99f, 0, 0}), "9999:0:0/");
    EXPECT_EQ(rvz::EncodeZ({100.0f, 0, 0}), "");  // would carry 10.0
    EXPECT_EQ(rvz::EncodeZ({99.999f, 0, 0}), "");  // rounds to 100.00
    EXPECT_EQ(rvz::EncodeZ({-1.0f, 0, 0}), "");
}

TEST_F(RvzFrames, StandardValuesAreReformattedAndCutToSixCharacters) {
    struct Case {
        int kind;
        const char* in;
        const char* shown;
        const char* frame;
    };
    // Only the frame is cut, while the shown text keeps its full length: 12345.60 goes out as
    // 12345. with its point last. Text that is no number becomes zero instead of being refused.
    // 1.005 is stored slightly below its written value and so rounds down to 1.00.
    const Case cases[] = {
        {rvz::kCalCurrent, "5", "05.000", "05.000/"},     {rvz::kCalExternal, "500", "500.000", "500.00/"},
        {rvz::kCalVoltage, "220", "220.00", "220.00/"},   {rvz::kCalVoltage, "600", "600.00", "600.00/"},
        {rvz::kCalVoltage, "1.005", "001.00", "001.00/"}, {rvz::kCalVoltage, "abc", "000.00", "000.00/"},
        {rvz::kCalVoltage, "12345.6", "12345.60", "12345./"},
    };
    for (const Case& c : cases) {
        std::string text = c.in;
        ASSERT_TRUE(rvz::FormatCalValue(c.kind, text)) << c.in;
        EXPECT_EQ(text, c.shown);
        EXPECT_EQ(rvz::EncodeCalValue(text), c.frame);
    }
    std::string big = "123456";
    EXPECT_FALSE(rvz::FormatCalValue(rvz::kCalVoltage, big));
    // A refused entry stays as it was typed.
    EXPECT_EQ(big, "123456");
    EXPECT_FALSE(rvz::FormatCalValue(3, big));
}

TEST_F(RvzFrames, CoefficientsAreLittleEndianFloats) {
    const float k[] = {1.0f, -2.5f};
    // 1.0f is 0x3F800000 and -2.5f is 0xC0200000, each sent with its lowest byte first.
    EXPECT_EQ(rvz::EncodeCoefficients(k), (std::vector<uint8_t>{0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x20, 0xC0}));
}

TEST_F(RvzFrames, TrimZeros) {
    // Leading zeros go, but one digit stays before the point and is added if absent. Zeros after
    // the point are kept, as they show the resolution, and a leading minus sign stops the
    // trimming.
    const std::pair<const char*, const char*> cases[] = {
        {"", "0"},      {"0000", "0"},   {"005.20", "5.20"}, {"000.50", "0.50"}, {".5", "0.5"},
        {"00.", "0."},  {"120.0", "120.0"}, {"-0.10", "-0.10"}, {"0", "0"},      {"0220.", "220."},
    };
    for (auto [in, out] : cases) {
        std::string s = in;
        rvz::TrimZeros(s);
        EXPECT_EQ(s, out) << in;
    }
}

TEST_F(RvzFrames, ReadingFieldsFollowTheirSeparators) {
    // One alarm character and four fields of five characters, each behind a colon, make 25.
    const std::string reply = "3:220.5:0.250:055.1:-0.10";
    ASSERT_EQ(reply.size(), 25u);
    rvz::Reading r;
    ASSERT_EQ(rvz::DecodeReading(std::vector<uint8_t>(reply.begin(), reply.end()), r), rvz::Status::Ok);
    EXPECT_EQ(r.alarm, '3');
    EXPECT_FLOAT_EQ(r.volts, 220.5f);
    EXPECT_FLOAT_EQ(r.amps, 0.25f);
    EXPECT_FLOAT_EQ(r.watts, 55.1f);
    EXPECT_EQ(r.pf, 0.0f);  // negative numbers become 0, their text keeps the sign
    EXPECT_EQ(r.pfText, "-0.10");
    EXPECT_EQ(r.wattsText, "55.1");
    EXPECT_EQ(r.ampsText, "0.250");

    // The widths hold but the contents are unusual: .5000 gains a leading zero, abcde reads as 0
    // without failing the whole reply, and 99999 has no point at all.
    const std::string odd = "0:.5000:abcde:99999:0.930";
    ASSERT_EQ(rvz::DecodeReading(std::vector<uint8_t>(odd.begin(), odd.end()), r), rvz::Status::Ok);
    EXPECT_EQ(r.voltsText, "0.5000");
    EXPECT_FLOAT_EQ(r.volts, 0.5f);
    EXPECT_EQ(r.amps, 0.0f);
    EXPECT_FLOAT_EQ(r.watts, 99999.0f);
    EXPECT_EQ(r.pfText, "0.930");
    EXPECT_EQ(rvz::DecodeReading(std::vector<uint8_t>(reply.begin(), reply.end() - 1), r), rvz::Status::NoReply);
}

}  // namespace
