// The spectrum chart, the intensity chart and the colour-parameter panel on
// the recording device; the spectrum drawn by a worker through the chart
// control while the window repaints; screenshots of every result drawing with
// a demonstration result, screen and print, both languages.
#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QRegularExpression>

#include <atomic>
#include <functional>
#include <map>
#include <cmath>
#include <thread>

#include "CieDiagram.h"
#include "NumHelpers.h"
#include "SdcmChart.h"
#include "SpecEngine.h"
#include "SpectrumChart.h"
#include "image/ImageObject.h"
#include "testsupport/demo_result.h"
#include "testsupport/dialog_fixture.h"
#include "testsupport/recording_device.h"
#include "ui/ChartStatic.h"
#include "ui/DrawText.h"

using testsupport::PaintOp;
using testsupport::RecordingDevice;

namespace {

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

const QColor kGreen(96, 255, 128);

// A record of n points from `start` by `step` with the values of f.
template <class F>
CSpecData Record(int n, float start, float step, int drawMode, F f) {
    CSpecData d;
    d.m_bSpecValid = 1;
    d.m_iDrawMode = drawMode;
    d.m_fSpect1 = start;
    d.m_fInterval = step;
    d.m_fSpect2 = start + step * float(n - 1);
    d.m_fAbsK = 0.0012345f;
    for (int i = 0; i < n; ++i) d.m_arSpectrum.push_back(float(f(i)));
    return d;
}
CSpecData Peak(int n = 401, int drawMode = 0, double top = 1.0) {
    return Record(n, 380, 400.0f / float(n - 1), drawMode,
                  [&](int i) { return top * std::exp(-std::pow((i - 0.4 * n) / (0.1 * n), 2)); });
}

// The chart's box as the font's metrics place it.
struct Box {
    int C, L, x0, x1, y0, y1;
    Box(int W, int H, bool wideLeft, bool print = false) {
        RecordingDevice dev(10, 10);
        const QFont f = print ? orva::PinnedFont("Courier New", H / 25, 600)
                              : orva::PinnedFont("Courier New", std::clamp(H / 20, 16, 32), 500);
        const QFontMetrics fm(f, &dev);
        L = fm.height() + fm.leading();
        C = fm.averageCharWidth();
        x0 = (wideLeft ? 6 : 5) * C;
        x1 = W - 3 * C;
        y0 = 2 * L;
        y1 = int(H - 2.5 * L);
    }
    int X(int i, int n) const { return int(double(i) * (x1 - x0) / (n - 1) + x0 + 0.5); }
    int Y(double v, double S) const { return int(y1 - (y1 - y0) * v / S + 0.5); }
};

struct Drawn {
    RecordingDevice dev{800, 600};
    Drawn(CSpecData& d, ChartCursor* cur, int print = 0, QString caption = "Test", int scaleText = 0,
          int scaleKind = -1, bool intensity = false) {
        QPainter p(&dev);
        if (intensity)
            DrawIntensityChart(d, p, 0, 0, 800, 600, cur, caption, print);
        else
            DrawSpectrum(d, p, 0, 0, 800, 600, cur, caption, print, scaleText, scaleKind);
    }
    bool HasLine(QLineF l) const {
        for (const PaintOp& op : dev.Ops())
            if (op.kind == PaintOp::Line && op.AsLine() == l) return true;
        return false;
    }
    std::vector<QPolygonF> Polygons() const {
        std::vector<QPolygonF> out;
        for (const PaintOp& op : dev.OfKind(PaintOp::Polygon)) out.push_back(op.points);
        return out;
    }
    std::vector<QLineF> VerticalsWith(const QColor& c) const {
        std::vector<QLineF> out;
        for (const QLineF& l : dev.LinesWith(c))
            if (l.x1() == l.x2()) out.push_back(l);
        return out;
    }
};

class ChartTest : public testsupport::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        g_bEnglish = 1;
    }
    void TearDown() override {
        g_bEnglish = 0;
        DialogTest::TearDown();
    }
};

