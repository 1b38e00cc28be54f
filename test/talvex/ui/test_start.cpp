// The steps of a test start that switch the lamp on, through the window: the
// BT2401 ballast with its limits and warm-up and the ZJ supply, against their
// simulators; a step that refuses or fails leaves no run, and a lamp that the
// start switched on goes off again when the start goes no further. Also the
// test options command.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTimer>
#include <atomic>

#include "../talvex_test.h"
#include "BallastSim.h"
#include "CChartStatic.h"
#include "CLMView.h"
#include "CMainFrame.h"
#include "CTestOptionsDlg.h"
#include "StationSims.h"
#include "lamp_fixture.h"
#include "talvex/LampSupply.h"

using namespace talvex;

namespace {

struct StartTest : talvex_test::LampFilesTest {
    talvex_test::TestClock clock;
    CLampSupply supply{talvex_test::FastForm()};
    std::unique_ptr<CMainFrame> frame;
    std::atomic<float> power{50.0f};  // what the meter reads
    std::atomic<int> meterReadings{0};
    std::atomic<int> meterFailAt{-1};  // the reading that fails, -1 none

    void SetUp() override {
        LampFilesTest::SetUp();
        frame = std::make_unique<CMainFrame>(*profile);
        View().SetLampSupply(&supply);
        TestOptions& o = View().Options();
        o.m_strLmType = "LUMO-2000J/Z";  // no calibration files
        o.m_nInterval = 1;
        o.m_nTypeInterval = 0;
        o.m_nTotal = 1;
        o.m_nTypeTotal = 0;
        o.m_bZjCheck = 0;
        MeasureReaders r;
        r.sample = [](float* f, float* t) {
            *f = 800.0f;
            *t = 25.0f;
            return 1;
        };
        r.meter = [this](float* p, float* v, float* c) {
            if (meterReadings++ == meterFailAt) return 0;
            *p = power;
            *v = 220.0f;
            *c = 0.2f;
            return 1;
        };
        View().SetReaders(r);
    }
    void TearDown() override {
        frame.reset();
        g_bTestRun = 0;
        LampFilesTest::TearDown();
    }
    CLMView& View() { return *frame->View(); }
    void Write(const std::string& name, const std::string& text) { std::ofstream(m_dir + name) << text; }
    void UseBallast(sim::BallastSim& ballast) {
        View().Options().m_strPowerType = "BT2401";
        View().Options().m_strPowerCom = ballast.Path();
    }
    // Lets the window work until nothing of the start or the run is under way.
    void Settle() {
        QElapsedTimer t;
        t.start();
        while (View().Running() && t.elapsed() < 20000) QApplication::processEvents(QEventLoop::AllEvents, 5);
        QApplication::processEvents();
    }
    // Starts, lets the check see the unlit lamp for a while, then stops.
    void StartAndStopWhileChecking() {
        power = 0.0f;
        platform::SetMessageSink(talvex_test::GoOnSink(m_msgMutex, m_messages, m_answer));
        ASSERT_TRUE(View().OnStartTest());
        QElapsedTimer t;
        t.start();
        while (meterReadings < 60 && t.elapsed() < 10000) QApplication::processEvents(QEventLoop::AllEvents, 5);
        ASSERT_TRUE(View().CheckingLamp());
        frame->Command(32774)->trigger();
        Settle();
        EXPECT_EQ(frame->Doc().m_nCount, 0);
    }
    void ExpectNoRun(const std::string& what) {
        EXPECT_FALSE(View().Running()) << what;
        EXPECT_FALSE(View().CheckingLamp()) << what;
        EXPECT_EQ(g_bTestRun.load(), 0) << what;
        EXPECT_EQ(meterReadings.load(), 0) << what;  // no lamp-on check either
        EXPECT_EQ(frame->Doc().m_nCount, 0) << what;
        EXPECT_TRUE(frame->Command(32773)->isEnabled()) << what;
    }
};

}  // namespace

