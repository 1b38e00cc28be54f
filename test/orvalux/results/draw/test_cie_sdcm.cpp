// The chromaticity marks and diagrams and the colour-tolerance charts, checked
// on the recording device: where the crosses land, what the texts say, the
// ellipse outlines against the ellipse itself.
#include <QApplication>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "AppGlobals.h"
#include "CieDiagram.h"
#include "ColorStandard.h"
#include "SdcmChart.h"
#include "SpecData.h"
#include "testsupport/recording_device.h"

using testsupport::PaintOp;
using testsupport::RecordingDevice;

namespace {

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

// The centre of the cross drawn with this pen colour: the crossing of its
// horizontal and vertical arms.
QPointF CrossCentre(const RecordingDevice& dev, const QColor& colour, double* arm = nullptr) {
    QLineF h, v;
    for (const QLineF& l : dev.LinesWith(colour)) {
        if (l.y1() == l.y2() && l.x1() != l.x2()) h = l;
        if (l.x1() == l.x2() && l.y1() != l.y2()) v = l;
    }
    if (arm) *arm = std::fabs(h.x2() - h.x1()) / 2;
    return QPointF((h.x1() + h.x2()) / 2, (v.y1() + v.y2()) / 2);
}

class CieSdcmTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "cie_sdcm_test";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance()) new QApplication(argc, argv);
    }
    void SetUp() override {
        g_bEnglish = 1;
        m_saved = g_ColorStandard.m_arSdcm;
        ASSERT_EQ(g_ColorStandard.ReadSdcm(ORVA_APPDIR), 1);  // the shipped "sdcm.dat"
    }
    void TearDown() override {
        g_ColorStandard.m_arSdcm = m_saved;
        g_bEnglish = 0;
    }
    static CSpecData Result(float x, float y, float u, float v, float tc) {
        CSpecData d;
        d.m_bSpecValid = 1;
        d.m_fx = x, d.m_fy = y, d.m_fu = u, d.m_fv = v, d.m_fCCT = tc;
        return d;
    }
    CSdcmEllipseArray m_saved;
};

// The marks place the point by the pictures' mapping: 0.99 of the picture for
// x -0.1 .. 0.9 and y -0.1 .. 1.0 (CIE 1931), the box inside the margins for
// u' 0 .. 0.7 and v' 0 .. 0.6 (CIE 1976), cut toward zero after adding a half.
TEST_F(CieSdcmTest, MarksLandAtTheMappedPixel) {
    const CSpecData d65 = Result(0.3127f, 0.3291f, 0.1978f, 0.4683f, 6504.0f);
    {
        RecordingDevice dev(269, 291);
        {
            QPainter p(&dev);
            DrawCIE1931Mark(d65, p, 500, 300, 500 + 269, 300 + 291);  // only the size counts
        }
        double arm = 0;
        // e = 266, f = 288: (0.4127 * 266 + 0.5, 288 - 0.4291 * 288 / 1.1 + 0.5)
        EXPECT_EQ(CrossCentre(dev, QColor(0, 0, 255), &arm), QPointF(110, 176));
        EXPECT_EQ(arm, 5);
        const PaintOp* xy = dev.FindText("x = 0.3127 y = 0.3291");
        ASSERT_TRUE(xy);
        EXPECT_NEAR(xy->TextBox().right(), 266 - 266 / 20, 1);  // right-aligned
        ASSERT_TRUE(dev.FindText("Tc = 6504K"));
    }
    {
        RecordingDevice dev(300, 286);
        {
            QPainter p(&dev);
            DrawCIE1976Mark(d65, p, 0, 0, 300, 286);
        }
        // Box 15 .. 282 x 34 .. 263.
        EXPECT_EQ(CrossCentre(dev, QColor(0, 0, 255)), QPointF(90, 84));
        const PaintOp* uv = dev.FindText("u'= 0.1978 v'= 0.4683");
        ASSERT_TRUE(uv);
        EXPECT_NEAR(uv->TextBox().right(), 282 - 267 / 20, 1);
        EXPECT_NEAR(uv->TextBox().top(), 34 + 229 / 20, 1);
    }
    // No spectrum: the bare picture, no mark.
    CSpecData none = d65;
    none.m_bSpecValid = 0;
    RecordingDevice dev(269, 291);
    {
        QPainter p(&dev);
        DrawCIE1931Mark(none, p, 0, 0, 269, 291);
        DrawCIE1976Mark(none, p, 0, 0, 269, 291);
    }
    EXPECT_TRUE(dev.Ops().empty());
}

TEST_F(CieSdcmTest, ColourTemperatureTexts) {
    const struct {
        float tc;
        const char* text;
    } cases[] = {{1000.0f, "Tc <= 1000K"},       {999.0f, "Tc <= 1000K"},   {1000.4f, "Tc = 1000K"},
                 {100000.0f, "Tc >= 100000K"}, {250000.0f, "Tc >= 100000K"}, {99999.0f, "Tc = 99999K"}};
    for (const auto& c : cases) EXPECT_EQ(TcText(c.tc), QString(c.text)) << c.tc;
}

