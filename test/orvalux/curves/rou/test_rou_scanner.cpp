// The scan machinery on the engine in demo mode: one scan, the continuous scan
// on its worker, the automatic integration time and the zero.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

#include "AppGlobals.h"
#include "RouData.h"
#include "RouScanner.h"
#include "SpecDevices.h"
#include "SpecEngine.h"
#include "platform/appdir.h"
#include "testsupport/fixture.h"

namespace fs = std::filesystem;

namespace {

class RouScannerTest : public testsupport::ScratchTest {
protected:
    std::unique_ptr<CSpecEngine> eng;
    std::string oldAppPath, oldProgramDir;

    void SetUp() override {
        ScratchTest::SetUp();
        fs::copy(std::string(ORVA_APPDIR) + "cal", m_dir + "cal", fs::copy_options::recursive);
        oldAppPath = g_strAppPath;
        oldProgramDir = platform::ProgramDir();
        g_strAppPath = m_dir;
        platform::SetProgramDir(m_dir);
        g_bEnglish = 1;
        SetDeviceSleep([](int) {});
        eng = std::make_unique<CSpecEngine>();
        g_bDemo = true;
        eng->m_iBin = 3;
        eng->m_iMode = 1;
        // A white plate of reflectance 0.9 measured as the demo sample.
        ASSERT_EQ(eng->SampleDark(100, 1), 1);
        float peak = 0;
        ASSERT_EQ(eng->Measure(100, 1, 0, &peak, 0, 0, 0), 1);
        CRouData rec(eng->m_fWL1, eng->m_fWL2);
        rec.m_fIntTime = 100;
        ASSERT_EQ(eng->CalcRTSpectrum(0, &rec), 1);
        eng->m_RefTR.name.assign(1, 'W');
        eng->m_RefTR.time = 100;
        eng->m_RefTR.start = rec.m_fWL1;
        eng->m_RefTR.end = rec.m_fWL2;
        eng->m_RefTR.signal = rec.m_arRatio;
        eng->m_RefTR.value.assign(rec.m_arRatio.size(), 0.9f);
        ASSERT_EQ(eng->WriteTRRef(m_dir + "Ref\\TR_J_Stad_3.cal"), 1);
        eng->m_bTransmit = 0;
        ASSERT_EQ(eng->LoadRTRefs(), 1);
    }
    void TearDown() override {
        eng.reset();
        g_bDemo = false;
        g_bTesting = 0;
        SetDeviceSleep(nullptr);
        g_strAppPath = oldAppPath;
        platform::SetProgramDir(oldProgramDir);
        ScratchTest::TearDown();
    }
};

TEST_F(RouScannerTest, SingleScanMeasuresTheRatioKeepingTheRecordsTexts) {
    CRouScanner scanner(*eng);
    CRouData rec(eng->m_fWL1, eng->m_fWL2);
    rec.m_strModel = "F-1";
    RouScanSettings s;
    s.intTime = 100;
    s.aveN = 1;
    const RouScanResult r = scanner.ScanOnce(s, rec);
    ASSERT_EQ(r.ok, 1);
    EXPECT_GT(r.peak, 0.0f);
    EXPECT_EQ(r.maxAD, eng->m_iMaxAD);
    EXPECT_EQ(rec.m_arRatio.size(), 4001u);
    EXPECT_NEAR(rec.m_arRatio[2000], 0.9f, 1e-3);
    EXPECT_FLOAT_EQ(rec.m_fIntTime, 100.0f);
    EXPECT_EQ(rec.m_strModel, "F-1");
    EXPECT_EQ(rec.m_bHaveData, 1);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(RouScannerTest, ContinuousScanHandsOverCopiesAndEndsWhenAsked) {
    CRouScanner scanner(*eng);
    std::mutex mu;
    std::condition_variable cv;
    int scans = 0, ended = 0, failed = -1;
    size_t sizes = 0;
    RouScanSettings s;
    s.intTime = 100;
    s.aveN = 1;
    CRouData rec(eng->m_fWL1, eng->m_fWL2);
    ASSERT_TRUE(scanner.StartContinuous(
        s, rec,
        [&](const CRouData& r, const RouScanResult&) {
            std::lock_guard<std::mutex> l(mu);
            ++scans;
            sizes = std::max(sizes, r.m_arRatio.size() + r.m_arSpectrum.size());
            cv.notify_all();
        },
        [&](int f) {
            std::lock_guard<std::mutex> l(mu);
            ++ended;
            failed = f;
            cv.notify_all();
        }));
    EXPECT_FALSE(scanner.StartContinuous(s, rec, nullptr, nullptr)) << "a second scan must not start";
    {
        std::unique_lock<std::mutex> l(mu);
        ASSERT_TRUE(cv.wait_for(l, std::chrono::seconds(60), [&] { return scans >= 200; }));
        EXPECT_EQ(g_bTesting.load(), 1);
    }
    scanner.Stop();
    EXPECT_TRUE(scanner.Busy() || ended == 1);
    {
        std::unique_lock<std::mutex> l(mu);
        ASSERT_TRUE(cv.wait_for(l, std::chrono::seconds(30), [&] { return ended == 1; }));
    }
    scanner.Join();
    EXPECT_FALSE(scanner.Busy());
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(g_bTesting.load(), 0);
    // Every result the same size: nothing accumulates from scan to scan.
    EXPECT_EQ(sizes, 4001u + 0u);
    // The record handed in stays the page's own.
    EXPECT_TRUE(rec.m_arRatio.empty());
    // It can start again once ended.
    ASSERT_TRUE(scanner.StartContinuous(s, rec, nullptr, nullptr));
    scanner.Stop();
    scanner.Join();
}

TEST_F(RouScannerTest, AutomaticTimeZeroAndLimits) {
    CRouScanner scanner(*eng);
    float t = 0;
    ASSERT_EQ(scanner.AutoIntTime(&t), 1);
    EXPECT_GT(t, 0.0f);
    EXPECT_EQ(scanner.Zero(50, 2), 1);

    eng->m_fIntTimeMin = 2;
    eng->m_fIntTimeMax = 5000;
    EXPECT_TRUE(CheckIntTime(*eng, 2).empty());
    EXPECT_TRUE(CheckIntTime(*eng, 5000).empty());
    EXPECT_EQ(CheckIntTime(*eng, 1.5f), "Integral time out of range (2-5000 ms)!");
    EXPECT_FALSE(CheckIntTime(*eng, 5001).empty());
    EXPECT_FALSE(CheckIntTime(*eng, NAN).empty());

    bool strong = false;
    EXPECT_EQ(PeakText(32767, 65536, &strong), "32767(50%)");
    EXPECT_TRUE(strong);
    EXPECT_EQ(PeakText(1000, 65536, &strong), "1000(2%)");
    EXPECT_FALSE(strong);
}

}  // namespace
