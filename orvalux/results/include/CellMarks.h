#pragma once
// Which list cells show a grading channel that put their result out of its
// class: the grading channel of every list column and the failing channels of
// every row.
#include <vector>

inline constexpr int kNoGradingChannel = -999;

class CCellMarkTable {
public:
    CCellMarkTable() = default;
    virtual ~CCellMarkTable() = default;

    void Clear();
    void AddColumn(int channel);  // kNoGradingChannel for a column without one
    int GetColumnCount() const { return static_cast<int>(m_arColumnChannel.size()); }
    void SetRowCount(int n);
    void AddMark(int row, int channel);
    int IsMarked(int row, int column) const;

    int m_bChanged = 1;
    std::vector<int> m_arColumnChannel;
    int m_nRows = 0;
    std::vector<std::vector<int>> m_pRowMarks;
};

extern CCellMarkTable g_cellMarkTable;
