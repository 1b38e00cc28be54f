// Service page 4: photometer zeros and ratios, the temperature points, the
// thermistor calculator, and the filter wheel on the fake USB head.
#include <filesystem>

#include "Debug4.h"
#include "fake_head.h"
#include "pages_fixture.h"

namespace {

// Works CDebug4 through its control ids and compares the fields with the engine's members and the
// files in the scratch folder. Saves are tried both ways: good input must reach the file and the
// engine, while bad input or a failing write must leave both the old file content or the old
// engine value in place. The read-outs run on timers, so the event loop has to be pumped for them
// to work. Only the filter wheel test sets up a fake head, and it does so itself.
class Debug4Test : public PageTest {};

}  // namespace

TEST_F(Debug4Test, ThermistorCalculatorAndLogConversion) {
    CDebug4 page(*env.eng);
    Type(page, "1234", "50");
    Click(page, "1047");
    EXPECT_EQ(FieldText(page, "1163"), "25.00");
    EXPECT_EQ(env.Lines("CalcTMP.dat").size(), 1501u);

    // The row of -1 ends the data: two rows go in before it and the converted file has two lines,
    // not three.
    env.Write("run.txt", "1000\t1\n2000\t2\n-1\t-1\n");
    // The path that the page's file question gets as its answer, so it must be set before the
    // click.
    nextFile = m_dir + "run.txt";
    Click(page, "1115");
    EXPECT_EQ(env.Lines("run.txt_2.txt").size(), 2u);
    EXPECT_EQ(asks.back().filter, "TXT Files(*.txt)");
}

TEST_F(Debug4Test, TemperaturePointsAreSavedOrTheFailureIsTold) {
    CDebug4 page(*env.eng);
    Type(page, "1123", "1.0");
    Type(page, "1124", "1.1");
    Type(page, "1130", "1.2");
    Type(page, "1125", "21000");
    Type(page, "1126", "31000");
    Type(page, "1131", "41000");
    Click(page, "1128");
    EXPECT_EQ(m_messages.back(), "OK!");
    EXPECT_EQ(env.Lines("cal/TMP.dat")[2], "R3:1.2 AD3:41000");
    EXPECT_EQ(env.eng->m_iTmpAD[1], 31000);

    // A folder where the file belongs: the save fails, says so, and changes nothing.
    std::filesystem::remove(m_dir + "cal/TMP.dat");
    // The file saved above has to be removed first, because a directory cannot be created under a
    // name that a file holds.
    std::filesystem::create_directory(m_dir + "cal/TMP.dat");
    // 99 stays on the page only: after the failed save the engine still holds the 31000 of the
    // last good one.
    Type(page, "1126", "99");
    Click(page, "1128");
    EXPECT_EQ(m_messages.back(), "Fail!");
    EXPECT_EQ(env.eng->m_iTmpAD[1], 31000);
}

TEST_F(Debug4Test, RatiosRefusedUnlessAboveZero) {
    CDebug4 page(*env.eng);
    EXPECT_EQ(FieldText(page, "1222"), "10.000");
    const std::string before = env.Read("cal/FluxK.dat");
    // Both texts are numbers and fail on their size; "abc" below is no number and gets a different
    // message.
    for (const char* bad : {"0", "-2"}) {
        Type(page, "1223", bad);
        Click(page, "1098");
        EXPECT_EQ(m_messages.back(), "K23: a ratio must be a number above 0; nothing was saved.") << bad;
    }
    Type(page, "1223", "abc");
    Click(page, "1098");
    EXPECT_EQ(m_messages.back(), "Please enter a number.");
    EXPECT_EQ(env.Read("cal/FluxK.dat"), before) << "nothing written";

    Type(page, "1223", "12.5");
    Click(page, "1098");
    EXPECT_EQ(m_messages.back(), "Succeed!");
    // 12.5 is exact in a float, so a plain comparison holds.
    EXPECT_EQ(env.eng->m_fK23, 12.5f);
    const std::vector<std::string> lines = env.Lines("cal/FluxK.dat");
    EXPECT_EQ(lines[0], "Zero1:  0.000000") << "ranges not zeroed in this visit save 0";
    EXPECT_EQ(lines[5], "K23: 12.500000");
    // rfind from position 0 is a prefix test: the line must begin this way, the figures after it
    // are left open.
    EXPECT_EQ(lines[8].rfind("correct:AD=", 0), 0u);
}

TEST_F(Debug4Test, ReadOutsRunOnTimersAndStopWhenThePageIsLeft) {
    CDebug4 page(*env.eng);
    Click(page, "1229");
    EXPECT_TRUE(page.PhotometerRunning());
    EXPECT_EQ(Child<QPushButton>(page, "1229")->text(), "Stop");
    EXPECT_EQ(FieldText(page, "1205"), "0.00");
    Click(page, "1127");
    EXPECT_TRUE(page.TemperatureRunning());
    // The condition never comes true, so this only lets the event loop run for a while. The first
    // read-out must survive that and the start of the second.
    Pump([] { return false; }, 50);
    EXPECT_TRUE(page.PhotometerRunning());
    page.OnKillActive();
    EXPECT_FALSE(page.PhotometerRunning());
    EXPECT_FALSE(page.TemperatureRunning());
    EXPECT_EQ(Child<QPushButton>(page, "1127")->text(), "Sample");
}

TEST_F(Debug4Test, FilterWheelAndSensorOnTheHead) {
    FakeHeadEnv head;
    head.SetUp(*env.eng);
    CDebug4 page(*env.eng);
    const char* const buttons[8] = {"1116", "1117", "1143", "1144", "1120", "1121", "1122", "1132"};
    // Counting down ends at position 0, which the repeated click on "1116" below relies on.
    for (int pos = 7; pos >= 0; --pos) {
        Click(page, buttons[pos]);
        EXPECT_EQ(g_iOrvaFilter, pos) << buttons[pos];
    }
    const size_t moves = head.head->Requests().size();
    Click(page, "1116");
    EXPECT_EQ(head.head->Requests().size(), moves) << "the wheel already holds position 0";
    Click(page, "1111");
    EXPECT_EQ(g_iOrvaFilter, -1) << "homed: the next move always goes to the head";
    EXPECT_GT(head.head->Requests().size(), moves);
    // A reference point's AD comes from the chosen sensor.
    head.head->tempWord = [](int) { return uint16_t(23456); };
    Click(page, "1113");
    EXPECT_EQ(FieldText(page, "1126"), "23456");
    head.TearDown();
}

TEST_F(Debug4Test, Screenshots) {
    for (int english : {0, 1}) {
        g_bEnglish = english;
        CDebug4 page(*env.eng);
        ExpectNothingCut(page, english ? "page 4 en" : "page 4 zh");
        Shot(page, std::string("CDebug4_") + (english ? "en" : "zh") + ".png");
    }
}
