#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "Plateau.h"
#include "WaitCore.h"
#include "fake_clock.h"
#include "platform/message.h"
#include "testsupport/fixture.h"

namespace fs = std::filesystem;
using namespace plateau;

namespace {

// Records the worker's messages and lets a test wait for its end.
struct Events {
    std::mutex m;
    std::condition_variable cv;
    int readings = 0, ended = 0;
    void operator()(platform::Event e) {
        std::lock_guard<std::mutex> l(m);
        EXPECT_EQ(e.message, kWaitMessage);
        (e.wParam == kNewReading ? readings : ended)++;
        cv.notify_all();
    }
    bool WaitEnded(int ms) {
        std::unique_lock<std::mutex> l(m);
        return cv.wait_for(l, std::chrono::milliseconds(ms), [this] { return ended > 0; });
    }
};

class Wait : public testsupport::ScratchTest {
protected:
    // Runs a wait to its end on the fake clock; the read function gets the reading number.
    int Run(WaitSettings s, std::function<int(int, float*)> read, Events& ev, WaitWorker** out = nullptr,
            int english = 1) {
        int k = 0;
        m_worker = std::make_unique<WaitWorker>(
            s, [&, read](float* v) { return read(k++, v); }, m_dir, english, std::ref(ev), &m_clock);
        if (out) *out = m_worker.get();
        m_worker->Start(s);
        // The schedule runs on the fake clock; this only guards against a hang.
        EXPECT_TRUE(ev.WaitEnded(300000));
        m_worker->Join();
        return m_worker->Result();
    }
    FakeClock m_clock;
    std::unique_ptr<WaitWorker> m_worker;
};

WaitSettings Settings(int type, float preMin, float intervalSec = 12, float okMin = 2, float limit = 1, int defP = 1) {
    WaitSettings s;
    s.m_iType = type;
    s.m_fPreTimeMin = preMin;
    s.m_fIntervalSec = intervalSec;
    s.m_fOkTimeMin = okMin;
    s.m_fLimitChange = limit;
    s.m_iDefP = defP;
    return s;
}

}  // namespace

TEST(Stability, DefinitionsOfP) {
    EXPECT_EQ(ReadingsPerPeriod(2, 12), 11);
    EXPECT_EQ(ReadingsPerPeriod(0.1f, 60), 1);
    // The first value lies outside the last M - 1 = 4 readings and must not count.
    const std::vector<float> v = {1000, 9, 10, 11, 10};
    struct {
        int defP;
        float p;
    } cases[] = {
        {0, 10.0f},            // max(11 - 10, 10 - 9) * 100 / 10
        {1, 20.0f},            // (11 - 9) * 100 / 10
        {2, 100.0f / 9},       // 1 * 100 / 9
        {3, 200.0f / 9},       // 2 * 100 / 9
    };
    for (auto& c : cases) {
        Stability s = TestStability(v, 5, c.defP, 15);
        EXPECT_NEAR(s.p, c.p, 1e-4) << c.defP;
        EXPECT_FLOAT_EQ(s.avg, 10);
        EXPECT_FLOAT_EQ(s.max, 11);
        EXPECT_FLOAT_EQ(s.min, 9);
        EXPECT_EQ(s.stable, c.p <= 15) << c.defP;
    }
    EXPECT_EQ(TestStability(v, 5, 1, 15).text, "p=20.00% Avg=10 Max=11 Min=9");
    // A zero divisor gives p = 100, for every definition.
    for (int d = 0; d < 4; d++) EXPECT_EQ(TestStability({0, 0, 0}, 3, d, 10).p, 100) << d;
    EXPECT_EQ(TestStability({5, -5, 5}, 3, 0, 10).p, 100);  // zero average
    // M <= 1: no average, MAX and MIN are the last reading.
    Stability one = TestStability({3, 4}, 1, 1, 10);
    EXPECT_EQ(one.avg, 0);
    EXPECT_EQ(one.max, 4);
    EXPECT_EQ(one.p, 100);
    // Fewer readings than N: M is the count.
    EXPECT_NEAR(TestStability({10, 12}, 11, 1, 10).p, 0, 1e-6);
}

