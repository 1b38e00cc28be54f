/*
 * Presents the result list held in m_list to Qt views as a table. The list keeps the rows,
 * columns, check states and marks; the methods here check bounds, forward the call and emit the
 * signal that tells attached views what changed. SetupListColumns hands over the run, and
 * InsertListRow ignores calls until there is one. Through setData a view can change the check
 * boxes and nothing else.
 */
#include "ResultListModel.h"

#include <QBrush>
#include <QColor>
#include <QSize>

namespace {

// Red sits in the low byte, the reverse of Qt's own QRgb order, so the bytes are taken apart here:
// 0x0000FF gives QColor(255, 0, 0), red and not blue.
QColor FromOrvaColour(uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

}  // namespace

CResultListModel::CResultListModel(QObject* parent) : QAbstractTableModel(parent) {}

void CResultListModel::SetupListColumns(const CSpecDataList* list) {
    // Rows and columns may both change, so the views get a full reset. The run is set first
    // because the columns are rebuilt from it.
    beginResetModel();
    m_list.SetList(list);
    m_list.SetupListColumns();
    endResetModel();
}

void CResultListModel::InsertListRow(int i) {
    const int row = m_list.GetRowCount();
    const CSpecDataList* list = m_list.GetList();
    // Rows match results one to one: with 3 rows only i = 3 passes, and the run must hold at least
    // 4 results. The test stands before beginInsertRows because an announced insertion has to take
    // place.
    if (!list || i != row || i >= list->GetCount()) return;
    beginInsertRows(QModelIndex(), row, row);
    m_list.InsertListRow(i);
    endInsertRows();
}

void CResultListModel::RefreshRow(int row) {
    if (row < 0 || row >= m_list.GetRowCount()) return;
    m_list.RefreshRow(row);
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void CResultListModel::SetAllChecked(bool on) {
    const int rows = m_list.GetRowCount();
    for (int r = 0; r < rows; ++r) m_list.SetChecked(r, on);
    // Just the first column carries boxes, and the role list spares the views from fetching texts
    // and colours again. An empty table has no valid index to report.
    if (rows > 0) emit dataChanged(index(0, 0), index(rows - 1, 0), {Qt::CheckStateRole});
}

void CResultListModel::SetFailColours(uint32_t text, uint32_t background) {
    m_crFailText = text;
    m_crFailBk = background;
    // Cells store no colour; data() reads these members at each request, so the signal alone
    // repaints the table.
    if (rowCount() > 0 && columnCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

int CResultListModel::ColumnWidth(int col) const {
    return col >= 0 && col < m_list.GetColumnCount() ? m_list.GetColumn(col).width : 0;
}

int CResultListModel::rowCount(const QModelIndex& parent) const {
    // Table cells have no children, so a valid parent must yield 0.
    return parent.isValid() ? 0 : m_list.GetRowCount();
}

int CResultListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_list.GetColumnCount();
}

QVariant CResultListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const int row = index.row(), col = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromStdString(m_list.GetCellText(row, col));
    case Qt::CheckStateRole:
        if (col == 0 && m_list.GetCheckBoxMode()) return m_list.IsChecked(row) ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::ForegroundRole:
    case Qt::BackgroundRole: {
        // The marks are refreshed before painting, as the view's custom draw did.
        const_cast<CResultList&>(m_list).UpdateCellMarks();
        const bool marked = m_list.IsCellMarked(row, col);
        if (role == Qt::ForegroundRole) return QBrush(marked ? FromOrvaColour(m_crFailText) : QColor(Qt::black));
        return QBrush(marked ? FromOrvaColour(m_crFailBk) : QColor(Qt::white));
    }
    default:
        return {};
    }
}

bool CResultListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::CheckStateRole || index.column() != 0 || !m_list.GetCheckBoxMode())
        return false;
    // Qt::Checked is 2; a partial state (1) therefore clears the box.
    m_list.SetChecked(index.row(), value.toInt() == Qt::Checked);
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

QVariant CResultListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= m_list.GetColumnCount()) return {};
    if (role == Qt::DisplayRole) return QString::fromStdString(m_list.GetColumn(section).title);
    if (role == Qt::SizeHintRole) return QSize(m_list.GetColumn(section).width, 0);
    return {};
}

Qt::ItemFlags CResultListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == 0 && m_list.GetCheckBoxMode()) f |= Qt::ItemIsUserCheckable;
    return f;
}
