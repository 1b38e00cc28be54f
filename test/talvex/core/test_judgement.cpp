// The stability and rise-time judgement: the worked cases as a table, and a
// plain reference written straight from the rules, against which the fast
// search must agree on random series.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/profile.h"
#include "talvex/Judgement.h"
#include "testsupport/fixture.h"

using namespace talvex;

namespace {

// ---- The plain reference: every window scanned in full.
struct Ref {
    // The maximum starts at 0, so an empty window or one with only negative values gives 0. A NaN
    // fails every comparison and is passed over.
    static float Max(const std::vector<float>& a, int from, int to) {
        float m = 0.0f;
        for (int i = from; i < to; ++i)
            if (a[i] >= m) m = a[i];
        return m;
    }
    // The minimum starts at the first value, so the window must hold at least one point. If that
    // value is NaN, every comparison fails and NaN is the result; a NaN further on changes
    // nothing.
    static float Min(const std::vector<float>& a, int from, int to) {
        float m = a[from];
        for (int i = from; i < to; ++i)
            if (a[i] <= m) m = a[i];
        return m;
    }
    // The window is the n points before end, with end itself left out, so end must be at least n.
    // A minimum of 0 or less becomes 0.0001 before the division: an all-zero window then gives
    // (0.0001 - 0) / 0.0001 = 1, a change of 100 %, which a tolerance of 1 to 99 refuses.
    static bool Stable(int n, const std::vector<float>& a, int end, int tol) {
        const float max = Max(a, end - n, end);
        float min = Min(a, end - n, end);
        if (min <= 0) min = 0.0001f;
        return tol * 0.01 >= std::fabs((double(max) - double(min)) / double(min));
    }
    // Returns the first point that has a stable window right before it. That point must itself be
    // in the series, so n points are not enough: 121 points with a window of 121 give -1.
    static int End(int n, const std::vector<float>& a, int count, int tol) {
        for (int e = n; e < count; ++e)
            if (Stable(n, a, e, tol)) return e;
        return -1;
    }
    // Returns a point index, not seconds. A start delay at or past the end gives count, and a
    // series that never exceeds its value at the start point gives 0. Otherwise the search stops
    // before the maximum and gives 0 if nothing there is above the threshold.
    static int Rise(const std::vector<float>& a, float final, int pct, int count, int interval, int timeD) {
        const int start = timeD / interval;
        if (start >= count) return count;
        int m = start;
        for (int i = start + 1; i < count; ++i)
            if (a[i] > a[m]) m = i;
        if (m == start) return 0;
        // The comparison is strict: on a ramp of 10 lm a second with a final flux of 100 and 80 %,
        // point 8 holds exactly 80 and does not count, so the result is 9.
        for (int i = start; i < m; ++i)
            if (a[i] > pct * double(final) * 0.01) return i;
        return 0;
    }
    // Steady point (or -1) and rise point (or -1) of a whole judgement.
    static std::pair<int, int> Judge(const std::vector<float>& flux, const std::vector<float>& power, int interval,
                                     const JudgeBasis& b) {
        const int count = int(flux.size());
        if (b.m_bManual) return {-1, Rise(flux, b.m_fEndFlux, b.m_iUpTimePer, count, interval, b.m_iTimeD)};
        // Both ends of the window count: 120 s at an interval of 2 s is 61 points, from 0 s to 120
        // s.
        const int a = End(b.m_iFluxTime / interval + 1, flux, count, b.m_iFluxPer);
        const int p = End(b.m_iPowerTime / interval + 1, power, count, b.m_iPowerPer);
        if (a < 0 || p < 0) return {-1, -1};
        // The judgement is steady at the later of the two points, but the final flux is read at
        // the flux's own steady point.
        return {std::max(a, p), Rise(flux, flux[a], b.m_iUpTimePer, count, interval, b.m_iTimeD)};
    }
};

std::vector<float> Fill(int n, const std::function<float(int)>& f) {
    std::vector<float> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) v[size_t(i)] = f(i);
    return v;
}

// One row of the table: basis changes a default JudgeBasis, and the other fields are the input
// series and the expected results. finalFlux is compared only in rows that expect a rise time.
struct Case {
    const char* name;
    int interval;
    std::function<void(JudgeBasis&)> basis;
    std::vector<float> flux, power;
    const char* steady;  // English steady text
    const char* rise;
    float finalFlux;
};

}  // namespace