// The printed diagrams: picture, border, caption, texts and a cross of their
// own mapping over the whole rectangle.
TEST_F(CieSdcmTest, PrintedDiagrams) {
    RecordingDevice dev(1200, 1200);
    {
        QPainter p(&dev);
        DrawCIE1931Diagram(p, 100, 100, 700, 760, 0.3127f, 0.3291f, 100000.0f);
    }
    double arm = 0;
    // W = 600, H = 660: (0.4127 * 600 + 100 + 0.5, 760 - 0.4291 * 660 / 1.1 + 0.5)
    EXPECT_EQ(CrossCentre(dev, Qt::black, &arm), QPointF(348, 503));
    EXPECT_EQ(arm, 600 / 30);
    EXPECT_TRUE(dev.FindText("CIE1931  OSTRELIN   "));
    ASSERT_TRUE(dev.FindText("Tc >= 100000K"));
    EXPECT_NEAR(dev.FindText("x = 0.3127 y = 0.3291")->TextBox().right(), 700 - 600 / 20, 1);

    dev.Clear();
    {
        QPainter p(&dev);
        DrawCIE1976Diagram(p, 0, 0, 600, 600, 0.1978f, 0.4683f, 900.0f);
    }
    // Box a = 30, b = 564, c = 72, d = 553.
    EXPECT_EQ(CrossCentre(dev, Qt::black, &arm), QPointF(181, 178));
    EXPECT_EQ(arm, 534 / 30);
    EXPECT_TRUE(dev.FindText("CIE1976 OSTRELIN"));
    EXPECT_TRUE(dev.FindText("Tc <= 1000K"));
    const auto lines = dev.LinesWith(Qt::black);
    EXPECT_NE(std::find(lines.begin(), lines.end(), QLineF(30, 72, 30, 553)), lines.end()) << "the box's left side";
}

TEST_F(CieSdcmTest, EllipseChoice) {
    const CSdcmEllipseArray& all = g_ColorStandard.m_arSdcm;
    ASSERT_GE(all.size(), 2u);
    const int count = int(all.size());
    float d = 0;
    EXPECT_EQ(ChooseSdcmEllipse(all[1].m_fx, all[1].m_fy, count, &d), 1) << "Auto: the nearest";
    EXPECT_EQ(d, 0.0f);
    EXPECT_EQ(ChooseSdcmEllipse(all[1].m_fx, all[1].m_fy, 0, &d), 0) << "a chosen one";
    EXPECT_FLOAT_EQ(d, all[0].Distance(all[1].m_fx, all[1].m_fy));
    EXPECT_EQ(ChooseSdcmEllipse(all[1].m_fx, all[1].m_fy, -3, nullptr), 1) << "no such index: the nearest";
    // Two at the same distance: the first.
    g_ColorStandard.m_arSdcm = {all[2], all[2]};
    EXPECT_EQ(ChooseSdcmEllipse(0.3f, 0.3f, 2, &d), 0);
    g_ColorStandard.m_arSdcm.clear();
    EXPECT_EQ(ChooseSdcmEllipse(0.3f, 0.3f, 0, &d), -1);
}

// A colour at the first step's distance from the centre, in each direction
// the outline is built from, lies on the solid outline within a pixel, for
// every shipped ellipse; the second step is dashed.
TEST_F(CieSdcmTest, FirstStepPointsLieOnTheOutline) {
    const int W = 450, H = 540, step1 = 5, step2 = 6;
    const double sx = std::trunc(7 * (W / 9) * 33.333333333333336), sy = std::trunc(10 * (H / 12) * 25.0);
    auto distanceToSegment = [](QPointF p, QLineF l) {
        const QPointF d = l.p2() - l.p1();
        const double len2 = QPointF::dotProduct(d, d);
        const double t = len2 > 0 ? std::clamp(QPointF::dotProduct(p - l.p1(), d) / len2, 0.0, 1.0) : 0.0;
        const QPointF q = l.p1() + t * d - p;
        return std::sqrt(QPointF::dotProduct(q, q));
    };
    for (int k = 0; k < int(g_ColorStandard.m_arSdcm.size()); ++k) {
        const CSdcmEllipse& e = g_ColorStandard.m_arSdcm[size_t(k)];
        RecordingDevice dev(W, H);
        {
            QPainter p(&dev);
            DrawSDCMChart(p, 1, 0, 0, W, H, e.m_fx, e.m_fy, k, step1, step2);
        }
        const auto cyan = dev.LinesWith(QColor(0, 255, 255));
        ASSERT_EQ(cyan.size(), 72u + 36u) << e.m_strName;
        // The chart's mapping of a colour, before it is cut to a pixel.
        auto pixel = [&](double x, double y) {
            return QPointF(W / 9 + (x - e.m_fxs) * sx, H / 12 + 10 * (H / 12) - (y - e.m_fys) * sy);
        };
        for (int deg = 1; deg < 360; deg += 5) {
            const double phi = deg * M_PI / 180;
            const double q = e.m_fg11 * std::cos(phi) * std::cos(phi) +
                             2 * e.m_fg12 * std::sin(phi) * std::cos(phi) + e.m_fg22 * std::sin(phi) * std::sin(phi);
            const double r = step1 * 0.01 / std::sqrt(q);
            const float x = float(e.m_fx + r * std::cos(phi)), y = float(e.m_fy + r * std::sin(phi));
            ASSERT_NEAR(e.Distance(x, y), step1, 1e-3) << deg;
            double nearest = 1e9;
            for (size_t i = 0; i < 72; ++i) nearest = std::min(nearest, distanceToSegment(pixel(x, y), cyan[i]));
            EXPECT_LE(nearest, 1.0 + 1e-9) << e.m_strName << ", " << deg << " degrees";
        }
    }
}