// Box, axes, labels and titles of a relative spectrum, and its curve through
// every point.
TEST_F(ChartTest, RelativeSpectrumFrameAndCurve) {
    CSpecData d = Peak();
    ChartCursor cur;
    cur.m_iDrawType = 0;
    cur.m_bShowCur = 0;
    Drawn c(d, &cur);
    const Box b(800, 600, false);
    EXPECT_TRUE(c.HasLine(QLineF(b.x0, b.y0, b.x0, b.y1)));
    EXPECT_TRUE(c.HasLine(QLineF(b.x0, b.y1, b.x1, b.y1)));

    const auto curves = c.dev.PolylinesWith(kGreen);
    ASSERT_EQ(curves.size(), 1u);
    ASSERT_EQ(curves[0].size(), 401);
    for (int i : {0, 160, 400}) EXPECT_EQ(curves[0][i], QPointF(b.X(i, 401), b.Y(d.m_arSpectrum[size_t(i)], 1.2))) << i;

    // Value labels 0.0 .. 1.2, right-aligned left of the axis, half a line up.
    for (int k = 0; k <= 6; ++k) {
        const PaintOp* t = c.dev.FindText(QString::asprintf("%.1f", k * 0.2));
        ASSERT_TRUE(t) << k;
        EXPECT_NEAR(t->TextBox().right(), b.x0 - 3 * b.C / 4, 1);
        EXPECT_NEAR(t->TextBox().top(), b.y1 - k * (b.y1 - b.y0) / 6 - b.L / 2, 1);
    }
    // Five wavelengths centred under their ticks.
    for (int k = 0; k <= 4; ++k) {
        const PaintOp* t = c.dev.FindText(QString::number(380 + 100 * k));
        ASSERT_TRUE(t) << k;
        EXPECT_NEAR(t->TextBox().center().x(), b.x0 + k * (b.x1 - b.x0) / 4, 1);
        EXPECT_NEAR(t->TextBox().top(), b.y1 + b.L / 4, 1);
    }
    EXPECT_NEAR(c.dev.FindText("Wavelength(nm)")->TextBox().center().x(), b.x0 + (b.x1 - b.x0) / 2, 1);
    EXPECT_NEAR(c.dev.FindText("Spectrum")->TextBox().center().x(), int(b.x0 - 1.1 * b.C), 1);
    const PaintOp* caption = c.dev.FindText("Test");
    ASSERT_TRUE(caption);
    EXPECT_EQ(caption->pen.color(), QColor(255, 255, 0));
    EXPECT_NEAR(caption->TextBox().center().x(), b.x1 - 10 * b.C, 1);
}

// Intensity kinds scale to the largest value plus one, rounded up to a hundred.
TEST_F(ChartTest, FullScaleOfIntensities) {
    const struct {
        float largest;
        int scale;
    } cases[] = {{3400, 3500}, {3399, 3400}, {3600, 3700}, {98.5f, 100}, {0, 100}};
    for (const auto& tc : cases) {
        CSpecData d = Record(101, 381, 4, 1, [&](int i) { return i == 50 ? tc.largest : 0.0f; });
        Drawn c(d, nullptr);
        const Box b(800, 600, true);
        for (int k = 0; k <= 5; ++k) {
            const PaintOp* t = c.dev.FindText(QString::number(k * tc.scale / 5));
            ASSERT_TRUE(t) << tc.largest << " " << k;
            EXPECT_NEAR(t->TextBox().right(), b.x0 - 3 * b.C / 4, 1);
        }
        EXPECT_TRUE(c.dev.FindText("Intensity"));
    }
}

