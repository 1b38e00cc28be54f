#include "ui/ChartStatic.h"

#include <QMouseEvent>
#include <QPainter>
#include <QThread>

#include "ui/UiLanguage.h"
#include "ui/UiThread.h"

CChartStatic::CChartStatic(QWidget* parent) : QWidget(parent) {
    m_sizeW = width();
    m_sizeH = height();
    // Workers ask this thread to repaint; its mailbox is made here, on the
    // thread that owns the widget, not by the first worker that draws.
    orva::PrepareUiThread();
}

void CChartStatic::Draw(const QColor& background, const Renderer& render) {
    std::unique_lock<std::mutex> drawing(m_drawLock);
    const bool onUiThread = QThread::currentThread() == thread();
    if (onUiThread) {
        m_sizeW = width();
        m_sizeH = height();
    }
    m_nWidth = m_sizeW;
    m_nHeight = m_sizeH;
    m_rcClient = QRect(0, 0, m_nWidth, m_nHeight);
    // A control not laid out yet has nothing to draw into; the first drawing
    // with an area makes the image.
    if (m_nWidth <= 0 || m_nHeight <= 0) return;
    if (m_imageSize.isEmpty()) m_imageSize = QSize(m_nWidth, m_nHeight);
    // Two images of the first size exist after the second drawing; none is
    // made again (a copy taken by Image() is left to its holder).
    if (m_back.isNull()) m_back = QImage(m_imageSize, QImage::Format_RGB32);
    {
        QPainter p(&m_back);
        p.fillRect(m_rcClient, background);
        if (render) render(p, m_rcClient);
    }
    {
        std::lock_guard<std::mutex> image(m_imageLock);
        m_front.swap(m_back);
        m_frontArea = QSize(m_nWidth, m_nHeight);
    }
    drawing.unlock();
    if (onUiThread)
        update();
    else
        RequestRepaint();
}

void CChartStatic::RequestRepaint() {
    // One queued repaint at a time is enough: it copies whatever is the last
    // picture when it runs.
    if (m_repaintQueued.exchange(true)) return;
    orva::RunOnUiThread(this, [this] {
        m_repaintQueued = false;
        update();
    });
}

void CChartStatic::DrawRawData(const float* data, int count, int grid, RawChartView* view, float level) {
    const int english = orva::UiEnglish();
    Draw(QColor(kBlack), [&](QPainter& p, const QRect& r) {
        // Under the drawing lock, which also guards the axis.
        DrawRawPlot(p, r, data, count, grid, view, level, m_rawAxis, english);
    });
}

void CChartStatic::SetRawAxis(RawChartAxis axis) {
    std::lock_guard<std::mutex> drawing(m_drawLock);
    m_rawAxis = std::move(axis);
}

void CChartStatic::FillColor(const QColor& colour) {
    Draw(colour, [](QPainter& p, const QRect&) { p.setBackgroundMode(Qt::TransparentMode); });
}

void CChartStatic::SdcmTextMode(QPainter& p) {
    p.setBackgroundMode(Qt::TransparentMode);
    p.setPen(Qt::black);
}

bool CChartStatic::HasImage() const {
    std::lock_guard<std::mutex> image(m_imageLock);
    return !m_front.isNull();
}

QImage CChartStatic::Image() const {
    std::lock_guard<std::mutex> image(m_imageLock);
    return m_front.isNull() ? QImage() : m_front.copy(QRect(QPoint(0, 0), m_frontArea).intersected(m_front.rect()));
}

QRect CChartStatic::ClientRect() const {
    std::lock_guard<std::mutex> drawing(m_drawLock);
    return m_rcClient;
}

void CChartStatic::paintEvent(QPaintEvent*) {
    QPainter p(this);
    std::lock_guard<std::mutex> image(m_imageLock);
    // Before the first drawing the control paints nothing.
    if (m_front.isNull()) return;
    p.drawImage(QPoint(0, 0), m_front, QRect(QPoint(0, 0), m_frontArea));
}

void CChartStatic::resizeEvent(QResizeEvent* e) {
    m_sizeW = width();
    m_sizeH = height();
    QWidget::resizeEvent(e);
}

void CChartStatic::mousePressEvent(QMouseEvent* e) {
    emit Clicked(e->position().toPoint());
    QWidget::mousePressEvent(e);
}
