#pragma once
// The curves the user sees: six channels over one elapsed-time axis, each
// channel on one of five value axes. Drawing works on any QPainter (the
// widget, an image, a printer); a channel with more points than the plot has
// pixel columns is drawn as each column's first, lowest, highest and last
// value, so a week of one-second points draws as fast as a minute's.
#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>
#include <array>
#include <vector>

class QFontMetrics;

namespace talvex {

class CPlotDisplay : public QWidget {
    Q_OBJECT
public:
    static constexpr int kChannels = 6;
    static constexpr int kYAxes = 5;

    struct Axis {
        double min = 0.0;
        double span = 1.0;
        bool visible = true;
        QString title;
        QColor color = Qt::black;
    };
    struct Channel {
        std::vector<float> y;  // one value a point
        bool visible = true;
        int axis = 0;
        QString title;
        QColor color = Qt::black;
    };

    explicit CPlotDisplay(QWidget* parent = nullptr);

    // Replaces every channel's data (channels without data get an empty
    // vector); point i lies i x interval seconds after the first. Then the time
    // axis and every value axis are fitted to their data.
    void SetData(int interval, std::array<std::vector<float>, kChannels> ys);

    Axis& YAxis(int i) { return m_yAxes[size_t(i)]; }
    const Axis& YAxis(int i) const { return m_yAxes[size_t(i)]; }
    Channel& ChannelAt(int i) { return m_channels[size_t(i)]; }
    const Channel& ChannelAt(int i) const { return m_channels[size_t(i)]; }
    double XMin() const { return m_xMin; }  // seconds
    double XSpan() const { return m_xSpan; }
    int Interval() const { return m_nInterval; }
    void SetXTitle(const QString& t) { m_xTitle = t; }

    QColor Background() const { return m_background; }
    void SetBackground(const QColor& c) {
        m_background = c;
        update();
    }

    // The whole plot into the rectangle of any painter.
    void Draw(QPainter& p, const QRect& r) const;
    QImage RenderImage(const QSize& size) const;
    // The frame of the curves within a drawing of the given rectangle.
    QRect PlotArea(const QRect& r) const;

    // Pixel polyline of a channel as drawn into `area` (tests look at it).
    std::vector<QPointF> ChannelPolyline(int channel, const QRect& area) const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void FitYAxis(int axis);
    // Draws a value axis with its line at x; returns the width of its band.
    int DrawYAxis(QPainter& p, const QRect& area, int axis, int x, bool left) const;
    // The width a value axis takes beside a plot `height` pixels tall: its
    // tick labels, then its title, kept apart from the next axis's line.
    int AxisBand(int axis, int height, const QFontMetrics& fm) const;
    void DrawXAxis(QPainter& p, const QRect& area) const;

    std::array<Channel, kChannels> m_channels;
    std::array<Axis, kYAxes> m_yAxes;
    int m_nInterval = 1;
    double m_xMin = 0.0, m_xSpan = 1.0;
    QString m_xTitle;
    QColor m_background = QColor(240, 240, 240);
};

}  // namespace talvex
