/*
 * Places a chart beside a narrow list at each resize and passes the chosen row on as a signal.
 */
#include "CurveChartPage.h"

#include <QListWidget>
#include <QResizeEvent>

#include "ui/ChartStatic.h"

CCurveChartPage::CCurveChartPage(QWidget* parent)
    : QWidget(parent), m_pChart(new CChartStatic(this)), m_pList(new QListWidget(this)) {
    setWindowTitle(QString::fromUtf8(" 变化曲线 "));
    m_pChart->setObjectName("1089");
    m_pList->setObjectName("1038");
    // Queued: the dialog hears of the choice once the click is handled.
    connect(m_pList, &QListWidget::currentRowChanged, this, [this](int row) {
        // Row -1 means that no row is current, as after clearing the list, and is not passed on.
        if (row >= 0) QMetaObject::invokeMethod(this, [this, row] { emit curveSelected(row); }, Qt::QueuedConnection);
    });
}

void CCurveChartPage::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    const int w = width(), h = height();
    // At a width of 50 the chart gets 0 and the list all 50.
    m_pChart->setGeometry(0, 0, std::max(0, w - 70), h);
    m_pList->setGeometry(std::max(0, w - 70), 0, std::min(70, w), h);
}
