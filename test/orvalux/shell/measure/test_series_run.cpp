// The series on its worker thread with the injected clock: single, timed and
// continuous series, stop requests, failures and the completion event.
#include "measure_fixture.h"

namespace {

// Runs CSeriesRun on its worker against the scripted engine and the fake clock, so pauses of
// minutes cost no real time. A test calls Start, then Join, and afterwards reads what the host
// recorded. Stop requests go through g_bStopTest, raised from the clock hook during a pause or
// from the completion callback after a test.
class SeriesTest : public MeasureCoreTest {
protected:
    void SetUp() override {
        MeasureCoreTest::SetUp();
        run = std::make_unique<CSeriesRun>(*eng, *host, clock);
    }
    void TearDown() override {
        // The series works on the engine by reference, so it has to go before the base TearDown
        // destroys the engine.
        run.reset();
        MeasureCoreTest::TearDown();
    }
    bool Said(const std::string& text) { return SaidStatus(text); }
    std::unique_ptr<CSeriesRun> run;
};

}  // namespace

TEST_F(SeriesTest, SingleTestCompletesAndSignals) {
    std::vector<int> codes;
    ASSERT_TRUE(run->Start(settings, false, [&](int code, CSingleTest::Outcome o, const CSpecData& d) {
        codes.push_back(code);
        EXPECT_EQ(o, CSingleTest::Stored);
        EXPECT_EQ(d.m_strNumber, "N-00010");
    }));
    EXPECT_FALSE(run->Start(settings)) << "one series at a time";
    ASSERT_TRUE(run->WaitTestDone(5000));
    // After Join the worker writes nothing more, so codes can be read without a lock.
    run->Join();
    EXPECT_EQ(codes, std::vector<int>{0});
    EXPECT_EQ(host->Stores(), 1u);
    EXPECT_EQ(LastStatus(), "Complete!");
    EXPECT_EQ(g_bTesting, 0);
    EXPECT_EQ(run->TestResult(), 0);
}

TEST_F(SeriesTest, TimedListPausesFromEachTestsEnd) {
    eng->m_iTimeTest = 1;
    eng->m_arTimeTest = {1, 3, 6};
    ASSERT_TRUE(run->Start(settings));
    run->Join();
    ASSERT_EQ(host->stores.size(), 3u);
    // The list holds running totals in minutes, and a pause is the difference to the entry before:
    // 1 - 0, 3 - 1 and 6 - 3 give 1, 2 and 3 minutes.
    const int64_t pauses[] = {60000, 120000, 180000};
    int64_t previous = 0;
    for (size_t k = 0; k < 3; ++k) {
        const int64_t gap = host->stores[k].at - previous;
        EXPECT_GE(gap, pauses[k]);
        EXPECT_LT(gap, pauses[k] + 5000) << "the pause counts from the end of the last test";
        previous = host->stores[k].at;
    }
    EXPECT_TRUE(Said("TimeTest Number:3..."));
    EXPECT_TRUE(Said("TimeTest Number:1...60.0s"));
    EXPECT_FALSE(host->timedWait);
}

TEST_F(SeriesTest, EmptyTimedListRunsNothing) {
    eng->m_iTimeTest = 1;
    ASSERT_TRUE(run->Start(settings));
    run->Join();
    EXPECT_EQ(host->Stores(), 0u);
    EXPECT_EQ(g_bTesting, 0);
}

TEST_F(SeriesTest, StopDuringAPauseRunsNoFurtherTest) {
    eng->m_iTimeTest = 1;
    eng->m_arTimeTest = {1, 2};
    clock.onSleep = [](int64_t now) {
        // The first test follows a pause of 60000 ms and the second would be due after about
        // 120000, so 90000 falls inside the second pause.
        if (now >= 90000) g_bStopTest = 1;
    };
    ASSERT_TRUE(run->Start(settings));
    run->Join();
    EXPECT_EQ(host->Stores(), 1u);
    EXPECT_EQ(LastStatus(), "Cancel!");
    // A wait of 0 just looks for a signal, and a successful call uses it up.
    EXPECT_TRUE(run->WaitTestDone(0)) << "the one test that ran signalled";
    EXPECT_FALSE(run->WaitTestDone(0)) << "the cancelled pause signals nothing";
    EXPECT_EQ(g_bStopTest, 0);
}

TEST_F(SeriesTest, ContinuousSeriesStopsAfterTheRunningTest) {
    g_bContinuous = 1;
    int tests = 0;
    ASSERT_TRUE(run->Start(settings, false, [&](int, CSingleTest::Outcome, const CSpecData&) {
        if (++tests == 3) g_bStopTest = 1;
    }));
    run->Join();
    EXPECT_EQ(host->Stores(), 3u);
    EXPECT_EQ(LastStatus(), "Cancel!");
}

TEST_F(SeriesTest, ContinuousSeriesEndsAtAFailureAndGoesOnAfterAnOverflow) {
    g_bContinuous = 1;
    settings.autoTime = 1;
    eng->m_bTrig = 1;  // the typed time meets the overflow rule
    eng->m_iTrigMode = 1;
    settings.intTime = 200;
    eng->overflowFrom = 150;  // 200 overflows, 100 does not
    int n = 0;
    // Each test takes one scan here, so the fourth scan belongs to the fourth test: scan 1
    // overflows at 200 ms, scans 2 and 3 give results at 100 ms.
    eng->onScan = [&] { eng->failScan = ++n == 4; };
    ASSERT_TRUE(run->Start(settings));
    run->Join();
    EXPECT_EQ(host->Stores(), 2u) << "overflow, two results, then the failure";
    EXPECT_EQ(host->stores[0].after.intTime, 100.0f);
    EXPECT_EQ(run->TestResult(), 1);
    EXPECT_EQ(LastStatus(), "Fail[Spectrum]!");
}
