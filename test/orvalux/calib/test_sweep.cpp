// The non-linearity sweep and the sampling series: the schedule of
// integration times, the reference and the linearity table, and both runs on a
// worker against the engine in demo mode.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>
#include <vector>

#include "calib/CalibWorker.h"
#include "calib/NonLinearSweep.h"
#include "calib/RawSampling.h"
#include "calib_env.h"
#include "testsupport/fixture.h"

using namespace calib;

namespace {

// Checks the schedule of integration times, the linearity table built from the averages, and the
// sweep and sampling series that use them. The first tests pass plain values to the functions; the
// later ones run whole measurements on a CCalibWorker with the demo engine in a scratch folder.
// Samples come back through a callback on the worker's thread, which can also request a stop.
// Results are read after Join, when the worker no longer writes to them.
class SweepTest : public testsupport::ScratchTest {
protected:
    void SetUp() override {
        ScratchTest::SetUp();
        // The environment is built inside m_dir, so the scratch folder must exist first; TearDown
        // goes the opposite way.
        env.SetUp(m_dir);
        setlocale(LC_ALL, "de_DE.UTF-8");
    }
    void TearDown() override {
        setlocale(LC_ALL, "C");
        env.TearDown();
        ScratchTest::TearDown();
    }
    bool Said(const std::string& text) {
        // Messages can be added from the worker's thread, so the list is read under its mutex.
        std::lock_guard<std::mutex> l(m_msgMutex);
        for (const auto& m : m_messages)
            if (m.find(text) != std::string::npos) return true;
        return false;
    }
    CalibEnv env;
};

SweepSettings Settings(float shortest, float longest, float interval, int mode) {
    SweepSettings s;
    s.m_fIntTime1 = shortest;
    s.m_fIntTime2 = longest;
    s.m_fIntervalTime = interval;
    s.m_iStepMode = mode;
    return s;
}

}  // namespace

TEST(SweepSchedule, GeometricAndEqualSteps) {
    // Defaults: 41 points from 100 down to 5 ms, neighbours 20^(1/40) apart before rounding.
    const std::vector<float> geo = SweepTimes(Settings(5, 100, 10, 1));
    ASSERT_EQ(geo.size(), 41u);
    EXPECT_EQ(geo.front(), 100.0f);
    EXPECT_EQ(geo.back(), 5.0f);
    const double r = std::pow(20.0, 1.0 / 40.0);
    for (size_t i = 0; i < geo.size(); ++i) {
        // Point i is the shortest time multiplied by the ratio 40 - i times. For i = 20 this is 5
        // * sqrt(20) = 22.36, rounded to 22.
        const double exact = 5.0 * std::pow(r, 40 - int(i));
        EXPECT_EQ(geo[i], std::round(exact)) << i;
        if (i > 0) {
            // Equal neighbours are allowed: near the short end the exact times 5.39 and 5.0 both
            // round to 5.
            EXPECT_LE(geo[i], geo[i - 1]);
        }
    }

    const std::vector<float> equal = SweepTimes(Settings(5, 100, 10, 0));
    // After 10 ms the next step of 10 would reach 0, so the series ends at the shortest time of 5
    // ms instead.
    const std::vector<float> want = {100, 90, 80, 70, 60, 50, 40, 30, 20, 10, 5};
    EXPECT_EQ(equal, want) << "the last point is held at the shortest time";

    EXPECT_TRUE(SweepTimes(Settings(100, 5, 10, 0)).empty()) << "longest below shortest: nothing to measure";

    // Times at or below 1 ms keep their fraction; above they are whole milliseconds.
    for (float t : SweepTimes(Settings(0.5f, 4, 1, 1))) {
        if (t > 1) {
            EXPECT_EQ(t, std::round(t));
        } else {
            EXPECT_GE(t, 0.5f);
        }
    }
    EXPECT_EQ(SweepTimes(Settings(0.5f, 4, 1, 1)).back(), 0.5f);
}

TEST(SweepTable, ReferenceFactorsAndSkippedPoints) {
    const std::vector<SweepPoint> pts = {
        {100, 70000}, {50, 61000}, {40, 61000}, {25, 55000}, {12, 30000}, {6, 0}, {5, -3},
    };
    // The 70000 at 100 ms lies above the limit of 62000, so it is passed over and the first 61000,
    // at 50 ms, becomes the reference.
    EXPECT_EQ(SweepReference(pts), 1) << "the largest average up to 62000, the first of equal ones";
    // A factor is the time ratio multiplied by the inverse count ratio, both against the
    // reference. At 25 ms it is 25 / 50 * 61000 / 55000 = 0.5545, and at 12 ms it is 12 / 50 *
    // 61000 / 30000 = 0.4880. The line "-1 -1" closes the table.
    EXPECT_EQ(ModePheText(pts, 1),
              "61000 1.0000\n61000 0.8000\n55000 0.5545\n30000 0.4880\n-1 -1\n")
        << "above 62000 and without signal: not in the table";
    // One average is too low and the other is above 62000, so no point can serve as reference and
    // the index is -1.
    EXPECT_EQ(SweepReference({{100, 49999}, {50, 62001}}), -1);
    EXPECT_EQ(AdLineText({{100, 59000}, {2.5f, 1.5f}}), "100\t59000\n2.5\t1.5\n");
}

