// Talvex's lamp supplies and meters on screen, offscreen and driven by control
// id: the test options, the ballast dialog with its warm-up, and the ZJ
// supply's adjustment at test start, against the simulators on
// pseudo-terminals; screenshots in both languages.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <fstream>

#include "BallastSim.h"
#include "CBallastDlg.h"
#include "CBallastWarmupDlg.h"
#include "CTestOptionsDlg.h"
#include "StationSims.h"
#include "SupplyAdjust.h"
#include "ZJPowerDlg.h"
#include "platform/profile.h"
#include "talvex/LampSupply.h"
#include "talvex/TalvexGlobals.h"
#include "../talvex_test.h"
#include "lamp_fixture.h"

using namespace talvex;

namespace {

SerialOptions Fast() { return talvex_test::FastForm(); }

struct LampTest : talvex_test::LampFilesTest {
    static void Click(QWidget& w, const char* id) { Child<QAbstractButton>(w, id)->click(); }
    // A button of the ballast dialog, and the commands it starts run to their end.
    static void Press(CBallastDlg& dlg, const char* id) {
        Click(dlg, id);
        EXPECT_TRUE(dlg.Runner().WaitIdle(10000));
    }
    static void Spin(QWidget& w, const char* id, const char* which) {
        Child<QWidget>(w, id)->findChild<QToolButton*>(which)->click();
    }
    static QString Text(QWidget& w, const char* id) { return Child<QLineEdit>(w, id)->text(); }
    static void Choose(QWidget& w, const char* id, const char* text) {
        QComboBox* c = Child<QComboBox>(w, id);
        c->setCurrentIndex(c->findText(text));
    }
    // Runs the event loop until `done` or `ms` have passed.
    static bool Pump(const std::function<bool()>& done, int ms) {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 10);
        return done();
    }
};

}  // namespace

TEST_F(LampTest, TestOptionsFollowTheMeterAndTheHead) {
    CLampSupply supply(Fast());
    CTestOptionsDlg dlg(TestOptions{}, profile.get(), supply);
    dlg.show();
    // QW9805/02 read: no ZJ controls, no lamp-on button; ZEL-80 has no link choice.
    EXPECT_FALSE(Child<QCheckBox>(dlg, "1032")->isEnabled());
    EXPECT_FALSE(Child<QLineEdit>(dlg, "1000")->isEnabled());
    EXPECT_FALSE(Child<QPushButton>(dlg, "1039")->isVisible());
    EXPECT_FALSE(Child<QRadioButton>(dlg, "1041")->isVisible());

    // A ZJ supply: its controls and range.dat's limits for the spins.
    Choose(dlg, "1035", "ZJ Series");
    EXPECT_TRUE(Child<QLineEdit>(dlg, "1000")->isEnabled());
    EXPECT_EQ(dlg.ZjRange().m_fVolMax, 30.0f);
    Spin(dlg, "1091", "up");
    EXPECT_EQ(Text(dlg, "1000"), "2.000");
    Spin(dlg, "1091", "down");
    Spin(dlg, "1091", "down");
    Spin(dlg, "1091", "down");
    EXPECT_EQ(Text(dlg, "1000"), "0.000");
    Child<QLineEdit>(dlg, "1000")->setText("29.5");
    Spin(dlg, "1091", "up");
    EXPECT_EQ(Text(dlg, "1000"), "30.000");
    Spin(dlg, "1189", "up");
    EXPECT_EQ(Text(dlg, "1001"), "0.200");
    Click(dlg, "1032");
    EXPECT_TRUE(Child<QCheckBox>(dlg, "1032")->isChecked());

    // Another meter clears the ZJ switch; the meter not read disables its choice.
    Choose(dlg, "1035", "QW9811/10");
    EXPECT_FALSE(Child<QCheckBox>(dlg, "1032")->isChecked());
    EXPECT_FALSE(Child<QCheckBox>(dlg, "1032")->isEnabled());
    Click(dlg, "1043");
    EXPECT_FALSE(Child<QComboBox>(dlg, "1035")->isEnabled());
    Click(dlg, "1043");
    EXPECT_TRUE(Child<QComboBox>(dlg, "1036")->isEnabled());

    // The ballast: its lamp-on button, and its files read.
    Choose(dlg, "1035", "BT2401");
    EXPECT_TRUE(Child<QPushButton>(dlg, "1039")->isVisible());
    EXPECT_EQ(supply.m_types.size(), 2u);
    EXPECT_EQ(supply.m_fFreqMax, 40.0f);

    // Heads: the link for LUMO-2000F and ORVA-2000; ORVA-1200 goes spectral
    // with the automatic range, and its note is Chinese only.
    Choose(dlg, "1005", "LUMO-2000F");
    EXPECT_TRUE(Child<QRadioButton>(dlg, "1041")->isVisible());
    Click(dlg, "1047");
    EXPECT_TRUE(Child<QComboBox>(dlg, "1059")->isEnabled());
    EXPECT_FALSE(Child<QLineEdit>(dlg, "1062")->isEnabled());
    Choose(dlg, "1059", "03");
    Choose(dlg, "1005", "ORVA-1200");
    EXPECT_TRUE(Child<QRadioButton>(dlg, "1048")->isChecked());
    EXPECT_EQ(Child<QComboBox>(dlg, "1059")->currentIndex(), 0);
    EXPECT_FALSE(Child<QComboBox>(dlg, "1059")->isEnabled());
    EXPECT_EQ(Child<QLabel>(dlg, "1061")->text(), "");
    Click(dlg, "1050");
    EXPECT_TRUE(Child<QLineEdit>(dlg, "1051")->isEnabled());
    Click(dlg, "1049");
    EXPECT_FALSE(Child<QLineEdit>(dlg, "1051")->isEnabled());

    for (int english : {0, 1}) {
        g_bEnglish = english;
        TestOptions o;
        o.m_strLmType = "ORVA-1200";
        o.m_strPowerType = "ZJ(9BITS)";
        CTestOptionsDlg shot(o, nullptr, supply);
        if (!english) {
            EXPECT_NE(Child<QLabel>(shot, "1061")->text(), "");
        }
        ExpectNothingCut(shot, english ? "test options en" : "test options zh");
        Shot(shot, english ? "talvex_testoptions_en.png" : "talvex_testoptions_zh.png");
    }
}