TEST_F(Wait, OnlyWaitEndsAfterThePreheat) {
    Events ev;
    EXPECT_EQ(Run(Settings(0, 0), [](int, float* v) { return *v = 1, 1; }, ev), 1);
    EXPECT_EQ(ev.readings, 0);  // pre-heat 0: at once
    EXPECT_EQ(ev.ended, 1);

    Events ev2;
    EXPECT_EQ(Run(Settings(0, 1), [](int, float* v) { return *v = 1, 1; }, ev2), 1);
    EXPECT_EQ(ev2.readings, 60);  // one a second for a minute
    WaitSnapshot s = m_worker->Snapshot();
    ASSERT_EQ(s.value.size(), 60u);
    EXPECT_FLOAT_EQ(s.time[0], 0);
    EXPECT_FLOAT_EQ(s.time[59], 59);
    EXPECT_EQ(s.logPath, m_dir + "wait_lamp_stable.txt");
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(Wait, StableAfterPreheatJudgesTheLastReadings) {
    // Defaults: interval 12 s, period 2 min, N = 11. The lamp settles after the
    // 5th interval reading; the first test comes with the 11th and uses the last 10.
    Events ev;
    WaitWorker* w;
    int r = Run(Settings(1, 1), [](int k, float* v) { return *v = k < 60 + 5 ? 50.0f + float(k % 7) : 100.0f, 1; },
                ev, &w);
    EXPECT_EQ(r, 1);
    WaitSnapshot s = w->Snapshot();
    ASSERT_EQ(s.value.size(), 60u + 15u);  // the spread leaves the window with reading 5 + 10
    EXPECT_EQ(s.status, "p=0.00% Avg=100 Max=100 Min=100");
    EXPECT_NEAR(s.time.back() - s.time[59], 15 * 12.0, 1.0);
    // Interval readings 12 s apart.
    EXPECT_NEAR(s.time[61] - s.time[60], 12.0, 0.11);

    // A limit never met: the wait goes on until stopped (here by a Cancel from the 100th reading).
    Events ev2;
    r = Run(Settings(1, 0, 12, 2, 0.1f, 3),
            [this](int k, float* v) {
                if (k == 100) m_worker->RequestStop(0);
                return *v = float(1 + k % 2), 1;
            },
            ev2);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(m_worker->Snapshot().status.rfind("p=100.00% Avg=1.5 Max=2 Min=1", 0), 0u);
}

TEST_F(Wait, GoAndCancelDuringThePreheat) {
    for (int result : {1, 0}) {
        Events ev;
        int r = Run(Settings(1, 5),
                    [&](int k, float* v) {
                        if (k == 3) m_worker->RequestStop(result);
                        return *v = 1, 1;
                    },
                    ev);
        EXPECT_EQ(r, result);
        EXPECT_EQ(ev.ended, 1);
        EXPECT_EQ(m_worker->Snapshot().value.size(), 4u);
        EXPECT_EQ(m_worker->Snapshot().status, "");  // no stability test
    }
}

TEST_F(Wait, ReadFailureEndsTheWaitWithAMessage) {
    for (int english : {1, 0}) {
        m_messages.clear();
        Events ev;
        int r = Run(Settings(1, 1), [](int k, float* v) { return *v = 1, k < 10 ? 1 : 0; }, ev, nullptr, english);
        EXPECT_EQ(r, 0);
        EXPECT_EQ(ev.readings, 10);
        ASSERT_EQ(m_messages.size(), 1u);
        EXPECT_EQ(m_messages[0], english ? "Comm Ph Fail!" : "通讯光度失败!");
    }
}

TEST_F(Wait, KeepsTheLast1800ReadingsAndLogsThem) {
    Events ev;
    EXPECT_EQ(Run(Settings(0, 31), [](int k, float* v) { return *v = float(k) * 0.5f + 0.123456f, 1; }, ev), 1);
    EXPECT_EQ(ev.readings, 1860);
    WaitSnapshot s = m_worker->Snapshot();
    ASSERT_EQ(s.value.size(), 1800u);
    EXPECT_FLOAT_EQ(s.time[0], 60);
    EXPECT_FLOAT_EQ(s.value[0], 30.123456f);
    EXPECT_FLOAT_EQ(s.maxValue, 1859 * 0.5f + 0.123456f);

    std::ifstream in(m_dir + "wait_lamp_stable.txt", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text.rfind("Time(sec)\tPhotometric\r\n60.0\t30.123\r\n61.0\t30.623\r\n", 0), 0u);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1801);
    EXPECT_NE(text.find("\r\n1859.0\t929.62\r\n"), std::string::npos);
}

