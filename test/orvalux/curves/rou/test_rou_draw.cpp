// The reflectance/transmittance renderers on a recording device.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>

#include <utility>

#include "AppGlobals.h"
#include "RouData.h"
#include "RouDraw.h"
#include "testsupport/recording_device.h"

using testsupport::RecordingDevice;

namespace {

// Draws made-up records with the renderers onto a device that records paint operations, then
// checks texts, polylines and polygons rather than pixels. Records with data come from Measured.
// Every painter lives in a block of its own, so that it has ended before the device is queried.
// Label language follows the global g_bEnglish, which SetUp sets to 1 before each test, and tests
// that switch to Chinese set it back at their end.
class RouDrawTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "test";
        static char* argv[] = {name, nullptr};
        // QApplication keeps references to argc and argv, so these are static and outlive the
        // call. Qt allows one application object per process, hence an existing one is reused.
        if (!QApplication::instance()) new QApplication(argc, argv);
    }
    void SetUp() override { g_bEnglish = 1; }
};

CRouData Measured(float wl1, float wl2, int kind) {
    CRouData r(wl1, wl2);
    r.m_bHaveData = 1;
    r.m_iKind = kind;
    r.m_fStep = 1.0f;
    // The range includes both ends, which adds one, and the extra half rounds to the nearest
    // count: 780 - 380 + 1.5 = 401.5, cut to 401 values.
    const int n = static_cast<int>(wl2 - wl1 + 1.5f);
    r.m_arRatio.assign(static_cast<size_t>(n), 0.5f);
    r.m_arSpectrum.assign(static_cast<size_t>(n), 0.8f);
    return r;
}

TEST_F(RouDrawTest, IntensityLabelsAndEmptyChart) {
    CRouData r = Measured(380, 780, 0);
    // A single high value in an otherwise flat curve sets the scale: the top label becomes 45100,
    // just above the peak, and 9020 is a fifth of it.
    r.m_arRatio[100] = 45000;
    RecordingDevice dev(800, 500);
    {
        QPainter p(&dev);
        DrawCurve(r, p, 0, 0, 800, 500, nullptr, "", 0);
    }
    for (const char* label : {"0", "9020", "45100", "Intensity", "Wavelength(nm)", "380", "780"})
        EXPECT_NE(dev.FindText(label), nullptr) << label;
    EXPECT_EQ(dev.PolylinesWith(QColor(96, 255, 128)).size(), 1u);

    CRouData empty;
    empty.m_iKind = 1;
    RecordingDevice dev2(800, 500);
    {
        QPainter p(&dev2);
        DrawCurve(empty, p, 0, 0, 800, 500, nullptr, "title", 0);
    }
    // A record without data still gets its axes, with 1.2 among the labels for kind 1, but no
    // curve. The title passed in is not drawn either.
    EXPECT_TRUE(dev2.PolylinesWith(QColor(96, 255, 128)).empty());
    EXPECT_NE(dev2.FindText("1.2"), nullptr);
    EXPECT_EQ(dev2.FindText("title"), nullptr);
}

TEST_F(RouDrawTest, ShortSpanFillsInTheCurveColourAndClicksOutsideHoldTheEnds) {
    CRouData r = Measured(500, 580, 1);
    RouChartView view;
    view.m_iDrawType = 1;
    view.m_bShowCursor = 1;
    view.m_bClick = 1;
    // A click left of the chart must land on the first point, index 0 at 500.0 nm, and not give a
    // negative index.
    view.m_iClickX = -50;
    RecordingDevice dev(800, 500);
    {
        QPainter p(&dev);
        DrawCurve(r, p, 0, 0, 800, 500, &view, "", 0);
    }
    int filled = 0;
    for (const auto& op : dev.OfKind(testsupport::PaintOp::Polygon))
        if (op.brush.color() == QColor(96, 255, 128)) ++filled;
    // 500 to 580 nm in 1 nm steps is 81 points with 80 gaps between them, and each gap is filled
    // by one polygon.
    EXPECT_EQ(filled, 80);
    EXPECT_EQ(view.m_iCursor, 0);
    EXPECT_NE(dev.FindText("Wavelength(nm):500.0"), nullptr);
    EXPECT_NE(dev.FindText("Reflectance :0.5000"), nullptr);

    view.m_bClick = 1;
    view.m_iClickX = 5000;
    RecordingDevice dev2(800, 500);
    {
        QPainter p(&dev2);
        DrawCurve(r, p, 0, 0, 800, 500, &view, "", 0);
    }
    EXPECT_EQ(view.m_iCursor, 80);
}

