/*
 * A QPainter opened on the device sends its primitives to the engine held inside it, which appends
 * each text, open polyline and line to its own list with the pen colour in force. Filled or closed
 * polygons, rectangles and pixmaps leave no entry. Nothing empties the lists, so several painters
 * on one device add up.
 */
#pragma once
// A paint device that records what a drawing routine draws: texts with their
// baseline positions and pen colours, polylines and lines with their pens.
// Tests of drawings check coordinates on it instead of pixels. Header only;
// needs Qt Gui.
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPen>
#include <QTextItem>
#include <vector>

namespace testsupport {

class RecordingEngine : public QPaintEngine {
public:
    struct Text {
        QPointF pos;  // baseline start
        QString text;
        QColor color;
    };
    struct Polyline {
        std::vector<QPointF> points;
        QColor color;
    };
    struct Line {
        QLineF line;
        QColor color;
    };
    std::vector<Text> texts;
    std::vector<Polyline> polylines;
    std::vector<Line> lines;

    // Claiming every feature keeps QPainter from emulating transforms, so the recorded coordinates
    // are the painter's logical ones, before any translate or scale.
    RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }
    void updateState(const QPaintEngineState& s) override {
        // Qt reports only what changed, so the pen is kept for the draws that follow.
        if (s.state() & QPaintEngine::DirtyPen) m_pen = s.pen();
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawTextItem(const QPointF& p, const QTextItem& ti) override { texts.push_back({p, ti.text(), m_pen.color()}); }
    void drawPolygon(const QPointF* pts, int n, PolygonDrawMode mode) override {
        // The points are copied because Qt's array need not outlive the call.
        if (mode == PolylineMode) polylines.push_back({std::vector<QPointF>(pts, pts + n), m_pen.color()});
    }
    void drawLines(const QLineF* l, int n) override {
        for (int i = 0; i < n; ++i) lines.push_back({l[i], m_pen.color()});
    }
    void drawRects(const QRectF*, int) override {}

    // The first text equal to `t`, or null.
    const Text* FindText(const QString& t) const {
        // The pointer goes into the vector, so drawing another text may invalidate it.
        for (const Text& x : texts)
            if (x.text == t) return &x;
        return nullptr;
    }

private:
    QPen m_pen;
};

class RecordingDevice : public QPaintDevice {
public:
    RecordingDevice(int width, int height) : m_w(width), m_h(height) {}
    QPaintEngine* paintEngine() const override { return &m_engine; }
    RecordingEngine& Engine() { return m_engine; }

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
            case PdmWidth: return m_w;
            case PdmHeight: return m_h;
            case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
            case PdmDepth: return 32;
            case PdmDevicePixelRatio: return 1;
            // Qt expects the ratio in fixed point here, so this stands for 1.0.
            case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
            // 25.4 mm per inch at 96 dpi in whole numbers: 640 pixels give 169 mm.
            case PdmWidthMM: return m_w * 254 / 960;
            case PdmHeightMM: return m_h * 254 / 960;
            default: return 1;
        }
    }

private:
    int m_w, m_h;
    // Mutable because paintEngine() is const but must return a writable engine.
    mutable RecordingEngine m_engine;
};

}  // namespace testsupport