TEST(SweepTable, BandChecks) {
    SweepSettings s;
    s.m_iPixSele = 10;
    s.m_iPixSele2 = 5;
    EXPECT_EQ(CheckSweepBand(s, 1024, 1), "第1个像素不能比第2个大！");
    s.m_iPixSele2 = 1024;
    EXPECT_EQ(CheckSweepBand(s, 1024, 1), "The pixel band must lie within 0 to 1023!");
    EXPECT_EQ(CheckSweepBand(s, 1024, 0), "像素范围须在 0 到 1023 之间!");
    // The last pixel itself is allowed: with 1024 pixels the band may end at 1023 but not at 1024.
    s.m_iPixSele2 = 1023;
    EXPECT_EQ(CheckSweepBand(s, 1024, 1), "");
    // Both ends of the band count: (2 + 3 + 6) / 3. A band that runs past the data gives 0, as the
    // next line shows.
    EXPECT_EQ(BandAverage({1, 2, 3, 6}, 1, 3), float(11.0 / 3.0));
    EXPECT_EQ(BandAverage({1, 2}, 1, 2), 0.0f);
}

TEST_F(SweepTest, DefaultSweepOnAWorkerWritesBothFiles) {
    SweepSettings s;  // 5 to 100 ms, geometric, band 1..2
    std::vector<SweepPoint> points;
    // The callback increases this on the worker's thread, hence the atomic.
    std::atomic<int> samples{0};
    {
        CCalibWorker worker;
        ASSERT_TRUE(worker.Start([&](const std::atomic<bool>& stop) {
            points = RunNonLinearitySweep(*env.eng, s, 1, 0, stop, [&](RawSample) { ++samples; });
        }));
        worker.Join();
    }
    ASSERT_EQ(points.size(), 41u);
    EXPECT_EQ(samples, 41);
    // Demo counts: 60000 less a dark of 1000 at every time.
    EXPECT_EQ(points[0].average, 59000.0f);
    const std::vector<std::string> adLine = env.Lines("temp_Ad_line.txt");
    ASSERT_EQ(adLine.size(), 41u);
    EXPECT_EQ(adLine.front(), "100\t59000");
    EXPECT_EQ(adLine.back(), "5\t59000");
    const std::vector<std::string> table = env.Lines("cal/temp_ModePhe.dat");
    // There is one line for each of the 41 points and one closing line. All averages are equal, so
    // the first point, at 100 ms, is the reference and each factor is just the time over 100.
    ASSERT_EQ(table.size(), 42u);
    EXPECT_EQ(table.front(), "59000 1.0000");
    EXPECT_EQ(table[40], "59000 0.0500") << "5 ms against the 100 ms reference";
    EXPECT_EQ(table.back(), "-1 -1");
    EXPECT_TRUE(Said("Cal 目录下已产生文件 temp_ModePhe.dat"));
}

TEST_F(SweepTest, StopDuringTheThirdPointKeepsThreePoints) {
    // Equal steps of 10 ms would give 11 points, so a result of three shows that the stop took
    // effect.
    SweepSettings s = Settings(5, 100, 10, 0);
    CCalibWorker worker;
    std::vector<SweepPoint> points;
    ASSERT_TRUE(worker.Start([&](const std::atomic<bool>& stop) {
        int n = 0;
        points = RunNonLinearitySweep(*env.eng, s, 1, 0, stop, [&](RawSample) {
            // The stop is requested while the third sample is being handed over. That point is
            // still kept, and both files are written from the points gathered so far; the table
            // has its closing line as a fourth.
            if (++n == 3) worker.RequestStop();
        });
    }));
    worker.Join();
    EXPECT_EQ(points.size(), 3u);
    EXPECT_EQ(env.Lines("temp_Ad_line.txt").size(), 3u);
    EXPECT_EQ(env.Lines("cal/temp_ModePhe.dat").size(), 4u);
}

TEST_F(SweepTest, FailedSampleEndsTheSweepWithTheMessages) {
    g_bDemo = false;
    env.eng->m_strSpecType = "NO_SUCH_HEAD";  // no device to sample
    std::atomic<bool> stop{false};
    // The sweep is called directly on the test's thread, without a callback, and the stop flag
    // stays false, so the failed sample is what ends it.
    const std::vector<SweepPoint> points = RunNonLinearitySweep(*env.eng, SweepSettings{}, 1, 0, stop, nullptr);
    EXPECT_TRUE(points.empty());
    EXPECT_TRUE(Said("Sample fail!"));
    EXPECT_TRUE(Said("没有AD超过50000，不能产生temp_ModePhe.dat文件!"));
    EXPECT_EQ(env.Read("temp_Ad_line.txt"), "") << "the curve file is written, empty";
    EXPECT_EQ(env.Read("cal/temp_ModePhe.dat"), "");
}

TEST_F(SweepTest, SeriesSamplesUntilStoppedAndSaysSo) {
    CCalibWorker worker;
    std::vector<RawSample> got;
    ASSERT_TRUE(worker.Start([&](const std::atomic<bool>& stop) {
        RunSamplingSeries(*env.eng, 10, 1, 1, stop, [&](RawSample s) {
            got.push_back(std::move(s));
            // The series has no fixed length, so the callback has to end it; without this request
            // Join would not return.
            if (got.size() == 2) worker.RequestStop();
        });
    }));
    worker.Join();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].counts.size(), 1024u);
    EXPECT_EQ(got[0].pixelWL.size(), 1024u);
    EXPECT_EQ(env.eng->m_bStrayLight, 1) << "the check sets the engine's switch for each sample";
    const std::vector<std::string> want = {"Sampling[1]...", "Complete,Drawing...", "Sampling[2]...",
                                           "Complete,Drawing...", "Cancel!"};
    std::vector<std::string> seen;
    // Empty status texts are left out, so that the comparison covers the order of the visible
    // messages, with "Cancel!" after the second sample is complete.
    for (const std::string& s : env.Statuses())
        if (!s.empty()) seen.push_back(s);
    EXPECT_EQ(seen, want);
}
