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
#include "Reflectance.h"
#include "RouCalRefs.h"
#include "RouData.h"
#include "RouScanner.h"
#include "SpecDevices.h"
#include "SpecEngine.h"
#include "platform/appdir.h"
#include "rou_env.h"
#include "testsupport/fixture.h"

namespace fs = std::filesystem;

namespace {

// Runs the scanner against a demo engine set up in a scratch folder, so measurements need no
// hardware. One scan fills the caller's record before returning, while the continuous scan works
// on its own thread and hands results to callbacks until Stop is called and the end callback has
// come. The calibration tests go one step further: they take a scan of plain counts, write
// reference files from it and read these back with a second engine. Messages and prompts depend on
// the global g_bEnglish.
class RouScannerTest : public testsupport::ScratchTest {
protected:
    RouEnv env;
    CSpecEngine* eng = nullptr;

    void SetUp() override {
        ScratchTest::SetUp();
        env.SetUp(m_dir);
        // A failed ASSERT inside env.SetUp returns from that function but not from this one.
        // Without the check, the lines below would go on with an engine that may not exist.
        if (HasFatalFailure()) return;
        // A borrowed pointer: env owns the engine, so eng is not to be used once env.TearDown has
        // run.
        eng = env.eng.get();
        eng->m_bTransmit = 0;
        ASSERT_EQ(eng->LoadRTRefs(), 1);
    }
    void TearDown() override {
        // Taken down in the reverse order of SetUp, the environment before the scratch folder it
        // was built in.
        env.TearDown();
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
    // The 4001 values run from 380 to 780 nm in 0.1 nm steps, so index 2000 is the middle of the
    // range, 580 nm.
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
            // The callbacks come from the scanning thread, so the counters they share with the
            // test are changed under the mutex.
            std::lock_guard<std::mutex> l(mu);
            ++scans;
            // The largest total over all scans is kept, so one result that had grown would be
            // enough to fail the check at the end.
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
        // The wait gives the mutex up while it sleeps, otherwise the callbacks could not count.
        // The time limit turns a stuck scan into a failure instead of a hang.
        ASSERT_TRUE(cv.wait_for(l, std::chrono::seconds(60), [&] { return scans >= 200; }));
        EXPECT_EQ(g_bTesting.load(), 1);
    }
    // Called after the lock has been released. Stop is a request, and the scan may still be
    // running when it returns, so its end is awaited separately.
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
    // An empty text means the time is accepted, and both limits themselves belong to the range.
    EXPECT_TRUE(CheckIntTime(*eng, 2).empty());
    EXPECT_TRUE(CheckIntTime(*eng, 5000).empty());
    EXPECT_EQ(CheckIntTime(*eng, 1.5f), "Integral time out of range (2-5000 ms)!");
    EXPECT_FALSE(CheckIntTime(*eng, 5001).empty());
    // NaN is neither below the minimum nor above the maximum, so a plain comparison with the two
    // limits would let it through.
    EXPECT_FALSE(CheckIntTime(*eng, NAN).empty());

