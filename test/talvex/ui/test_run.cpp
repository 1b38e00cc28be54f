// A test run through the window: the measurement thread with stand-in
// readings on a clock that moves only when slept on, the points handed to the
// view, judged, saved and reopened; stop, close and failures during a run;
// the window answering all along.
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <atomic>
#include <cmath>
#include <thread>

#include "CChartStatic.h"
#include "CLMView.h"
#include "CMainFrame.h"
#include "platform/profile.h"
#include "talvex/Clock.h"
#include "talvex/Photometer.h"
#include "talvex/TalvexGlobals.h"
#include "testsupport/dialog_fixture.h"
#include "../talvex_test.h"

using namespace talvex;

namespace {

// A clock that moves only when slept on, and lets other threads run while
// the thread that sleeps on it goes through a second's waits.
struct YieldingClock : ManualClock {
    void Sleep(int ms) override {
        ManualClock::Sleep(ms);
        if (NowMs() % 1000 == 0) std::this_thread::yield();
    }
};

struct RunTest : testsupport::DialogTest {
    YieldingClock clock;
    ClockScope scope{&clock};
    std::unique_ptr<platform::Profile> profile;
    std::unique_ptr<CMainFrame> frame;
    std::atomic<int> readings{0};
    std::atomic<int> failAt{-1};  // photometer reading that fails, -1 none