TEST_F(LampTest, TestOptionsOkChecksThenKeepsAndWrites) {
    CLampSupply supply(Fast());
    TestOptions start;
    start.m_strPowerType = "ZJ Series";
    CTestOptionsDlg dlg(start, profile.get(), supply);
    // A field outside its range keeps the dialog open with the standard message.
    Child<QLineEdit>(dlg, "1007")->setText("61");
    dlg.accept();
    EXPECT_EQ(m_messages.back(), "Please enter an integer between 1 and 60.");
    EXPECT_FALSE(profile->HasKey("LM OPTION3", "interval"));
    // Too few points.
    Child<QLineEdit>(dlg, "1007")->setText("10");
    Click(dlg, "1030");
    dlg.accept();
    EXPECT_EQ(m_messages.back(), "Too less data,please set again!");
    // A ZJ voltage beyond range.dat: set to the limit, still open.
    Click(dlg, "1031");
    Child<QLineEdit>(dlg, "1000")->setText("130");
    dlg.accept();
    EXPECT_EQ(m_messages.back(), "Set Range Error!");
    EXPECT_EQ(Text(dlg, "1000"), "30.000");
    EXPECT_EQ(dlg.Options().m_nInterval, 2);  // nothing taken yet

    Choose(dlg, "1036", "COM3");
    m_messages.clear();
    dlg.accept();
    EXPECT_TRUE(m_messages.empty());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.Options().m_nInterval, 10);
    EXPECT_EQ(dlg.Options().Points(), 360);
    EXPECT_EQ(profile->GetString("LM OPTION3", "Power Com", ""), "COM3");
    EXPECT_EQ(profile->GetString("ZJ UI", "SetVol", ""), "30.000000");
    EXPECT_EQ(supply.m_strPort, "COM3");  // the ballast driver takes the meter port

    // Cancel keeps everything as it was.
    CTestOptionsDlg again(dlg.Options(), profile.get(), supply);
    Child<QLineEdit>(again, "1007")->setText("33");
    again.reject();
    EXPECT_EQ(again.Options().m_nInterval, 10);
    EXPECT_EQ(profile->GetInt("LM OPTION3", "interval", 0), 10);
}