TEST_F(StartTest, BallastStepsThatRefuseLeaveNoRun) {
    sim::BallastSim ballast;
    UseBallast(ballast);
    struct Case {
        const char* what;
        const char* limits;  // limit.set, or null: none
        sim::BallastSim::Reply reply;
        const char* message;  // the last message starts so
        std::vector<std::string> sent;
    };
    const std::string frame = ": 36:0.430:25.0:600:350.0/";
    const Case cases[] = {
        {"no limits file", nullptr, sim::BallastSim::Reply::Done, "Can't find the limit.set File", {}},
        // The remembered lamp current, 350 mA, above the limits' 300.
        {"lamp current above the limits", "VOL    RANGE(V):0 600\r\nFREQ   RANGE(kHz):20 40\r\nCURR   RANGE(mA):0 300\r\n",
         sim::BallastSim::Reply::Done, "The Current setting too high!", {}},
        // Three exchanges refused, then the stop command.
        {"warm-up refused", talvex_test::kLimitSet, sim::BallastSim::Reply::Failed,
         "Communication fail,Please check the type of the lamp !", {"T", frame, "T", frame, "T", frame, "S"}},
    };
    for (const Case& c : cases) {
        std::remove((m_dir + "limit.set").c_str());
        if (c.limits) Write("limit.set", c.limits);
        ballast.reply = c.reply;
        ballast.ClearSent();
        ClearMessages();
        EXPECT_FALSE(View().OnStartTest()) << c.what;
        ASSERT_FALSE(Messages().empty()) << c.what;
        EXPECT_EQ(Messages().back().rfind(c.message, 0), 0u) << c.what << ": " << Messages().back();
        EXPECT_EQ(ballast.Sent(), c.sent) << c.what;
        EXPECT_EQ(g_bBallastLampOn.load(), 0) << c.what;
        ExpectNoRun(c.what);
    }
}

TEST_F(StartTest, BallastLitByTheStartRunsOrGoesOffAgain) {
    sim::BallastSim ballast;
    UseBallast(ballast);
    // Lit with the remembered settings, seen lit: the run goes to its end
    // without a question to the operator.
    ASSERT_TRUE(View().OnStartTest());
    Settle();
    EXPECT_EQ(ballast.Sent(), (std::vector<std::string>{"T", ": 36:0.430:25.0:600:350.0/"}));
    EXPECT_EQ(frame->Doc().m_nCount, 61);
    for (const std::string& m : Messages()) EXPECT_NE(m, "Press the OK button,then power the lamp at once.");

    // The same lamp, never seen lit: stopping the check takes it off again.
    m_answer = platform::kIdNo;  // no save
    ASSERT_TRUE(frame->NewDocument());
    ballast.ClearSent();
    meterReadings = 0;
    StartAndStopWhileChecking();
    EXPECT_EQ(ballast.Sent(), (std::vector<std::string>{"T", ": 36:0.430:25.0:600:350.0/", "S"}));
    EXPECT_TRUE(frame->Command(32773)->isEnabled());
}

TEST_F(StartTest, ZjSupplyThatFailsStartsNothingAndOneThatLitIsReset) {
    sim::ZjSim zj;
    TestOptions& o = View().Options();
    o.m_strPowerType = "ZJ Series";
    o.m_strPowerCom = zj.Path();
    o.m_bZjCheck = 1;
    o.m_fSetVol = 12.5f;
    o.m_fSetCurr = 0.1f;
    zj.setReply = sim::ZjSim::SetReply::Fail;
    EXPECT_FALSE(View().OnStartTest());
    EXPECT_EQ(Messages().back(), "Set Error,please set again!");
    ExpectNoRun("refused setting");
    EXPECT_EQ(zj.resets.load(), 0);

    zj.setReply = sim::ZjSim::SetReply::Echo;
    StartAndStopWhileChecking();
    EXPECT_EQ(zj.Frames().front(), ":12.500:0.1000/");
    EXPECT_EQ(zj.resets.load(), 1);
    EXPECT_FALSE(View().Running());
}