// A chart narrower than its texts in either language: wide value labels move
// the value axis right, and the axis title and the cursor read-out stay on
// the chart instead of running off its edges.
TEST_F(ChartTest, TextsStayOnANarrowChart) {
    for (int english : {1, 0}) {
        g_bEnglish = english;
        for (bool intensity : {false, true}) {
            // Counts drawn as relative values carry one decimal: "60100.0".
            CSpecData d = Record(401, 380, 1, 0, [](int i) { return i == 0 ? 60000.0 : 100.0; });
            ChartCursor cur;
            cur.m_iDrawType = 0;
            cur.m_bShowCur = 1;
            cur.m_iCursor = 0;
            cur.m_fStartWL = 380;
            cur.m_fEndWL = 780;
            RecordingDevice dev(560, 420);
            {
                QPainter p(&dev);
                if (intensity)
                    DrawIntensityChart(d, p, 0, 0, 560, 420, &cur, "", 0);
                else
                    DrawSpectrum(d, p, 0, 0, 560, 420, &cur, "", 0, 0, -1);
            }
            const std::string what = std::to_string(english) + (intensity ? " intensity " : " spectrum ");
            ASSERT_FALSE(dev.Texts().empty());
            for (const PaintOp& t : dev.Texts()) {
                EXPECT_GE(t.TextBox().left(), 0) << what << t.text.toStdString();
                EXPECT_LE(t.TextBox().right(), 560) << what << t.text.toStdString();
            }
            // The labels still end left of the value axis.
            const PaintOp* top = dev.FindText(intensity ? "60100.0" : "1.2");
            ASSERT_TRUE(top) << what;
            double axis = 1e9;
            for (const QLineF& l : dev.LinesWith(Qt::white))
                if (l.x1() == l.x2()) axis = std::min(axis, l.x1());
            EXPECT_LT(top->TextBox().right(), axis) << what;
        }
    }
    g_bEnglish = 1;
}

// The cursor comes from its pixel or its stored index and always ends on the
// data, written back; a band works either way round; print draws neither.
TEST_F(ChartTest, CursorAndBand) {
    CSpecData d = Peak();
    const Box b(800, 600, false);
    const struct {
        int fromPixel, pixel, stored, expect;
    } cases[] = {{1, -40, 0, 0}, {1, 799, 0, 400}, {1, b.X(123, 401), 0, 123}, {0, 0, 5000, 400}, {0, 0, -3, 0}};
    for (const auto& tc : cases) {
        ChartCursor cur;
        cur.m_bFromPixel = tc.fromPixel;
        cur.m_iPixelX = cur.m_iSelStart = cur.m_iSelEnd = tc.pixel;
        cur.m_iCursor = tc.stored;
        Drawn c(d, &cur);
        EXPECT_EQ(cur.m_iCursor, tc.expect);
        const auto lines = c.VerticalsWith(Qt::white);
        EXPECT_TRUE(c.HasLine(QLineF(b.X(tc.expect, 401), b.y0, b.X(tc.expect, 401), b.y1)));
        EXPECT_TRUE(c.dev.FindText(QString::asprintf("Wavelength(nm):%5.1f", 380.0 + tc.expect)));
        EXPECT_TRUE(c.dev.FindText(QString::asprintf("Spectrum :%5.4f", double(d.m_arSpectrum[size_t(tc.expect)]))));
    }

    // A band dragged from right to left: evaluated from its left end.
    ChartCursor band;
    band.m_bFromPixel = 1;
    band.m_iSelStart = b.X(300, 401);
    band.m_iSelEnd = b.X(100, 401);
    {
        Drawn c(d, &band);
        EXPECT_TRUE(c.HasLine(QLineF(b.X(100, 401), b.y0, b.X(100, 401), b.y1)));
        EXPECT_TRUE(c.HasLine(QLineF(b.X(300, 401), b.y0, b.X(300, 401), b.y1)));
        EXPECT_TRUE(c.dev.FindText(QString::fromStdString("Ee:" + FormatSignificant(d.BandSum(100, 300), 4) + "mW")));
        EXPECT_TRUE(c.dev.FindText("WL:480.0-680.0nm"));
    }
    g_bEnglish = 0;
    {
        Drawn c(d, &band);
        EXPECT_TRUE(c.dev.FindText(QString::fromUtf8("波长:480.0-680.0nm")));
        EXPECT_TRUE(c.dev.FindText(QString::fromUtf8("相对光谱")));
    }
    // Print: neither cursor nor band, whatever the record says.
    g_bEnglish = 1;
    ChartCursor single;
    single.m_iCursor = 200;
    const Box pb(800, 600, false, true);
    for (ChartCursor cur : {band, single}) {
        Drawn c(d, &cur, 1);
        for (int i : {100, 200, 300}) EXPECT_FALSE(c.HasLine(QLineF(pb.X(i, 401), pb.y0, pb.X(i, 401), pb.y1))) << i;
        EXPECT_TRUE(c.dev.TextList().filter(QRegularExpression("^(Wavelength\\(nm\\):|Spectrum :|Ee:|WL:)")).empty());
    }
}