    void SetUp() override {
        DialogTest::SetUp();
        g_bEnglish = 1;
        g_strAppPath = m_dir;
        profile = std::make_unique<platform::Profile>(m_dir + "Talvex.ini");
        frame = std::make_unique<CMainFrame>(*profile);
        TestOptions& o = View().Options();
        o.m_strLmType = "LUMO-2000J/Z";  // no calibration files, no temperature
        o.m_nInterval = 1;
        o.m_nTypeInterval = 0;
        o.m_nTypeTotal = 0;
        o.m_strPowerType = "QW9805/02";
        o.m_bZjCheck = 0;
        MeasureReaders r;
        // A lamp that settles over some minutes; each reading takes 50 ms.
        r.sample = [this](float* f, float* t) {
            const int k = readings++;
            if (k == failAt) return 0;
            clock.Sleep(50);
            *f = float(1000.0 * (1.0 - 0.3 * std::exp(-k / 120.0)));
            *t = 30.0f;
            return 1;
        };
        r.meter = [](float* p, float* v, float* c) {
            *p = 50.0f;
            *v = 220.0f;
            *c = 50.0f / 220.0f;
            return 1;
        };
        View().SetReaders(r);
    }
    void TearDown() override {
        frame.reset();
        g_bTestRun = 0;
        DialogTest::TearDown();
    }
    CLMView& View() { return *frame->View(); }
    // Lets the window work until the run is over and every entry is handled.
    void Finish() {
        QElapsedTimer t;
        t.start();
        while ((View().Running() || !Said("Please save data!")) && t.elapsed() < 60000 &&
               !(failAt >= 0 && !View().Running() && Messages().size() > 1))
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        QApplication::processEvents();
    }
    bool Said(const std::string& text) {
        for (const auto& m : Messages())
            if (m == text) return true;
        return false;
    }
    void WaitForPoints(int n) {
        QElapsedTimer t;
        t.start();
        while (frame->Doc().m_nCount < n && t.elapsed() < 30000) QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
};

TEST_F(RunTest, ARunStoresEveryPointJudgesSavesAndReopensEqual) {
    View().Options().m_nTotal = 17;  // 1021 points at 1 s
    ASSERT_TRUE(frame->Command(32773)->isEnabled());
    ASSERT_TRUE(View().OnStartTest());
    EXPECT_TRUE(Said("Press the OK button,then power the lamp at once."));
    EXPECT_FALSE(frame->Command(32773)->isEnabled());
    EXPECT_TRUE(frame->Command(32774)->isEnabled());
    Finish();
    CLMDoc& doc = frame->Doc();
    ASSERT_EQ(doc.m_nCount, 1021);
    EXPECT_TRUE(Said("Please save data!"));
    EXPECT_FALSE(frame->Command(32773)->isEnabled());  // a test with points takes no more
    EXPECT_FALSE(frame->Command(32774)->isEnabled());
    EXPECT_EQ(g_bTestRun.load(), 0);
    EXPECT_FLOAT_EQ(g_fFlux[0], 700.0f);
    EXPECT_FLOAT_EQ(g_fPower[1020], 50.0f);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_FALSE(View().Chart()->m_strSteadyTime.empty());
    // The run's own clock: 1020 intervals, one more before the end.
    EXPECT_EQ(clock.NowMs(), 1021 * 1000);
    ExpectNothingCut(*frame, "run en");
    Shot(*frame, "talvex_run_en.png");

    std::vector<float> flux(g_fFlux, g_fFlux + 1021);
    const std::string path = m_dir + "run 1.tvx";
    ASSERT_TRUE(frame->SaveDocumentAs(QString::fromStdString(path)));
    std::fill(g_fFlux, g_fFlux + 1021, 0.0f);
    ASSERT_TRUE(frame->OpenDocumentFile(QString::fromStdString(path)));
    EXPECT_EQ(frame->Doc().m_nCount, 1021);
    EXPECT_EQ(std::vector<float>(g_fFlux, g_fFlux + 1021), flux);
}

TEST_F(RunTest, CancelOnTheLampPromptStartsNothing) {
    m_answer = platform::kIdCancel;
    View().Options().m_nTotal = 1;
    EXPECT_FALSE(View().OnStartTest());
    EXPECT_FALSE(View().Running());
    EXPECT_EQ(frame->Doc().m_nCount, 0);
    EXPECT_EQ(readings.load(), 0);
    EXPECT_TRUE(frame->Command(32773)->isEnabled());
}

TEST_F(RunTest, StopMidRunKeepsThePointsAndPostsNoEnd) {
    View().Options().m_nTotal = 600;
    ASSERT_TRUE(View().OnStartTest());
    WaitForPoints(100);
    frame->Command(32774)->trigger();
    View().Photometer().JoinThread();
    QApplication::processEvents();
    View().EndRun();
    const int n = frame->Doc().m_nCount;
    EXPECT_GE(n, 100);
    EXPECT_LT(n, 36001);
    EXPECT_EQ(n, readings.load());  // every reading is stored
    EXPECT_FALSE(Said("Please save data!"));
    EXPECT_FALSE(View().Running());
}

TEST_F(RunTest, PhotometerFailureNamesTheHeadAndKeepsThePoints) {
    failAt = 5;  // five points, then a failed reading
    View().Options().m_nTotal = 10;
    ASSERT_TRUE(View().OnStartTest());
    Finish();
    EXPECT_EQ(frame->Doc().m_nCount, 5);
    EXPECT_TRUE(Said("LUMO-2000J/Z Communication Failure! Please check:\n1.the communication cable,\n2.the "
                     "mainframe,\n3.the communication port."));
    EXPECT_FALSE(View().Running());
    EXPECT_FALSE(frame->Command(32773)->isEnabled());
}

TEST_F(RunTest, ClosingDuringARunStopsAndWaitsForTheThread) {
    View().Options().m_nTotal = 60000;
    ASSERT_TRUE(View().OnStartTest());
    WaitForPoints(50);
    m_answer = platform::kIdNo;  // do not save
    frame->close();
    EXPECT_EQ(g_bTestRun.load(), 0);
    EXPECT_FALSE(View().Photometer().ThreadRunning());
    EXPECT_EQ(frame->Doc().m_nCount, readings.load());
    frame.reset();  // the view and its photometer go with nothing left running
}

TEST_F(RunTest, AbnormalDataFilterAndRedrawThrottle) {
    frame->Command(32798)->trigger();
    EXPECT_TRUE(frame->Command(32798)->isChecked());
    CLMView& v = View();
    TestProgress p;
    p.progress = 1;
    const float fluxes[] = {100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 50, 50, 50, 50};
    for (float f : fluxes) {
        p.flux = f;
        v.OnTestProgress(p);
    }
    EXPECT_EQ(std::vector<float>(g_fFlux + 10, g_fFlux + 14), std::vector<float>({100, 100, 50, 50}));
    EXPECT_EQ(v.Redraws(), 14);
    frame->Command(32798)->trigger();
    EXPECT_FALSE(frame->Command(32798)->isChecked());
}

// A day at 1 s (86401 points) arrives in about a second; the window must go
// on answering while it stores them.
TEST_F(RunTest, ADayOfPointsKeepsTheWindowAnswering) {
    View().Options().m_nTotal = 1440;
    frame->show();
    QApplication::processEvents();  // the first paint loads the fonts
    QElapsedTimer gap;
    qint64 worst = 0;
    QTimer tick;
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        worst = std::max(worst, gap.restart());
    });
    ASSERT_TRUE(View().OnStartTest());
    gap.start();
    tick.start();
    Finish();
    tick.stop();
    EXPECT_EQ(frame->Doc().m_nCount, 86401);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    EXPECT_LE(worst, 50);
#endif
    RecordProperty("worst_gap_ms", int(worst));
    std::printf("longest pause of the event loop: %lld ms, redraws %d\n", static_cast<long long>(worst),
                View().Redraws());
}

}  // namespace

