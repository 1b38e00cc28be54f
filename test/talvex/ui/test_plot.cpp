// The plot the user sees and the result line: per-pixel decimation of long
// series, and how the view fills channels, axes and the line from a test.
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <cmath>
#include <string>
#include <vector>

#include "CChartStatic.h"
#include "CLMView.h"
#include "CPlotDisplay.h"
#include "TalvexUi.h"
#include "talvex/LMDoc.h"
#include "talvex/TalvexGlobals.h"
#include "testsupport/dialog_fixture.h"

using namespace talvex;

namespace {
// Data for channel 0 alone.
std::array<std::vector<float>, CPlotDisplay::kChannels> Flux(std::vector<float> y) {
    std::array<std::vector<float>, CPlotDisplay::kChannels> ys;
    ys[0] = std::move(y);
    return ys;
}

struct PlotTest : testsupport::DialogTest {
    void SetUp() override {
        DialogTest::SetUp();
        g_bEnglish = 1;
    }
};
}  // namespace

TEST_F(PlotTest, LongSeriesDrawAsColumnEnvelopes) {
    CPlotDisplay plot;
    std::vector<float> y(360000);
    for (size_t i = 0; i < y.size(); ++i) y[i] = 100.0f + float(i % 7);
    y[123456] = 500.0f;  // one spike among 360000 points
    y[200000] = NAN;     // a missing reading
    plot.SetData(1, Flux(y));
    EXPECT_EQ(plot.XSpan(), 359999.0);
    EXPECT_EQ(plot.YAxis(0).min, 100.0);
    EXPECT_EQ(plot.YAxis(0).span, 400.0);
    const QRect area(50, 20, 1000, 401);
    const auto line = plot.ChannelPolyline(0, area);
    EXPECT_LE(line.size(), 4u * 1000);
    EXPECT_GE(line.size(), 2u * 1000);  // every column has its envelope
    // The spike survives: the top of the axis is reached once, in its column.
    int spikes = 0;
    for (const QPointF& p : line) {
        if (p.y() <= area.top() + 0.5) {
            ++spikes;
            EXPECT_EQ(int(p.x()), area.left() + int(std::floor(123456.0 * 999 / 359999)));
        }
        EXPECT_GE(p.x(), area.left());
        EXPECT_LE(p.x(), area.right());
    }
    EXPECT_EQ(spikes, 1);
}

TEST_F(PlotTest, ShortSeriesDrawEveryPoint) {
    CPlotDisplay plot;
    plot.SetData(2, Flux({1, 3, 2}));
    const QRect area(0, 0, 101, 101);
    const auto line = plot.ChannelPolyline(0, area);
    ASSERT_EQ(line.size(), 3u);
    EXPECT_EQ(line[0], QPointF(0, 100));  // the lowest value at the bottom
    EXPECT_EQ(line[1], QPointF(50, 0));   // 2 s of 4 s: the middle column
    EXPECT_EQ(line[2], QPointF(100, 50));
    // Nothing to draw, and a flat series, still give usable axes.
    plot.SetData(1, Flux({5, 5}));
    EXPECT_GT(plot.YAxis(0).span, 0.0);
    EXPECT_EQ(plot.YAxis(1).span, 1.0);
    const QImage img = plot.RenderImage(QSize(400, 300));
    EXPECT_EQ(img.size(), QSize(400, 300));
}

TEST_F(PlotTest, ValueAxesMakeRoomForTheirLabels) {
    // A left axis whose labels run to seven digits takes a wider band than
    // one of single digits, so its title keeps clear of labels and the next axis.
    CPlotDisplay plot;
    const QRect r(0, 0, 900, 500);
    plot.SetData(1, Flux({0, 5}));
    const int narrow = plot.PlotArea(r).left();
    plot.SetData(1, Flux({0, 1234567}));
    const int wide = plot.PlotArea(r).left();
    EXPECT_GE(wide - narrow, QFontMetrics(PlotFont()).horizontalAdvance("0000") / 2);
    // The axes on the right keep the plot within the drawing.
    EXPECT_LT(plot.PlotArea(r).right(), r.right());
}

namespace {
struct ViewTest : PlotTest {
    CLMDoc doc;
    void Fill(int n, bool electrical, bool temperature) {
        doc.m_nCount = n;
        doc.m_nInterval = 1;
        doc.m_bElectrical = electrical;
        doc.m_bTemperature = temperature;
        for (int i = 0; i < n; ++i) {
            g_fFlux[i] = 500.0f * (1.0f - std::exp(-i / 60.0f));
            g_fPower[i] = i == 3 ? 0.0f : 10.0f;
            g_fVoltage[i] = 0.5f;  // below 1 V: scaled against 1.0
            g_fCurrent[i] = 0.2f;
            g_fTemperature[i] = 30.0f + i * 0.01f;
        }
    }
};
}  // namespace

