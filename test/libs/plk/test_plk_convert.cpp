// Number conversions of plk: the meters' float formats and the text formats.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <random>

#include "plk.h"

namespace {

// Runs the conversions under a locale that writes a decimal comma, so code that lets the locale
// pick the separator fails its comparisons. TearDown puts "C" back because setlocale acts on the
// whole process.
class LocaleGuard : public ::testing::Test {
protected:
    void SetUp() override { std::setlocale(LC_ALL, "de_DE.UTF-8"); }
    void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

using PlkConvert = LocaleGuard;

struct Bytes4 {
    unsigned char b[4];
    float value;
};

// Byte 0 is the exponent plus 0x80. Byte 3 holds the sign in its top bit and the highest seven
// fraction bits below it, so 0x5C adds 92/128 = 0.71875.
TEST_F(PlkConvert, MeterFloat4DecodesKnownBytes) {
    const Bytes4 cases[] = {
        {{0x80, 0x00, 0x00, 0x40}, 1.5f},
        {{0x80, 0x00, 0x00, 0x00}, 1.0f},
        {{0x80, 0x00, 0x00, 0x80}, -1.0f},
        {{0x81, 0x00, 0x00, 0x00}, 2.0f},
        {{0x7F, 0x00, 0x00, 0x00}, 0.5f},
        {{0x87, 0x00, 0x00, 0x5C}, 220.0f},  // 1.71875 * 2^7
        {{0x00, 0x00, 0x00, 0x00}, 0.0f},    // exponent byte 0 stands for exponent 0
        {{0x01, 0x00, 0x00, 0x00}, 0.0f},
    };
    for (const auto& c : cases) {
        unsigned char b[4];
        std::memcpy(b, c.b, 4);
        EXPECT_EQ(plk_btof196(b), c.value) << int(c.b[0]) << " " << int(c.b[3]);
    }
}

// Zero goes out with exponent byte 0x01, although the decoder also accepts 0x00: the meter
// exponent is the IEEE one plus 1, and zero's IEEE exponent is 0.
TEST_F(PlkConvert, MeterFloat4EncodesKnownValues) {
    const Bytes4 cases[] = {
        {{0x80, 0x00, 0x00, 0x00}, 1.0f},
        {{0x80, 0x00, 0x00, 0x40}, 1.5f},
        {{0x80, 0x00, 0x00, 0x80}, -1.0f},
        {{0x87, 0x00, 0x00, 0x5C}, 220.0f},
        {{0x01, 0x00, 0x00, 0x00}, 0.0f},
    };
    for (const auto& c : cases) {
        float v = c.value;
        // The 0xAA fill makes a byte the encoder leaves unwritten show up in the comparison.
        unsigned char b[4] = {0xAA, 0xAA, 0xAA, 0xAA};
        plk_fToB4(&v, &b[0], &b[1], &b[2], &b[3]);
        EXPECT_EQ(0, std::memcmp(b, c.b, 4)) << c.value;
    }
}

// Every finite float survives the trip through the 4-byte meter format bit for bit.
TEST_F(PlkConvert, MeterFloat4RoundTripProperty) {
    // The fixed seed repeats the same bit patterns on each run, so a failure can be reproduced.
    std::mt19937 rng(12345);
    std::uniform_int_distribution<uint32_t> bits;
    int checked = 0;
    for (int i = 0; i < 200000; ++i) {
        uint32_t u = bits(rng);
        // Exponent 255 plus 1 would not fit in the meter's exponent byte.
        if (((u >> 23) & 0xFF) == 0xFF) continue;  // inf and NaN have no meter form
        float v;
        std::memcpy(&v, &u, 4);
        unsigned char b[4];
        plk_fToB4(&v, &b[0], &b[1], &b[2], &b[3]);
        float back = plk_btof196(b);
        // Comparing bits rather than floats also tells -0.0 from 0.0, which == treats as equal.
        uint32_t ub;
        std::memcpy(&ub, &back, 4);
        ASSERT_EQ(u, ub) << v;
        ++checked;
    }
    // About one pattern in 256 is skipped, some 780 of 200000, so the bound proves the loop did
    // real work.
    EXPECT_GT(checked, 190000);
}

// Byte 0 has the sign on top and a seven-bit two's-complement exponent below; the other two bytes
// are a big-endian fraction of 65536. For 0x08 0xDC 0x00 that is 56320/65536 * 2^8 = 220. Exponent
// bits 0x40 count as 0, not -64, while 0x41 is -63.
TEST_F(PlkConvert, MeterFloat3Table) {
    struct C {
        unsigned char b[3];
        float value;
    };
    const C cases[] = {
        {{0x01, 0x80, 0x00}, 1.0f},  {{0x81, 0x80, 0x00}, -1.0f}, {{0x7F, 0x80, 0x00}, 0.25f},
        {{0x40, 0x80, 0x00}, 0.5f},  {{0x41, 0x80, 0x00}, std::ldexp(0.5f, -63)},
        {{0x08, 0xDC, 0x00}, 220.0f}, {{0x00, 0xFF, 0xFF}, 65535.0f / 65536.0f},
        {{0xC1, 0x80, 0x00}, -std::ldexp(0.5f, -63)},
    };
    for (const auto& c : cases) {
        unsigned char b[3];
        std::memcpy(b, c.b, 3);
        EXPECT_FLOAT_EQ(plk_btof(b), c.value) << int(c.b[0]);
    }
}

TEST_F(PlkConvert, BigEndianSingleAndWords) {
    unsigned char be[4] = {0x43, 0x5C, 0x00, 0x00};
    EXPECT_EQ(plk_Tof(be), 220.0f);
    unsigned char neg[4] = {0xBF, 0x80, 0x00, 0x00};
    EXPECT_EQ(plk_Tof(neg), -1.0f);

    unsigned char hi = 0, lo = 0;
    plk_WordToByte(0x1234, &hi, &lo);
    EXPECT_EQ(hi, 0x12);
    EXPECT_EQ(lo, 0x34);
}

// The low byte comes first. A negative input is left complemented in the caller's buffer, so
// decoding the same bytes again gives another number: FF FF yields -1, then 00 00 yields 0.
TEST_F(PlkConvert, TwoByteIntegersAndTheComplementSideEffect) {
    unsigned char minusOne[2] = {0xFF, 0xFF};
    EXPECT_EQ(plk_bintoint(minusOne), -1);
    EXPECT_EQ(minusOne[0], 0x00);
    EXPECT_EQ(minusOne[1], 0x00);

    unsigned char most[2] = {0x00, 0x80};
    EXPECT_EQ(plk_bintoint(most), -32768);

    unsigned char pos[2] = {0x34, 0x12};
    EXPECT_EQ(plk_bintoint(pos), 0x1234);
    EXPECT_EQ(pos[0], 0x34);  // positive values leave the buffer alone

    unsigned char top[2] = {0xFF, 0x7F};
    EXPECT_EQ(plk_bintoint(top), 32767);
}

// The length counts input bytes, zeros included: six go in and five characters come out. The
// target is replaced, not appended to, even for length 0.
TEST_F(PlkConvert, BytesToTextDropsZeroBytes) {
    unsigned char b[] = {'1', '2', 0, '.', '5', 'V'};
    std::string s = "old";
    plk_sStringTo(&s, b, 6);
    EXPECT_EQ(s, "12.5V");
    plk_sStringTo(&s, b, 0);
    EXPECT_EQ(s, "");
}

// 11 decimals are honoured, while 15 and -1 both give 12. The values 2.5 and -1.25 are exact in
// binary, so they show ties going to the even digit.
TEST_F(PlkConvert, FixedDecimalsUseAPointUnderAnyLocale) {
    struct C {
        double v;
        int d;
        const char* text;
    };
    const C cases[] = {
        {3.14159, 2, "3.14"}, {2.5, 0, "2"},          {-1.25, 1, "-1.2"},
        {1.0, 11, "1.00000000000"}, {1.0, 15, "1.000000000000"}, {1.0, -1, "1.000000000000"},
    };
    for (const auto& c : cases) {
        std::string s;
        plk_sZ(&s, c.v, c.d);
        EXPECT_EQ(s, c.text) << c.v << " " << c.d;
    }
}

// Integer digits count towards the total but are not cut, so 123456 at 3 digits stays whole.
// Trailing zeros of the fraction go and the point stays, hence "2.". For 0.5 at 1 digit the
// leading 0 uses up the digit, and the tie rounds to "0".
TEST_F(PlkConvert, SignificantDigitsTable) {
    struct C {
        double v;
        int digits;
        const char* text;
    };
    const C cases[] = {
        {3.14159, 3, "3.14"}, {12.5, 4, "12.5"}, {100.0, 2, "100"}, {2.0, 3, "2."},
        {-1.5, 3, "-1.5"},    {0.001234, 20, "0.001234"}, {123456.0, 3, "123456"},
        {0.5, 1, "0"},
    };
    for (const auto& c : cases) {
        std::string s;
        plk_sFormat(&s, c.v, c.digits);
        EXPECT_EQ(s, c.text) << c.v << " " << c.digits;
    }
}

}  // namespace