    bool strong = false;
    // The percentage is rounded: 32767 / 65536 gives 50 and 1000 / 65536 = 1.53 gives 2. The flag
    // is set for the first and cleared for the second.
    EXPECT_EQ(PeakText(32767, 65536, &strong), "32767(50%)");
    EXPECT_TRUE(strong);
    EXPECT_EQ(PeakText(1000, 65536, &strong), "1000(2%)");
    EXPECT_FALSE(strong);
}

// ------------------------------------------------------------ calibration

TEST(RouCalPlan, ZeroCheckSequence) {
    // There is no fixture here to set the language, so the test chooses it and sets it back at the
    // end.
    g_bEnglish = 0;
    // In the table, type 0 is reflectance and type 1 transmittance. A zero is measured first for
    // reflectance on a KV-90 outside demo mode, when the check is on or none is loaded.
    // Reflectance in demo mode or on a KV-80 writes an empty zero instead.
    struct Case {
        int kv90, type, check, loaded, demo;
        int zero, empty;
        const char* prompt;
    } cases[] = {
        {1, 0, 0, 1, 0, 0, 0, ""},                            // KV-90, zero loaded, check off: straight on
        {1, 0, 1, 1, 0, 1, 0, "还未校零，请放置好校零装置!"},  // check on
        {1, 0, 0, 0, 0, 1, 0, "请放置好校零装置!"},            // nothing loaded yet
        {1, 0, 0, 1, 1, 0, 1, ""},                            // demo writes an empty zero
        {0, 0, 1, 0, 0, 0, 1, ""},                            // KV-80 has no fixture
        {0, 1, 1, 0, 0, 0, 0, ""},                            // transmittance never zeroes
        {1, 1, 1, 0, 1, 0, 0, ""},
    };
    for (const Case& c : cases) {
        const RouCalPlan p = PlanCalibration(c.kv90, c.type, c.check, c.loaded, c.demo);
        EXPECT_EQ(p.zeroFirst, c.zero) << c.kv90 << c.type << c.check << c.loaded << c.demo;
        EXPECT_EQ(p.writeEmptyZero, c.empty) << c.kv90 << c.type << c.check << c.loaded << c.demo;
        EXPECT_EQ(p.zeroPrompt, c.prompt);
    }
    g_bEnglish = 1;
    EXPECT_EQ(PlanCalibration(1, 0, 1, 1, 0).zeroPrompt, "Please place the zeroing fitting!");
}

TEST(RouCalPlan, ReferenceFileNames) {
    // The first number adds "J_" to the name when it is not zero. The second picks the ending: 0
    // is FULL, 1 TEN, 2 ONE, and 3 is written as the number.
    EXPECT_EQ(RTRefFile(RTRefKind::White, 0, 0), "Ref\\TR_Stad_FULL.cal");
    EXPECT_EQ(RTRefFile(RTRefKind::White, 1, 1), "Ref\\TR_J_Stad_TEN.cal");
    EXPECT_EQ(RTRefFile(RTRefKind::Zero, 0, 2), "Ref\\TR_DARK_Stad_ONE.cal");
    EXPECT_EQ(RTRefFile(RTRefKind::Zero, 2, 3), "Ref\\TR_J_DARK_Stad_3.cal");
    EXPECT_EQ(RTRefFile(RTRefKind::OpenBeam, 0, 3), "Ref\\TT_Stad_3.cal");
    EXPECT_EQ(RTRefFile(RTRefKind::OpenBeam, 1, 0), "Ref\\TT_J_Stad_FULL.cal");
}

TEST_F(RouScannerTest, CalibrationReferencesFromAnIntensityScan) {
    CRouScanner scanner(*eng);
    CRouData rec(eng->m_fWL1, eng->m_fWL2);
    // With kind 0 and no factor the ratio array holds raw counts instead of a ratio, and the
    // reference writers start from these.
    rec.m_iKind = 0;
    RouScanSettings s;
    s.intTime = 100;
    s.aveN = 1;
    s.withFactor = 0;
    ASSERT_EQ(scanner.ScanOnce(s, rec).ok, 1);
    ASSERT_EQ(rec.m_arRatio.size(), 4001u);
    const float counts = rec.m_arRatio[2000];
    ASSERT_GT(counts, 0.0f);

    // The plate's table runs above 1 at its red end: stored as 1.0.
    eng->m_RrouSta.wl = {380, 580, 780};
    eng->m_RrouSta.value = {0.9f, 0.95f, 1.2f};
    ASSERT_EQ(WriteWhiteRef(*eng, rec), 1);
    // A separate engine reads the files, so the values checked come from disk and not from what
    // the writing engine still holds.
    CSpecEngine back;
    ASSERT_EQ(back.ReadTRRef(AppFile(RTRefFile(RTRefKind::White, 1, 3))), 1);
    ASSERT_EQ(back.m_RefTR.value.size(), 4001u);
    EXPECT_NEAR(back.m_RefTR.value[0], 0.9f, 1e-4);
    EXPECT_NEAR(back.m_RefTR.value[2000], 0.95f, 1e-4);
    EXPECT_FLOAT_EQ(back.m_RefTR.value[4000], 1.0f);
    EXPECT_NEAR(back.m_RefTR.signal[2000], counts, counts * 1e-5);
    EXPECT_FLOAT_EQ(back.m_RefTR.time, 100.0f);
    EXPECT_EQ(back.m_RefTR.name.size(), 16u);  // "%Y-%m-%d,%H:%M"

    eng->m_fTou = 0.8f;
    ASSERT_EQ(WriteOpenBeamRef(*eng, rec), 1);
    ASSERT_EQ(back.ReadTTRef(AppFile(RTRefFile(RTRefKind::OpenBeam, 1, 3))), 1);
    // The open beam signal is divided by the transmittance of the standard in place: at 0.8 the
    // stored signal is 1.25 times the counts.
    EXPECT_NEAR(back.m_RefTT.signal[2000], counts / 0.8f, counts * 1e-5);
    eng->m_fTou = 1.5f;
    ASSERT_EQ(WriteOpenBeamRef(*eng, rec), 1);
    // A transmittance above 1 is limited, and the limited value is written back into the engine.
    EXPECT_FLOAT_EQ(eng->m_fTou, 1.0f);

    // KV-80 (or demo): the zero reference is all zero; KV-90 keeps the counts
    // and the fixture's reflectance, limited to 1.
    eng->m_RrouDark.wl = {380, 780};
    // The fixture's table passes 1 at its red end, so the last stored value shows the limit at
    // work while the first stays at 0.02.
    eng->m_RrouDark.value = {0.02f, 1.5f};
    ASSERT_EQ(WriteZeroRef(*eng, rec, 0, 0), 1);
    ASSERT_EQ(back.ReadTRDarkRef(AppFile(RTRefFile(RTRefKind::Zero, 1, 3))), 1);
    EXPECT_FLOAT_EQ(back.m_RefTRDark.signal[2000], 0.0f);
    EXPECT_FLOAT_EQ(back.m_RefTRDark.value[2000], 0.0f);
    ASSERT_EQ(WriteZeroRef(*eng, rec, 1, 0), 1);
    ASSERT_EQ(back.ReadTRDarkRef(AppFile(RTRefFile(RTRefKind::Zero, 1, 3))), 1);
    EXPECT_NEAR(back.m_RefTRDark.value[0], 0.02f, 1e-4);
    EXPECT_FLOAT_EQ(back.m_RefTRDark.value[4000], 1.0f);
    EXPECT_NEAR(back.m_RefTRDark.signal[2000], counts, counts * 1e-5);

    // A writer failure is reported as such, and an empty record stores nothing.
    const std::string white = AppFile(RTRefFile(RTRefKind::White, 1, 3));
    // The file from the earlier write has to be removed before a folder can take its name. Opening
    // that name for writing then fails.
    fs::remove(white);
    fs::create_directory(white);  // a folder in the file's place
    EXPECT_EQ(WriteWhiteRef(*eng, rec), 0);
    EXPECT_EQ(WriteWhiteRef(*eng, CRouData()), 0);
}

}  // namespace
