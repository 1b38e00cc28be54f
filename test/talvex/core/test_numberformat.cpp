// The export's number format and the result line under the plot. Runs under
// a German locale: a decimal comma anywhere fails it.
#include <gtest/gtest.h>

#include <clocale>

#include "talvex/NumberFormat.h"

using namespace talvex;

namespace {
struct GermanLocale : ::testing::Test {
    void SetUp() override { std::setlocale(LC_ALL, "de_DE.UTF-8"); }
    void TearDown() override { std::setlocale(LC_ALL, "C"); }
};
}  // namespace

using NumberFormat = GermanLocale;

TEST_F(NumberFormat, SignificantCharacters) {
    const struct {
        float v;
        int n;
        const char* text;
    } cases[] = {
        {4321.7f, 4, "4322"},    // whole part fills the count: rounded
        {345.678f, 4, "345.6"},  // cut, not rounded
        {23.4567f, 4, "23.45"},
        {0.2468f, 4, "0.2468"},  // below 1: four decimals
        {0.0f, 4, "0.0"},
        {98765.4f, 4, "98765"},
        {1.5f, 4, "1.500"},      // zeros after a counted digit count
        {100.25f, 4, "100.2"},
        {12.0f, 6, "12.0000"},
        {-3.25f, 4, "-3.2500"},  // below 1
    };
    for (const auto& c : cases) EXPECT_EQ(FormatNumber(c.v, c.n), c.text) << c.v << " n=" << c.n;
}

TEST_F(NumberFormat, ResultLineInBothLanguages) {
    EXPECT_EQ(FormatResultLine("0h01min30sec", "0h05min00sec", 0, 1000, 1),
              "Rising time :0h01min30sec  Steady time: 0h05min00sec");
    EXPECT_EQ(FormatResultLine("0h01min30sec", "0h05min00sec", 0, 1000, 0),
              "上升时间 :0h01min30sec  稳定时间: 0h05min00sec");
    // No points: the dashes, and an empty steady text.
    EXPECT_EQ(FormatResultLine("", "", 0, 1000, 1), "Rising time : ------   Steady time: ");
    // Manual basis: the hand-given final flux.
    EXPECT_EQ(FormatResultLine("0h00min20sec", "", 1, 1500, 1), "Rising time :0h00min20sec  Final flux: 1500 lm");
    EXPECT_EQ(FormatResultLine("", "", 1, 1234.56f, 0), "上升时间 : ------   最终光通量: 1235 lm");
}
