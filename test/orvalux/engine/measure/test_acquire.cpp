// Acquisition: automatic integration time step by step on a simulated
// spectrometer whose peak grows with the time, dark and raw scans with their
// files, bad pixels, saturation and the beep.
#include <thread>

#include "Acquisition.h"
#include "measure_fixture.h"

class AcquireTest : public MeasureTest {
protected:
    // A peak of dark + rate x time counts on pixel 1000, a tenth of it elsewhere.
    void Scene(double rate, double dark) {
        UseV2();
        std::vector<double> r(2048, rate / 10), d(2048, dark);
        r[1000] = rate;
        Sim<SimAS161_SetScene_t>("libAS161.so", "SimAS161_SetScene")(r.data(), d.data(), 2048);
    }
    std::vector<int> Times() {
        int t[64] = {};
        const int n = Sim<SimAS161_Times_t>("libAS161.so", "SimAS161_Times")(t, 64);
        return std::vector<int>(t, t + std::min(n, 64));
    }
};

TEST_F(AcquireTest, AutomaticTimeFollowsThePeakStepByStep) {
    struct Case {
        const char* what;
        double rate, dark;
        float start;
        std::vector<int> times;
        float result;
    } cases[] = {
        // 100 ms gives 10000 counts: scaled to the target level, then accepted.
        {"scaled once", 100, 0, 0, {100, 543}, 543},
        // 45500 counts exactly is not accepted: it is scaled.
        {"45500 is scaled", 455, 0, 0, {100, 119}, 119},
        // Too strong with a start time: halves while above 100 ms, then 0.8.
        {"start 300, too strong", 1000, 0, 300, {300, 150, 75, 60, 48}, 48},
        // Too strong without a start time: 0.8 at every pass.
        {"default start, too strong", 1000, 0, 0, {100, 80, 64, 51}, 51},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sim<SimAS161_Reset_t>("libAS161.so", "SimAS161_Reset")();
        Scene(c.rate, c.dark);
        float T = 0;
        ASSERT_EQ(eng->AutoIntTime(&T, 60000, 0, c.start), 1);
        EXPECT_EQ(Times(), c.times);
        EXPECT_EQ(T, c.result);
        EXPECT_EQ(g_bOverAtMinTime, 0);
        EXPECT_EQ(eng->m_iMode, 0);
    }
}

TEST_F(AcquireTest, AutomaticTimeAcceptsTheSeventhScaledTime) {
    // A high dark level the engine does not know of: each scaling falls short.
    Scene(1, 40000);
    float T = 0;
    ASSERT_EQ(eng->AutoIntTime(&T, 60000, 0, 0), 1);
    const auto times = Times();
    ASSERT_EQ(times.size(), 7u);
    const float peak7 = 40000 + times[6];
    EXPECT_NEAR(T, int(times[6] * (0.92f * 0.9f * 65536) / peak7 + 0.5f), 1.0f);
    EXPECT_GT(T, times[6]);
}

TEST_F(AcquireTest, AutomaticTimeRestoresTheModeAndUsesTheSmallerTargetInPreciseMode) {
    // 57000 counts pass the quick target (59800) but not the precise one (53820).
    Scene(570, 0);
    eng->m_iMode = 1;
    float T = 0;
    ASSERT_EQ(eng->AutoIntTime(&T, 60000, 0, 0), 1);
    EXPECT_EQ(Times().size(), 2u);
    EXPECT_EQ(eng->m_iMode, 1);
}

TEST_F(AcquireTest, TooStrongAtTheShortestTimeFailsWithOrWithoutAMessage) {
    for (int pipe : {0, 1}) {
        SCOPED_TRACE(pipe);
        messages.clear();
        Sim<SimAS161_Reset_t>("libAS161.so", "SimAS161_Reset")();
        Scene(1e6, 0);
        eng->m_iBin = 0;
        g_bPipeRequest = pipe;
        g_bOverAtMinTime = 0;
        float T = -1;
        // The measurement thread's call: the message goes through the sink.
        int r = -1;
        std::thread worker([&] { r = eng->AutoIntTime(&T, 60000, 0, 0); });
        worker.join();
        EXPECT_EQ(r, 0);
        EXPECT_EQ(g_bOverAtMinTime, 1);
        EXPECT_EQ(Said("Signal too strong!"), pipe == 0);
        EXPECT_LE(Times().back(), 5);
    }
    g_bOverAtMinTime = 0;
}

