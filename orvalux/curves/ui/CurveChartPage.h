#pragma once
// The curve page of a curve result sheet: the chart (1089) and, in a strip of
// 70 pixels on its right, the list of curve types (1038). Picking a type
// posts curveSelected(index) to the dialog; the dialog fills and draws both.
#include <QWidget>

class CChartStatic;
class QListWidget;

class CCurveChartPage : public QWidget {
    Q_OBJECT
public:
    explicit CCurveChartPage(QWidget* parent = nullptr);
    CChartStatic* Chart() const { return m_pChart; }
    QListWidget* List() const { return m_pList; }

signals:
    void curveSelected(int index);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    CChartStatic* m_pChart;
    QListWidget* m_pList;
};
