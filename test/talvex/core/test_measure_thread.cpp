// The measurement thread on a clock that moves only when slept on: readings
// take their time by sleeping on it, so pacing is exact and a day's run takes
// a moment.
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <functional>
#include <thread>
#include <cstdint>
#include <vector>

#include "talvex/MeasureThread.h"
#include "talvex/Photometer.h"
#include "talvex/TalvexGlobals.h"
#include "talvex/TestControl.h"
#include "../talvex_test.h"

namespace {

using talvex::TestProgress;

// Atomic because the count can rise on the photometer's own thread while the test body runs on
// another.
std::atomic<int> g_closeRequests{0};
int FakeOpen(int, int, int) { return 1; }
int FakeClose() { return 1; }
// Each request succeeds with a zero first byte, and only request 0xBC is counted, so a test can
// tell how often the link was closed.
int FakeCM(int request, int, int, int, long, unsigned char* buffer) {
    if (request == 0xBC) ++g_closeRequests;
    buffer[0] = 0;
    return 1;
}

// The clock is a base class and the photometer a member, so the clock is built before the
// photometer and destroyed after it.
class MeasureThreadTest : public ::testing::Test, public talvex_test::TestClock {
protected:
    talvex::CPhotometer ph{talvex_test::FastForm()};
    std::vector<TestProgress> posts;
    std::vector<int64_t> starts;  // clock at each photometer reading