TEST_F(AcquireTest, TooWeakFailsOrIsAcceptedAtTheLimitForAPipeRequest) {
    for (int pipe : {0, 1}) {
        SCOPED_TRACE(pipe);
        messages.clear();
        Scene(0, 50);
        g_bPipeRequest = pipe;
        g_bOverAtMinTime = 1;
        float T = 0;
        EXPECT_EQ(eng->AutoIntTime(&T, 5000, 0, 0), pipe);
        if (pipe) {
            EXPECT_EQ(T, 5000.0f);
        }
        EXPECT_EQ(Said("Signal is too weak!"), pipe == 0);
        EXPECT_EQ(g_bOverAtMinTime, 0);
    }
}

TEST_F(AcquireTest, PeakAHairAboveTheDarkLevelIsTooWeak) {
    // 1000.001 counts over a known dark level of 1000 would scale the time by
    // millions: that is a signal too weak, not a time of whatever fits in an int.
    eng->m_iDark = 1000;
    Scene(1e-5, 1000);
    float T = 0;
    EXPECT_EQ(eng->AutoIntTime(&T, 5000, 0, 0), 0);
    EXPECT_TRUE(Said("Signal is too weak!"));
    EXPECT_EQ(Times(), (std::vector<int>{100}));
}

TEST_F(AcquireTest, DarkScanIsKeptInDarkDatAndSurvivesARestart) {
    Scene(10, 700);
    eng->m_nBadPix = 1;
    eng->m_iBadPix[0] = 0;  // pixel 0: the line through the nearest good pixels
    Sim<SimAS161_SetLight_t>("libAS161.so", "SimAS161_SetLight")(0);
    std::vector<double> d(2048);
    for (int i = 0; i < 2048; ++i) d[size_t(i)] = 700 + i;
    std::vector<double> r(2048, 0.0);
    Sim<SimAS161_SetScene_t>("libAS161.so", "SimAS161_SetScene")(r.data(), d.data(), 2048);
    eng->m_fAD[5] = 123;
    ASSERT_EQ(eng->SampleDark(50, 1), 1);
    EXPECT_EQ(eng->m_fDarkTime, 50.0f);
    EXPECT_FLOAT_EQ(eng->m_fDark[0], 700.0f);  // 701, 702 extended back to pixel 0
    EXPECT_FLOAT_EQ(eng->m_fDark[2047], 2747.0f);
    EXPECT_EQ(eng->m_fAD[5], 123.0f);  // the raw spectrum stays
    const std::string text = Read("dark.dat");
    EXPECT_EQ(text.substr(0, 34), "   0    700.000\r\n   1    701.000\r\n");

    auto fresh = std::make_unique<CSpecEngine>();
    fresh->m_nPixNum = 2048;
    ASSERT_EQ(fresh->ReadDarkDat(), 1);
    EXPECT_EQ(fresh->m_fDark[2047], 2747.0f);
}

TEST_F(AcquireTest, MalformedDarkDatIsRefusedWhole) {
    eng->m_nPixNum = 4;
    std::fill(eng->m_fDark, eng->m_fDark + 4, 5.0f);
    const char* bad[] = {"", "   0    1.0\r\n   1    2.0\r\n", "   0 1.0\n   1 x\n   2 3\n   3 4\n", "0 nan\n1 1\n2 2\n3 3\n"};
    for (const char* text : bad) {
        Write("dark.dat", text);
        EXPECT_EQ(eng->ReadDarkDat(), 0) << text;
        EXPECT_EQ(eng->m_fDark[0], 5.0f);
    }
    Write("dark.dat", "0 1\n1 2\n2 3\n3 4\n");
    EXPECT_EQ(eng->ReadDarkDat(), 1);
    EXPECT_EQ(eng->m_fDark[3], 4.0f);
}

