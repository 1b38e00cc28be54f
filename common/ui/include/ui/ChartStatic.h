#pragma once
// The chart control of the dialogs and panes. Every drawing renders the whole
// picture into an image the control owns and then asks for a repaint; the
// paint handler only copies the last complete image to the screen.
//
// Any thread may draw: the drawing runs on the calling thread into the
// control's back image under the control's drawing lock, the finished image
// becomes the front image under a second, short lock, and the repaint is
// queued to the user-interface thread. A worker therefore never touches the
// widget, and the user-interface thread never waits for a drawing in progress:
//
//   // worker thread, with its own copy of the data
//   chart->DrawRawData(counts.data(), int(counts.size()), 1, &view, 0);
//
// The control must outlive every worker that draws on it (stop the workers
// first). Records and view records passed to a drawing belong to the drawing
// thread for its duration.
//
// The renderers of the records (spectrum, diagrams, curves) are free functions
// that the named entry points below find by the record's type; each takes the
// painter and the rectangle as left, top, right, bottom (right and bottom
// exclusive, origin 0,0) and the screen form (print flag 0):
//   DrawSpectrum(data, painter, l, t, r, b, view, title, 0, flag, -1)
//   DrawIntensityChart(data, painter, l, t, r, b, view, title, 0, flag)
//   DrawSDCMChart(painter, data.m_bSpecValid, l, t, r, b, data.m_fx, data.m_fy, ellipse, step1, step2)
//   DrawColorParams(data, painter, l, t, r, b)
//   DrawWhiteZoneDiagram(zoneSet, painter, l, t, r, b, zone, 0)
//   DrawCurve(currVsL, painter, l, t, r, b, b_arg, a_arg, 0)   (and the same for CurrVsT)
//   DrawCurve(rou, painter, l, t, r, b, view, title, 0)
//   DrawColorPara(rou, painter, l, t, r, b)
#include <QColor>
#include <QImage>
#include <QRect>
#include <QWidget>

#include <atomic>
#include <functional>
#include <mutex>

class QPainter;

// The view of the raw-count plot, owned by the caller of DrawRawData, which
// reads and updates it.
struct RawChartView {
    int m_iCursor = 0;    // cursor as an index into the data; in and out
    float m_fCursor = 0;  // cursor with a fraction; places the cursor line when a level is drawn
    int m_bClick = 0;     // 1: the operator clicked; m_iClickX gives the new cursor; cleared by the drawing
    int m_iClickX = 0;    // x of the click in the control's coordinates
    int m_bZoom = 0;      // 1: draw only the index range below
    int m_iZoomFrom = 0, m_iZoomTo = 0;  // either order
};

// What the raw-count plot takes from the instrument side.
struct RawChartAxis {
    // Wavelength of a pixel, written under each pixel label; empty: pixel labels only.
    std::function<double(int)> pixelToWL;
    // Rounds the largest value up to the full scale of the plot (the engine's
    // axis-step rounding); empty: the largest value itself.
    std::function<float(float)> roundFullScale;
};

// The raw-count plot of the service pages on any painter, into `rc`. Texts
// in English when `english` is nonzero. With no data, a zoom or plot area that
// leaves no width, only the frame and the level line are drawn.
void DrawRawPlot(QPainter& p, const QRect& rc, const float* data, int count, int grid, RawChartView* view, float level,
                 const RawChartAxis& axis, int english);

