#pragma once
// The data page of a curve result sheet: the table of points (1038), full-row
// selection, movable columns and grid lines, filling the page.
#include <QWidget>

#include <string>
#include <vector>

class QTableWidget;

class CCurveDataPage : public QWidget {
    Q_OBJECT
public:
    explicit CCurveDataPage(QWidget* parent = nullptr);
    QTableWidget* Table() const { return m_pTable; }
    // New columns (80 pixels each) and no row.
    void SetColumns(const std::vector<std::string>& titles);
    // Appends a row, selects it and scrolls it into view.
    void AddRow(const std::vector<std::string>& texts);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    QTableWidget* m_pTable;
};
