/*
 * Follows two results from a hand-built class to the texts, check marks and colours that a Qt view
 * would ask the model for. Records enter the list through Add, SetupListColumns gives the list to
 * the model, and a record added afterwards is announced with InsertListRow.
 */
#include "ResultListModel.h"
#include "exports_fixture.h"

#include "NewLEDClass.h"

#include <QBrush>
#include <QSize>

namespace {

using ResultListModelTest = ExportsTest;

TEST_F(ResultListModelTest, ShowsTitlesCellsChecksAndFailingCells) {
    g_iLevelMode = 1;
    CSpecDataList list;
    list.m_NewLEDClass.m_arChannel = {15};
    CNewLED cls;
    cls.m_strName = "W";
    // The limits run parallel to m_arChannel, so one channel needs one lower and one upper value.
    // 6500 lies within 5000..7000 and gives "W"; the later 3000 does not.
    cls.m_arLower = {5000};
    cls.m_arUpper = {7000};
    list.m_NewLEDClass.m_arClass.push_back(cls);
    list.Add(MakeResult(0.31f, 0.32f, 6500, 100));

    CResultListModel model;
    model.SetFailColours(OrvaRGB(255, 0, 0), OrvaRGB(255, 255, 0));
    model.SetupListColumns(&list);
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "SN.");
    EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::SizeHintRole).toSize().width(), 120);
    EXPECT_EQ(model.ColumnWidth(9), 85);
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), " 0001");
    EXPECT_EQ(model.data(model.index(0, 2)).toString(), "W");
    EXPECT_EQ(model.data(model.index(0, 0), Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_TRUE(model.setData(model.index(0, 0), Qt::Unchecked, Qt::CheckStateRole));
    // The cleared check mark must reach the list behind the model, not just the cell.
    EXPECT_FALSE(model.List().IsChecked(0));

    // A new result out of the class: its Tc cell in the failing colours.
    list.Add(MakeResult(0.31f, 0.32f, 3000, 100));
    model.InsertListRow(1);
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.data(model.index(1, 2)).toString(), "OUT[Fail]");
    const int tc = 8;
    ASSERT_EQ(model.headerData(tc, Qt::Horizontal).toString(), "Tc(K)");
    EXPECT_EQ(model.data(model.index(1, tc), Qt::BackgroundRole).value<QBrush>().color(), QColor(255, 255, 0));
    EXPECT_EQ(model.data(model.index(1, tc), Qt::ForegroundRole).value<QBrush>().color(), QColor(255, 0, 0));
    // Only the failing cell is coloured: its left neighbour and the passing row's Tc cell stay
    // white.
    EXPECT_EQ(model.data(model.index(1, 7), Qt::BackgroundRole).value<QBrush>().color(), QColor(Qt::white));
    EXPECT_EQ(model.data(model.index(0, tc), Qt::BackgroundRole).value<QBrush>().color(), QColor(Qt::white));
}

}  // namespace
