// The numbers of the reflectance/transmittance curve chart.
#include <gtest/gtest.h>

#include "RouChart.h"
#include "RouData.h"

namespace {

// Checks the arithmetic behind the curve chart without drawing anything. RouCurveScaleOf turns a
// record and the instrument's range into full scale, intervals and point counts, from which the
// labels follow; the cursor and coordinate functions then map between point indices and pixels.
TEST(RouChart, IntensityFullScaleAndLabels) {
    CRouData r(380, 780);
    r.m_bHaveData = 1;
    r.m_iKind = 0;
    r.m_fStep = 0.1f;
    r.m_arRatio.assign(4001, 100.0f);
    r.m_arRatio[1234] = 45000.0f;
    const RouCurveScale s = RouCurveScaleOf(r, 380, 780);
    EXPECT_FLOAT_EQ(s.fullScale, 45100.0f);
    EXPECT_EQ(s.intervals, 5);
    EXPECT_EQ(s.points, 4001);
    const char* labels[] = {"0", "9020", "18040", "27060", "36080", "45100"};
    for (int j = 0; j <= 5; ++j) EXPECT_EQ(RouValueLabel(0, j, s), labels[j]);
}

TEST(RouChart, EmptyRecordsTakeTheInstrumentsRangeAndDrawNoCurve) {
    for (int kind : {0, 1, 2, 3}) {
        CRouData r(380, 780);
        r.m_iKind = kind;
        r.m_fStep = 0.1f;
        const RouCurveScale s = RouCurveScaleOf(r, 300, 1100);
        // The scale function writes into the record: without data, its range and step are
        // replaced, giving (1100 - 300) / 1 + 1 = 801 points.
        EXPECT_FLOAT_EQ(r.m_fWL1, 300.0f);
        EXPECT_FLOAT_EQ(r.m_fStep, 1.0f);
        EXPECT_EQ(s.points, 801);
        EXPECT_EQ(s.drawable, 0);
        if (kind == 0) {
            EXPECT_FLOAT_EQ(s.fullScale, 100.0f);
            EXPECT_EQ(RouValueLabel(0, 1, s), "20");
        } else {
            EXPECT_FLOAT_EQ(s.fullScale, 1.2f);
            EXPECT_EQ(RouValueLabel(kind, 1, s), "0.2");
            EXPECT_EQ(RouValueLabel(kind, 6, s), "1.2");
        }
    }
}

TEST(RouChart, CurveNeverRunsPastItsArrays) {
    CRouData r(380, 780);
    r.m_bHaveData = 1;
    r.m_iKind = 3;
    r.m_fStep = 0.1f;
    r.m_arRatio.assign(4001, 0.5f);
    r.m_arSpectrum.assign(10, 0.5f);  // shorter than the range claims
    // Kind 3 is limited by m_arSpectrum with its 10 values, kind 1 by m_arRatio, which is full.
    EXPECT_EQ(RouCurveScaleOf(r, 380, 780).drawable, 10);
    r.m_iKind = 1;
    EXPECT_EQ(RouCurveScaleOf(r, 380, 780).drawable, 4001);
}

TEST(RouChart, ShortSpansFillInOneColour) {
    CRouData r(500, 599);
    // A span of 99 nm is still short; 100 nm is the first that gets the colours.
    EXPECT_FALSE(RouFillInWavelengthColours(r));
    r.m_fWL2 = 600;
    EXPECT_TRUE(RouFillInWavelengthColours(r));
}

TEST(RouChart, ClicksMoveTheCursorAndStayOnTheCurve) {
    // 401 points over 500 pixels are 1.25 pixels apart: x = 350 gives 250 / 1.25 = 200, and 101
    // gives 0.8, rounded to 1. Clicks outside 100 to 600 land on the ends.
    struct Case {
        int clickX, cursor;
    } cases[] = {{100, 0}, {50, 0}, {600, 400}, {700, 400}, {350, 200}, {101, 1}};
    for (const Case& c : cases) {
        RouChartView v;
        v.m_bClick = 1;
        v.m_iClickX = c.clickX;
        RouApplyCursor(v, 401, 100, 600);
        EXPECT_EQ(v.m_iCursor, c.cursor) << c.clickX;
        EXPECT_EQ(v.m_bClick, 0);
    }
    RouChartView v;
    // Even without a click, a cursor left over from a longer curve is pulled back to the last
    // point.
    v.m_iCursor = 1000;
    RouApplyCursor(v, 401, 100, 600);
    EXPECT_EQ(v.m_iCursor, 400);
    EXPECT_EQ(RouCurveX(0, 401, 100, 600), 100);
    EXPECT_EQ(RouCurveX(400, 401, 100, 600), 600);
    EXPECT_EQ(RouCurveY(1.2f, 1.2f, 20, 320), 20);
    EXPECT_EQ(RouCurveY(0.0f, 1.2f, 20, 320), 320);
}

TEST(RouChart, TcLimitTexts) {
    // Both limits belong to the bounded texts: exactly 1000 and exactly 100000 show no plain
    // value.
    EXPECT_EQ(RouTcText(850), "Tc <= 1000K");
    EXPECT_EQ(RouTcText(1000), "Tc <= 1000K");
    EXPECT_EQ(RouTcText(2856.4f), "Tc = 2856K");
    EXPECT_EQ(RouTcText(100000), "Tc >= 100000K");
    EXPECT_EQ(RouTcText(120000), "Tc >= 100000K");
}

}  // namespace
