// The chart control: the raw-count plot checked on the recording device, the
// frame of the drawing entry points, and drawings from a worker while the
// user-interface thread repaints.
#include <QPainter>
#include <QThread>

#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "NumHelpers.h"
#include "WhiteZoneSet.h"
#include "ZoneDiagram.h"
#include "testsupport/recording_device.h"
#include "ui/ChartStatic.h"
#include "ui_test.h"

using testsupport::PaintOp;
using testsupport::RecordingDevice;

namespace {

RawChartAxis EngineAxis() {
    return {[](int pixel) { return 380.0 + pixel * 0.2; }, RoundAxisStep};
}

// One drawing of the raw plot on the recording device, with the plot's frame
// read back from the two axis lines.
struct RawPlot {
    RecordingDevice dev{800, 600};
    int X0 = 0, X1 = 0, Y0 = 0, Y1 = 0, L = 0;

    RawPlot(const std::vector<float>& data, RawChartView* view, int grid = 0, float level = 0, int english = 1,
            QSize size = {800, 600}) {
        {
            QPainter p(&dev);
            DrawRawPlot(p, QRect(QPoint(0, 0), size), data.data(), int(data.size()), grid, view, level, EngineAxis(),
                        english);
        }
        const auto axes = dev.LinesWith(Qt::white, Qt::SolidLine);
        if (axes.size() >= 2) {
            X0 = int(axes[0].x1());
            Y0 = int(axes[0].y1());
            Y1 = int(axes[0].y2());
            X1 = int(axes[1].x2());
        }
        if (const PaintOp* t = FirstText()) {
            const QFontMetrics fm(t->font);
            L = fm.height() + fm.leading();
        }
    }
    const PaintOp* FirstText() const {
        for (const PaintOp& op : dev.Ops())
            if (op.kind == PaintOp::Text) return &op;
        return nullptr;
    }
    // Texts whose right end lies at the count axis labels' x, bottom up.
    std::vector<PaintOp> CountLabelOps() const {
        std::vector<PaintOp> out;
        for (const PaintOp& op : dev.Texts())
            if (std::abs(op.TextBox().right() - (X0 - L / 3)) <= 1) out.push_back(op);
        return out;
    }
    QStringList CountLabels() const {
        QStringList out;
        for (const PaintOp& op : CountLabelOps()) out << op.text;
        return out;
    }
    // Texts on the first line under the pixel axis, in drawing order.
    QStringList PixelLabels() const {
        QStringList out;
        for (const PaintOp& op : dev.Texts())
            if (std::abs(op.TextBox().top() - (Y1 + L / 3)) <= 1) out << op.text;
        return out;
    }
    int XOf(double i, int lo, int hi) const { return int((i - lo) * (X1 - X0) / (hi - lo) + X0); }
    int YOf(double v, double M) const { return int(Y1 - (Y1 - Y0) * v / M); }
    std::vector<QLineF> Cursor() const { return dev.LinesWith(QColor(0, 255, 255)); }
};

using ChartTest = UiTest;

std::vector<float> Ramp(int n, float top) {
    std::vector<float> v(static_cast<size_t>(n));
    for (int i = 0; i < n; i++) v[size_t(i)] = top * float(i + 1) / float(n);
    return v;
}

}  // namespace

