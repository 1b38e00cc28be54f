/*
 * Converts text between UTF-8 and GBK in both directions and checks that damage stays local.
 */
#include "platform/codepage.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(Codepage, ChineseRoundTripsThroughGbk) {
    const std::string gbk = "\xB2\xE2\xCA\xD4";  // 测试
    EXPECT_EQ(Utf8ToGbk("测试"), gbk);
    EXPECT_EQ(GbkToUtf8(gbk), "测试");
    const std::string mixed = "光谱 Spectrum 380-780nm：色温";
    EXPECT_EQ(GbkToUtf8(Utf8ToGbk(mixed)), mixed);
    EXPECT_EQ(Utf8ToGbk("plain ASCII\r\n"), "plain ASCII\r\n");
    EXPECT_EQ(GbkToUtf8(""), "");
}

TEST(Codepage, BadBytesBecomeQuestionMarksAndTheRestSurvives) {
    struct Case {
        const char* name;
        std::string in;
        std::string out;
        bool toUtf8;
    } cases[] = {
        {"lead byte cut off at end", "ab\xB2", "ab?", true},
        {"invalid trail byte", "\xB2\x20\xB2\xE2", "? 测", true},
        {"0xFF is no GBK lead", "\xFF" "a", "?a", true},
        {"character GBK lacks", "a😀b测", "a?b\xB2\xE2", false},
        {"broken UTF-8", "a\xE6\xB5z", "a?z", false},
        {"UTF-8 cut off at end", "x\xE6\xB5", "x?", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.toUtf8 ? GbkToUtf8(c.in) : Utf8ToGbk(c.in), c.out) << c.name;
    }
}
