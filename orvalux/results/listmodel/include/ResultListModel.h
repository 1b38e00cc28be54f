#pragma once
// The result list (CResultList) as a Qt table model: column titles and widths
// as header data, cell texts, the row check boxes in the first column, and the
// grading colours on the failing cells.
#include "ResultList.h"

#include <QAbstractTableModel>

#include <cstdint>

class CResultListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit CResultListModel(QObject* parent = nullptr);

    CResultList& List() { return m_list; }
    const CResultList& List() const { return m_list; }

    // Rebuilds columns and rows from the run (the view's answer to a type change).
    void SetupListColumns(const CSpecDataList* list);
    // Appends the row of the newest result i.
    void InsertListRow(int i);
    // Recomputes one row's cells (after its test information changed).
    void RefreshRow(int row);
    // Sets or clears every row's check box at once.
    void SetAllChecked(bool on);
    // Colours of failing cells: 32-bit values with red in the low byte.
    void SetFailColours(uint32_t text, uint32_t background);

    int ColumnWidth(int col) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    CResultList m_list;
    uint32_t m_crFailText = 0x0000FF;  // red text
    uint32_t m_crFailBk = 0xFFFFFF;    // on white
};
