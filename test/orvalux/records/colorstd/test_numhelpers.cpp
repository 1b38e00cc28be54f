#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>
#include <tuple>

#include "NumHelpers.h"

namespace {

class NumHelpers : public ::testing::Test {
protected:
    // Number texts must not follow the user's locale.
    void SetUp() override { std::setlocale(LC_ALL, "de_DE.UTF-8"); }
    void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

TEST_F(NumHelpers, InterpolateExtrapolatesFromEndIntervals)
{
    const float x[] = {1, 2, 3}, y[] = {10, 20, 30};
    EXPECT_FLOAT_EQ(Interpolate(x, y, 3, 4.0f), 40.0f);
    EXPECT_FLOAT_EQ(Interpolate(x, y, 3, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(Interpolate(x, y, 3, 2.5f), 25.0f);
    // Degenerate tables give defined values.
    EXPECT_FLOAT_EQ(Interpolate(x, y, 1, 7.0f), 10.0f);
    EXPECT_FLOAT_EQ(Interpolate(x, y, 0, 7.0f), 0.0f);
    const float same[] = {5, 5}, v[] = {1, 2};
    EXPECT_FLOAT_EQ(Interpolate(same, v, 2, 5.0f), 1.0f);
}

TEST_F(NumHelpers, InterpolateEdgeBothDirectionsAndTail)
{
    const double up[] = {1, 2, 3, 4}, down[] = {4, 3, 2, 1}, y[] = {10, 20, 30, 40};
    EXPECT_DOUBLE_EQ(InterpolateEdge(up, y, 4, 2.5), 25.0);
    EXPECT_DOUBLE_EQ(InterpolateEdge(down, y, 4, 2.5), 25.0);  // 3 -> 20, 2 -> 30
    EXPECT_DOUBLE_EQ(InterpolateEdge(up, y, 4, 5.0), 50.0);
    EXPECT_DOUBLE_EQ(InterpolateEdge(up, y, 1, 5.0), 10.0);

    // 1024-point detector table: past the last pixel the value continues the
    // falling tail from its highest point on (pixels 900..1022), whose last
    // interval is 1021..1022; the plain rule would use 1022..1023.
    std::vector<double> x(1024), v(1024);
    auto tail = [](double i) { return i <= 900 ? 1000.0 : 1000.0 - 0.05 * (i - 900) * (i - 900); };
    for (int i = 0; i < 1024; ++i) {
        x[i] = i;
        v[i] = tail(i);
    }
    const double at = 1030.0;
    const double chord = tail(1022) + (tail(1022) - tail(1021)) * (at - 1022);
    EXPECT_NEAR(InterpolateEdge(x.data(), v.data(), 1024, at), chord, 1e-9);
    EXPECT_NEAR(InterpolateGrid(0.0, 1.0, 1024, v.data(), at), chord, 1e-9);
    // A maximum within the last ten pixels: the plain last interval.
    v[1020] = 5000.0;
    const double plain = v[1023] + (v[1023] - v[1022]) * (at - 1023);
    EXPECT_NEAR(InterpolateEdge(x.data(), v.data(), 1024, at), plain, 1e-9);
}

TEST_F(NumHelpers, Lagrange3ReproducesACubic)
{
    auto f = [](double t) { return 2 * t * t * t - 3 * t * t + t - 5; };
    const double x[] = {0, 1, 2, 3, 4, 5};
    double y[6];
    for (int i = 0; i < 6; ++i) y[i] = f(x[i]);
    for (float t : {1.5f, 2.25f, 3.75f}) EXPECT_NEAR(Lagrange3(x, y, 6, t), f(t), 1e-9) << t;
    EXPECT_DOUBLE_EQ(Lagrange3(x, y, 0, 1.0f), 0.0);
    EXPECT_DOUBLE_EQ(Lagrange3(x, y, 1, 9.0f), y[0]);
    EXPECT_DOUBLE_EQ(Lagrange3(x, y, 2, 0.5f), (y[0] + y[1]) / 2);
}

TEST_F(NumHelpers, PolyFitAndGaussSolve)
{
    const double x[] = {0, 1, 2, 3, 4}, y[] = {1, 3, 9, 19, 33};  // 1 + 0x + 2x^2
    double c[4] = {};
    ASSERT_EQ(PolyFit(x, y, 5, 2, c), 1);
    EXPECT_NEAR(c[0], 1.0, 1e-9);
    EXPECT_NEAR(c[1], 0.0, 1e-9);
    EXPECT_NEAR(c[2], 2.0, 1e-9);
    EXPECT_EQ(PolyFit(x, y, 2, 3, c), 0);
    EXPECT_EQ(PolyFit(x, y, 5, 0, c), 0);

    // A zero pivot is exchanged with a lower row.
    double a[] = {0, 1, 1, 0}, b[] = {2, 3}, s[2];
    ASSERT_EQ(GaussSolve(a, b, 2, s), 1);
    EXPECT_DOUBLE_EQ(s[0], 3.0);
    EXPECT_DOUBLE_EQ(s[1], 2.0);
    // A singular system (zero last pivot) is refused instead of dividing by zero.
    double a2[] = {1, 2, 2, 4}, b2[] = {1, 2}, s2[2];
    EXPECT_EQ(GaussSolve(a2, b2, 2, s2), 0);
}

TEST_F(NumHelpers, RoundAxisStep)
{
    const std::tuple<float, float> cases[] = {{23, 25}, {27, 30}, {14, 15}, {0, 1}, {-23, -25}, {0.012f, 0.015f}, {100, 100}};
    for (auto [in, out] : cases) EXPECT_FLOAT_EQ(RoundAxisStep(in), out) << in;
}

TEST_F(NumHelpers, FormatSignificant)
{
    const std::tuple<float, int, const char*> cases[] = {
        {1.05f, 3, "1.05"}, {12345.0f, 3, "12345"}, {0.0012345f, 2, "0.0012"}, {0.0f, 3, "0"},
        {-0.5f, 2, "-0.50"}, {3.14159f, 4, "3.142"}, {2.0f, 9, "2.0000"}};
    for (auto [v, d, text] : cases) EXPECT_EQ(FormatSignificant(v, d), text) << v << " " << d;
}

TEST_F(NumHelpers, WaveToRGB)
{
    const std::tuple<float, int, int, int> cases[] = {
        {500, 0, 255, 145}, {700, 127, 0, 0}, {379, 0, 0, 0}, {780, 0, 0, 0}, {450, 0, 0, 254},
        {520, 0, 255, 0},   {620, 255, 0, 0}, {400, 0, 0, 72}};
    for (auto [wl, r, g, b] : cases) {
        int R, G, B;
        WaveToRGB(wl, &R, &G, &B);
        EXPECT_EQ(std::make_tuple(R, G, B), std::make_tuple(r, g, b)) << wl;
    }
}

TEST_F(NumHelpers, ColourIndices)
{
    EXPECT_FLOAT_EQ(YellownessIndex(0.3f, 0.0f), 0.0f);
    EXPECT_NEAR(YellownessIndex(0.3127f, 0.3290f), (1.28 * 0.3127 - 1.06 * (1 - 0.3127 - 0.3290)) * 100 / 0.3290, 1e-3);
    EXPECT_NEAR(WhitenessIndex(0.3127f, 0.3290f, 0.3127f, 0.3290f), 100.0, 1e-4);

    float L, u, v, s, C, h;
    XYToLuv(0.3127f, 0.3290f, 0.3127f, 0.3290f, &L, &u, &v, &s, &C, &h);
    EXPECT_NEAR(L, 100.0, 1e-4);
    EXPECT_NEAR(C, 0.0, 1e-4);
    // A greener point: hue between 90 and 180 degrees, distance equals chroma at L=100.
    XYToLuv(0.30f, 0.40f, 0.3127f, 0.3290f, &L, &u, &v, &s, &C, &h);
    EXPECT_GT(h, 90.0f);
    EXPECT_LT(h, 180.0f);
    EXPECT_NEAR(DeltaEuv(0.30f, 0.40f, 0.3127f, 0.3290f, 0.3127f, 0.3290f),
                std::sqrt((L - 100) * (L - 100) + C * C), 1e-3);
}

TEST_F(NumHelpers, SplitBlueYellowBandsAndAutomatic)
{
    // Blue line at 450 nm, yellow hump at 560 nm, valley at 490 nm, 1 nm grid.
    const int n = 401;
    std::vector<float> wl(n), v(n);
    for (int i = 0; i < n; ++i) {
        wl[i] = 380.0f + i;
        v[i] = std::exp(-std::pow((wl[i] - 450) / 10, 2)) + 0.5f * std::exp(-std::pow((wl[i] - 560) / 40, 2));
    }
    float w, ratio, eff, wA, ratioA, effA;
    SplitBlueYellow(n, wl.data(), v.data(), 0.0f, 0, 380, 490, 490, 780, &w, &ratio, &eff);
    EXPECT_GT(ratio, 1.0f);
    EXPECT_FLOAT_EQ(eff, 0.0f);  // no reference
    SplitBlueYellow(n, wl.data(), v.data(), 2.0f, 1, 0, 0, 0, 0, &wA, &ratioA, &effA);
    EXPECT_FLOAT_EQ(w, wA);
    EXPECT_NEAR(ratioA, ratio, 0.05f * ratio);  // the automatic valley lies near 490 nm
    EXPECT_GT(effA, 0.0f);
    // Band limits outside the grid are kept inside it.
    SplitBlueYellow(n, wl.data(), v.data(), 1.0f, 0, 200, 490, 490, 2000, &w, &ratio, &eff);
    EXPECT_GT(ratio, 0.0f);
    SplitBlueYellow(1, wl.data(), v.data(), 1.0f, 1, 0, 0, 0, 0, &w, &ratio, &eff);
    EXPECT_FLOAT_EQ(ratio, 0.0f);
}

}  // namespace
