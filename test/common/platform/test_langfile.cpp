// The language file shared by the programs and the system language.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/langfile.h"
#include "scratch.h"

TEST(LanguageFile, AbsoluteValueOfTheNumberAndZeroWhenMissing) {
    ScratchDir dir;
    // Starts at 5 so that the 0 below proves a failed read still sets it.
    int english = 5;
    EXPECT_FALSE(platform::ReadLanguageFile(&english, dir.path));
    EXPECT_EQ(english, 0);
    // -2147483648 has no positive counterpart in an int, so it ends at 2147483647. Text without a
    // number gives 0 but still returns true: the result tells whether the file could be read.
    const std::pair<const char*, int> cases[] = {
        {"English:1\r\n", 1}, {"English:0\n", 0}, {"English:-1\n", 1}, {"English:-2147483648", 2147483647},
        {"garbage\n", 0},     {"", 0}};
    for (const auto& [text, want] : cases) {
        WriteBytes(dir / "set.lang", text);
        EXPECT_TRUE(platform::ReadLanguageFile(&english, dir.path)) << text;
        EXPECT_EQ(english, want) << text;
    }
}

TEST(LanguageFile, ChineseSystemFromTheLocale) {
    const char* saved[3];
    const char* names[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    for (int i = 0; i < 3; ++i) saved[i] = std::getenv(names[i]);
    // The strings are copied because setenv and unsetenv may invalidate getenv's pointers;
    // afterwards saved is used just for its null test.
    std::string keep[3];
    for (int i = 0; i < 3; ++i) keep[i] = saved[i] ? saved[i] : "";
    // Both outrank LANG and would hide it.
    unsetenv("LC_ALL"), unsetenv("LC_MESSAGES");
    setenv("LANG", "zh_CN.UTF-8", 1);
    EXPECT_TRUE(platform::SystemLanguageIsChinese());
    setenv("LC_MESSAGES", "en_GB.UTF-8", 1);  // the more particular setting wins
    EXPECT_FALSE(platform::SystemLanguageIsChinese());
    setenv("LC_ALL", "zh_TW.UTF-8", 1);
    EXPECT_TRUE(platform::SystemLanguageIsChinese());
    for (int i = 0; i < 3; ++i) saved[i] ? setenv(names[i], keep[i].c_str(), 1) : unsetenv(names[i]);
}