// The fill: each step's area down to the axis in its wavelength's colour,
// later steps over earlier ones: every column of the plot is filled from the
// curve to the axis, in the colour of the last step that reaches it.
TEST_F(ChartTest, ColourFill) {
    ChartCursor cur;
    for (int n : {401, 4001}) {  // steps wider and narrower than a pixel
        CSpecData d = Peak(n, 1, 1000);
        Drawn c(d, &cur);
        const Box b(800, 600, true);
        std::map<int, std::vector<QRectF>> columns;
        for (const PaintOp& op : c.dev.OfKind(PaintOp::Rect))
            if (op.brush.style() != Qt::NoBrush) columns[int(op.rect.left())].push_back(op.rect);
        ASSERT_EQ(int(columns.size()), b.X(n - 1, n) - b.x0 + 1) << n;
        int step = 0;
        for (const auto& [X, spans] : columns) {
            while (step + 1 < n - 1 && b.X(step + 1, n) <= X) ++step;
            // The first span is the last step's, down to the axis.
            EXPECT_EQ(spans.front().bottom(), b.y1 + 1) << X;
            int r = 0, g = 0, bl = 0;
            WaveToRGB(d.WavelengthAt(size_t(step)), &r, &g, &bl);
            const auto fills = c.dev.FillsWith(QColor(r, g, bl));
            EXPECT_NE(std::find(fills.begin(), fills.end(), spans.front()), fills.end()) << n << ": column " << X;
            // The spans stack without gaps up to the curve.
            for (size_t k = 1; k < spans.size(); ++k) EXPECT_EQ(spans[k].bottom(), spans[k - 1].top()) << X;
        }
        // At a point's column the top is the point's row, or a neighbour's higher one.
        for (int i = n / 4; i < n * 3 / 4; i += n / 8) {
            const double top = columns[b.X(i, n)].back().top();
            const int yi = b.Y(d.m_arSpectrum[size_t(i)], 1100);
            EXPECT_LE(top, yi) << i;
            EXPECT_GE(top, std::min({yi, b.Y(d.m_arSpectrum[size_t(i - 1)], 1100), b.Y(d.m_arSpectrum[size_t(i + 1)], 1100)}) - 1)
                << i;
        }
    }
    CSpecData narrow = Record(81, 500, 1, 0, [](int i) { return i / 80.0; });
    Drawn c(narrow, &cur);
    for (const PaintOp& op : c.dev.OfKind(PaintOp::Rect)) ASSERT_EQ(op.brush.color(), kGreen);
    EXPECT_FALSE(c.dev.OfKind(PaintOp::Rect).empty());
}

// No curve, cursor or band for fewer than 11 points or a box of no room; the
// cursor then stays as it was. Nothing is divided by zero or read outside.
TEST_F(ChartTest, NothingToScaleAgainst) {
    ChartCursor cur;
    cur.m_iCursor = 77;
    cur.m_bFromPixel = 1;
    CSpecData few = Peak(10);
    Drawn c(few, &cur);
    EXPECT_TRUE(c.dev.PolylinesWith(kGreen).empty());
    EXPECT_TRUE(c.dev.OfKind(PaintOp::Polygon).empty());
    EXPECT_EQ(cur.m_iCursor, 77);

    CSpecData d = Peak();
    d.m_iDrawMode = 2;
    cur.m_nMarks = 1;
    cur.m_fMarkWL = {500};
    RecordingDevice tiny(30, 30);
    {
        QPainter p(&tiny);
        DrawSpectrum(d, p, 0, 0, 20, 20, &cur, "", 0, 1, 0);
        DrawIntensityChart(d, p, 0, 0, 20, 20, &cur, "", 0);
    }
    EXPECT_TRUE(tiny.PolylinesWith(kGreen).empty());
    EXPECT_EQ(cur.m_iCursor, 77);

    // An intensity window beyond the record is cut to it; a window of one
    // point draws no curve.
    cur = ChartCursor{};
    cur.m_fStartWL = 700, cur.m_fEndWL = 900;
    cur.m_iCursor = 1000;
    Drawn beyond(d, &cur, 0, "", 0, -1, true);
    ASSERT_EQ(beyond.dev.PolylinesWith(kGreen).size(), 1u);
    EXPECT_EQ(beyond.dev.PolylinesWith(kGreen)[0].size(), 81);
    EXPECT_EQ(cur.m_iCursor, 80);
    cur.m_fStartWL = cur.m_fEndWL = 600;
    Drawn one(d, &cur, 0, "", 0, -1, true);
    EXPECT_TRUE(one.dev.PolylinesWith(kGreen).empty());
}