    void SetUp() override {
        // A LUMO-2000F over a fake USB device, so every close of its link is seen.
        ph.m_strLmType = "LUMO-2000F";
        ph.m_usb = {&FakeOpen, &FakeClose, &FakeCM};
        g_closeRequests = 0;
        g_bLumoUsb = 1;
        g_bTestRun = 1;
        g_bFirstSample = 1;
        g_bPhotometerOn = 1;
        g_bMeterOn = 1;
    }
    // These flags are globals that outlive the fixture, so a value left set would carry over into
    // the next test.
    void TearDown() override {
        g_bTestRun = 0;
        g_bLumoUsb = 0;
        g_bFirstSample = 0;
    }
    // Runs the measurement on the calling thread, so posts and starts are complete when it
    // returns. The post is stored before onPost sees it, which lets a callback clear g_bTestRun at
    // a chosen point and still find that point counted.
    void Run(int minutes, int interval, int readMs, std::function<void(const TestProgress&)> onPost = {}) {
        g_nTotalMinutes = minutes;
        g_nInterval = interval;
        // The interval is held in the global and in the photometer object, and both are set so
        // that they agree.
        ph.m_nInterval = interval;
        talvex::MeasureReaders r;
        r.sample = [&, readMs](float* f, float* t) {
            // Stored before the sleep, so the entry is the moment the reading begins. The flux is
            // then the number of the reading: 1 for the first, 60 for the sixtieth.
            starts.push_back(clock.NowMs());
            clock.Sleep(readMs);
            *f = float(starts.size());
            *t = 25.0f;
            return 1;
        };
        r.meter = [](float* p, float* v, float* c) {
            *p = 10.0f;
            *v = 220.0f;
            *c = 0.05f;
            return 1;
        };
        talvex::MeasureThread(
            &ph,
            [&](const TestProgress& p) {
                posts.push_back(p);
                if (onPost) onPost(p);
            },
            r);
    }
    // Counts measured points only. The message that ends a full run also has progress 1 but detail
    // 1, and an instrument failure has progress 0.
    int PointPosts() const {
        int n = 0;
        for (const auto& p : posts) n += p.progress == 1 && p.detail == 0;
        return n;
    }
};

// Both ends of the minute are read: 60 s at 1 s gives 60 intervals and 61 points. The 200 ms of a
// reading come out of the interval instead of adding to it, so the last point starts at 60000 ms
// and not at 72000.
TEST_F(MeasureThreadTest, OneMinuteAtOneSecondReadsSixtyOnePointsOnTheTimeTable) {
    Run(1, 1, 200);
    ASSERT_EQ(PointPosts(), 61);
    ASSERT_EQ(posts.back().progress, 1);
    EXPECT_EQ(posts.back().detail, 1);
    EXPECT_EQ(starts[60], 60000);
    EXPECT_EQ(g_bFirstSample.load(), 0);
    EXPECT_EQ(g_closeRequests.load(), 1);
    // Each point carries its own readings, not whatever the object holds later.
    EXPECT_FLOAT_EQ(posts[0].flux, 1.0f);
    EXPECT_FLOAT_EQ(posts[59].flux, 60.0f);
    EXPECT_FLOAT_EQ(posts[59].voltage, 220.0f);
}

TEST_F(MeasureThreadTest, PacingByIntervalAndReadingTime) {
    struct Case {
        int interval, readMs, points;
        std::vector<int64_t> firstStarts;
    };
    // The point counts are 60 / 5 + 1 = 13 and 60 / 6 + 1 = 11.
    const Case cases[] = {
        // Short intervals hold the table counted from the start.
        {5, 3000, 13, {0, 5000, 10000, 15000}},
        // Long ones start a point one interval after the previous one started.
        {6, 2000, 11, {0, 6000, 12000, 18000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.interval);
        posts.clear();
        starts.clear();
        // The clock runs on from the previous case, so starts are compared relative to this
        // moment.
        const int64_t base = clock.NowMs();
        g_bTestRun = 1;
        Run(1, c.interval, c.readMs);
        ASSERT_EQ(PointPosts(), c.points);
        for (size_t k = 0; k < c.firstStarts.size(); ++k) EXPECT_EQ(starts[k] - base, c.firstStarts[k]);
    }
}

// With 2000 ms between points, the second and third are due at 2000 and 4000, but the first
// reading ends only at 5000. Both therefore start as soon as the reading before them ends, at 5000
// and 5100. The fourth starts one interval after the third, 5100 + 2000 = 7100, and not at 6000 as
// counted from the start.
TEST_F(MeasureThreadTest, ShortIntervalCatchesUpAfterASlowReading) {
    g_nTotalMinutes = 1;
    g_nInterval = 2;
    ph.m_nInterval = 2;
    talvex::MeasureReaders r;
    r.sample = [&](float* f, float*) {
        starts.push_back(clock.NowMs());
        // The start has just been stored, so a size of 1 means the first reading.
        clock.Sleep(starts.size() == 1 ? 5000 : 100);  // the first reading is slow
        *f = 1.0f;
        return 1;
    };
    r.meter = [](float*, float*, float*) { return 1; };
    talvex::MeasureThread(&ph, [&](const TestProgress& p) { posts.push_back(p); }, r);
    // An assertion, not an expectation, because the lines below index up to the fourth start.
    ASSERT_GE(starts.size(), 4u);
    EXPECT_EQ(starts[1], 5000);  // behind the table: no wait
    EXPECT_EQ(starts[2], 5100);
    EXPECT_EQ(starts[3], 7100);
}

TEST_F(MeasureThreadTest, StopDuringAWaitEndsWithoutAMessageAndClosesTheLink) {
    // Left alone, ten minutes at 10 s would give 61 points. The callback clears the flag while the
    // third is being posted, so the run is stopped in the wait that follows.
    Run(10, 10, 100, [](const TestProgress& p) {
        static int seen = 0;
        if (p.progress == 1 && ++seen == 3) g_bTestRun = 0;
    });
    EXPECT_EQ(PointPosts(), 3);
    // The same number as the point posts, so no end message was added.
    EXPECT_EQ(posts.size(), 3u);
    EXPECT_EQ(g_bFirstSample.load(), 0);
    EXPECT_EQ(g_closeRequests.load(), 1);
    // The stop was seen within a millisecond of waiting.
    EXPECT_LE(clock.NowMs() - starts[2], 101);
}

TEST_F(MeasureThreadTest, InstrumentFailuresEndTheRunAndCloseTheLink) {
    // 1 makes the photometer fail and 2 the power meter; the same number is expected as the detail
    // of the failure message.
    for (int failing : {1, 2}) {
        SCOPED_TRACE(failing);
        posts.clear();
        g_closeRequests = 0;
        g_bFirstSample = 1;
        g_nTotalMinutes = 1;
        g_nInterval = 1;
        int reads = 0;
        talvex::MeasureReaders r;
        r.sample = [&](float* f, float*) {
            *f = 5.0f;
            // The count moves only when this instrument is the failing one, since && stops at a
            // false left side. Readings 0 to 4 succeed and the sixth fails.
            return failing == 1 && reads++ == 5 ? 0 : 1;
        };
        r.meter = [&](float*, float*, float*) { return failing == 2 && reads++ == 5 ? 0 : 1; };
        talvex::MeasureThread(&ph, [&](const TestProgress& p) { posts.push_back(p); }, r);
        // Five good points and the failure message; the failed point itself is not posted.
        ASSERT_EQ(posts.size(), 6u);
        EXPECT_EQ(posts.back().progress, 0);
        EXPECT_EQ(posts.back().detail, failing);
        EXPECT_EQ(g_bFirstSample.load(), 1);  // the view ends the run on the message
        EXPECT_EQ(g_closeRequests.load(), 1);
    }
}

TEST_F(MeasureThreadTest, NeitherInstrumentStillPostsEveryPointWithTheLastValues) {
    g_bPhotometerOn = 0;
    g_bMeterOn = 0;
    ph.m_fLastFlux = 7.0f;
    Run(1, 5, 0);
    EXPECT_EQ(PointPosts(), 13);
    // With the photometer off its reader is never called, so the flux below can only come from
    // m_fLastFlux.
    EXPECT_TRUE(starts.empty());
    EXPECT_FLOAT_EQ(posts[12].flux, 7.0f);
}

TEST_F(MeasureThreadTest, TimeBeyondThirtyTwoBitsKeepsPacing) {
    // A clock past 2^32 ms (about 50 days of uptime): nothing wraps.
    clock.Sleep(INT_MAX);
    // Twice INT_MAX is 2^32 - 2, still just inside 32 bits; the further 1000 ms takes the clock
    // past the limit.
    clock.Sleep(INT_MAX);
    clock.Sleep(1000);
    const int64_t base = clock.NowMs();
    ASSERT_GT(base, int64_t(UINT32_MAX));
    Run(1, 1, 10);
    ASSERT_EQ(PointPosts(), 61);
    EXPECT_EQ(starts[60] - base, 60000);
}

TEST_F(MeasureThreadTest, ADayAtOneSecondStoresEveryPoint) {
    // 1440 minutes are 86400 seconds, and the point at time zero makes 86401.
    Run(1440, 1, 0);
    EXPECT_EQ(PointPosts(), 86401);
    EXPECT_EQ(posts.back().detail, 1);
}

TEST(SampleRetry, FiveAttemptsScaleOrRecordZero) {
    struct Case {
        std::vector<std::pair<int, float>> samples;  // (result, flux) per attempt
        int result;
        float flux;
        int calls;
    };
    // An attempt that succeeds with a flux of zero or less is tried again, up to five attempts.
    // The last one decides: a success with zero is recorded as 0, a failure is returned as 0. A
    // positive flux ends the retries and is scaled: 20 * 1.5 = 30.
    const Case cases[] = {
        {{{1, 100.0f}}, 1, 150.0f, 1},                                            // scaled by the factor
        {{{0, 0}, {1, 0}, {1, 20.0f}}, 1, 30.0f, 3},                                // retried to a reading
        {{{1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}}, 1, 0.0f, 5},                     // zero, unscaled
        {{{1, -3.0f}, {1, 0}, {1, 0}, {1, 0}, {0, 0}}, 0, -1.0f, 5},                // the fifth failed
    };
    for (const auto& c : cases) {
        int calls = 0;
        float flux = -1.0f, temperature = 0.0f;
        const int r = talvex::SampleRetryWith(
            [&](float* f, float* t) {
                // Each case lists exactly the attempts it expects, so one call more would index
                // past the list.
                const auto& [ok, v] = c.samples[size_t(calls++)];
                *t = 31.5f;
                // A failed attempt leaves the flux as it was.
                if (ok) *f = v;
                return ok;
            },
            1.5f, &flux, &temperature);
        EXPECT_EQ(r, c.result);
        EXPECT_EQ(calls, c.calls);
        if (c.result) {
            EXPECT_FLOAT_EQ(flux, c.flux);
        }
        // The temperature is passed on even when the result is a failure.
        EXPECT_FLOAT_EQ(temperature, 31.5f);
    }
}

// The thread of the photometer object, stopped from another thread.
TEST_F(MeasureThreadTest, PhotometerThreadStopsWhenTheRunIsCleared) {
    // 60000 minutes at 1 s are 3.6 million intervals, so the run is still going when the flag is
    // cleared.
    g_nTotalMinutes = 60000;
    g_nInterval = 1;
    ph.m_nInterval = 1;
    std::atomic<int> points{0};
    // The lambda holds points by reference, so the thread has to be joined before this test
    // returns.
    ASSERT_EQ(ph.StartThread([&](talvex::CPhotometer* p) {
        talvex::MeasureReaders r;
        r.sample = [](float* f, float*) {
            *f = 1.0f;
            return 1;
        };
        r.meter = [](float*, float*, float*) { return 1; };
        return talvex::MeasureThread(p, [&](const TestProgress&) { ++points; }, r);
    }), 1);
    while (points < 100) std::this_thread::yield();
    g_bTestRun = 0;
    // The close request is counted on that thread, so the count is read only after the join.
    ph.JoinThread();
    EXPECT_FALSE(ph.ThreadRunning());
    EXPECT_EQ(g_closeRequests.load(), 1);
}

}  // namespace

namespace {

TEST(TestControl, RedrawThrottleAndFilter) {
    // Up to 10000 the listed counts are due; beyond that some are skipped, such as 10001 and
    // 50000, while 10002 and 50005 are due.
    const std::pair<int, bool> redraws[] = {{1, true},      {10000, true},  {10001, false}, {10002, true},
                                            {50001, false}, {49999, false}, {50000, false}, {50005, true}};
    for (const auto& [c, due] : redraws) EXPECT_EQ(talvex::RedrawDue(c), due) << c;
    // Never within the first ten points; a jump of exactly 30 % is no jump.
    talvex::AbnormalDataFilter f;
    EXPECT_FLOAT_EQ(f.Apply(9, 100.0f, 10.0f), 10.0f);
    EXPECT_FLOAT_EQ(f.Apply(10, 100.0f, 130.0f), 130.0f);
    // 131 is 31 % above 100, so the previous value is returned in its place and the jump is
    // counted.
    EXPECT_FLOAT_EQ(f.Apply(10, 100.0f, 131.0f), 100.0f);
    EXPECT_EQ(f.jumpCount, 1);
}

}  // namespace
