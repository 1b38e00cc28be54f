#include "CellMarks.h"

#include <gtest/gtest.h>

TEST(CellMarks, ColumnsShowTheirChannelsMarks) {
    CCellMarkTable t;
    EXPECT_EQ(t.m_bChanged, 1);
    for (int ch : {kNoGradingChannel, 5, 11, 5}) t.AddColumn(ch);
    t.m_bChanged = 0;
    EXPECT_EQ(t.GetColumnCount(), 4);
    t.SetRowCount(2);
    t.AddMark(1, 5);
    t.AddMark(1, kNoGradingChannel);  // a column without channel is never marked
    t.AddMark(2, 11);                 // rows outside the table are ignored
    t.AddMark(-1, 11);
    EXPECT_EQ(t.IsMarked(1, 0), 0);
    EXPECT_EQ(t.IsMarked(1, 1), 1);
    EXPECT_EQ(t.IsMarked(1, 3), 1);  // two columns of one channel are marked together
    EXPECT_EQ(t.IsMarked(1, 2), 0);
    EXPECT_EQ(t.IsMarked(0, 1), 0);
    EXPECT_EQ(t.IsMarked(2, 1), 0);
    EXPECT_EQ(t.IsMarked(1, 4), 0);
    EXPECT_EQ(t.IsMarked(1, -1), 0);

    // A new row count rebuilds every row.
    t.SetRowCount(3);
    EXPECT_EQ(t.IsMarked(1, 1), 0);
    t.SetRowCount(0);
    t.AddMark(0, 5);
    EXPECT_EQ(t.IsMarked(0, 1), 0);

    t.Clear();
    EXPECT_EQ(t.m_bChanged, 1);
    EXPECT_EQ(t.GetColumnCount(), 0);
    EXPECT_EQ(t.m_nRows, 0);
}