// Marked wavelengths of the marked kind inside the range, none outside it.
TEST_F(ChartTest, MarkedLines) {
    CSpecData d = Peak(401, 2, 500);
    ChartCursor cur;
    cur.m_bShowCur = 0;
    cur.m_nMarks = 5;  // more than the list holds
    cur.m_fMarkWL = {450.0f, 900.0f};
    Drawn c(d, &cur);
    const Box b(800, 600, true);
    const auto marks = c.VerticalsWith(QColor(255, 255, 0));
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0], QLineF(b.X(70, 401), b.y0, b.X(70, 401), b.y1));
    cur.m_nMarks = 0;
    Drawn none(d, &cur);
    EXPECT_TRUE(none.VerticalsWith(QColor(255, 255, 0)).empty());
}

// A record with no values takes the instrument's range on a 1 nm grid and
// shows no caption; the printed form has its frame and its scale text.
TEST_F(ChartTest, EmptyRecordAndPrintedForm) {
    const float wl1 = g_SpecEngine.m_fWL1, wl2 = g_SpecEngine.m_fWL2;
    g_SpecEngine.m_fWL1 = 300, g_SpecEngine.m_fWL2 = 1100;
    CSpecData empty;
    empty.m_fSpect1 = 500, empty.m_fInterval = 5;
    Drawn c(empty, nullptr);
    g_SpecEngine.m_fWL1 = wl1, g_SpecEngine.m_fWL2 = wl2;
    EXPECT_EQ(empty.m_fSpect1, 300.0f);
    EXPECT_EQ(empty.m_fSpect2, 1100.0f);
    EXPECT_EQ(empty.m_fInterval, 1.0f);
    EXPECT_TRUE(c.dev.FindText("700"));
    EXPECT_FALSE(c.dev.FindText("Test"));

    CSpecData d = Peak();
    ChartCursor report;
    report.m_bShowCur = 0;
    for (const auto& [kind, text] : {std::pair{0, "1.0 = 1.234e-03mW/nm"}, std::pair{6, "1.0 = 1.234e-03mW/m2/nm"}}) {
        Drawn p(d, &report, 1, "", 1, kind);
        const Box b(800, 600, false, true);
        const PaintOp* t = p.dev.FindText(text);
        ASSERT_TRUE(t) << kind;
        EXPECT_EQ(t->TextBox().left(), b.x1 - 18 * b.C);
        EXPECT_EQ(t->pen.color(), QColor(Qt::black));
        std::vector<PaintOp> frames;
        for (const PaintOp& op : p.dev.OfKind(PaintOp::Rect))
            if (op.brush.style() == Qt::NoBrush) frames.push_back(op);
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames[0].pen.width(), 4);
        EXPECT_EQ(frames[0].rect, QRectF(0, 0, 800, 600));
    }
}

// The intensity chart shows the window's points with one-decimal wavelengths.
TEST_F(ChartTest, IntensityWindow) {
    CSpecData d = Record(401, 380, 1, 1, [](int i) { return 10.0 * i; });
    ChartCursor cur;
    cur.m_fStartWL = 500, cur.m_fEndWL = 600;
    cur.m_bFromPixel = 1;
    const Box b(800, 600, true);
    cur.m_iPixelX = b.X(20, 101);
    Drawn c(d, &cur, 0, "", 0, -1, true);
    const auto curve = c.dev.PolylinesWith(kGreen);
    ASSERT_EQ(curve.size(), 1u);
    ASSERT_EQ(curve[0].size(), 101);
    EXPECT_EQ(curve[0][0], QPointF(b.x0, b.Y(1200, 4100)));
    EXPECT_EQ(cur.m_iCursor, 20);
    EXPECT_TRUE(c.dev.FindText("Wavelength(nm):520.0"));
    EXPECT_TRUE(c.dev.FindText("Intensity : 1400"));
    EXPECT_TRUE(c.dev.FindText("525.0"));
}

