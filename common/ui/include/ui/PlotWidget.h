#pragma once
// A small x-y plot: one channel of points joined by lines, two axes with ticks.
// Clear, add points, autoscale, or set an axis range by hand.
#include <QPointF>
#include <QString>
#include <QVector>
#include <QWidget>

namespace orva {

class PlotWidget : public QWidget {
    Q_OBJECT
public:
    explicit PlotWidget(QWidget* parent = nullptr);

    void Clear();
    void AddPoint(double x, double y);
    void SetPoints(const QVector<QPointF>& points);
    // Both axes take their range from the points, with 5 % of the span as a
    // margin on either side, so no point sits on the frame.
    void AutoScale();
    void AutoScaleX();
    void AutoScaleY();
    void SetXRange(double min, double max);
    void SetYRange(double min, double max);
    void SetAxisTitles(const QString& x, const QString& y);
    void SetJoinPoints(bool join) { m_bJoin = join; update(); }

    const QVector<QPointF>& Points() const { return m_points; }
    double XMin() const { return m_xMin; }
    double XMax() const { return m_xMax; }
    double YMin() const { return m_yMin; }
    double YMax() const { return m_yMax; }

    QSize sizeHint() const override { return {360, 240}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QVector<QPointF> m_points;
    double m_xMin = 0, m_xMax = 1, m_yMin = 0, m_yMax = 1;
    QString m_xTitle, m_yTitle;
    bool m_bJoin = true;
};

}  // namespace orva
