/*
 * Tells whether a result cell is marked by looking up its column's channel in the channels listed
 * for its row, so SetRowCount must precede AddMark, which drops rows out of range.
 */
#include "CellMarks.h"

#include <algorithm>

CCellMarkTable g_cellMarkTable;

void CCellMarkTable::Clear() {
    m_bChanged = 1;
    m_arColumnChannel.clear();
    m_pRowMarks.clear();
    m_nRows = 0;
}

void CCellMarkTable::AddColumn(int channel) {
    m_bChanged = 1;
    m_arColumnChannel.push_back(channel);
}

void CCellMarkTable::SetRowCount(int n) {
    m_pRowMarks.clear();
    m_nRows = n < 1 ? 0 : n;
    m_pRowMarks.resize(static_cast<size_t>(m_nRows));
}

void CCellMarkTable::AddMark(int row, int channel) {
    if (row < 0 || row >= m_nRows) return;
    m_pRowMarks[static_cast<size_t>(row)].push_back(channel);
}

int CCellMarkTable::IsMarked(int row, int column) const {
    if (row < 0 || row >= m_nRows) return 0;
    if (column < 0 || column >= GetColumnCount()) return 0;
    const int channel = m_arColumnChannel[static_cast<size_t>(column)];
    // Such a column stays unmarked even if the row's list contains this value.
    if (channel == kNoGradingChannel) return 0;
    const std::vector<int>& marks = m_pRowMarks[static_cast<size_t>(row)];
    return std::find(marks.begin(), marks.end(), channel) != marks.end() ? 1 : 0;
}