TEST_F(AcquireTest, MeasureFindsTheFirstPeakAndWritesDataDat) {
    UseV2();
    std::vector<double> r(2048, 0.0), d(2048, 50.0);
    r[300] = r[900] = 1.0;  // equal maxima: the first wins
    Sim<SimAS161_SetScene_t>("libAS161.so", "SimAS161_SetScene")(r.data(), d.data(), 2048);
    float peak = 0;
    ASSERT_EQ(eng->Measure(100, 1, 0, &peak, 0, 0, 0), 1);
    EXPECT_EQ(peak, 150.0f);
    EXPECT_EQ(g_iPeakPix, 300);
    EXPECT_EQ(eng->m_fMeasTime, 100.0f);
    EXPECT_EQ(eng->m_bLowSignal, 0);
    EXPECT_EQ(Read("data.dat").substr(0, 30), "   0 50.000\r\n   1 50.000\r\n   2");

    // A peak of 100 counts is a low signal, 100.5 is not.
    for (double top : {100.0, 100.5}) {
        std::vector<double> dd(2048, 0.0), rr(2048, 0.0);
        dd[7] = top;
        Sim<SimAS161_SetScene_t>("libAS161.so", "SimAS161_SetScene")(rr.data(), dd.data(), 2048);
        ASSERT_EQ(eng->Measure(10, 1, 0, &peak, 0, 0, 0), 1);
        EXPECT_EQ(eng->m_bLowSignal, top == 100.0 ? 1 : 0);
    }
}

TEST_F(AcquireTest, TriggeredScanSwitchesTheTriggerOffAgainAndAMissingScanFails) {
    UseV2();
    float peak = 0;
    ASSERT_EQ(eng->Measure(10, 1, 1, &peak, 0, 0, 0), 1);
    int states[8] = {};
    ASSERT_EQ(Sim<SimAS161_Triggers_t>("libAS161.so", "SimAS161_Triggers")(states, 8), 2);
    EXPECT_EQ(states[0], 1);
    EXPECT_EQ(states[1], 0);

    Sim<SimAS161_SetNeverReady_t>("libAS161.so", "SimAS161_SetNeverReady")(1);
    EXPECT_EQ(eng->Measure(10, 1, 1, &peak, 0, 0, 0), 0);
    EXPECT_EQ(Sim<SimAS161_Triggers_t>("libAS161.so", "SimAS161_Triggers")(states, 8), 4);
    EXPECT_EQ(states[3], 0);
}

TEST_F(AcquireTest, OverflowLooksBelowTheRangeEndOnly) {
    UseV2(370, 0.21);  // 780 nm at pixel 1953
    eng->m_fWL2 = 780;
    std::fill(eng->m_fAD, eng->m_fAD + 2048, 1000.0f);
    eng->m_bOverflow = 0;
    EXPECT_EQ(eng->IsOverflow(0), 0);
    eng->m_fAD[2000] = 65000;  // beyond 780 nm
    EXPECT_EQ(eng->IsOverflow(0), 0);
    eng->m_fAD[1000] = 60294;  // above 65536 x 0.92
    EXPECT_EQ(eng->IsOverflow(0), 1);
    eng->m_fAD[1000] = 1000;
    eng->m_bOverflow = 1;
    EXPECT_EQ(eng->IsOverflow(0), 1);
}

TEST_F(AcquireTest, DemoStepsGiveTheirFixedValues) {
    g_bDemo = true;
    eng->m_nPixNum = 1024;
    float T = 0;
    EXPECT_EQ(eng->AutoIntTime(&T, 5000, 0, 300), 1);
    EXPECT_EQ(T, 10.0f);
    EXPECT_EQ(eng->SampleDark(10, 1), 1);
    EXPECT_EQ(eng->m_fDark[1023], 1000.0f);
    EXPECT_EQ(eng->m_fDarkTime, 0.0f);  // nothing else changes
    float peak = 0;
    EXPECT_EQ(eng->Measure(10, 1, 0, &peak, 0, 0, 0), 1);
    EXPECT_EQ(eng->m_fAD[0], 60000.0f);
    EXPECT_EQ(eng->m_fPeakCount, 60000.0f);
    EXPECT_EQ(eng->m_fMeasTime, 10.0f);
}

namespace {
class CountingBeeper : public IBeeper {
public:
    int beeps = 0;
    uint64_t now = 1000;
    void Beep(int hz, int ms) override {
        EXPECT_EQ(hz, 1000);
        EXPECT_EQ(ms, 500);
        ++beeps;
        now += uint64_t(ms);
    }
    uint64_t TickCount() override { return now; }
};
}  // namespace

TEST(Beep, SoundsUntilTheTimeHasPassedAndAtLeastOnce) {
    struct Case {
        int ms, beeps;
    } cases[] = {{0, 1}, {499, 1}, {500, 2}, {1200, 3}};
    for (const Case& c : cases) {
        CountingBeeper b;
        IBeeper* old = SetBeeper(&b);
        BeepFor(c.ms);
        SetBeeper(old);
        EXPECT_EQ(b.beeps, c.beeps) << c.ms;
    }
}