// The panel's grid: labels always, values with a spectrum, "--" for colour
// values without colour data, the quantity pair of the engine's test type.
TEST_F(ChartTest, ColourParameterPanel) {
    CSpecData d = Peak();
    d.m_fx = 0.4476f, d.m_fy = 0.4074f, d.m_fCCT = 2856, d.m_fRa = 99.6f, d.m_fDomWL = 583.3f;
    d.m_bPhValid = 1, d.m_fPh = 123.456f, d.m_fRad = 0.5f;
    const int W = 660, H = 440;
    auto draw = [&](RecordingDevice& dev) {
        QPainter p(&dev);
        DrawColorParams(d, p, 0, 0, W, H);
    };
    RecordingDevice dev(W, H);
    draw(dev);
    const double G = W / 22.0, R = H / 22.0;
    const PaintOp* x = dev.FindText("0.4476");
    ASSERT_TRUE(x);
    EXPECT_NEAR(x->TextBox().right(), 3 * G, 1);
    EXPECT_NEAR(x->TextBox().top(), 2 * R, 1);
    EXPECT_NEAR(dev.FindText("x =")->TextBox().left(), 0.6 * G, 1);
    EXPECT_NEAR(dev.FindText("CCT:")->TextBox().left(), 0.4 * G, 1);
    EXPECT_TRUE(dev.FindText("2856K"));
    EXPECT_TRUE(dev.FindText("583.3nm"));
    EXPECT_TRUE(dev.FindText("99.6"));
    EXPECT_TRUE(dev.FindText("123.46lm"));
    EXPECT_TRUE(dev.FindText("500.00mW"));
    EXPECT_TRUE(dev.FindText("(380-780nm)"));

    d.m_bColorValid = 0;
    RecordingDevice noColour(W, H);
    draw(noColour);
    EXPECT_FALSE(noColour.FindText("0.4476"));
    EXPECT_EQ(noColour.TextList().filter(QRegularExpression("^--$")).size(), 3 + 5 + 1 + 1 + 15);

    const int testType = g_SpecEngine.m_iTestType;
    for (const auto& [type, names] : {std::pair{1, "Flux = |Fe = "}, std::pair{2, "E = |Ee = "},
                                      std::pair{3, "I = |Ie = "}, std::pair{4, "L = |Le = "}}) {
        g_SpecEngine.m_iTestType = type;
        RecordingDevice q(W, H);
        draw(q);
        const QStringList pair = QString(names).split('|');
        EXPECT_TRUE(q.FindText(pair[0]) && q.FindText(pair[1])) << type;
    }
    g_SpecEngine.m_iTestType = testType;

    d.m_bSpecValid = 0;
    RecordingDevice labelsOnly(W, H);
    draw(labelsOnly);
    EXPECT_FALSE(labelsOnly.FindText("--"));
    EXPECT_TRUE(labelsOnly.FindText("R15 ="));
}

// A worker draws the spectrum a thousand times while the window repaints; the
// window only ever shows complete pictures and ends with the last one.
TEST_F(ChartTest, WorkerDrawsSpectrumWhileTheWindowRepaints) {
    CChartStatic chart;
    chart.resize(640, 400);
    chart.show();
    QApplication::processEvents();
    const CSpecData source = Peak(4001, 0);
    std::atomic<bool> done{false};
    ChartCursor last;
    std::thread worker([&] {
        CSpecData copy = source;  // the worker's own copy
        ChartCursor cur;
        for (int i = 0; i < 1000; ++i) {
            cur.m_iCursor = i * 4;
            cur.m_iDrawType = i % 2;
            chart.DrawSpectrum(copy, &cur, QStringLiteral("worker"), 1);
        }
        last = cur;
        done = true;
    });
    while (!done) {
        chart.repaint();
        QApplication::processEvents();
    }
    worker.join();
    QApplication::processEvents();

    QImage expected(640, 400, QImage::Format_RGB32);
    expected.fill(QColor(CChartStatic::kBlue));
    {
        CSpecData copy = source;
        ChartCursor cur = last;
        QPainter p(&expected);
        DrawSpectrum(copy, p, 0, 0, 640, 400, &cur, QStringLiteral("worker"), 0, 1, -1);
    }
    EXPECT_EQ(chart.Image(), expected);
    EXPECT_EQ(chart.grab().toImage().convertToFormat(QImage::Format_RGB32), expected);
}