TEST_F(RouDrawTest, MarkTexts) {
    CRouData r = Measured(380, 780, 1);
    r.m_fX = 0.4476f;
    r.m_fY = 0.4074f;
    // Outside 1000 to 100000 K the text gives the limit instead of the number, so 850 prints as
    // "<= 1000K" and 120000 as ">= 100000K".
    for (auto [cct, text] : {std::pair{850.0f, "Tc <= 1000K"}, {120000.0f, "Tc >= 100000K"}, {2856.0f, "Tc = 2856K"}}) {
        r.m_fCCT = cct;
        RecordingDevice dev(300, 330);
        {
            QPainter p(&dev);
            DrawCIE1931Mark(r, p, 0, 0, 300, 330);
        }
        EXPECT_NE(dev.FindText(text), nullptr) << text;
        EXPECT_NE(dev.FindText("x = 0.4476 y = 0.4074"), nullptr);
    }
    CRouData empty;
    RecordingDevice dev(300, 330);
    {
        QPainter p(&dev);
        DrawCIE1931Mark(empty, p, 0, 0, 300, 330);
    }
    EXPECT_TRUE(dev.Ops().empty());
}

TEST_F(RouDrawTest, ColourPanelLabelsAlwaysValuesWithData) {
    CRouData r = Measured(380, 780, 2);
    r.m_fLumRatio = 0.5f;
    r.m_fCCT = 2856;
    RecordingDevice dev(600, 300);
    {
        QPainter p(&dev);
        DrawColorPara(r, p, 0, 0, 600, 300);
    }
    for (const char* t : {"Transmittance:", "x =", "CCT:", "0.500", "2856K"}) EXPECT_NE(dev.FindText(t), nullptr) << t;

    g_bEnglish = 0;
    CRouData empty;
    RecordingDevice dev2(600, 300);
    {
        QPainter p(&dev2);
        DrawColorPara(empty, p, 0, 0, 600, 300);
    }
    EXPECT_NE(dev2.FindText("反射率："), nullptr);
    EXPECT_NE(dev2.FindText("色差:"), nullptr);
    // Without data the panel keeps its labels but leaves the values out, so no zero is shown that
    // could pass for a result.
    EXPECT_EQ(dev2.FindText("0.0000"), nullptr);
    g_bEnglish = 1;
}

TEST_F(RouDrawTest, ScreenTextsStayInsideTheChart) {
    // The value titles and the cursor read-out of every kind, in both
    // languages, on the page's chart size.
    for (int english : {1, 0}) {
        g_bEnglish = english;
        for (int kind = 0; kind <= 3; ++kind) {
            CRouData r = Measured(380, 780, kind);
            RouChartView view;
            view.m_bShowCursor = 1;
            // Index 400 is the last of the 401 points. The cursor then stands at the right end of
            // the curve, where a read-out is likeliest to run over the edge.
            view.m_iCursor = 400;
            RecordingDevice dev(700, 330);
            {
                QPainter p(&dev);
                DrawCurve(r, p, 0, 0, 700, 330, &view, "", 0);
            }
            for (const auto& t : dev.Texts()) {
                const QRectF box = t.TextBox();
                EXPECT_GE(box.left(), 0) << english << " kind " << kind << ": " << t.text.toStdString();
                EXPECT_LE(box.right(), 700) << english << " kind " << kind << ": " << t.text.toStdString();
            }
        }
    }
    g_bEnglish = 1;
}

}  // namespace