TEST(Judgement, WorkedCases) {
    const auto constant = [](float v) { return [v](int) { return v; }; };
    const auto defaults = [](JudgeBasis&) {};
    const auto manual = [](float endFlux, int timeD) {
        // Captured by value, since the inner function outlives the call that made it.
        return [=](JudgeBasis& b) {
            b.m_bManual = 1;
            b.m_fEndFlux = endFlux;
            b.m_iTimeD = timeD;
        };
    };
    // Interval 2 s, 120 s windows of 61 points: the flux is steady at 61, the
    // power (20 W, then 40 W from point 29) only at 90.
    const auto flux61 = Fill(100, [](int i) { return i <= 60 ? 99.5f + i * 0.5f / 60 : 100.5f; });
    // The first window that holds only 40 W covers points 29 to 89, so it ends before point 90,
    // and 90 * 2 s is 3 minutes.
    const auto power90 = Fill(100, [](int i) { return i < 29 ? 20.0f : 40.0f; });
    // A ramp of 10 lm a second up to 100 lm: 80 % of the final flux is first
    // exceeded at 9 s.
    const auto ramp = Fill(400, [](int i) { return std::min(10.0f * i, 100.0f); });
    // The default window of 120 s is 121 points at 1 s. The ramp reaches 100 at point 10, so its
    // first flat window is 10 to 130 and the steady time is 131 s. A delay of 10 s at 2 s is point
    // 5, past a series of 5 points: the rise is 5 * 2 = 10 s. The negative reading at point 0
    // spoils the first window, so that flux is steady at 122 s.
    const std::vector<Case> cases = {
        {"series shorter than the window", 1, defaults, Fill(121, constant(50)), Fill(121, constant(5)),
         "has not been steady", "", 0},
        {"flux steady, power never", 1, defaults, Fill(300, constant(50)),
         Fill(300, [](int i) { return i % 2 ? 5.0f : 6.0f; }), "has not been steady", "", 0},
        {"worked windows: A 61, B 90", 2, defaults, flux61, power90, "0h03min00sec", "0h00min00sec", 100.5f},
        {"ramp rises at 9 s", 1, defaults, ramp, Fill(400, constant(8)), "0h02min11sec", "0h00min09sec", 100},
        {"start delay beyond the points", 2, manual(1000, 10), Fill(5, constant(50)), Fill(5, constant(5)), "",
         "0h00min10sec", 1000},
        {"flux maximum at the start point", 1, manual(100, 0),
         Fill(50, [](int i) { return 100.0f - i; }), Fill(50, constant(5)), "", "0h00min00sec", 100},
        {"threshold above every value before the maximum", 1, manual(100000, 0), ramp, Fill(400, constant(8)), "",
         "0h00min00sec", 100000},
        {"delay moves the rise search", 1, manual(20, 5), ramp, Fill(400, constant(8)), "", "0h00min05sec", 20},
        {"all-zero flux is never steady", 1, defaults, Fill(300, constant(0)), Fill(300, constant(5)),
         "has not been steady", "", 0},
        {"a window with a negative flux", 1, [](JudgeBasis& b) { b.m_iFluxPer = 99; },
         Fill(300, [](int i) { return i == 0 ? -1.0f : 50.0f; }), Fill(300, constant(5)), "0h02min02sec",
         "0h00min00sec", 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JudgeBasis b;
        c.basis(b);
        const JudgeResult r = Judge(c.flux.data(), c.power.data(), int(c.flux.size()), c.interval, b, 1);
        EXPECT_EQ(r.m_strSteadyTime, c.steady);
        EXPECT_EQ(r.m_strRiseTime, c.rise);
        if (*c.rise) {
            EXPECT_FLOAT_EQ(r.finalFlux, c.finalFlux);
        }
    }
}

TEST(Judgement, WorkedWindowsGiveTheirPointsAndChineseText) {
    const auto flux = Fill(100, [](int i) { return i <= 60 ? 99.5f + i * 0.5f / 60 : 100.5f; });
    const auto power = Fill(100, [](int i) { return i < 29 ? 20.0f : 40.0f; });
    const JudgeResult r = Judge(flux.data(), power.data(), 100, 2, JudgeBasis{}, 0);
    EXPECT_EQ(r.fluxEnd, 61);
    EXPECT_EQ(r.powerEnd, 90);
    EXPECT_EQ(r.finalFlux, flux[61]);

    // Ten points cannot fill the default window of 121, which is told as not steady; with no
    // points at all the text is empty.
    const auto flat = Fill(10, [](int) { return 1.0f; });
    EXPECT_EQ(Judge(flat.data(), flat.data(), 10, 1, JudgeBasis{}, 0).m_strSteadyTime, "尚未稳定");
    EXPECT_EQ(Judge(flat.data(), flat.data(), 0, 1, JudgeBasis{}, 0).m_strSteadyTime, "");
}

TEST(Judgement, WindowHelpers) {
    const std::vector<float> a = {3, 5, 5, 1, 1, -2};
    int at = -7;
    EXPECT_EQ(MaxInWindow(a.data(), 0, 6, at), 5.0f);
    EXPECT_EQ(at, 2);  // ties go to the last index
    EXPECT_EQ(MinInWindow(a.data(), 0, 5, at), 1.0f);
    EXPECT_EQ(at, 4);
    at = -7;
    const std::vector<float> negative = {-3, -1};
    // Neither value reaches the starting maximum of 0, so no index is stored and the -7 stays.
    EXPECT_EQ(MaxInWindow(negative.data(), 0, 2, at), 0.0f);
    EXPECT_EQ(at, -7);
    EXPECT_EQ(MaxInWindow(a.data(), 3, 3, at), 0.0f);
    EXPECT_EQ(at, -7);

    // All equal and positive: no change, stable for any tolerance.
    const std::vector<float> equal(10, 7.5f);
    // Here end equals the number of points, which is allowed because the point at end is not part
    // of the window; FindStableEnd stops one earlier.
    EXPECT_TRUE(IsStableInWindow(10, equal.data(), 10, 1));
    // 100 against 101: exactly 1 % is stable, a little more is not.
    const std::vector<float> edge = {100, 101};
    EXPECT_TRUE(IsStableInWindow(2, edge.data(), 2, 1));
    const std::vector<float> over = {100, 101.01f};
    EXPECT_FALSE(IsStableInWindow(2, over.data(), 2, 1));
    // A zero in the window is measured against 0.0001.
    const std::vector<float> zero = {0, 0.0001f};
    EXPECT_TRUE(IsStableInWindow(2, zero.data(), 2, 1));
}

TEST(Judgement, FormatElapsed) {
    EXPECT_EQ(FormatElapsed(-1), "");
    EXPECT_EQ(FormatElapsed(0), "0h00min00sec");
    EXPECT_EQ(FormatElapsed(3725), "1h02min05sec");
    EXPECT_EQ(FormatElapsed(360000), "100h00min00sec");
    EXPECT_EQ(FormatElapsed(int64_t(360000) * 100000), "10000000h00min00sec");  // a long interval does not wrap
}

TEST(Judgement, FastSearchAgreesWithThePlainReference) {
    std::mt19937 rng(20240611);
    int steadyCount = 0;
    for (int round = 0; round < 400; ++round) {
        // The ranges include series shorter than the window: 1 to 1500 points against windows from
        // 10 / 5 + 1 = 3 to 400 / 1 + 1 = 401 points.
        std::uniform_int_distribution<int> countDist(1, 1500), ivDist(1, 5), winDist(10, 400), tolDist(1, 5),
            pctDist(10, 95), delayDist(0, 200);
        const int count = countDist(rng), interval = ivDist(rng);
        JudgeBasis b;
        b.m_iFluxTime = winDist(rng);
        b.m_iPowerTime = winDist(rng);
        b.m_iFluxPer = tolDist(rng);
        b.m_iPowerPer = tolDist(rng);
        b.m_iUpTimePer = pctDist(rng);
        b.m_iTimeD = delayDist(rng);
        b.m_bManual = round % 7 == 0;
        b.m_fEndFlux = 90.0f;
        // A lamp warming up towards 100 lm with noise, sometimes coarse steps
        // (ties), zeros and negative readings.
        std::normal_distribution<float> noise(0.0f, std::uniform_real_distribution<float>(0.0f, 0.8f)(rng));
        const float tau = std::uniform_real_distribution<float>(1.0f, 300.0f)(rng);
        const bool coarse = round % 3 == 0, dips = round % 5 == 0;
        std::vector<float> flux(static_cast<size_t>(count)), power(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            float f = 100.0f * (1.0f - std::exp(-i / tau)) + noise(rng);
            float p = 10.0f + 0.5f * std::exp(-i / tau) + noise(rng) * 0.05f;
            if (coarse) f = std::round(f), p = std::round(p * 2) / 2;
            if (dips && rng() % 50 == 0) f = (rng() % 2) ? 0.0f : -1.0f;
            flux[size_t(i)] = f;
            power[size_t(i)] = p;
        }
        const auto [steady, rise] = Ref::Judge(flux, power, interval, b);
        const JudgeResult r = Judge(flux.data(), power.data(), count, interval, b, 1);
        SCOPED_TRACE(round);
        // This must be tested before steady: the reference gives -1 as the steady point in manual
        // mode too, though no steadiness was searched for.
        if (b.m_bManual) {
            EXPECT_EQ(r.risePoint, rise);
        } else if (steady < 0) {
            EXPECT_EQ(r.m_strSteadyTime, "has not been steady");
            EXPECT_EQ(r.m_strRiseTime, "");
        } else {
            ++steadyCount;
            EXPECT_EQ(std::max(r.fluxEnd, r.powerEnd), steady);
            EXPECT_EQ(r.risePoint, rise);
            EXPECT_EQ(r.m_strSteadyTime, FormatElapsed(int64_t(steady) * interval));
        }
        // Each search on its own, whether or not the other one finds a point.
        const int n = b.m_iFluxTime / interval + 1;
        EXPECT_EQ(FindStableEnd(n, flux.data(), count, b.m_iFluxPer), Ref::End(n, flux, count, b.m_iFluxPer));
        EXPECT_EQ(FindStableEnd(n, power.data(), count, b.m_iPowerPer), Ref::End(n, power, count, b.m_iPowerPer));
    }
    EXPECT_GT(steadyCount, 40);  // the random series do reach the steady branch
}

TEST(Judgement, NotANumberBehavesAsThePlainScan) {
    // A NaN first in a window keeps that window unstable; elsewhere it is passed over.
    std::vector<float> a(40, 50.0f);
    // With windows of 10 points, point 0 spoils the window for e = 10, and the search gives 11.
    // Point 15 is first in the window for e = 25, which the search never reaches; the loop below
    // covers it.
    a[0] = NAN;
    a[15] = NAN;
    EXPECT_EQ(FindStableEnd(10, a.data(), 40, 1), Ref::End(10, a, 40, 1));
    for (int e = 10; e < 40; ++e) EXPECT_EQ(IsStableInWindow(10, a.data(), e, 1), Ref::Stable(10, a, e, 1)) << e;
}

namespace {
struct JudgeBasisProfile : testsupport::ScratchTest {};
}  // namespace

TEST_F(JudgeBasisProfile, DefaultsOneDecimalAndRefusedValues) {
    platform::Profile profile(m_dir + "Talvex.ini");
    JudgeBasis b;
    // 0 is not the default, so the comparison shows that Load overwrites the field when the file
    // has no such key.
    b.m_iUpTimePer = 0;
    b.Load(profile);
    EXPECT_EQ(b, JudgeBasis{});  // 80, 120, 1, 120, 1, 0, 1000.0, 0
    b.m_fEndFlux = 1234.56f;
    b.m_iTimeD = 45;
    b.Save(profile);
    // The file keeps one decimal, so 1234.56 is rounded. A new Profile reads it from the path, not
    // from the object that was written to.
    EXPECT_EQ(platform::Profile(m_dir + "Talvex.ini").GetString("Optine2357", "EndFlux", ""), "1234.6");
    JudgeBasis again;
    again.Load(platform::Profile(m_dir + "Talvex.ini"));
    EXPECT_EQ(again.m_fEndFlux, 1234.6f);
    EXPECT_EQ(again.m_iTimeD, 45);
    // A value outside its range never reaches the judgement: its default does.
    // A final flux that is no number counts as 0.
    profile.WriteInt("Optine2357", "Flux Time", 5);
    profile.WriteInt("Optine2357", "Time_D", -3);
    profile.WriteString("Optine2357", "EndFlux", "abc");
    again.Load(platform::Profile(m_dir + "Talvex.ini"));
    EXPECT_EQ(again.m_iFluxTime, 120);
    EXPECT_EQ(again.m_iTimeD, 0);
    EXPECT_EQ(again.m_fEndFlux, 0.0f);
    EXPECT_TRUE(again.InRange());
}