TEST_F(Wait, StopDuringTheIntervalEndsAtOnce) {
    Events ev;
    WaitWorker w(Settings(1, 0, 60), [](float* v) { return *v = 1, 1; }, m_dir, 1, std::ref(ev));
    w.Start(Settings(1, 0, 60));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(w.Running());
    auto t = std::chrono::steady_clock::now();
    w.RequestStop(0);
    ASSERT_TRUE(ev.WaitEnded(5000));
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t).count();
    EXPECT_LT(ms, 1100);
    w.Join();
    EXPECT_FALSE(w.Running());
    EXPECT_EQ(w.Result(), 0);
}

// The dialog redraws from snapshots while the worker adds readings; run under
// ThreadSanitizer (ORVA_TSAN build) this shows the hand-over has no race.
TEST_F(Wait, SnapshotsWhileTheWorkerReads) {
    Events ev;
    std::atomic<bool> done{false};
    WaitWorker w(Settings(1, 0, 2, 0.1f, 0.1f, 1), [](float* v) {
        static int k = 0;
        return *v = float(1 + (k++ % 3)), 1;
    }, m_dir, 1, [&](platform::Event e) {
        const bool end = e.wParam == kWorkerEnded;
        ev(std::move(e));
        if (end) done = true;
    }, &m_clock);
    std::atomic<int> redraws{0};
    std::thread ui([&] {
        while (!done) {
            WaitSnapshot s = w.Snapshot();
            ASSERT_EQ(s.time.size(), s.value.size());
            for (size_t i = 1; i < s.time.size(); i++) ASSERT_LE(s.time[i - 1], s.time[i]);
            redraws++;
            if (s.value.size() >= 200) w.RequestStop(1);
            std::this_thread::yield();
        }
    });
    w.Start(Settings(1, 0, 2, 0.1f, 0.1f, 1));
    ASSERT_TRUE(ev.WaitEnded(60000));
    ui.join();
    w.Join();
    EXPECT_GE(w.Snapshot().value.size(), 200u);
    EXPECT_EQ(w.Result(), 1);
    EXPECT_GT(redraws.load(), 0);
}

TEST_F(Wait, StartWaitWithoutAReadFunction) {
    WLS_Init(m_dir.c_str(), 1);
    WLS_SetCommPhFunPoint(nullptr, 0);
    EXPECT_EQ(WLS_StartWait(), 0);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], "g_pfnCurrCommPhFun is NULL!");
}

TEST_F(Wait, SettingsGoThroughTheProfile) {
    WaitSettings d;
    d.Load();
    EXPECT_EQ(d.m_fPreTimeMin, 5);
    EXPECT_EQ(d.m_fIntervalSec, 12);
    EXPECT_EQ(d.m_iType, 1);
    EXPECT_EQ(d.m_iDefP, 1);
    WaitSettings s = Settings(0, 2.5f, 30, 3, 0.5f, 2);
    s.Save();
    std::ifstream in(m_dir + "Plateau.ini");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find("m_fPreTimeMin=2.5"), std::string::npos);
    WaitSettings back;
    back.Load();
    EXPECT_EQ(back.m_fPreTimeMin, 2.5f);
    EXPECT_EQ(back.m_fLimitChange, 0.5f);
    EXPECT_EQ(back.m_iDefP, 2);
    EXPECT_EQ(back.m_iType, 0);
}