// The count axis runs to the largest value rounded up to one significant digit
// (or that digit and a half); below 100 it stays at 100.
TEST_F(ChartTest, FullScaleFollowsTheLargestValue) {
    struct Case {
        float top;
        float M;
        QStringList labels;
    } cases[] = {
        {42, 100, {"0", "20", "40", "60", "80", "100"}},
        {3400, 3500, {"0", "700", "1400", "2100", "2800", "3500"}},
        {3600, 4000, {"0", "800", "1600", "2400", "3200", "4000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.top);
        // The largest value sits before the last index (the last is not scaled against).
        std::vector<float> data = Ramp(200, c.top);
        std::swap(data[198], data[199]);
        RawChartView view;
        RawPlot plot(data, &view);
        EXPECT_EQ(plot.CountLabels(), c.labels);
        // The top label stands half a line above the top of the plot.
        const auto labels = plot.CountLabelOps();
        ASSERT_FALSE(labels.empty());
        EXPECT_NEAR(labels.back().TextBox().top(), plot.Y0 - plot.L / 2, 1);
        // The curve is scaled against the full scale.
        const auto curves = plot.dev.PolylinesWith(QColor(0, 255, 0));
        ASSERT_EQ(curves.size(), 1u);
        ASSERT_EQ(curves[0].size(), 200);
        EXPECT_EQ(curves[0][198].y(), plot.YOf(c.top, c.M));
        EXPECT_EQ(curves[0][0].x(), plot.X0);
        EXPECT_EQ(curves[0][199].x(), plot.X1);
    }
}

// 2048 pixels: a tick every 400 pixels with the pixel and its wavelength
// under it, and the axis titles in the interface language.
TEST_F(ChartTest, PixelAxisOf2048Values) {
    RawChartView view;
    RawPlot plot(std::vector<float>(2048, 500.0f), &view);
    EXPECT_EQ(plot.PixelLabels(), (QStringList{"0", "400", "800", "1200", "1600", "2000", "Pixel"}));
    const auto ticks = plot.dev.LinesWith(Qt::white, Qt::DotLine);
    std::vector<int> tickX;
    for (const QLineF& l : ticks)
        if (l.x1() == l.x2() && l.y1() == plot.Y1) tickX.push_back(int(l.x1()));
    EXPECT_EQ(tickX, (std::vector<int>{plot.XOf(0, 0, 2047), plot.XOf(400, 0, 2047), plot.XOf(800, 0, 2047),
                                       plot.XOf(1200, 0, 2047), plot.XOf(1600, 0, 2047), plot.XOf(2000, 0, 2047)}));
    const PaintOp* wl = plot.dev.FindText("460.0");  // pixel 400
    ASSERT_NE(wl, nullptr);
    EXPECT_NEAR(wl->TextBox().center().x(), plot.XOf(400, 0, 2047), 1);
    EXPECT_NEAR(wl->TextBox().top(), plot.Y1 + plot.L / 3 + plot.L, 1);
    EXPECT_NE(plot.dev.FindText("Wavelength"), nullptr);

    RawPlot zh(std::vector<float>(2048, 500.0f), &view, 0, 0, 0);
    EXPECT_NE(zh.dev.FindText("像素"), nullptr);
    EXPECT_NE(zh.dev.FindText("波长"), nullptr);
}

// In either language, on a wide and a narrow plot, the row titles under the
// pixel axis stay on the chart and clear of the first tick's labels, and the
// statistics header stays on the chart, right of the count labels.
TEST_F(ChartTest, AxisTitlesAndHeaderStayClearOfOtherTexts) {
    std::vector<float> data(2048);
    for (size_t i = 0; i < data.size(); i++) data[i] = 500.0f + float(i % 7);
    for (int english : {1, 0}) {
        for (QSize size : {QSize(800, 500), QSize(360, 300)}) {
            RawChartView view;
            view.m_bZoom = 1;
            view.m_iZoomFrom = 700;
            view.m_iZoomTo = 1100;
            RawPlot plot(data, &view, 0, 0, english, size);
            const std::string what = std::to_string(english) + " " + std::to_string(size.width());
            const PaintOp* pixel = plot.dev.FindText(english ? "Pixel" : "像素");
            const PaintOp* wl = plot.dev.FindText(english ? "Wavelength" : "波长");
            const PaintOp* firstPixel = plot.dev.FindText("700");
            const PaintOp* firstWl = plot.dev.FindText("520.0");
            ASSERT_TRUE(pixel && wl && firstPixel && firstWl) << what;
            EXPECT_GE(pixel->TextBox().left(), 0) << what;
            EXPECT_GE(wl->TextBox().left(), 0) << what;
            EXPECT_LT(pixel->TextBox().right(), firstPixel->TextBox().left()) << what;
            EXPECT_LT(wl->TextBox().right(), firstWl->TextBox().left()) << what;
            // Titles keep the labels' size; the plot makes room for them.
            EXPECT_EQ(wl->font.pixelSize(), firstWl->font.pixelSize()) << what;
            for (const PaintOp& t : plot.dev.Texts()) {
                if (!t.text.contains(':')) continue;
                EXPECT_GE(t.TextBox().left(), plot.X0) << what;
                EXPECT_LE(t.TextBox().right(), size.width()) << what << " " << t.text.toStdString();
            }
        }
    }
}

// A zoom window in either order, widened around a single index and cut to the
// data; a window wholly beyond the data shrinks to its last index and draws
// no curve.
TEST_F(ChartTest, ZoomWindowIsCutToTheData) {
    struct Case {
        int from, to;
        QStringList labels;
        bool curve;
    } cases[] = {
        {100, 100, {"0", "50", "100", "150", "200", "250", "300", "350", "400", "Pixel"}, true},
        {600, 200, {"200", "250", "300", "350", "400", "450", "500", "550", "600", "Pixel"}, true},
        {3000, 4000, {}, false},
        {-900, -100, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        RawChartView view;
        view.m_bZoom = 1;
        view.m_iZoomFrom = c.from;
        view.m_iZoomTo = c.to;
        view.m_iCursor = 1000;
        RawPlot plot(Ramp(2048, 1000), &view);
        EXPECT_EQ(plot.PixelLabels(), c.labels);
        EXPECT_EQ(plot.dev.PolylinesWith(QColor(0, 255, 0)).size(), c.curve ? 1u : 0u);
        EXPECT_GE(view.m_iCursor, 0);
        EXPECT_LE(view.m_iCursor, 2047);
    }
}

// The cursor always lands inside the drawn range, from a stored index or from
// a click, and the click is consumed.
TEST_F(ChartTest, CursorIsClampedToTheDrawnRange) {
    const std::vector<float> data = Ramp(2048, 1000);
    struct Case {
        const char* what;
        int cursor, click, clickX;
        int zoom, from, to;
        int expect;  // -1: the middle of the plot, computed below
    } cases[] = {
        {"stored beyond the data", 5000, 0, 0, 0, 0, 0, 2047},
        {"stored below the data", -5, 0, 0, 0, 0, 0, 0},
        {"click left of the plot", 700, 1, 0, 0, 0, 0, 0},
        {"click right of the plot", 700, 1, 100000, 0, 0, 0, 2047},
        {"outside the zoom window", 50, 0, 0, 1, 100, 200, 100},
        {"click right of a zoomed plot", 150, 1, 100000, 1, 100, 200, 200},
        {"click in the middle", 0, 1, -1, 0, 0, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RawChartView probe;
        RawPlot frame(data, &probe);  // the plot's frame for the click position
        RawChartView view;
        view.m_iCursor = c.cursor;
        view.m_bClick = c.click;
        view.m_iClickX = c.clickX < 0 ? (frame.X0 + frame.X1) / 2 : c.clickX;
        view.m_bZoom = c.zoom;
        view.m_iZoomFrom = c.from;
        view.m_iZoomTo = c.to;
        RawPlot plot(data, &view);
        const int expect = c.expect >= 0 ? c.expect : ((frame.X1 - frame.X0) / 2) * 2047 / (frame.X1 - frame.X0);
        EXPECT_EQ(view.m_iCursor, expect);
        EXPECT_EQ(view.m_bClick, 0);
        const int lo = c.zoom ? c.from : 0, hi = c.zoom ? c.to : 2047;
        // The cursor line runs from the curve at the cursor down to the axis.
        const auto cursor = plot.Cursor();
        ASSERT_GE(cursor.size(), 1u);
        EXPECT_EQ(int(cursor[0].x1()), plot.XOf(expect, lo, hi));
        EXPECT_EQ(int(cursor[0].y2()), plot.Y1);
        float M = 100;
        for (int i = lo; i < hi; i++) M = std::max(M, data[size_t(i)]);
        EXPECT_EQ(int(cursor[0].y1()), plot.YOf(data[size_t(expect)], RoundAxisStep(M)));
    }
}

// Mean, root mean square deviation and the largest deviation with its first
// index, over every drawn index but the last.
TEST_F(ChartTest, StatisticsHeader) {
    const std::vector<float> data{10, 20, 30, 60};  // 60 is the last index: left out
    RawChartView view;
    RawPlot en(data, &view);
    const PaintOp* header = en.dev.FindText("Avg :20.0  AveE :8.16  Max :10.00(0)");
    ASSERT_NE(header, nullptr) << en.dev.TextList().join('|').toStdString();
    EXPECT_EQ(header->pen.color(), QColor(255, 0, 255));
    EXPECT_EQ(int(header->pos.x()), en.X0);
    EXPECT_NEAR(header->TextBox().top(), 0, 1);
    // The mean's line across the plot.
    bool meanLine = false;
    for (const QLineF& l : en.Cursor())
        meanLine |= l.y1() == l.y2() && int(l.y1()) == en.YOf(20, 100) && l.x1() == en.X0 && l.x2() == en.X1;
    EXPECT_TRUE(meanLine);

    RawPlot zh(data, &view, 0, 0, 0);
    EXPECT_NE(zh.dev.FindText("平均值 :20.0  均方差 :8.16  最大值 :10.00(0)"), nullptr)
        << zh.dev.TextList().join('|').toStdString();
}

// Nothing to scale against: no data, one value, a plot area with no width.
// The frame and the level line are drawn, no division by zero, no reading
// outside the data.
TEST_F(ChartTest, DegenerateInputsDrawOnlyTheFrame) {
    struct Case {
        const char* what;
        std::vector<float> data;
        QSize size;
    } cases[] = {
        {"no data", {}, {800, 600}},
        {"one value", {1234}, {800, 600}},
        {"no room for a plot", Ramp(2048, 1000), {60, 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RawChartView view;
        view.m_iCursor = 77;
        view.m_bClick = 1;
        view.m_iClickX = 5;
        RawPlot plot(c.data, &view, 1, 50.0f, 1, c.size);
        EXPECT_EQ(plot.dev.LinesWith(Qt::white, Qt::SolidLine).size(), 4u);
        EXPECT_EQ(plot.dev.LinesWith(QColor(255, 0, 0)).size(), 1u);
        EXPECT_TRUE(plot.dev.Texts().empty());
        EXPECT_TRUE(plot.dev.PolylinesWith(QColor(0, 255, 0)).empty());
        if (c.data.empty()) {
            EXPECT_EQ(view.m_iCursor, 77);  // untouched
        } else {
            EXPECT_GE(view.m_iCursor, 0);
            EXPECT_LT(view.m_iCursor, int(c.data.size()));
            EXPECT_EQ(view.m_bClick, 0);
        }
    }
}

namespace fake {
struct Spec {
    int m_bSpecValid = 1;
    float m_fx = 0.25f, m_fy = 0.5f;
};
struct View {};
struct CurveL {};
struct Rou {};
std::string g_call;

std::string Rect(int l, int t, int r, int b) {
    return QString("%1,%2,%3,%4").arg(l).arg(t).arg(r).arg(b).toStdString();
}
void DrawSpectrum(const Spec&, QPainter&, int l, int t, int r, int b, View*, const QString& title, int print, int flag,
                  int kind) {
    g_call = "spectrum " + Rect(l, t, r, b) + " " + title.toStdString() +
             QString(" %1 %2 %3").arg(print).arg(flag).arg(kind).toStdString();
}
void DrawIntensityChart(const Spec&, QPainter&, int l, int t, int r, int b, View*, const QString& title, int print,
                        int flag) {
    g_call = "intensity " + Rect(l, t, r, b) + " " + title.toStdString() +
             QString(" %1 %2").arg(print).arg(flag).toStdString();
}
void DrawColorParams(const Spec&, QPainter&, int l, int t, int r, int b) { g_call = "params " + Rect(l, t, r, b); }
void DrawCurve(const CurveL&, QPainter&, int l, int t, int r, int b, int first, int second, int print) {
    g_call = "curve " + Rect(l, t, r, b) + QString(" %1 %2 %3").arg(first).arg(second).arg(print).toStdString();
}
void DrawCurve(const Rou&, QPainter&, int l, int t, int r, int b, View*, const QString& title, int print) {
    g_call = "rou " + Rect(l, t, r, b) + " " + title.toStdString() + QString(" %1").arg(print).toStdString();
}
void DrawColorPara(const Rou&, QPainter&, int l, int t, int r, int b) { g_call = "roupara " + Rect(l, t, r, b); }
}  // namespace fake

// Found through the painter's type, as the chromaticity chart's renderer is.
void DrawSDCMChart(QPainter& p, int valid, int l, int t, int r, int b, float x, float y, int ellipse, int s1, int s2) {
    const bool textMode = p.backgroundMode() == Qt::TransparentMode && p.pen().color() == Qt::black;
    fake::g_call = "sdcm " + fake::Rect(l, t, r, b) +
                   QString(" %1 %2 %3 %4 %5 %6 %7")
                       .arg(valid)
                       .arg(x)
                       .arg(y)
                       .arg(ellipse)
                       .arg(s1)
                       .arg(s2)
                       .arg(textMode)
                       .toStdString();
}

// Each entry point fills its background and hands the record, the whole
// client rectangle and the screen form to the record's renderer; a control
// that never drew paints nothing, and the image keeps the size of the first
// drawing.
TEST_F(ChartTest, EntryPointsFrameTheirRenderers) {
    CChartStatic chart;
    chart.resize(320, 200);
    EXPECT_FALSE(chart.HasImage());
    chart.grab();  // paints nothing, and does not fail

    fake::Spec spec;
    fake::View view;
    fake::CurveL curve;
    fake::Rou rou;
    const QString title = "T";
    struct Case {
        std::function<void()> draw;
        QRgb background;
        std::string call;
    } cases[] = {
        {[&] { chart.DrawSpectrum(spec, &view, title, 3); }, 0xFF0080FF, "spectrum 0,0,320,200 T 0 3 -1"},
        {[&] { chart.DrawIntensityChart(spec, &view, title, 2); }, 0xFF0080FF, "intensity 0,0,320,200 T 0 2"},
        {[&] { chart.DrawSDCMChart(spec, 4, 5, 6); }, 0xFF0080FF, "sdcm 0,0,320,200 1 0.25 0.5 4 5 6 1"},
        {[&] { chart.DrawColorParams(spec); }, 0xFF0080FF, "params 0,0,320,200"},
        {[&] { chart.DrawCurrVsLCurve(curve, 0, 13); }, 0xFF000000, "curve 0,0,320,200 13 0 0"},
        {[&] { chart.DrawCurrVsTCurve(curve, 1, 14); }, 0xFF000000, "curve 0,0,320,200 14 1 0"},
        {[&] { chart.DrawRouCurve(rou, &view, title); }, 0xFF0080FF, "rou 0,0,320,200 T 0"},
        {[&] { chart.DrawRouColorPara(rou); }, 0xFF0080FF, "roupara 0,0,320,200"},
        {[&] { chart.FillColor(QColor(10, 20, 30)); }, 0xFF0A141E, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        fake::g_call.clear();
        c.draw();
        EXPECT_EQ(fake::g_call, c.call);
        const QImage img = chart.Image();
        ASSERT_EQ(img.size(), QSize(320, 200));
        EXPECT_EQ(img.pixel(160, 100), c.background);
    }

    // The white-light zone diagram through its real renderer.
    CWhiteZoneSet zones;
    chart.DrawWhiteZoneDiagram(zones, -1);
    EXPECT_EQ(chart.Image().pixel(0, 0), 0xFF009EFF);

    // Grown later: the drawing sees the new client area, the picture keeps its first size.
    chart.resize(640, 400);
    chart.FillColor(Qt::green);
    EXPECT_EQ(chart.ClientRect(), QRect(0, 0, 640, 400));
    EXPECT_EQ(chart.Image().size(), QSize(320, 200));
}

// A worker draws a thousand times while the user-interface thread repaints:
// the worker never waits for a repaint, the repaints copy only complete
// pictures, and the last picture is the last drawing's.
TEST_F(ChartTest, WorkerDrawsWhileTheWindowRepaints) {
    CChartStatic chart;
    chart.resize(640, 400);
    chart.SetRawAxis(EngineAxis());
    chart.show();
    QCoreApplication::processEvents();

    std::atomic<bool> done{false}, painting{false};
    const int kDraws = 1000;
    std::thread worker([&] {
        // The drawings start once the window repaints, so the two overlap
        // however the threads are scheduled.
        while (!painting) std::this_thread::yield();
        RawChartView view;
        std::vector<float> counts(512);
        for (int n = 0; n < kDraws; n++) {
            for (size_t i = 0; i < counts.size(); i++) counts[i] = float((i * 7 + size_t(n)) % 3000);
            view.m_iCursor = n;
            chart.DrawRawData(counts.data(), int(counts.size()), n % 2, &view, float(n % 100));
        }
        done = true;
    });
    int repaints = 0;
    do {
        QCoreApplication::processEvents();
        chart.repaint();
        repaints++;
        painting = true;
    } while (!done);
    worker.join();
    QCoreApplication::processEvents();
    EXPECT_GT(repaints, 0);

    // The same last drawing made here, on an image of the chart's size.
    std::vector<float> counts(512);
    for (size_t i = 0; i < counts.size(); i++) counts[i] = float((i * 7 + size_t(kDraws - 1)) % 3000);
    RawChartView view;
    view.m_iCursor = kDraws - 1;
    QImage expect(640, 400, QImage::Format_RGB32);
    expect.fill(Qt::black);
    {
        QPainter p(&expect);
        DrawRawPlot(p, expect.rect(), counts.data(), int(counts.size()), (kDraws - 1) % 2, &view,
                    float((kDraws - 1) % 100), EngineAxis(), 1);
    }
    EXPECT_EQ(chart.Image(), expect);
    EXPECT_EQ(chart.grab().toImage().convertToFormat(QImage::Format_RGB32), expect);
}

// Screenshots for review: the raw plot with grid, zoom, cursor and level in
// both languages.
TEST_F(ChartTest, Screenshots) {
    for (int english : {1, 0}) {
        m_english = english;
        CChartStatic chart;
        chart.resize(800, 500);
        chart.SetRawAxis(EngineAxis());
        std::vector<float> counts(2048);
        for (size_t i = 0; i < counts.size(); i++)
            counts[i] = float(2000 + 1400 * std::exp(-std::pow((double(i) - 900) / 120.0, 2)) + (i * 37 % 50));
        RawChartView view;
        view.m_iCursor = 900;
        view.m_fCursor = 900.5f;
        chart.DrawRawData(counts.data(), int(counts.size()), 1, &view, 90.0f);
        Shot(chart, english ? "chart_static_raw_en.png" : "chart_static_raw_zh.png");
        view.m_bZoom = 1;
        view.m_iZoomFrom = 700;
        view.m_iZoomTo = 1100;
        chart.DrawRawData(counts.data(), int(counts.size()), 0, &view, 0);
        Shot(chart, english ? "chart_static_zoom_en.png" : "chart_static_zoom_zh.png");
    }
}
