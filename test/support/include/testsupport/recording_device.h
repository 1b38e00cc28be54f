#pragma once
// A paint device that draws nothing and records what a drawing routine asks
// for: lines, polylines, polygons, rectangles, ellipses, paths, points, texts
// and images, each with the pen, brush and font in force and its coordinates
// already mapped through the painter's transform (device coordinates). Tests of
// any drawing check geometry on it instead of pixels.
//
//   testsupport::RecordingDevice dev(640, 480);
//   { QPainter p(&dev); DrawSomething(p, ...); }
//   const testsupport::PaintOp* t = dev.FindText("Pixel");
//   ASSERT_TRUE(t); EXPECT_EQ(t->pos.y(), ...);          // baseline of the text
//   auto grid = dev.LinesWith(Qt::white, Qt::DotLine);
#include <QBrush>
#include <QFont>
#include <QLineF>
#include <QPaintDevice>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace testsupport {

struct PaintOp {
    enum Kind { Line, Polyline, Polygon, Rect, Ellipse, Path, Points, Text, Image };
    Kind kind = Line;
    // Line: the two ends; Polyline, Polygon, Points: every point; Rect and
    // Ellipse: the four corners of the (transformed) rectangle.
    QPolygonF points;
    QRectF rect;        // Rect, Ellipse, Image (target), Path (bounds); device coordinates
    QPainterPath path;  // Path, device coordinates
    QString text;       // Text
    QPointF pos;        // Text: left end of the baseline
    QPen pen;
    QBrush brush;
    QFont font;
    // Text: the box the text occupies (from the font's metrics), top-left
    // at (pos.x, pos.y - ascent).
    QRectF TextBox() const;
    QLineF AsLine() const { return points.size() >= 2 ? QLineF(points[0], points[1]) : QLineF(); }
};

class RecordingDevice : public QPaintDevice {
public:
    explicit RecordingDevice(int width, int height, int dpi = 96);
    ~RecordingDevice() override;
    RecordingDevice(const RecordingDevice&) = delete;
    RecordingDevice& operator=(const RecordingDevice&) = delete;

    QPaintEngine* paintEngine() const override;

    const std::vector<PaintOp>& Ops() const { return m_ops; }
    void Clear() { m_ops.clear(); }

    std::vector<PaintOp> OfKind(PaintOp::Kind kind) const;
    std::vector<PaintOp> Texts() const { return OfKind(PaintOp::Text); }
    QStringList TextList() const;
    // The first text equal to `text`, or null.
    const PaintOp* FindText(const QString& text) const;
    // Lines drawn with a pen of this colour (and style, unless NoPen is given
    // as "any"), in drawing order. Two-point polylines count as lines.
    std::vector<QLineF> LinesWith(const QColor& colour, Qt::PenStyle style = Qt::NoPen) const;
    // Polylines drawn with a pen of this colour.
    std::vector<QPolygonF> PolylinesWith(const QColor& colour) const;
    // Filled rectangles (brush not NoBrush) of this brush colour.
    std::vector<QRectF> FillsWith(const QColor& colour) const;

protected:
    int metric(PaintDeviceMetric m) const override;

private:
    friend class RecordingEngine;
    int m_width, m_height, m_dpi;
    std::vector<PaintOp> m_ops;
    std::unique_ptr<QPaintEngine> m_engine;
};

}  // namespace testsupport
