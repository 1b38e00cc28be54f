#include "testsupport/recording_device.h"

#include <QFontMetricsF>
#include <QPaintEngine>
#include <QPixmap>
#include <QTransform>

#include <cmath>

namespace testsupport {

QRectF PaintOp::TextBox() const {
    const QFontMetricsF fm(font);
    return QRectF(pos.x(), pos.y() - fm.ascent(), fm.horizontalAdvance(text), fm.height());
}

// Claims every feature, so QPainter hands each primitive over as it was asked
// for (no emulation, no conversion of rectangles or texts into paths).
class RecordingEngine : public QPaintEngine {
public:
    explicit RecordingEngine(RecordingDevice* dev) : QPaintEngine(QPaintEngine::AllFeatures), m_dev(dev) {}

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }

    void updateState(const QPaintEngineState& s) override {
        const QPaintEngine::DirtyFlags f = s.state();
        if (f & DirtyPen) m_pen = s.pen();
        if (f & DirtyBrush) m_brush = s.brush();
        if (f & DirtyFont) m_font = s.font();
        if (f & DirtyTransform) m_xf = s.transform();
    }

    void drawLines(const QLineF* lines, int n) override {
        for (int i = 0; i < n; i++) {
            PaintOp op = Op(PaintOp::Line);
            op.points << m_xf.map(lines[i].p1()) << m_xf.map(lines[i].p2());
            Add(std::move(op));
        }
    }
    void drawLines(const QLine* lines, int n) override {
        for (int i = 0; i < n; i++) {
            const QLineF l(lines[i]);
            drawLines(&l, 1);
        }
    }
    void drawRects(const QRectF* rects, int n) override {
        for (int i = 0; i < n; i++) AddBox(PaintOp::Rect, rects[i]);
    }
    void drawRects(const QRect* rects, int n) override {
        for (int i = 0; i < n; i++) AddBox(PaintOp::Rect, QRectF(rects[i]));
    }
    void drawEllipse(const QRectF& r) override { AddBox(PaintOp::Ellipse, r); }
    void drawEllipse(const QRect& r) override { AddBox(PaintOp::Ellipse, QRectF(r)); }
    void drawPath(const QPainterPath& path) override {
        PaintOp op = Op(PaintOp::Path);
        op.path = m_xf.map(path);
        op.rect = op.path.boundingRect();
        Add(std::move(op));
    }
    void drawPoints(const QPointF* pts, int n) override {
        PaintOp op = Op(PaintOp::Points);
        for (int i = 0; i < n; i++) op.points << m_xf.map(pts[i]);
        Add(std::move(op));
    }
    void drawPoints(const QPoint* pts, int n) override {
        PaintOp op = Op(PaintOp::Points);
        for (int i = 0; i < n; i++) op.points << m_xf.map(QPointF(pts[i]));
        Add(std::move(op));
    }
    void drawPolygon(const QPointF* pts, int n, PolygonDrawMode mode) override {
        PaintOp op = Op(mode == PolylineMode ? PaintOp::Polyline : PaintOp::Polygon);
        for (int i = 0; i < n; i++) op.points << m_xf.map(pts[i]);
        Add(std::move(op));
    }
    void drawPolygon(const QPoint* pts, int n, PolygonDrawMode mode) override {
        QPolygonF f;
        for (int i = 0; i < n; i++) f << QPointF(pts[i]);
        drawPolygon(f.constData(), n, mode);
    }
    void drawTextItem(const QPointF& p, const QTextItem& item) override {
        PaintOp op = Op(PaintOp::Text);
        op.text = item.text();
        op.pos = m_xf.map(p);
        op.font = m_font;
        // One call of drawText may reach the engine in several runs (one per
        // font of a fallback chain, Chinese beside Latin): joined again here.
        if (!m_dev->m_ops.empty()) {
            PaintOp& last = m_dev->m_ops.back();
            if (last.kind == PaintOp::Text && last.font == op.font && last.pen == op.pen &&
                std::abs(last.pos.y() - op.pos.y()) < 0.01 && std::abs(last.TextBox().right() - op.pos.x()) < 0.5) {
                last.text += op.text;
                return;
            }
        }
        Add(std::move(op));
    }
    void drawPixmap(const QRectF& r, const QPixmap&, const QRectF&) override { AddBox(PaintOp::Image, r); }
    void drawImage(const QRectF& r, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {
        AddBox(PaintOp::Image, r);
    }
    void drawTiledPixmap(const QRectF& r, const QPixmap&, const QPointF&) override { AddBox(PaintOp::Image, r); }

private:
    PaintOp Op(PaintOp::Kind kind) const {
        PaintOp op;
        op.kind = kind;
        op.pen = m_pen;
        op.brush = m_brush;
        op.font = m_font;
        return op;
    }
    void AddBox(PaintOp::Kind kind, const QRectF& r) {
        PaintOp op = Op(kind);
        op.points = m_xf.map(QPolygonF(r));
        op.rect = op.points.boundingRect();
        Add(std::move(op));
    }
    void Add(PaintOp op) { m_dev->m_ops.push_back(std::move(op)); }

    RecordingDevice* m_dev;
    QPen m_pen;
    QBrush m_brush;
    QFont m_font;
    QTransform m_xf;
};

RecordingDevice::RecordingDevice(int width, int height, int dpi)
    : m_width(width), m_height(height), m_dpi(dpi), m_engine(std::make_unique<RecordingEngine>(this)) {}

RecordingDevice::~RecordingDevice() = default;

QPaintEngine* RecordingDevice::paintEngine() const { return m_engine.get(); }

int RecordingDevice::metric(PaintDeviceMetric m) const {
    switch (m) {
        case PdmWidth: return m_width;
        case PdmHeight: return m_height;
        case PdmWidthMM: return int(std::lround(m_width * 25.4 / m_dpi));
        case PdmHeightMM: return int(std::lround(m_height * 25.4 / m_dpi));
        case PdmNumColors: return 0;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return m_dpi;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 0;
    }
}

std::vector<PaintOp> RecordingDevice::OfKind(PaintOp::Kind kind) const {
    std::vector<PaintOp> out;
    for (const PaintOp& op : m_ops)
        if (op.kind == kind) out.push_back(op);
    return out;
}

QStringList RecordingDevice::TextList() const {
    QStringList out;
    for (const PaintOp& op : m_ops)
        if (op.kind == PaintOp::Text) out << op.text;
    return out;
}

const PaintOp* RecordingDevice::FindText(const QString& text) const {
    for (const PaintOp& op : m_ops)
        if (op.kind == PaintOp::Text && op.text == text) return &op;
    return nullptr;
}

std::vector<QLineF> RecordingDevice::LinesWith(const QColor& colour, Qt::PenStyle style) const {
    std::vector<QLineF> out;
    for (const PaintOp& op : m_ops) {
        const bool isLine = op.kind == PaintOp::Line || (op.kind == PaintOp::Polyline && op.points.size() == 2);
        if (!isLine || op.pen.color() != colour) continue;
        if (style != Qt::NoPen && op.pen.style() != style) continue;
        out.push_back(op.AsLine());
    }
    return out;
}

std::vector<QPolygonF> RecordingDevice::PolylinesWith(const QColor& colour) const {
    std::vector<QPolygonF> out;
    for (const PaintOp& op : m_ops)
        if (op.kind == PaintOp::Polyline && op.pen.color() == colour) out.push_back(op.points);
    return out;
}

std::vector<QRectF> RecordingDevice::FillsWith(const QColor& colour) const {
    std::vector<QRectF> out;
    for (const PaintOp& op : m_ops)
        if (op.kind == PaintOp::Rect && op.brush.style() != Qt::NoBrush && op.brush.color() == colour)
            out.push_back(op.rect);
    return out;
}

}  // namespace testsupport
