// The automatic calibration against the simulated source, whose output
// follows a known line per group and range, read through the source's own
// meter or through SupplyLib from a reference meter.
#include <SupplyLib.h>
#include <SupplyLib_testing.h>

#include <cmath>
#include <future>

#include "GVKCalTable.h"
#include "GvkAutoCal.h"
#include "HlxSourceSim.h"
#include "gvk_fixture.h"

namespace {

struct Recorded {
    std::mutex mutex;
    CGVKCalTable table;
    std::vector<int> progress;
    std::vector<std::vector<AutoCalPoint>> points;
    int pairs = 0;
    std::string closing;
};

AutoCalView Record(Recorded& r) {
    return AutoCalView{
        nullptr,
        [&r](int p) {
            std::lock_guard<std::mutex> l(r.mutex);
            r.progress.push_back(p);
        },
        [&r](std::vector<AutoCalPoint> p) {
            std::lock_guard<std::mutex> l(r.mutex);
            r.points.push_back(std::move(p));
        },
        [&r](int range, int group, float k, float b) {
            std::lock_guard<std::mutex> l(r.mutex);
            r.table.SetPair(range, group, k, b);
            ++r.pairs;
        },
        [&r](std::string text) {
            std::lock_guard<std::mutex> l(r.mutex);
            r.closing = std::move(text);
        },
    };
}

AutoCalSetup OwnMeter(std::vector<float> da = {0, 30000, 60000}) {
    AutoCalSetup s;
    s.m_da = std::move(da);
    s.m_iDelay = 1000;
    return s;
}

void ExpectTrueLines(const CGVKCalTable& t, double rel) {
    for (int g = 0; g < 4; ++g)
        for (int r = 0; r < 2; ++r) {
            const double k = sim::GvkSourceSim::TrueK(g, r), b = sim::GvkSourceSim::TrueB(g, r);
            EXPECT_NEAR(t.m_fK[g][r], k, std::fabs(k) * rel) << g << "/" << r;
            EXPECT_NEAR(t.m_fB[g][r], b, std::fabs(b) * rel) << g << "/" << r;
        }
}

}  // namespace

class GvkAutoCalTest : public GvkSimTest {
protected:
    void SetUp() override {
        GvkSimTest::SetUp();
        SupplyLib_SetTimeScale(0.1);
    }
    void TearDown() override {
        SupplyLib_SetTimeScale(1.0);
        GvkSimTest::TearDown();
    }
    // Sleeps are counted, not waited.
    GvkAutoCal::Sleep CountSleeps() {
        return [this](int ms) { slept += ms; };
    }
    std::atomic<long> slept{0};
    Recorded rec;
};

TEST_F(GvkAutoCalTest, OwnMeterRunFindsEveryLineOfTheSource) {
    GvkAutoCal cal(comm, Record(rec), CountSleeps());
    const AutoCalResult r = cal.Run(OwnMeter());
    EXPECT_EQ(r.stored, 8);
    EXPECT_TRUE(r.reset);
    ExpectTrueLines(rec.table, 1e-4);
    EXPECT_EQ(rec.progress, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 0}));
    EXPECT_EQ(Messages(), std::vector<std::string>{"OK!"});
    EXPECT_EQ(rec.closing, "OK!");
    // Eight passes of three points: output off first, then per point the DA
    // value, output on and two readings a second apart; the source is reset at the end.
    EXPECT_EQ(sim->Count('F'), 8);
    EXPECT_EQ(sim->Count('D'), 24);
    EXPECT_EQ(sim->Count('T'), 48);
    EXPECT_EQ(sim->LastFrame(), std::string("R\xFF"));
    EXPECT_FALSE(sim->OutputOn());
    EXPECT_EQ(slept, 24 * (1000 + 1000));
    const std::vector<std::string> frames = sim->Frames();
    EXPECT_EQ(frames[1], std::string("D:0:00000:0:50.00\xFF"));
    EXPECT_EQ(frames.end()[-5], std::string("D:1:60000:0:400.0\xFF"));
}