// Every result drawing with a demonstration result, on screen and on paper,
// in both languages, for review.
TEST_F(ChartTest, Screenshots) {
    CSpecData demo;
    const std::string failed = testsupport::MakeDemoResult(demo);
    ASSERT_EQ(failed, "") << "demonstration result";
    CColorStandard::SetImageFactory([] { return std::make_unique<ImageObjectAdapter<CImageObject>>(); });
    ASSERT_EQ(g_ColorStandard.Load(testsupport::ProgramData()), 1);
    CColorStandard::SetImageFactory({});
    ASSERT_TRUE(g_ColorStandard.m_Pic1931 && g_ColorStandard.m_Pic1931->IsLoaded());

    const QString dir = QString(ORVA_BINARY_DIR) + "screenshots/";
    for (int english : {1, 0}) {
        g_bEnglish = english;
        const QString lang = english ? "en" : "zh";
        auto shot = [&](const QString& name, int w, int h, bool print, const std::function<void(QPainter&)>& draw) {
            QImage img(w, h, QImage::Format_RGB32);
            img.fill(print ? QColor(Qt::white) : QColor(CChartStatic::kBlue));
            {
                QPainter p(&img);
                draw(p);
            }
            EXPECT_TRUE(img.save(dir + "result_" + name + "_" + lang + ".png"));
        };
        ChartCursor cur;
        cur.m_iCursor = 700;
        for (int type : {0, 1}) {
            cur.m_iDrawType = type;
            shot(QString("spectrum_screen_%1").arg(type ? "fill" : "line"), 640, 420, false,
                 [&](QPainter& p) { DrawSpectrum(demo, p, 0, 0, 640, 420, &cur, "SPECT", 0, 1, -1); });
        }
        ChartCursor report;
        report.m_bShowCur = 0;
        shot("spectrum_print", 1000, 700, true,
             [&](QPainter& p) { DrawSpectrum(demo, p, 0, 0, 1000, 700, &report, "", 1, 1, 0); });
        CSpecData counts = demo;
        counts.m_iDrawMode = 2;
        for (float& v : counts.m_arSpectrum) v *= 52000;
        ChartCursor window;
        window.m_fStartWL = 420, window.m_fEndWL = 480, window.m_iCursor = 300;
        window.m_nMarks = 1, window.m_fMarkWL = {450};
        shot("intensity_screen", 640, 420, false,
             [&](QPainter& p) { DrawIntensityChart(counts, p, 0, 0, 640, 420, &window, "", 0); });
        shot("color_params_screen", 1320, 240, false,
             [&](QPainter& p) { DrawColorParams(demo, p, 0, 0, 1320, 240); });
        const int count = int(g_ColorStandard.m_arSdcm.size());
        shot("sdcm_screen", 400, 500, false,
             [&](QPainter& p) { DrawSDCMChart(p, 1, 0, 0, 400, 500, demo.m_fx, demo.m_fy, count, 5, 6); });
        shot("sdcm_print", 800, 1000, true,
             [&](QPainter& p) { DrawSDCMDiagram(p, 0, 0, 800, 1000, demo.m_fx, demo.m_fy, count, 5, 6); });
        shot("cie1931_print", 800, 880, true,
             [&](QPainter& p) { DrawCIE1931Diagram(p, 0, 0, 800, 880, demo.m_fx, demo.m_fy, demo.m_fCCT); });
        shot("cie1976_print", 800, 760, true,
             [&](QPainter& p) { DrawCIE1976Diagram(p, 0, 0, 800, 760, demo.m_fu, demo.m_fv, demo.m_fCCT); });

    }
    g_ColorStandard.m_Pic1931.reset();
    g_ColorStandard.m_Pic1976.reset();
}

}  // namespace