TEST_F(LampTest, BallastDialogTablesAndSpins) {
    CLampSupply supply(Fast());
    supply.m_strDir = m_dir;
    ASSERT_EQ(supply.ReadLimitSet(m_dir), 1);
    ASSERT_EQ(supply.ReadBTsta(), 1);
    profile->WriteInt("Test", "Lamp", 5);   // beyond the list: the last type
    profile->WriteInt("Test", "Power", 3);  // beyond its entries: the last
    profile->WriteString("Test", "Freq", "27.000000");
    CBallastDlg dlg(supply, profile.get());
    EXPECT_EQ(Child<QComboBox>(dlg, "1065")->currentText(), "T5");
    EXPECT_EQ(Child<QComboBox>(dlg, "1060")->currentText(), "28");
    EXPECT_EQ(Text(dlg, "1062"), "0.170");
    EXPECT_EQ(Text(dlg, "1000"), "170");
    EXPECT_EQ(Text(dlg, "1001"), "600");
    EXPECT_EQ(Text(dlg, "1003"), "27");
    EXPECT_TRUE(Child<QRadioButton>(dlg, "1028")->isChecked());

    Choose(dlg, "1065", "T8");
    EXPECT_EQ(Child<QComboBox>(dlg, "1060")->currentText(), "36");
    EXPECT_EQ(Text(dlg, "1000"), "430");
    Choose(dlg, "1060", "18");
    EXPECT_EQ(Text(dlg, "1000"), "370");
    // The lamp current within the entry's range: 0.37 A +-10 % gives 340-410 mA.
    Child<QLineEdit>(dlg, "1000")->setText("409");
    Spin(dlg, "1189", "up");
    Spin(dlg, "1189", "up");
    EXPECT_EQ(Text(dlg, "1000"), "410");
    Child<QLineEdit>(dlg, "1000")->setText("341");
    Spin(dlg, "1189", "down");
    Spin(dlg, "1189", "down");
    EXPECT_EQ(Text(dlg, "1000"), "340");
    Spin(dlg, "1091", "up");
    EXPECT_EQ(Text(dlg, "1001"), "600");
    Spin(dlg, "1011", "up");
    EXPECT_EQ(Text(dlg, "1003"), "28");

    // OK closes without keeping; exit keeps.
    dlg.accept();
    EXPECT_EQ(profile->GetInt("Test", "Power", 0), 3);
    dlg.reject();
    EXPECT_EQ(profile->GetInt("Test", "Lamp", 0), 0);
    EXPECT_EQ(profile->GetInt("Test", "Power", 0), 1);
    EXPECT_EQ(profile->GetString("Test", "Curr", ""), "340.000000");
    EXPECT_EQ(profile->GetString("Test", "Freq", ""), "28.000000");
    EXPECT_EQ(profile->GetInt("Test", "AutoAdd", -1), 0);

    for (int english : {0, 1}) {
        g_bEnglish = english;
        CBallastDlg shot(supply, nullptr);
        EXPECT_EQ(Child<QAbstractButton>(shot, "1013")->text(), english ? "Lamp on" : "点灯");
        EXPECT_EQ(Child<QAbstractButton>(shot, "2")->text(), english ? "Exit" : "退出");
        ExpectNothingCut(shot, english ? "ballast en" : "ballast zh");
        Shot(shot, english ? "talvex_ballast_en.png" : "talvex_ballast_zh.png");
    }
}

TEST_F(LampTest, BallastLampOnFrequencyTriggerAndLimits) {
    sim::BallastSim ballast;
    CLampSupply supply(Fast());
    supply.m_strDir = m_dir;
    supply.m_strPort = ballast.Path();
    ASSERT_EQ(supply.ReadLimitSet(m_dir), 1);
    ASSERT_EQ(supply.ReadBTsta(), 1);
    CBallastDlg dlg(supply, nullptr);
    dlg.show();

    // 31 kHz: refused, the trigger switched off at the ballast too; no lamp.
    Child<QLineEdit>(dlg, "1003")->setText("31");
    Click(dlg, "1027");
    Press(dlg, "1013");
    EXPECT_EQ(m_messages.back(), "Please check the setup frequency!");
    EXPECT_TRUE(Child<QRadioButton>(dlg, "1028")->isChecked());
    EXPECT_EQ(ballast.Sent(), std::vector<std::string>{"N"});
    EXPECT_EQ(g_bBallastLampOn, 0);

    // 30 kHz with the trigger on: the trigger, then the lamp-on exchange.
    ballast.ClearSent();
    Child<QLineEdit>(dlg, "1003")->setText("30");
    Click(dlg, "1027");
    Press(dlg, "1013");
    EXPECT_EQ(ballast.Sent(), (std::vector<std::string>{"A", "T", ": 36:0.430:30.0:600:430.0/"}));
    EXPECT_EQ(g_bBallastLampOn, 1);

    // A lamp current above limit.set's maximum: refused, the lamp counts as off.
    ballast.ClearSent();
    Child<QLineEdit>(dlg, "1000")->setText("601");
    Press(dlg, "1013");
    EXPECT_EQ(m_messages.back().rfind("The Current setting too high!", 0), 0u);
    EXPECT_EQ(g_bBallastLampOn, 0);
    EXPECT_EQ(ballast.Count("T"), 0);

    // A warm-up that fails: the stop command and the one Chinese message.
    Child<QLineEdit>(dlg, "1000")->setText("170");
    ballast.reply = sim::BallastSim::Reply::Failed;
    g_bBallastLampOn = 1;
    Press(dlg, "1013");
    EXPECT_EQ(g_bBallastLampOn, 0);
    EXPECT_EQ(m_messages.back(), "通讯失败，请检查!");
    EXPECT_EQ(ballast.Sent().back(), "S");

    // Stop and reset.
    ballast.ClearSent();
    Press(dlg, "1016");
    Press(dlg, "1020");
    EXPECT_EQ(ballast.Sent(), (std::vector<std::string>{"S", "R"}));
    EXPECT_EQ(m_messages.back(), "OK!");
    ballast.letters = sim::BallastSim::Letters::Silent;
    Press(dlg, "1020");
    EXPECT_EQ(m_messages.back(), "Fail reset!");
}

