// The curve chart, drawn on a recording device: which points it shows, where
// the time labels and read-outs go, and the judgement texts it leaves.
#include <QPainter>
#include <cmath>

#include "CChartStatic.h"
#include "talvex/ChartSpan.h"
#include "talvex/TalvexGlobals.h"
#include "testsupport/dialog_fixture.h"
#include "testsupport/recording_device.h"

using namespace talvex;
using testsupport::RecordingDevice;
using testsupport::PaintOp;

namespace {

const QColor kBlue(0, 0, 255), kRed(255, 0, 0), kBlack(0, 0, 0);

struct ChartTest : testsupport::DialogTest {
    CChartStatic chart;
    RecordingDevice dev{1000, 800};
    void SetUp() override {
        DialogTest::SetUp();
        g_bEnglish = 1;
        g_bTestRun = 0;
        chart.m_nInterval = 2;
        chart.m_bTemperature = 1;
        chart.m_bMeter = 1;
    }
    void TearDown() override {
        g_bTestRun = 0;
        DialogTest::TearDown();
    }
    void Series(int n) {
        for (int i = 0; i < n; ++i) {
            g_fFlux[i] = 100.0f + float(i % 10);
            g_fPower[i] = 10.0f;
            g_fTemperature[i] = 40.0f;
            g_fVoltage[i] = 220.0f;
            g_fCurrent[i] = 0.1f;
        }
        chart.m_nCount = n;
    }
    RecordingDevice& Draw() {
        dev.Clear();
        QPainter p(&dev);
        chart.DrawTo(p, 1000, 800);
        return dev;
    }
    // The plot frame for 1000 x 800: mx 100, my 80.
    static constexpr int kLeft = 140, kRight = 920, kTop = 120, kBottom = 680;
    // The first polyline drawn in this colour (empty when there is none).
    static QPolygonF Curve(const RecordingDevice& e, const QColor& c) {
        const auto all = e.PolylinesWith(c);
        return all.empty() ? QPolygonF() : all.front();
    }
};

}  // namespace

TEST_F(ChartTest, WindowOfNewestPoints) {
    // count = W: every point from the left edge, the last one on the right edge.
    Series(401);
    auto& e = Draw();
    EXPECT_EQ(chart.m_rcPlot, QRect(QPoint(kLeft, kTop), QPoint(kRight, kBottom)));
    const QPolygonF flux = Curve(e, kBlue);
    ASSERT_EQ(flux.size(), 401);
    EXPECT_EQ(flux.front().x(), kLeft);
    EXPECT_EQ(flux.back().x(), kRight);
    EXPECT_NE(e.FindText("0h00min00sec"), nullptr);
    EXPECT_NE(e.FindText("0h13min22sec"), nullptr);  // W x 2 s

    // count = W + 1: the curve starts at point 1; the start label is 1 x interval.
    Series(402);
    Draw();
    const QPolygonF again = Curve(dev, kBlue);
    ASSERT_EQ(again.size(), 401);
    // Point 1 (flux 101) at the left edge: y = bottom - (int)(560 x 101 x 0.9 / 109).
    EXPECT_EQ(again.front().y(), kBottom - int(560.0 * 101 * 0.9 / 109));
    EXPECT_NE(dev.FindText("0h00min02sec"), nullptr);
    EXPECT_NE(dev.FindText("0h13min24sec"), nullptr);
}

TEST_F(ChartTest, SpanTable) {
    const struct {
        int count, window, cursorMode, cursor;
        int first, shown;
        int64_t start, end;
        bool centre;
    } cases[] = {
        {401, 401, 0, 0, 0, 401, 0, 802, false},
        {402, 401, 0, 0, 1, 401, 2, 804, false},
        {10, 401, 0, 0, 0, 10, 0, 802, false},
        {1000, 401, 1, 100, 0, 401, 0, 802, false},  // cursor in the first half window
        {1000, 401, 1, 500, 300, 401, 600, 1402, true},
        {600, 401, 1, 201, 1, 401, 2, 804, true},     // c = h + 1, c + h < count
        {400, 401, 1, 201, 1, 399, 2, 804, true},     // c = h + 1 with c + h >= count: to the last point
        {0, 401, 1, 5, 0, 0, 0, 802, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.count << " " << c.cursorMode << " " << c.cursor);
        const ChartSpan s = ComputeChartSpan(c.count, c.window, 2, c.cursorMode, c.cursor);
        EXPECT_EQ(s.first, c.first);
        EXPECT_EQ(s.shown, c.shown);
        EXPECT_EQ(s.startSec, c.start);
        EXPECT_EQ(s.endSec, c.end);
        EXPECT_EQ(s.cursorAtCentre, c.centre);
    }
}