// Texts and the cross: a point far outside the window sits on its nearest
// corner while the text gives the full distance; without a valid result
// neither the distance nor the cross is drawn.
TEST_F(CieSdcmTest, ScreenChartTextsAndFarPoints) {
    const CSdcmEllipse& e = g_ColorStandard.m_arSdcm[0];
    const int W = 360, H = 450;
    const float fx = 0.5f, fy = 0.5f;
    RecordingDevice dev(W, H);
    {
        QPainter p(&dev);
        DrawSDCMChart(p, 1, 0, 0, W, H, fx, fy, 0, 5, 6);
    }
    const PaintOp* dist = dev.FindText(QString::asprintf("   %5.1f SDCM", double(e.Distance(fx, fy))));
    ASSERT_TRUE(dist);
    EXPECT_EQ(dist->TextBox().left(), W / 6);
    EXPECT_NEAR(dist->TextBox().top(), int(H * 0.02), 1);
    const QString centre = QString::asprintf("x=%.3f y=%.3f ", double(e.m_fx), double(e.m_fy)) +
                           QString::fromStdString(e.m_strName);
    ASSERT_TRUE(dev.FindText(centre));
    EXPECT_EQ(dev.FindText(centre)->TextBox().left(), W / 6 - 10);
    // The window's upper-right corner: x = xs + 0.03, y = ys + 0.04.
    const QPointF corner = CrossCentre(dev, Qt::red);
    EXPECT_NEAR(corner.x(), W / 9 + 7 * (W / 9), 1);
    EXPECT_NEAR(corner.y(), H / 12, 1);
    EXPECT_EQ(dev.LinesWith(Qt::white, Qt::DotLine).size(), 6u + 9u);

    dev.Clear();
    g_bEnglish = 0;
    {
        QPainter p(&dev);
        DrawSDCMChart(p, 0, 0, 0, W, H, fx, fy, 0, 5, 6);
    }
    EXPECT_TRUE(dev.FindText(centre));
    EXPECT_EQ(dev.TextList().filter("SDCM").size(), 0);
    EXPECT_TRUE(dev.LinesWith(Qt::red).empty());
    EXPECT_EQ(dev.LinesWith(QColor(0, 255, 255)).size(), 72u + 36u);

    // No ellipse at all: frame and grid, nothing read out of range.
    g_ColorStandard.m_arSdcm.clear();
    dev.Clear();
    {
        QPainter p(&dev);
        DrawSDCMChart(p, 1, 0, 0, W, H, fx, fy, 3, 5, 6);
        DrawSDCMDiagram(p, 0, 0, W, H, fx, fy, 3, 5, 6);
    }
    EXPECT_TRUE(dev.Texts().empty());
}

// The printed chart writes both texts and the cross whatever the result.
TEST_F(CieSdcmTest, PrintedChart) {
    const CSdcmEllipse& e = g_ColorStandard.m_arSdcm[1];
    g_bEnglish = 0;
    const int W = 800, H = 1000, g = W / 8, h = H / 10;
    RecordingDevice dev(1000, 1200);
    {
        QPainter p(&dev);
        DrawSDCMDiagram(p, 50, 60, 50 + W, 60 + H, e.m_fx, e.m_fy, 1, 5, 6);
    }
    const PaintOp* dist = dev.FindText(QString::fromUtf8("色容差   0.0 SDCM"));
    ASSERT_TRUE(dist);
    EXPECT_EQ(dist->TextBox().left(), 50 + W / 6 - W / 20);
    double arm = 0;
    EXPECT_EQ(CrossCentre(dev, Qt::red, &arm),
              QPointF(50 + g + std::trunc((e.m_fx - e.m_fxs) * std::trunc(6 * g * 33.333333333333336)),
                      60 + h + std::trunc(8 * h - (e.m_fy - e.m_fys) * std::trunc(8 * h * 25.0))));
    EXPECT_EQ(arm, H / 50);
    EXPECT_EQ(dev.LinesWith(Qt::black, Qt::DashLine).size(), 5u + 7u);
    EXPECT_EQ(dev.LinesWith(Qt::blue).size(), 72u + 36u);
}

}  // namespace