namespace orva::chart_detail {
// Unqualified calls, so that the record's own renderer is found by its type.
template <class D, class V, class T>
void Spectrum(D& d, QPainter& p, const QRect& r, V* v, const T& t, int flag) {
    DrawSpectrum(d, p, r.left(), r.top(), r.left() + r.width(), r.top() + r.height(), v, t, 0, flag, -1);
}
template <class D, class V, class T>
void Intensity(D& d, QPainter& p, const QRect& r, V* v, const T& t, int flag) {
    DrawIntensityChart(d, p, r.left(), r.top(), r.left() + r.width(), r.top() + r.height(), v, t, 0, flag);
}
template <class D>
void Sdcm(D& d, QPainter& p, const QRect& r, int ellipse, int step1, int step2) {
    DrawSDCMChart(p, d.m_bSpecValid, r.left(), r.top(), r.left() + r.width(), r.top() + r.height(), d.m_fx, d.m_fy,
                  ellipse, step1, step2);
}
template <class D>
void ColorParams(D& d, QPainter& p, const QRect& r) {
    DrawColorParams(d, p, r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
}
template <class D>
void WhiteZone(D& set, QPainter& p, const QRect& r, int zone) {
    DrawWhiteZoneDiagram(set, p, r.left(), r.top(), r.left() + r.width(), r.top() + r.height(), zone, 0);
}
template <class D>
void Curve(D& d, QPainter& p, const QRect& r, int a, int b) {
    DrawCurve(d, p, r.left(), r.top(), r.left() + r.width(), r.top() + r.height(), b, a, 0);
}
template <class D, class V, class T>
void RouCurve(D& d, QPainter& p, const QRect& r, V* v, const T& t) {
    DrawCurve(d, p, r.left(), r.top(), r.left() + r.width(), r.top() + r.height(), v, t, 0);
}
template <class D>
void RouColorPara(D& d, QPainter& p, const QRect& r) {
    DrawColorPara(d, p, r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
}
}  // namespace orva::chart_detail

class CChartStatic : public QWidget {
    Q_OBJECT
public:
    static constexpr QRgb kBlue = 0xFF0080FF;      // RGB(0,128,255)
    static constexpr QRgb kZoneBlue = 0xFF009EFF;  // RGB(0,158,255)
    static constexpr QRgb kBlack = 0xFF000000;

    using Renderer = std::function<void(QPainter&, const QRect&)>;

    explicit CChartStatic(QWidget* parent = nullptr);

    // The frame of every drawing: the client rectangle as last seen by the
    // user-interface thread, the image (made at the first drawing, of that
    // drawing's size, and kept: later, larger drawings are clipped to it),
    // the background, the renderer, the repaint. Any thread.
    void Draw(const QColor& background, const Renderer& render);

    // The raw counts per pixel, on black; see DrawRawPlot. Texts follow the
    // interface language at the moment of drawing.
    void DrawRawData(const float* data, int count, int grid, RawChartView* view, float level);
    // Set before the first drawing (or between drawings).
    void SetRawAxis(RawChartAxis axis);

    template <class D, class V, class T>
    void DrawSpectrum(D& data, V* view, const T& title, int flag) {
        Draw(QColor(kBlue),
             [&](QPainter& p, const QRect& r) { orva::chart_detail::Spectrum(data, p, r, view, title, flag); });
    }
    template <class D, class V, class T>
    void DrawIntensityChart(D& data, V* view, const T& title, int flag) {
        Draw(QColor(kBlue),
             [&](QPainter& p, const QRect& r) { orva::chart_detail::Intensity(data, p, r, view, title, flag); });
    }
    template <class D>
    void DrawSDCMChart(D& data, int ellipse, int step1, int step2) {
        Draw(QColor(kBlue), [&](QPainter& p, const QRect& r) {
            SdcmTextMode(p);
            orva::chart_detail::Sdcm(data, p, r, ellipse, step1, step2);
        });
    }
    template <class D>
    void DrawColorParams(D& data) {
        Draw(QColor(kBlue), [&](QPainter& p, const QRect& r) { orva::chart_detail::ColorParams(data, p, r); });
    }
    template <class D>
    void DrawWhiteZoneDiagram(D& zoneSet, int zone) {
        Draw(QColor(kZoneBlue),
             [&](QPainter& p, const QRect& r) { orva::chart_detail::WhiteZone(zoneSet, p, r, zone); });
    }
    template <class D>
    void DrawCurrVsLCurve(D& data, int a, int b) {
        Draw(QColor(kBlack), [&](QPainter& p, const QRect& r) { orva::chart_detail::Curve(data, p, r, a, b); });
    }
    template <class D>
    void DrawCurrVsTCurve(D& data, int a, int b) {
        Draw(QColor(kBlack), [&](QPainter& p, const QRect& r) { orva::chart_detail::Curve(data, p, r, a, b); });
    }
    template <class D, class V, class T>
    void DrawRouCurve(D& data, V* view, const T& title) {
        Draw(QColor(kBlue),
             [&](QPainter& p, const QRect& r) { orva::chart_detail::RouCurve(data, p, r, view, title); });
    }
    template <class D>
    void DrawRouColorPara(D& data) {
        Draw(QColor(kBlue), [&](QPainter& p, const QRect& r) { orva::chart_detail::RouColorPara(data, p, r); });
    }
    // A colour swatch.
    void FillColor(const QColor& colour);

    // True once a drawing has completed.
    bool HasImage() const;
    // A copy of the last complete picture (null before the first drawing).
    QImage Image() const;
    // The client rectangle of the last drawing.
    QRect ClientRect() const;

signals:
    // The operator pressed a mouse button on the chart (control coordinates).
    void Clicked(QPoint pos);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent*) override;

private:
    static void SdcmTextMode(QPainter& p);
    void RequestRepaint();

    // Drawings one at a time: the back image, the client rectangle, the axis.
    mutable std::mutex m_drawLock;
    QImage m_back;
    QSize m_imageSize;  // fixed by the first drawing
    QRect m_rcClient;
    int m_nWidth = 0, m_nHeight = 0;
    RawChartAxis m_rawAxis;

    // The last complete picture and the area of it to copy; held only to swap
    // and to copy, never while drawing.
    mutable std::mutex m_imageLock;
    QImage m_front;
    QSize m_frontArea;

    // The widget's size as the user-interface thread last saw it.
    std::atomic<int> m_sizeW{0}, m_sizeH{0};
    std::atomic<bool> m_repaintQueued{false};
};
