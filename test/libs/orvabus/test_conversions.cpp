// The head's transport-independent arithmetic: temperatures and filter steps.
#include "HeadDevice.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace orvabus;

namespace {
// Pt1000 temperature of a resistance, solved directly.
double PtTemperature(double ohm) {
    const double a = 3.90802, b = -0.0005802;
    return (-a + std::sqrt(a * a + 4 * b * (ohm - 1000.0))) / (2 * b);
}
}  // namespace

TEST(HeadConversions, Temperatures) {
    CHeadDevice head;
    struct Case {
        int sensor, ad;
        double expect, tolerance;
    } cases[] = {
        {1, 98304, 25.0, 1e-9},                                                     // 10 kOhm
        {3, 20000, 0.0, 1e-9},                                                      // 1000 Ohm
        {3, 40000, PtTemperature(1200.0), 0.01},                                    // 1200 Ohm
        {0, 30000, PtTemperature(1100.0), 0.01},                                    // any other sensor: the line
        {2, 0, 0.0, 1e-9},                                                          // 1000 Ohm
        {2, 10000, PtTemperature(1000.0 * 337675.0 / 317675.0), 0.01},
    };
    for (const auto& c : cases) {
        const double t = head.ConvertTemperature(c.sensor, c.ad);
        EXPECT_NEAR(t, c.expect, c.tolerance) << "sensor " << c.sensor << " ad " << c.ad;
    }
    // NTC at 33 kOhm: B-equation inverted.
    const double r = 983040.0 / 29789;
    const double expect = 1.0 / (std::log(r / 10.0) / 3450.0 + 1.0 / 298.0) - 273.0;
    EXPECT_NEAR(head.ConvertTemperature(1, 29789), expect, 0.01);
    // ad 0: resistance 0, beyond the table's hot end; the last segment is extended.
    const double hot = head.ConvertTemperature(1, 0);
    EXPECT_TRUE(std::isfinite(hot));
    EXPECT_GT(hot, 129.9);
}

TEST(HeadConversions, InterpolationFallingAndRising) {
    const std::vector<double> rising = {1, 2, 4}, falling = {4, 2, 1}, y = {10, 20, 40};
    EXPECT_DOUBLE_EQ(Interpolate(rising, y, 3), 30);
    EXPECT_DOUBLE_EQ(Interpolate(rising, y, 0), 0);    // first segment extended
    EXPECT_DOUBLE_EQ(Interpolate(rising, y, 6), 60);   // last segment extended
    EXPECT_DOUBLE_EQ(Interpolate(falling, y, 3), 15);
    EXPECT_DOUBLE_EQ(Interpolate(falling, y, 0), 60);  // last segment extended
}

TEST(HeadConversions, FilterSteps) {
    struct Case {
        int filter, position, target, steps;
    } cases[] = {
        {0, 0, 113, 113},  // after homing
        {4, 188, 13, 25},  // filter 3 to filter 4 wraps forward
        {3, 188, 188, 200},  // the same filter again: a full turn
        {7, 113, 88, 175},
        {9, 13, 0, 187},   // outside 0..7: position 0
        {-1, 0, 0, 200},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FilterTarget(c.filter), c.target) << c.filter;
        EXPECT_EQ(FilterSteps(c.target, c.position), c.steps) << c.filter;
    }
}

TEST(HeadConversions, BaudCodes) {
    const int bauds[] = {2400, 4800, 9600, 19200, 38400, 115200};
    for (int code = 0; code < 6; ++code) {
        EXPECT_EQ(BaudFromCode(code), bauds[code]);
        EXPECT_EQ(CodeFromBaud(bauds[code]), code);
    }
    EXPECT_EQ(BaudFromCode(9), 115200);
    EXPECT_EQ(CodeFromBaud(57600), -1);
}
