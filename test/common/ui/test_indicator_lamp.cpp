// The indicator lamp: its two shades per colour, the drawing of both shapes,
// blinking, stopping and resuming.
#include <QPainter>

#include "testsupport/dialog_fixture.h"
#include "testsupport/recording_device.h"
#include "ui/IndicatorLamp.h"

namespace {

using testsupport::PaintOp;
using testsupport::RecordingDevice;

// Checks the lamp at two levels: the static colour and drawing functions on their own, then a live
// widget driven through its timer handler. The drawing tests paint into a recording device and
// compare the recorded operations, so exact coordinates and pens can be checked without reading
// pixels. The blinking test calls the tick handler directly instead of waiting for the timer, and
// reads grabbed pixels to confirm that state and picture agree.
class IndicatorLampTest : public testsupport::DialogTest {};

TEST_F(IndicatorLampTest, ShadesOfEachColour) {
    const struct {
        int id;
        QColor on, off;
    } cases[] = {{CIndicatorLamp::kRed, {250, 0, 0}, {150, 0, 0}},
                 {CIndicatorLamp::kGreen, {0, 250, 0}, {0, 150, 0}},
                 {CIndicatorLamp::kBlue, {0, 0, 250}, {0, 0, 150}},
                 {CIndicatorLamp::kYellow, {200, 200, 0}, {150, 150, 0}}};
    for (const auto& c : cases) {
        EXPECT_EQ(CIndicatorLamp::OnColor(c.id), c.on) << c.id;
        EXPECT_EQ(CIndicatorLamp::OffColor(c.id), c.off) << c.id;
    }
}

TEST_F(IndicatorLampTest, CircleWithRimArcAndGlint) {
    RecordingDevice dev(40, 40);
    {
        // The inner scope ends the painter before the device's record is read.
        QPainter p(&dev);
        CIndicatorLamp::Draw(p, QRect(0, 0, 20, 20), CIndicatorLamp::kGreen, CIndicatorLamp::kCircular, true);
    }
    const auto ellipses = dev.OfKind(PaintOp::Ellipse);
    // Stops the test on a wrong count, because the indexed reads below would run past the end. The
    // indices follow drawing order: fill, two rims, glint.
    ASSERT_EQ(ellipses.size(), 4u);
    EXPECT_EQ(ellipses[0].brush.color(), QColor(0, 250, 0));
    // A 20 pixel square spans coordinates 0 to 19, hence a width and height of 19.
    EXPECT_EQ(ellipses[0].rect, QRectF(0, 0, 19, 19));
    EXPECT_EQ(ellipses[1].pen.color(), QColor(128, 128, 128));
    EXPECT_EQ(ellipses[1].pen.widthF(), 2.0);
    EXPECT_EQ(ellipses[2].pen.color(), QColor(192, 192, 192));
    EXPECT_EQ(ellipses[3].rect, QRectF(4, 4, 2, 2));  // the glint
    EXPECT_EQ(ellipses[3].brush.color(), QColor(Qt::white));
    // The white arc starts at the bottom centre.
    bool arc = false;
    // The arc may be recorded as a path or as a polyline, so both kinds are accepted.
    for (const PaintOp& op : dev.Ops())
        if (op.pen.color() == QColor(Qt::white) && (op.kind == PaintOp::Path || op.kind == PaintOp::Polyline)) {
            const QPointF start = op.kind == PaintOp::Path ? op.path.pointAtPercent(0) : op.points.first();
            // The bottom centre of the 19 wide ellipse is x = 19 / 2 = 9.5, y = 19; the tolerance
            // allows for rounding.
            EXPECT_NEAR(start.x(), 9.5, 0.6);
            EXPECT_NEAR(start.y(), 19.0, 0.6);
            arc = true;
        }
    EXPECT_TRUE(arc);
}

TEST_F(IndicatorLampTest, SquareWithBevel) {
    RecordingDevice dev(40, 40);
    {
        QPainter p(&dev);
        CIndicatorLamp::Draw(p, QRect(0, 0, 10, 8), CIndicatorLamp::kBlue, CIndicatorLamp::kSquare, false);
    }
    EXPECT_EQ(dev.FillsWith(QColor(0, 0, 150)).size(), 1u);
    // For a 10 by 8 rectangle the last column is 9 and the last row 7. The comparison includes
    // order and direction, so drawing the same edge from its other end would fail.
    EXPECT_EQ(dev.LinesWith(QColor(128, 128, 128)),
              (std::vector<QLineF>{QLineF(0, 7, 0, 0), QLineF(0, 0, 9, 0)}));
    EXPECT_EQ(dev.LinesWith(QColor(192, 192, 192)),
              (std::vector<QLineF>{QLineF(9, 0, 9, 7), QLineF(9, 7, 0, 7)}));
}

// Ticks alternate the shades, the first one dark; Stop keeps the period for
// Restart and ends the drawing, though the timer goes on.
TEST_F(IndicatorLampTest, BlinkStopAndRestart) {
    CIndicatorLamp lamp;
    lamp.resize(16, 16);
    lamp.Setup(CIndicatorLamp::kRed, CIndicatorLamp::kCircular, 200);
    EXPECT_TRUE(lamp.BlinkTimer().isActive());
    EXPECT_EQ(lamp.BlinkTimer().interval(), 200);
    lamp.OnTimer();
    EXPECT_FALSE(lamp.ShowsOn());
    lamp.OnTimer();
    EXPECT_TRUE(lamp.ShowsOn());
    lamp.show();
    const QImage lit = lamp.grab().toImage();
    // The centre of the 16 by 16 lamp lies in the fill, clear of the rim.
    EXPECT_EQ(lit.pixelColor(8, 8), QColor(250, 0, 0));

    lamp.Stop();
    EXPECT_FALSE(lamp.IsRunning());
    EXPECT_EQ(lamp.SavedPeriod(), 200);
    EXPECT_TRUE(lamp.BlinkTimer().isActive());
    lamp.OnTimer();
    EXPECT_TRUE(lamp.ShowsOn()) << "a stopped lamp does not blink";
    // A repaint of a stopped lamp draws nothing.
    const QImage stopped = lamp.grab().toImage();
    EXPECT_NE(stopped.pixelColor(8, 8), QColor(250, 0, 0));
    lamp.Stop();  // a second stop keeps the saved period
    EXPECT_EQ(lamp.SavedPeriod(), 200);

    lamp.Restart();
    EXPECT_TRUE(lamp.IsRunning());
    EXPECT_EQ(lamp.Period(), 200);
    lamp.Start(CIndicatorLamp::kYellow, CIndicatorLamp::kSquare, 0);
    EXPECT_FALSE(lamp.BlinkTimer().isActive()) << "no timer without a period";
    // The start with period 0 left the saved 200 ms in place, so blinking can resume from it.
    lamp.Restart();
    EXPECT_EQ(lamp.Period(), 200);
    // Two ticks, dark then lit, leave the lamp in its bright shade for the picture and the pixel
    // check.
    lamp.OnTimer();
    lamp.OnTimer();
    Shot(lamp, "IndicatorLamp_square.png");
    EXPECT_EQ(lamp.grab().toImage().pixelColor(8, 8), QColor(200, 200, 0));
}

}  // namespace