TEST_F(StartTest, TestOptionsCommandHandsItsValuesOver) {
    // Cancel changes nothing; OK hands the interval and the head over.
    for (bool ok : {false, true}) {
        QTimer::singleShot(0, [ok] {
            auto* dlg = qobject_cast<CTestOptionsDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            dlg->findChild<QLineEdit*>("1007")->setText("5");
            auto* head = dlg->findChild<QComboBox*>("1005");
            head->setCurrentIndex(head->findText("ZEL-80"));
            dlg->findChild<QCheckBox*>("1043")->setChecked(false);
            if (ok) dlg->accept();
            else dlg->reject();
        });
        frame->Command(32771)->trigger();
        const int interval = ok ? 5 : 1;
        EXPECT_EQ(View().Options().m_nInterval, interval);
        EXPECT_EQ(View().Options().m_strLmType, ok ? "ZEL-80" : "LUMO-2000J/Z");
        if (ok) {
            EXPECT_EQ(g_nInterval.load(), 5);
            EXPECT_EQ(g_bMeterOn.load(), 0);
            EXPECT_EQ(frame->Doc().m_nInterval, 5);
            EXPECT_EQ(View().Chart()->m_nInterval, 5);
            EXPECT_EQ(frame->Doc().m_bTemperature, 1);  // the ZEL-80 has a temperature sensor
            EXPECT_EQ(profile->GetInt("LM OPTION3", "interval", 0), 5);
        }
    }
    // A test with points takes no new options.
    frame->Doc().m_nCount = 3;
    bool opened = false;
    QTimer::singleShot(0, [&] {
        if (auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            opened = true;
            dlg->reject();
        }
    });
    View().OnTestOptions();
    QApplication::processEvents();
    EXPECT_FALSE(opened);
    frame->Doc().m_nCount = 0;
}

// A run on a lamp that the program lit ends early: by Stop, by a failed
// meter, by closing the window. Each takes the lamp off; a run that came to
// its end leaves it on.
TEST_F(StartTest, ARunEndedEarlySwitchesTheLampOff) {
    sim::BallastSim ballast;
    UseBallast(ballast);
    View().Options().m_nTotal = 600;
    enum class End { Stop, MeterFails, Close };
    for (End end : {End::Stop, End::MeterFails, End::Close}) {
        ballast.ClearSent();
        meterReadings = 0;
        meterFailAt = end == End::MeterFails ? 20 : -1;
        ASSERT_TRUE(View().OnStartTest());
        QElapsedTimer t;
        t.start();
        while (frame->Doc().m_nCount < 10 && t.elapsed() < 10000) QApplication::processEvents(QEventLoop::AllEvents, 5);
        ASSERT_GE(frame->Doc().m_nCount, 10);
        if (end == End::Stop) frame->Command(32774)->trigger();
        if (end == End::Close) {
            m_answer = platform::kIdNo;  // no save
            frame->close();
        }
        Settle();
        EXPECT_FALSE(View().Running());
        EXPECT_EQ(ballast.Sent().back(), "S") << int(end);
        EXPECT_EQ(ballast.Count("S"), 1) << int(end);
        m_answer = platform::kIdNo;
        ASSERT_TRUE(frame->NewDocument());
        EXPECT_EQ(ballast.Count("S"), 1) << int(end);  // once is enough
    }
    // A run to its end: the lamp stays on.
    View().Options().m_nTotal = 1;
    meterFailAt = -1;
    ballast.ClearSent();
    ASSERT_TRUE(View().OnStartTest());
    Settle();
    EXPECT_EQ(frame->Doc().m_nCount, 61);
    m_answer = platform::kIdNo;
    ASSERT_TRUE(frame->NewDocument());
    EXPECT_EQ(ballast.Count("S"), 0);
}
