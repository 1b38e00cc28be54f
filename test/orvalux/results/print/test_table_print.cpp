// The printed result table: rows of a page, the run's columns, empty cells.
#include <gtest/gtest.h>

#include <QPainter>

#include "AppGlobals.h"
#include "TablePrint.h"
#include "print_sample.h"
#include "testsupport/recording_device.h"

using testsupport::RecordingDevice;

namespace {

// Prints pages of m_list onto recording devices. Each test fills the list and sets its switches
// before calling Page, as the table is drawn from the list's state at that moment.
class TableTest : public ::testing::Test {
protected:
    void SetUp() override {
        printtest::EnsureApp();
        g_bEnglish = 1;
        m_list.m_Option.m_bShowNumber = 1;
        m_list.m_Option.m_bShowU = m_list.m_Option.m_bShowI = m_list.m_Option.m_bShowP = 1;
        m_list.m_Option.m_bShowPh = m_list.m_Option.m_bShowLevel = 1;
    }
    std::unique_ptr<RecordingDevice> Page(int page, int pages, int rows, int w = 3508, int h = 2480) {
        auto dev = std::make_unique<RecordingDevice>(w, h, 300);
        QPainter p(dev.get());
        // The margins come from integer division: 3508 / 22 = 159 and 2480 / 12 = 206, so the
        // table spans x 159..3339 and y 206..2266.
        PrintTable(m_list, p, w / 22, h / 12, 21 * (w / 22), 11 * (h / 12), page, pages, "run.orva", rows);
        // The painter is destroyed after dev has been moved out; the heap-allocated device is
        // still alive then.
        return dev;
    }
    CSpecDataList m_list;
};

TEST_F(TableTest, SecondPageOfFortyOneHasOneRow) {
    printtest::FillRun(m_list, 41, true);
    const auto first = Page(1, 2, 40);
    EXPECT_TRUE(first->FindText("0001"));
    EXPECT_TRUE(first->FindText("0040"));
    EXPECT_FALSE(first->FindText("0041"));
    // Page 2 skips (2 - 1) * 40 = 40 results, which leaves only the last of the 41.
    const auto second = Page(2, 2, 40);
    EXPECT_TRUE(second->FindText("0041"));
    EXPECT_FALSE(second->FindText("0040"));
    EXPECT_TRUE(second->FindText("2 Of 2"));
    EXPECT_TRUE(second->FindText("run.orva"));
    // Frame and header stay: 40 row rules on an almost empty page.
    EXPECT_GE(second->LinesWith(Qt::black).size(), 40u);
}

TEST_F(TableTest, ColumnsFollowTheFirstResultAndTheSwitches) {
    printtest::FillRun(m_list, 3, true);
    m_list.m_iListType = 1;  // intensity: the condition column
    m_list.m_Option.m_bShowWhite = 0;
    auto dev = Page(1, 1, 40);
    EXPECT_TRUE(dev->FindText("CIE"));
    EXPECT_TRUE(dev->FindText("A/B"));
    EXPECT_TRUE(dev->FindText("CIE B"));
    EXPECT_TRUE(dev->FindText("LEVEL"));
    EXPECT_FALSE(dev->FindText("WHITE"));
    // A phosphor first result: no radiometric, condition or efficacy columns,
    // for any result.
    m_list.GetAt(0)->m_Data.m_iLamp = 1;
    dev = Page(1, 1, 40);
    EXPECT_FALSE(dev->FindText("A/B"));
    EXPECT_FALSE(dev->FindText("CIE B"));
    m_list.m_iListType = 0;
    dev = Page(1, 1, 40);
    EXPECT_FALSE(dev->FindText("Eff."));
    // Setting the lamp type back brings the column back, so the columns have to be worked out anew
    // for each print and not remembered.
    m_list.GetAt(0)->m_Data.m_iLamp = 0;
    dev = Page(1, 1, 40);
    EXPECT_TRUE(dev->FindText("Eff."));
    EXPECT_TRUE(dev->FindText("(lm/W)"));
}

TEST_F(TableTest, InvalidValuesLeaveTheirCellsEmpty) {
    printtest::FillRun(m_list, 2, true);
    m_list.m_iListType = 1;
    CSpecData& d = m_list.GetAt(1)->m_Data;
    // The flags are cleared but the numbers stay in the record, so a cell printed without checking
    // its flag would show up. 9.876 differs from the sample's 3.012 to tell the two rows apart.
    d.m_bElecValid = 0;
    d.m_bSpecValid = d.m_bColorValid = d.m_bPhValid = 0;
    d.m_fDistance = 0.316f;
    d.m_fU = 9.876f;
    const auto dev = Page(1, 1, 40);
    EXPECT_TRUE(dev->FindText("3.012"));    // the first row's voltage
    EXPECT_FALSE(dev->FindText("9.876"));   // not the second's
    EXPECT_TRUE(dev->FindText("CIE A"));    // the condition prints whatever the flags
    EXPECT_TRUE(dev->FindText("0002"));
}

TEST_F(TableTest, ChineseHeaders) {
    g_bEnglish = 0;
    printtest::FillRun(m_list, 1, true);
    m_list.m_Option.m_bShowWhite = 1;
    // This page is upright and has 50 rows, where the other tests use a wide page with 40.
    const auto dev = Page(1, 1, 50, 2480, 3508);
    EXPECT_TRUE(dev->FindText("序号"));
    EXPECT_TRUE(dev->FindText("白光"));
    EXPECT_TRUE(dev->FindText("第 1 页  共 1 页"));
}

}  // namespace