namespace {

TEST_F(RunTest, PhotometerSettingsAreKeptInTheProfile) {
    View().Options().m_fLmK = 0.95f;
    View().Options().m_nAvgNum = 7;
    View().Options().m_fFluxOver = 2.5f;
    frame.reset();
    EXPECT_EQ(profile->GetString("DA", "m_fLmK", ""), "0.95");
    EXPECT_EQ(profile->GetInt("DA", "AvgNum", 0), 7);
    frame = std::make_unique<CMainFrame>(*profile);
    EXPECT_FLOAT_EQ(View().Options().m_fFluxOver, 2.5f);
    EXPECT_EQ(View().Options().m_nAvgNum, 7);
}

}  // namespace

namespace {

// The lamp-on check reads on a worker of its own: the window goes on
// answering (its timer fires while the check waits on that), the commands
// show a start under way, and the run starts once the lamp is seen lit.
TEST_F(RunTest, LampOnCheckRunsOffTheWindowThread) {
    View().Options().m_nTotal = 1;
    const std::thread::id windowThread = std::this_thread::get_id();
    std::atomic<bool> windowAnswered{false};
    std::atomic<int> checkReadings{0};
    std::atomic<bool> checkOffWindow{true};
    MeasureReaders r;
    r.meter = [&](float* p, float* v, float* c) {
        *v = 220.0f;
        *c = 0.2f;
        if (g_bFirstSample && readings.load() == 0 && checkReadings < 3) {
            // A lamp that takes three readings to light; the first waits
            // until the window has handled a timer.
            if (std::this_thread::get_id() == windowThread) checkOffWindow = false;
            for (int i = 0; i < 5000 && checkReadings == 0 && !windowAnswered; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ++checkReadings;
            *p = 0.0f;
            return 1;
        }
        *p = 44.0f;
        return 1;
    };
    r.sample = [this](float* f, float* t) {
        ++readings;
        *f = 800.0f;
        *t = 25.0f;
        return 1;
    };
    View().SetReaders(r);
    QTimer::singleShot(0, [&] { windowAnswered = true; });
    ASSERT_TRUE(View().OnStartTest());
    EXPECT_TRUE(View().CheckingLamp());
    EXPECT_TRUE(View().Running());
    EXPECT_FALSE(frame->Command(32773)->isEnabled());
    EXPECT_FALSE(frame->Command(32771)->isEnabled());
    EXPECT_TRUE(frame->Command(32774)->isEnabled());
    Finish();
    EXPECT_TRUE(windowAnswered);
    EXPECT_TRUE(checkOffWindow);
    EXPECT_EQ(checkReadings.load(), 3);
    EXPECT_EQ(frame->Doc().m_nCount, 61);
    EXPECT_FLOAT_EQ(g_fPower[60], 44.0f);
}

// A lamp that never lights: Stop ends the check (the user said go on to
// every question), nothing runs and a new start is offered; closing during
// the check ends it the same way.
TEST_F(RunTest, StopOrCloseDuringTheLampOnCheckStartsNothing) {
    for (bool close : {false, true}) {
        View().Options().m_nTotal = 1;
        std::atomic<int> checkReadings{0};
        MeasureReaders r;
        r.meter = [&](float* p, float* v, float* c) {
            ++checkReadings;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            *p = 0.0f;
            *v = *c = 0.0f;
            return 1;
        };
        r.sample = [this](float* f, float* t) {
            ++readings;
            *f = *t = 0.0f;
            return 1;
        };
        View().SetReaders(r);
        platform::SetMessageSink(talvex_test::GoOnSink(m_msgMutex, m_messages, m_answer));
        ASSERT_TRUE(View().OnStartTest());
        QElapsedTimer t;
        t.start();
        while (checkReadings < 120 && t.elapsed() < 10000) QApplication::processEvents(QEventLoop::AllEvents, 5);
        EXPECT_TRUE(Said("The lamp has not been lightup,continue?"));
        EXPECT_TRUE(View().CheckingLamp());
        if (close) {
            frame->close();
        } else {
            frame->Command(32774)->trigger();
            while (View().CheckingLamp() && t.elapsed() < 10000) QApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        EXPECT_FALSE(View().CheckingLamp());
        EXPECT_FALSE(View().Running());
        EXPECT_EQ(g_bTestRun.load(), 0);
        EXPECT_EQ(readings.load(), 0);
        EXPECT_EQ(frame->Doc().m_nCount, 0);
        const int after = checkReadings;
        QApplication::processEvents();
        EXPECT_EQ(checkReadings.load(), after);  // nothing reads any more
        EXPECT_TRUE(frame->Command(32773)->isEnabled());
        EXPECT_TRUE(frame->Command(32771)->isEnabled());
    }
}

}  // namespace
