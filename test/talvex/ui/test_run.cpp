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
