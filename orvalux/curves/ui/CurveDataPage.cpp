/*
 * Shows read-only text rows in a table that fills the page; SetColumns empties it and sets the
 * titles, and AddRow then appends to those columns.
 */
#include "CurveDataPage.h"

#include <QHeaderView>
#include <QTableWidget>

CCurveDataPage::CCurveDataPage(QWidget* parent) : QWidget(parent), m_pTable(new QTableWidget(this)) {
    setWindowTitle(QString::fromUtf8(" 数据列表 "));
    m_pTable->setObjectName("1038");
    m_pTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pTable->horizontalHeader()->setSectionsMovable(true);
    m_pTable->setShowGrid(true);
    m_pTable->verticalHeader()->hide();
}

void CCurveDataPage::SetColumns(const std::vector<std::string>& titles) {
    // Rows go first, so none is left under the new titles.
    m_pTable->setRowCount(0);
    m_pTable->setColumnCount(int(titles.size()));
    QStringList labels;
    for (const auto& t : titles) labels << QString::fromStdString(t);
    m_pTable->setHorizontalHeaderLabels(labels);
    for (int c = 0; c < int(titles.size()); ++c) m_pTable->setColumnWidth(c, 80);
}

void CCurveDataPage::AddRow(const std::vector<std::string>& texts) {
    const int row = m_pTable->rowCount();
    m_pTable->insertRow(row);
    // Surplus texts are dropped and missing ones leave their cells empty: five texts in three
    // columns fill three cells.
    for (int c = 0; c < int(texts.size()) && c < m_pTable->columnCount(); ++c)
        m_pTable->setItem(row, c, new QTableWidgetItem(QString::fromStdString(texts[size_t(c)])));
    // Selecting and scrolling keep the newest row in view as the table grows.
    m_pTable->selectRow(row);
    m_pTable->scrollToItem(m_pTable->item(row, 0));
}

void CCurveDataPage::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    m_pTable->setGeometry(rect());
}