TEST_F(GvkAutoCalTest, ReferenceMeterThroughSupplyLibWaitsForAStableReading) {
    // An HLX source serves as the reference meter on a second line; its
    // reading follows the calibrated source's output, drifting at first.
    sim::HlxSourceSim meter(68);
    std::atomic<int> calls{0};
    meter.FollowVolts([&] {
        const float v = sim->OutputVolts();
        switch (calls++) {
            case 1: return v * 1.02f;   // 2 % off the first: wait and read again
            case 2: return v * 1.004f;  // within 1 % of the next
            default: return v;
        }
    });
    GvkAutoCal cal(comm, Record(rec), CountSleeps());
    AutoCalSetup s = OwnMeter({30000, 45000, 60000});
    s.m_bUseSelf = false;
    s.m_strPowType = "HLX-500B";
    s.m_strPowCom = meter.Path();
    const AutoCalResult r = cal.Run(s);
    EXPECT_EQ(r.stored, 8);
    EXPECT_EQ(Messages(), std::vector<std::string>{"OK!"});
    // The first point: a, b (2 % apart), a new a, then b within 1 %: their mean.
    const float v0 = static_cast<float>((30000 - sim::GvkSourceSim::TrueB(0, 0)) / sim::GvkSourceSim::TrueK(0, 0));
    ASSERT_FALSE(rec.points.empty());
    EXPECT_NEAR(rec.points[0][0].volts, (v0 * 1.004f + v0) / 2, 0.06);
    EXPECT_EQ(meter.Count('G'), 4 + 23 * 2);
    // Each pair is the line through the three voltages the meter reported in
    // its pass (its text fields carry a tenth of a volt, so the source's own
    // line is met only roughly).
    std::vector<std::vector<AutoCalPoint>> passes;
    for (const auto& p : rec.points)
        if (p.size() == 3) passes.push_back(p);
    ASSERT_EQ(passes.size(), 8u);
    for (int pass = 0; pass < 8; ++pass) {
        const int g = pass / 2, range = pass % 2;
        double sx = 0, sy = 0, sxx = 0, sxy = 0;
        for (const AutoCalPoint& p : passes[pass]) sx += p.volts, sy += p.da, sxx += p.volts * p.volts, sxy += p.volts * p.da;
        const double k = (3 * sxy - sx * sy) / (3 * sxx - sx * sx), b = (sy - k * sx) / 3;
        EXPECT_NEAR(rec.table.m_fK[g][range], k, std::fabs(k) * 1e-5) << pass;
        EXPECT_NEAR(rec.table.m_fB[g][range], b, std::fabs(k) * 1e-3) << pass;
        EXPECT_NEAR(k, sim::GvkSourceSim::TrueK(g, range), sim::GvkSourceSim::TrueK(g, range) * 5e-3) << pass;
    }
}

TEST_F(GvkAutoCalTest, FailuresEndTheRunResetTheSourceAndSayWhatCompleted) {
    // Three refused DA values in a row.
    sim->refuseDa = 3;
    GvkAutoCal cal(comm, Record(rec), CountSleeps());
    AutoCalResult r = cal.Run(OwnMeter());
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(r.stored, 0);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Read data error!", "Read data error!", "Read data error!",
                                                    "Fail! [Set_DA]",
                                                    "Calibration not completed: 0 of 8 coefficient pairs stored!"}));
    EXPECT_EQ(sim->LastFrame(), std::string("R\xFF"));

    // A reference meter that never answers: three attempts half a second apart.
    ClearMessages();
    g_bEnglish = 0;
    sim::HlxSourceSim meter(68);
    meter.fault = sim::AcSourceSim::Fault::Silent;
    slept = 0;
    AutoCalSetup s = OwnMeter();
    s.m_bUseSelf = false;
    s.m_bCheckPower = false;
    s.m_strPowType = "HLX-500B";
    s.m_strPowCom = meter.Path();
    r = cal.Run(s);
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(meter.Count('G'), 3);
    EXPECT_EQ(slept, 1000 + 2 * 500);
    EXPECT_EQ(Messages(),
              (std::vector<std::string>{"通讯失败! [CommPowerMeter]", "定标未完成: 已存储 0/8 组系数,请注意保存数据!"}));
    EXPECT_FALSE(sim->OutputOn());
}

TEST_F(GvkAutoCalTest, APassWithFewerThanTwoDistinctVoltagesStoresNothing) {
    for (const std::vector<float>& da : {std::vector<float>{30000}, std::vector<float>{30000, 30000}, std::vector<float>{}}) {
        Recorded one;
        ClearMessages();
        GvkAutoCal cal(comm, Record(one), CountSleeps());
        const AutoCalResult r = cal.Run(OwnMeter(da));
        EXPECT_EQ(r.stored, 0);
        EXPECT_EQ(one.pairs, 0);
        EXPECT_FALSE(r.failed);
        EXPECT_EQ(one.progress.size(), 10u) << "every pass still counts";
        EXPECT_EQ(Messages(), std::vector<std::string>{"Calibration not completed: 0 of 8 coefficient pairs stored!"});
    }
}

TEST_F(GvkAutoCalTest, AStopMidPassStoresNothingForThatPass) {
    std::unique_ptr<GvkAutoCal> cal;
    AutoCalView view = Record(rec);
    // Stop during the second pass, once its second point is read.
    view.points = [&](std::vector<AutoCalPoint> p) {
        std::lock_guard<std::mutex> l(rec.mutex);
        rec.points.push_back(p);
        if (rec.pairs == 1 && p.size() == 2) cal->Stop();
    };
    std::promise<void> finished;
    view.finished = [&](std::string text) {
        rec.closing = text;
        finished.set_value();
    };
    cal = std::make_unique<GvkAutoCal>(comm, view, CountSleeps());
    ASSERT_TRUE(cal->Start(OwnMeter()));
    ASSERT_EQ(finished.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
    cal->Join();
    const AutoCalResult r = cal->LastResult();
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.stored, 1);
    EXPECT_EQ(rec.pairs, 1);
    EXPECT_EQ(rec.table.m_fK[0][1], 1.0f) << "the stopped pass left its pair alone";
    EXPECT_EQ(rec.closing, "Calibration not completed: 1 of 8 coefficient pairs stored!");
    EXPECT_FALSE(sim->OutputOn());
    EXPECT_FALSE(cal->Running());
}