TEST_F(ChartTest, CursorReadOutsAndLine) {
    Series(400);
    g_fPower[201] = 0.0f;  // no efficacy there, no division
    chart.m_bCursorMode = 1;
    chart.m_nCursor = 201;
    auto& e = Draw();
    const int centre = kLeft + int((kRight - kLeft) * 0.5);
    // The cursor line at the centre, drawn by every curve shown (six).
    int cursorLines = 0;
    for (const PaintOp& l : e.OfKind(PaintOp::Line))
        if (l.AsLine() == QLineF(centre, kTop, centre, kBottom)) ++cursorLines;
    EXPECT_EQ(cursorLines, 6);
    // Read-outs above the plot: the flux right-aligned at the line, the
    // efficacy 0 where the power is 0.
    const auto* flux = e.FindText("101.0lm");
    ASSERT_NE(flux, nullptr);
    EXPECT_EQ(flux->pen.color(), kBlue);
    EXPECT_LT(flux->pos.x(), centre);
    const auto* eff = e.FindText("0.0lm/W");
    ASSERT_NE(eff, nullptr);
    EXPECT_GE(eff->pos.x(), centre + 2 * (kRight - kLeft) / 10);
    EXPECT_NE(e.FindText("0h06min42sec"), nullptr);  // cursor time 201 x 2 s
    ASSERT_EQ(Curve(e, kBlue).size(), 399);
}

TEST_F(ChartTest, LegendJudgementAndScales) {
    // All flux below 1 lm: the flux scale is 1.0.
    Series(50);
    for (int i = 0; i < 50; ++i) g_fFlux[i] = 0.5f;
    auto& e = Draw();
    EXPECT_EQ(Curve(e, kBlue).at(0).y(), kBottom - int(560.0 * 0.5 * 0.9 / 1.0));
    // No run: names only.
    EXPECT_NE(e.FindText("Flux"), nullptr);
    EXPECT_NE(e.FindText("TMP"), nullptr);
    EXPECT_EQ(e.FindText("Flux :0.5lm"), nullptr);
    EXPECT_NE(e.FindText("Photoelectric change analysis"), nullptr);
    EXPECT_EQ(e.FindText("Photoelectric change analysis")->pen.color(), kRed);
    EXPECT_NE(e.FindText("has not been steady"), nullptr);
    EXPECT_EQ(chart.m_strSteadyTime, "has not been steady");

    // While a run is active: the newest values and the elapsed time.
    g_bTestRun = 1;
    Draw();
    EXPECT_NE(dev.FindText("Flux :0.5lm"), nullptr);
    EXPECT_NE(dev.FindText("Power :10.00W"), nullptr);
    EXPECT_NE(dev.FindText("0h01min38sec"), nullptr);  // 49 x 2 s

    // Manual basis: the final flux under its label, no steady text.
    g_bTestRun = 0;
    chart.m_Judge.m_bManual = 1;
    chart.m_Judge.m_fEndFlux = 1500.0f;
    Draw();
    EXPECT_NE(dev.FindText("Final flux"), nullptr);
    EXPECT_NE(dev.FindText("1500.0lm"), nullptr);
    EXPECT_EQ(dev.FindText("Steady time"), nullptr);
    EXPECT_EQ(chart.m_strSteadyTime, "");
    EXPECT_EQ(chart.m_strRiseTime, "0h00min00sec");
}

TEST_F(ChartTest, NoPointsDrawsFrameAndLabelsOnly) {
    Series(0);
    auto& e = Draw();
    EXPECT_TRUE(e.OfKind(PaintOp::Polyline).empty());
    EXPECT_NE(e.FindText("Rising time"), nullptr);
    EXPECT_NE(e.FindText("0h00min00sec"), nullptr);
    EXPECT_EQ(chart.m_strRiseTime, "");
    EXPECT_EQ(chart.m_strSteadyTime, "");
}

TEST_F(ChartTest, ScreenshotsInBothLanguages) {
    Series(1200);
    for (int i = 0; i < 1200; ++i) g_fFlux[i] = 900.0f * (1.0f - std::exp(-i / 120.0f));
    chart.m_nInterval = 1;
    chart.m_nWindow = 1251;  // the whole rise in view
    for (int english : {0, 1}) {
        g_bEnglish = english;
        chart.resize(1000, 700);
        chart.DrawCurves();
        chart.Image().save(QString(ORVA_BINARY_DIR) + (english ? "screenshots/talvex_chart_en.png"
                                                               : "screenshots/talvex_chart_zh.png"));
    }
    EXPECT_EQ(chart.Image().size(), QSize(1000, 700));
    // Later draws keep the first image.
    chart.resize(1200, 900);
    chart.DrawCurves();
    EXPECT_EQ(chart.Image().size(), QSize(1000, 700));
}