TEST_F(LampTest, WarmupCancelIsFinal) {
    sim::BallastSim ballast;
    ballast.reply = sim::BallastSim::Reply::Silent;
    CLampSupply supply(Fast());
    supply.m_strPort = ballast.Path();
    ASSERT_EQ(supply.CheckLimits(36, 0.43f, 25, 600, 350), 1);
    for (int english : {0, 1}) {
        g_bEnglish = english;
        ballast.ClearSent();
        CBallastWarmupDlg dlg(supply);
        bool cancelled = false;
        QTimer::singleShot(150, [&] {
            Shot(dlg, english ? "talvex_warmup_en.png" : "talvex_warmup_zh.png");
            dlg.CancelButton()->click();
            cancelled = !dlg.CancelButton()->isEnabled() && dlg.isVisible();
        });
        QElapsedTimer t;
        t.start();
        dlg.exec();
        EXPECT_TRUE(cancelled);
        EXPECT_LT(t.elapsed(), 2000);  // the scaled read time-out is 100 ms
        EXPECT_EQ(dlg.Result(), 2);
        EXPECT_EQ(ballast.Count("T"), 1);
        EXPECT_EQ(ballast.Sent().back(), "S");
    }
}

TEST_F(LampTest, ZjSupplyAdjustmentAtTestStart) {
    sim::ZjSim zj;
    TestOptions o;
    o.m_strPowerCom = zj.Path();
    o.m_strPowerType = "ZJ(9BITS)";
    o.m_fSetVol = 123.456f;
    o.m_fSetCurr = 0.1f;
    zj.setReplyDelayMs = 300;
    bool shot = false;
    QTimer::singleShot(100, [&] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            Shot(*box, "talvex_supplyadjust_en.png");
            shot = true;
        }
    });
    SupplyAdjustResult r = AdjustSupply(o, nullptr, Fast());
    EXPECT_TRUE(shot);
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.voltsText, "123.45");
    EXPECT_EQ(zj.Frames(), std::vector<std::string>{":123.45:0.1000/"});
    EXPECT_EQ(zj.Addresses(), std::vector<int>{100});

    // "ZJ Series": no address handshake.
    zj.ClearLog();
    o.m_strPowerType = "ZJ Series";
    r = AdjustSupply(o, nullptr, Fast());
    EXPECT_EQ(r.result, 0);
    EXPECT_TRUE(zj.Addresses().empty());

    // A supply that does not answer the letter fails in bounded time.
    zj.answer = sim::Answer::Silent;
    QElapsedTimer t;
    t.start();
    r = AdjustSupply(o, nullptr, Fast());
    EXPECT_EQ(r.result, 1);
    EXPECT_LT(t.elapsed(), 2000);  // 5000/2/5000 at a twentieth
    EXPECT_EQ(m_messages.back(), "Can not read byte!");

    // One that never answers the frame waits for Cancel, then is reset.
    zj.answer = sim::Answer::Complement;
    zj.setReply = sim::ZjSim::SetReply::Silent;
    QTimer::singleShot(400, [] {
        auto* box = qobject_cast<CSupplyAdjustDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        box->CancelButton()->click();
    });
    r = AdjustSupply(o, nullptr, Fast());
    EXPECT_EQ(r.result, 2);
    EXPECT_EQ(zj.resets, 1);
}
