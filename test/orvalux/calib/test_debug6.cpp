// Service page 6 on the fake USB head: the zeros and the pair steps on the
// page's worker in their order, their refusals, and the save.
#include <QTabWidget>

#include "Debug6.h"
#include "ServiceSheet.h"
#include "fake_head.h"
#include "pages_fixture.h"

namespace {

// Checks that CDebug6 leads through its calibration in a fixed order: zeros, three range pairs,
// save. Each measuring step runs on a worker, and its success enables the button of the next one,
// so the tests watch the enabled states as closely as the numbers. Because of the worker, a result
// may be read only after the event loop has been pumped until Busy() is false.
class Debug6Test : public PageTest {
protected:
    void SetUp() override {
        PageTest::SetUp();
        head.SetUp(*env.eng);
    }
    void TearDown() override {
        head.TearDown();
        PageTest::TearDown();
    }
    // Clicks and waits for the worker. A timeout is recorded as a failure, but the ASSERT leaves
    // only this helper and the test goes on.
    void Step(CDebug6& page, const char* id) {
        Click(page, id);
        ASSERT_TRUE(Pump([&] { return !page.Busy(); }));
    }
    FakeHeadEnv head;
};

}  // namespace

TEST_F(Debug6Test, StepsInOrderThenSave) {
    // The page is taken from a real sheet here because the sheet's own busy state and tabs are
    // checked as well.
    CServiceSheet sheet(*env.eng, {});
    auto* page = qobject_cast<CDebug6*>(sheet.GetPage(5));
    ASSERT_NE(page, nullptr);
    for (const char* id : {"1077", "1079", "1081", "5"}) EXPECT_FALSE(Enabled(*page, id)) << id;

    head.Photometer(100, 200, 300, 400);
    // A plain click instead of Step, so the state during the work can be seen before Pump lets it
    // finish.
    Click(*page, "1075");
    EXPECT_TRUE(sheet.IsBusy()) << "the zeros take seconds: on the worker, with the sheet held";
    EXPECT_FALSE(Enabled(*page, "1075"));
    EXPECT_FALSE(sheet.Tabs()->isTabEnabled(0));
    ASSERT_TRUE(Pump([&] { return !page->Busy(); }));
    EXPECT_FALSE(sheet.IsBusy());
    EXPECT_EQ(FieldText(*page, "1189"), "400");
    EXPECT_TRUE(Enabled(*page, "1077"));
    EXPECT_FALSE(Enabled(*page, "1079"));

    // One set of lit values serves all three pairs: less the zeros they are 10000, 1000, 2000 and
    // 4000, giving 10, 0.5 and 0.5.
    head.Photometer(10100, 1200, 2300, 4400);
    Step(*page, "1077");
    EXPECT_EQ(FieldText(*page, "1082"), "10");  // (10100 - 100) / (1200 - 200)
    EXPECT_TRUE(Enabled(*page, "1079"));
    Step(*page, "1079");
    EXPECT_EQ(FieldText(*page, "1084"), "0.5");  // 1000 / 2000
    Step(*page, "1081");
    EXPECT_EQ(FieldText(*page, "1086"), "0.5");
    ASSERT_TRUE(Enabled(*page, "5"));
    Click(*page, "5");
    EXPECT_EQ(m_messages.back(), "Succeed!");
    EXPECT_EQ(env.eng->m_fK12, 10.0f);
    EXPECT_EQ(env.eng->m_fZero[2], 300.0f);
    EXPECT_EQ(env.Lines("cal/FluxK.dat")[6], "K34:  0.500000");
}

TEST_F(Debug6Test, FailedOrRefusedPairOpensNothingFurther) {
    CDebug6 page(*env.eng);
    head.Photometer(100, 200, 300, 400);
    Step(page, "1075");
    // Pair 1 still works with 1000 / 1000, but pair 2 would divide 1000 by 0.
    head.Photometer(1100, 1200, 300, 1400);  // range 3 reads its zero
    Step(page, "1077");
    Step(page, "1079");
    EXPECT_EQ(m_messages.back(), "K23: the denominator is 0; the ratio was not taken.");
    EXPECT_EQ(FieldText(page, "1084"), "0");
    EXPECT_FALSE(Enabled(page, "1081"));
    EXPECT_FALSE(Enabled(page, "5"));

    head.head->failVendor = true;  // the head stops answering
    // The refused step can be pressed again. A silent head gives a message of its own and opens
    // nothing either.
    Step(page, "1079");
    EXPECT_EQ(m_messages.back(), "Communication Fail!");
    EXPECT_FALSE(Enabled(page, "1081"));
    head.head->failVendor = false;
    // Range 3 is now 2000 above its zero. The zeros and pair 1 are not repeated, and the save
    // still waits for pair 3.
    head.Photometer(1100, 1200, 2300, 1400);
    Step(page, "1079");
    EXPECT_TRUE(Enabled(page, "1081")) << "pair 2 succeeded at last";
    EXPECT_FALSE(Enabled(page, "5"));
}

TEST_F(Debug6Test, ReadOutEveryHalfSecondUntilStopped) {
    CDebug6 page(*env.eng);
    head.Photometer(111, 222, 333, 444);
    Pick(page, "1226", 2);
    Click(page, "1229");
    EXPECT_TRUE(page.ReadOutRunning());
    EXPECT_EQ(FieldText(page, "1028"), "333.00");
    head.Photometer(111, 222, 555, 444);
    // No further click is made, so the new value can only come from the timer. The limit of 3000
    // leaves room for several half-second periods.
    ASSERT_TRUE(Pump([&] { return FieldText(page, "1028") == "555.00"; }, 3000));
    Click(page, "1229");
    EXPECT_FALSE(page.ReadOutRunning());
    EXPECT_EQ(Child<QPushButton>(page, "1229")->text(), "Sample");
}

TEST_F(Debug6Test, Screenshots) {
    for (int english : {0, 1}) {
        g_bEnglish = english;
        CDebug6 page(*env.eng);
        ExpectNothingCut(page, english ? "page 6 en" : "page 6 zh");
        Shot(page, std::string("CDebug6_") + (english ? "en" : "zh") + ".png");
    }
}