TEST_F(ViewTest, ChannelsAxesAndResultLineFollowTheTest) {
    Fill(600, true, true);
    CLMView view(doc, nullptr);
    view.resize(1000, 700);
    view.OnInitialUpdate();
    CPlotDisplay* plot = view.Plot();
    EXPECT_EQ(plot->ChannelAt(0).y.size(), 600u);
    EXPECT_FLOAT_EQ(plot->ChannelAt(2).y[0], 50.0f);   // 0.5 V x 100 / 1.0
    EXPECT_FLOAT_EQ(plot->ChannelAt(3).y[0], 100.0f);  // against the largest current
    EXPECT_EQ(plot->ChannelAt(4).y[3], 0.0f);          // no power: no efficacy
    EXPECT_FLOAT_EQ(plot->ChannelAt(4).y[5], g_fFlux[5] / 10.0f);
    EXPECT_EQ(plot->YAxis(0).min, 0.0);
    EXPECT_NEAR(plot->YAxis(0).span, 1.3 * g_fFlux[599], 1e-3);
    EXPECT_EQ(plot->YAxis(1).min, 0.0);
    EXPECT_NEAR(plot->YAxis(1).span, 12.0, 1e-6);
    EXPECT_NEAR(plot->YAxis(2).min, 28.0, 1e-4);
    EXPECT_NEAR(plot->YAxis(2).span, 5.99 + 4.0, 1e-3);
    EXPECT_TRUE(plot->ChannelAt(5).visible);
    EXPECT_FALSE(plot->ChannelAt(2).visible);  // voltage box off by default
    EXPECT_FALSE(plot->YAxis(4).visible);
    const QString line = view.ResultLine()->text();
    EXPECT_TRUE(line.startsWith("Rising time :")) << line.toStdString();
    EXPECT_EQ(line.toStdString(), "Rising time :" + view.Chart()->m_strRiseTime + "  Steady time: " +
                                      view.Chart()->m_strSteadyTime);

    // The voltage box shows channel 2 and the shared axis.
    Child<QCheckBox>(view, "1027")->click();
    EXPECT_TRUE(plot->ChannelAt(2).visible);
    EXPECT_TRUE(plot->YAxis(4).visible);
    Shot(view, "talvex_view_en.png");
}

TEST_F(ViewTest, WithoutElectricalSeriesOnlyFluxAndTemperature) {
    Fill(100, false, true);
    CLMView view(doc, nullptr);
    view.resize(800, 600);
    view.m_bVoltage = 1;
    view.OnInitialUpdate();
    EXPECT_EQ(view.Plot()->ChannelAt(0).y.size(), 100u);
    for (int c = 1; c <= 4; ++c) EXPECT_TRUE(view.Plot()->ChannelAt(c).y.empty()) << c;
    EXPECT_EQ(view.Plot()->ChannelAt(5).y.size(), 100u);
    for (const char* id : {"1026", "1027", "1028", "1029"}) EXPECT_FALSE(Child<QCheckBox>(view, id)->isChecked()) << id;
    EXPECT_EQ(view.m_bVoltage + view.m_bPower + view.m_bCurrent + view.m_bEfficacy, 0);
}

TEST_F(ViewTest, EmptyAndManualResultLines) {
    doc.m_nCount = 0;
    CLMView view(doc, nullptr);
    view.resize(800, 600);
    view.OnInitialUpdate();
    EXPECT_EQ(view.ResultLine()->text(), "Rising time : ------   Steady time: ");
    EXPECT_TRUE(view.Plot()->ChannelAt(0).y.empty());

    Fill(50, true, false);
    doc.m_Judge.m_bManual = 1;
    doc.m_Judge.m_fEndFlux = 1500.0f;
    view.OnInitialUpdate();
    EXPECT_TRUE(view.ResultLine()->text().endsWith("Final flux: 1500 lm")) << view.ResultLine()->text().toStdString();
    g_bEnglish = 0;
    view.ShowResults();
    EXPECT_TRUE(view.ResultLine()->text().startsWith("上升时间 :"));
    EXPECT_TRUE(view.ResultLine()->text().endsWith("最终光通量: 1500 lm"));
}

TEST_F(ViewTest, SwitchesAndReadingsStayWholeAndApartAtAnyWidth) {
    // From the frame's least width to a wide one, in both languages: no text
    // is cut, no field lies over a label or switch, and the plot starts below them.
    Fill(100, true, false);
    for (int english : {0, 1})
        for (int width : {700, 1280}) {
            g_bEnglish = english;
            const std::string what = (english ? "en " : "zh ") + std::to_string(width);
            CLMView view(doc, nullptr);
            view.resize(width, 600);
            view.OnInitialUpdate();
            ExpectNothingCut(view, what);
            std::vector<QRect> boxes;
            for (QWidget* w : view.findChildren<QWidget*>())
                if (w->isVisible() && (qobject_cast<QLabel*>(w) || qobject_cast<QLineEdit*>(w) ||
                                       qobject_cast<QCheckBox*>(w)))
                    boxes.push_back(QRect(w->mapTo(&view, QPoint(0, 0)), w->size()));
            ASSERT_GE(boxes.size(), 14u) << what;  // five switches, four readings with labels, the result line
            for (size_t i = 0; i < boxes.size(); ++i) {
                EXPECT_LE(boxes[i].right(), width) << what;
                EXPECT_LE(boxes[i].bottom(), view.Plot()->y()) << what;
                for (size_t j = i + 1; j < boxes.size(); ++j) EXPECT_FALSE(boxes[i].intersects(boxes[j])) << what;
            }
        }
    g_bEnglish = 1;
}
