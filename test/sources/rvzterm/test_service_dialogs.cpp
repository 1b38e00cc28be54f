// RVZ_Term's service dialogs offscreen against the simulated source and
// standard meter: the tools exclude each other and closing stops them;
// auto-calibration, the coefficient upload and logging from the buttons; the
// range rules of the logging fields; the RVZ1010M calibration dialog.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTableWidget>

#include <filesystem>

#include "BurnInDlg.h"
#include "MeterSim.h"
#include "RVZCalDlg.h"
#include "SupplyLib_testing.h"
#include "dialog_test.h"
#include "platform/profile.h"
#include "rvz/Rvz.h"
#include "term_test.h"

using namespace rvzterm;

namespace {

// Adds to the source simulator a standard meter and a clock whose sleeps pass at once. The source
// and the meter report different voltages, which gives the calibration a coefficient other than 1
// to find.
class ServiceDlgTest : public term_test::TermDialogTest {
protected:
    void SetUp() override {
        TermDialogTest::SetUp();
        // This scale belongs to the supply library as a whole and not to the fixture, so TearDown
        // has to put it back to 1.0.
        SupplyLib_SetTimeScale(0.05);
        // The power fits the other values: 48.00 times 0.800 at factor 1.000 is 38.40.
        dev.SetReading("48.00", "0.800", "38.40", "1.000");
    }
    void TearDown() override {
        SupplyLib_SetTimeScale(1.0);
        TermDialogTest::TearDown();
    }
    sim::MeterSim meter{"TYPE 8 BITS", sim::MeterValues{50.0f, 1.0f, 50.0f, 1.0f}};
    term_test::FakeClock clock;
};

TEST_F(ServiceDlgTest, ToolsExcludeEachOtherAndClosingStopsThem) {
    // No clock is passed here, unlike in the next two tests, so the burn-in does not run on the
    // virtual one.
    CBurnInDlg dlg(link, TermLimits{}, "RVZ_Term.ini");
    dlg.show();
    Type(dlg, "1032", "0.2");
    Type(dlg, "1033", "0.2");
    Click(dlg, "1030");
    EXPECT_EQ(dlg.Running(), CBurnInDlg::kBurnIn);
    // While one tool runs, the buttons of the others and the dialog's own button 2 are locked;
    // 1025 is the one checked to stay usable.
    for (const char* id : {"1030", "1047", "1048", "1052", "1056", "1093", "2"})
        EXPECT_FALSE(Child<QWidget>(dlg, id)->isEnabled()) << id;
    EXPECT_TRUE(Child<QWidget>(dlg, "1025")->isEnabled());
    // Waits until the start command has reached the source, so that the final 'R' and the output
    // being off are the work of the closing and not the state before the start.
    ASSERT_TRUE(Until([&] { return dev.Letters().find('S') != std::string::npos; }));
    dlg.reject();  // the window's close: the burn-in ends first
    EXPECT_TRUE(dlg.isVisible());
    ASSERT_TRUE(Until([&] { return !dlg.isVisible(); }));
    EXPECT_EQ(dlg.Running(), CBurnInDlg::kIdle);
    EXPECT_EQ(Child<QLabel>(dlg, "1029")->text(), "Delay... 0");
    EXPECT_EQ(dev.Letters().back(), 'R');
    EXPECT_FALSE(dev.OutputOn());
    const platform::Profile ini = platform::Profile::ForIniFile("RVZ_Term.ini");
    // None of these three fields was touched, so the values are the dialog's defaults, written to
    // the ini file when it closed.
    EXPECT_EQ(ini.GetString("LoopTest", "CalUSetU3", ""), "240");
    EXPECT_EQ(ini.GetString("LoopTest", "StaQWCom", ""), "COM2");
    EXPECT_EQ(ini.GetInt("LoopTest", "DelaySec", -1), 3);
}

TEST_F(ServiceDlgTest, AutoCalibrationAndTheCoefficientUploads) {
    CBurnInDlg dlg(link, TermLimits{}, "RVZ_Term.ini", nullptr, clock);
    dlg.show();
    Child<QComboBox>(dlg, "1046")->setCurrentText(QString::fromStdString(meter.Path()));
    EXPECT_EQ(Child<QComboBox>(dlg, "1044")->currentText(), "TYPE 8 BITS");
    Child<QCheckBox>(dlg, "1036")->setChecked(false);
    Child<QCheckBox>(dlg, "1037")->setChecked(false);
    Click(dlg, "1048");
    // The question is recorded during the click itself, before the event loop runs again, so it
    // can be compared without waiting.
    EXPECT_EQ(m_messages, std::vector<std::string>{"请开路，进行电压定标?"});
    ASSERT_TRUE(Until([&] { return dlg.Running() == CBurnInDlg::kIdle; }));
    // The sequence MRDZSG runs three times, 18 letters in all, with nothing before, between or
    // after.
    EXPECT_EQ(dev.Letters(), "MRDZSGMRDZSGMRDZSG");
    auto* table = Child<QTableWidget>(dlg, "1001");
    EXPECT_EQ(table->item(0, 0)->text(), "01");
    EXPECT_EQ(table->item(0, 1)->text(), "50 Hz");
    // The coefficient is the meter's value over the source's: 50.0 / 48.00 = 1.0417, shown as
    // 1.042. The cell for the current stays empty because this was a voltage calibration.
    EXPECT_EQ(table->item(0, 2)->text(), "1.042");  // point 1, Uk
    EXPECT_EQ(table->item(0, 3)->text(), "");       // point 1, Ik
    EXPECT_EQ(table->item(1, 2)->text(), "");
    Shot(dlg, "RVZ_Term_BurnInDlg_calibrated_zh.png");

    m_messages.clear();
    dev.ClearCommands();
    Click(dlg, "1052");
    // Idle alone would not do, because the result message has to be recorded too: one message is
    // the question and the second is the outcome.
    ASSERT_TRUE(Until([&] { return dlg.Running() == CBurnInDlg::kIdle && !m_messages.empty() && m_messages.size() == 2; }));
    EXPECT_EQ(m_messages, (std::vector<std::string>{"确定把表格中的电压系数写入仪器?", "改写成功!"}));
    // The source may still be taking in bytes when the dialog is done, so its record is read only
    // after it has gone idle.
    ASSERT_TRUE(dev.WaitIdle());
    // The expected bytes come from the table through the library's encoder, so this compares what
    // was sent with what is displayed, not the encoding itself.
    const auto bytes = rvz::EncodeCoefficients(dlg.Table().Coefficients(0));
    ASSERT_EQ(dev.Commands().size(), 1u);
    EXPECT_EQ(dev.Commands()[0].letter, 'O');
    EXPECT_EQ(dev.Commands()[0].data, std::string(bytes.begin(), bytes.end()));

    // Current kind, answered Cancel: nothing is sent.
    m_messages.clear();
    dev.ClearCommands();
    Child<QComboBox>(dlg, "1051")->setCurrentIndex(1);
    m_answer = platform::kIdCancel;
    Click(dlg, "1047");
    EXPECT_EQ(m_messages, std::vector<std::string>{"初始化电流定标定标系数为1?"});
    EXPECT_EQ(dlg.Running(), CBurnInDlg::kIdle);
    m_answer = platform::kIdOk;
    dev.fault = sim::RvzSourceSim::Fault::Refuse;  // the upload stops at the source's 'E'
    Click(dlg, "1047");
    // Four messages, because the cancelled question is still in the list: 0 is that question, 1
    // the same question answered OK, 2 the source's refusal and 3 the failed result.
    ASSERT_TRUE(Until([&] { return dlg.Running() == CBurnInDlg::kIdle && m_messages.size() == 4; }));
    EXPECT_EQ(m_messages[2], "仪器处于参数设定状态，请先退出！");
    EXPECT_EQ(m_messages[3], "改写失败!");
    ASSERT_TRUE(dev.WaitIdle());
    EXPECT_EQ(dev.Commands().back().letter, 'P');
    // The refusal comes after the letter, so no coefficient followed it. The letter is 'P' for
    // current, where the voltage upload above used 'O'.
    EXPECT_EQ(dev.Commands().back().data, "");
}

TEST_F(ServiceDlgTest, LoggingFromTheButtonsAndTheRangeRules) {
    CBurnInDlg dlg(link, TermLimits{}, "RVZ_Term.ini", nullptr, clock);
    dlg.show();
    auto* interval = Child<QLineEdit>(dlg, "1054");
    auto* total = Child<QLineEdit>(dlg, "1058");
    interval->setText("0");
    // setText does not send editingFinished, so it is sent by hand to run the range rule.
    emit interval->editingFinished();
    EXPECT_EQ(interval->text(), "1");
    total->setText("130");
    emit total->editingFinished();
    EXPECT_EQ(total->text(), "120.0");
    total->setText("0.7");
    emit total->editingFinished();
    EXPECT_EQ(total->text(), "1.0");
    // Two messages for three corrections: 0 and 130 lie outside their ranges, while 0.7 is inside
    // 0.5 to 120 and becomes 1.0 silently.
    EXPECT_EQ(m_messages, (std::vector<std::string>{"时间间隔范围 1s ~ 1h", "时间长度范围 0.5 ~ 120h"}));

    Click(dlg, "1056");
    EXPECT_EQ(dlg.Running(), CBurnInDlg::kLogging);
    for (const char* id : {"1054", "1058", "1075", "2", "1030", "1048"}) EXPECT_FALSE(Child<QWidget>(dlg, id)->isEnabled()) << id;
    // The dialog sleeps on the virtual clock, so five readings do not take five real intervals.
    ASSERT_TRUE(Until([&] { return dlg.Stats().readings >= 5; }));
    Click(dlg, "1057");
    ASSERT_TRUE(Until([&] { return dlg.Running() == CBurnInDlg::kIdle; }));
    EXPECT_EQ(dev.Letters().substr(0, 5), "RDZSG");
    EXPECT_EQ(dev.Letters().back(), 'R');
    EXPECT_EQ(Child<QLineEdit>(dlg, "1059")->text(), "48.00");
    // The source repeats one reading, so the average equals it: 0.800, displayed with two
    // decimals.
    EXPECT_EQ(Child<QLineEdit>(dlg, "1072")->text(), "0.80");  // average current
    EXPECT_EQ(Child<QLineEdit>(dlg, "1074")->text(), "38.40");  // average power
    EXPECT_TRUE(std::filesystem::is_directory(m_dir + "MeterData"));
    EXPECT_EQ(m_messages.size(), 2u);
}

TEST_F(ServiceDlgTest, CalibrationDialog) {
    CRVZ1010MComm::SetTimeScale(0.05);
    CRVZCalDlg dlg(link);
    dlg.show();
    for (const char* id : {"1080", "1081", "1082", "1083"}) EXPECT_FALSE(Child<QWidget>(dlg, id)->isEnabled()) << id;
    // Clicks, waits for the dialog's job and then for the source, so the next command cannot
    // overlap this one. The ASSERTs leave the lambda, not the test.
    auto run = [&](const char* id) {
        Click(dlg, id);
        ASSERT_TRUE(Until([&] { return !dlg.Busy(); }));
        ASSERT_TRUE(dev.WaitIdle());
    };
    run("1076");
    EXPECT_EQ(dlg.Mode(), 0);
    for (const char* id : {"1080", "1081", "1082", "1083"}) EXPECT_TRUE(Child<QWidget>(dlg, id)->isEnabled()) << id;
    for (const char* id : {"1077", "1079"}) EXPECT_FALSE(Child<QWidget>(dlg, id)->isEnabled()) << id;
    Child<QComboBox>(dlg, "1080")->setCurrentIndex(2);
    run("1083");
    // 600 is the top of the range and still accepted; 600.1 is the first tenth beyond it.
    Type(dlg, "1081", "600");
    run("1082");
    Type(dlg, "1081", "600.1");
    Click(dlg, "1082");  // refused before any communication
    Type(dlg, "1094", "500");
    run("1092");
    EXPECT_EQ(Child<QLineEdit>(dlg, "1094")->text(), "500") << "the field keeps what was typed";
    run("1078");
    EXPECT_EQ(dlg.Mode(), -1);
    EXPECT_TRUE(Child<QWidget>(dlg, "1077")->isEnabled());
    EXPECT_FALSE(Child<QWidget>(dlg, "1082")->isEnabled());
    // One letter for each successful run, in order: 1076 sends A, 1083 C, 1082 U, 1092 X and 1078
    // B. The refused 600.1 left no trace.
    EXPECT_EQ(dev.Letters(), "ACUXB");
    const auto c = dev.Commands();
    // The list index 2 travels as a single raw byte, while the typed values below go as text with
    // two decimals and a closing slash.
    EXPECT_EQ(c[1].data, std::string(1, '\x02'));
    EXPECT_EQ(c[2].data, "600.00/");
    EXPECT_EQ(c[3].data, "500.00/");
    EXPECT_EQ(m_messages, std::vector<std::string>{"标准值范围 0～600"});

    dev.fault = sim::RvzSourceSim::Fault::WrongAck;
    run("1077");
    // A wrong acknowledgement must not enter the mode: it stays -1, and the controls that depend
    // on it stay locked.
    EXPECT_EQ(dlg.Mode(), -1);
    EXPECT_FALSE(Child<QWidget>(dlg, "1083")->isEnabled());
    EXPECT_EQ(m_messages.back(), "失败！");
}

TEST_F(ServiceDlgTest, Screenshots) {
    for (int english : {0, 1}) {
        SetTermLanguage(english);
        const std::string suffix = english ? "_en.png" : "_zh.png";
        CBurnInDlg burn(link, TermLimits{}, "RVZ_Term.ini");
        ExpectNothingCut(burn, "burn-in" + suffix);
        Shot(burn, "RVZ_Term_BurnInDlg" + suffix);
        EXPECT_EQ(burn.windowTitle(), english ? "Burn-in and calibration" : "老炼及定标");
        CRVZCalDlg cal(link);
        ExpectNothingCut(cal, "calibration" + suffix);
        Shot(cal, "RVZ_Term_RVZCalDlg" + suffix);
    }
}

}  // namespace
