// The single test on the demo engine with a scripted scan: numbering, the
// automatic saves it asks for, the overflow rule, the result limit, failures,
// electrical values from every source, and the multi-mode road.
#include <dlfcn.h>

#include "MeasureRules.h"
#include "MeterSim.h"
#include "gpibmeter/GpibMeter.h"
#include "measure_fixture.h"
#include "platform/profile.h"

TEST(MeasureRules, SampleNumbers) {
    struct Case {
        const char* last;
        int wrap;
        const char* next;
    };
    // Leading zeros are kept, a name without digits gets a 1, and a wrap of 0 means the count
    // never restarts. In the long LOT number the last five of 21 digits, 99999, become 100000 with
    // no carry into the 16 nines before them, so the text grows by one digit.
    const Case cases[] = {
        {"N-00009", 0, "N-00010"},
        {"N-00007", 0, "N-00008"},
        {"A9", 0, "A10"},
        {"X", 0, "X1"},
        {"", 0, "1"},
        {"S20417", 0, "S20418"},   // above 10000: the last five digits count on
        {"N99999", 0, "N100000"},
        {"10000", 0, "10001"},
        {"8", 8, "1"},             // the test box's count starts again
        {"7", 8, "8"},
        {"2023060100001", 0, "2023060100002"},      // long tails never overflow
        {"123456789012345", 0, "123456789012346"},  // fifteen digits
        {"LOT-999999999999999999999", 0, "LOT-9999999999999999100000"},
        {"0000000000000000000007", 0, "0000000000000000000008"},
    };
    for (const Case& c : cases) EXPECT_EQ(NextSampleNumber(c.last, c.wrap), c.next) << c.last;
}

TEST(MeasureRules, OverflowShortensTheTime) {
    // Two steps are covered: 80 is cut by a tenth to 72, while 100 and 200 are halved. The second
    // argument is the floor, so 5 stays 5 instead of becoming 4.5.
    EXPECT_FLOAT_EQ(ShortenAfterOverflow(80.0f, 1.0f), 72.0f);
    EXPECT_FLOAT_EQ(ShortenAfterOverflow(200.0f, 1.0f), 100.0f);
    EXPECT_FLOAT_EQ(ShortenAfterOverflow(100.0f, 1.0f), 50.0f);
    EXPECT_FLOAT_EQ(ShortenAfterOverflow(5.0f, 5.0f), 5.0f);  // never below the shortest time
}

TEST_F(MeasureCoreTest, ATestStoresOneNumberedResultAndAsksForTheSaves) {
    ASSERT_EQ(test->TestSingle(settings), 1);
    ASSERT_EQ(host->stores.size(), 1u);
    // Refers into host->stores, so it must not be used after the next test, whose push_back may
    // move the elements.
    const auto& s = host->stores[0];
    EXPECT_EQ(s.data.m_strNumber, "N-00010");
    EXPECT_EQ(s.after.number, "N-00010");
    EXPECT_EQ(s.after.resultCount, 1);
    EXPECT_TRUE(s.data.m_bSpecValid);
    EXPECT_TRUE(s.saveTemp && s.exportXls && s.refresh);
    EXPECT_EQ(test->LastOutcome(), CSingleTest::Stored);
    EXPECT_TRUE(SaidStatus("Scan Get Dark[50ms]..."));
    EXPECT_TRUE(SaidStatus("Scan Spectrum[50ms]..."));

    // A continuous series saves only "Auto_Save.xls"; the same time and range
    // take no second dark scan.
    g_bContinuous = 1;
    ASSERT_EQ(test->TestSingle(settings), 1);
    ASSERT_EQ(host->stores.size(), 2u);
    EXPECT_FALSE(host->stores[1].saveTemp);
    EXPECT_TRUE(host->stores[1].exportXls);
    EXPECT_EQ(host->stores[1].data.m_strNumber, "N-00011");
    int darks = 0;
    // rfind with position 0 tests for a leading text, and the comparison adds 1 or 0.
    for (const auto& t : Statuses()) darks += t.rfind("Scan Get Dark", 0) == 0;
    EXPECT_EQ(darks, 1);
    EXPECT_EQ(test->m_nTestsDone, 2);
}

TEST_F(MeasureCoreTest, OverflowShortensTheTimeAndStoresNothing) {
    struct Case {
        float time;
        int autoTime;
        float after;
    };
    // A triggered scan keeps the typed time, so the overflow rule meets it unchanged.
    eng->m_bTrig = 1;
    eng->m_iTrigMode = 1;
    for (const Case c : {Case{80, 1, 72}, Case{200, 1, 100}, Case{80, 0, 80}}) {
        // With a limit of 0 every scan overflows, whatever its time.
        eng->overflowFrom = 0;
        settings.intTime = c.time;
        settings.autoTime = c.autoTime;
        host->times.clear();
        // An overflow returns 1 like a stored result, and only LastOutcome tells the two apart.
        // This return value is what separates it from a failed scan, which returns 0.
        EXPECT_EQ(test->TestSingle(settings), 1);
        EXPECT_EQ(test->LastOutcome(), CSingleTest::NoResult);
        EXPECT_FLOAT_EQ(settings.intTime, c.after);
        // The host hears of new settings only when the automatic time has changed them; with
        // autoTime 0 the 80 ms stay and nothing is reported.
        EXPECT_EQ(host->times.size(), c.autoTime ? 1u : 0u);
        EXPECT_EQ(LastStatus(), "Ip Overflow,please retry...");
    }
    EXPECT_TRUE(host->stores.empty());
}

TEST_F(MeasureCoreTest, TheThousandthResultIsTheLast) {
    // The test that brings the count from 999 to 1000 still runs, and the next one is turned away
    // before any scan.
    settings.resultCount = 999;
    EXPECT_EQ(test->TestSingle(settings), 1);
    EXPECT_EQ(settings.resultCount, 1000);
    const int scans = eng->scans;
    EXPECT_EQ(test->TestSingle(settings), 0);
    EXPECT_EQ(eng->scans, scans) << "nothing is measured at the limit";
    EXPECT_EQ(env.Messages(), std::vector<std::string>{"Data is full, please new a file!"});
    // The box shows for pipe requests too.
    g_bPipeRequest = 1;
    EXPECT_EQ(test->TestSingle(settings), 0);
    g_bPipeRequest = 0;
    EXPECT_EQ(env.Messages().size(), 2u);
}

TEST_F(MeasureCoreTest, FailuresEndTheTestWithTheirStatus) {
    eng->failScan = true;
    EXPECT_EQ(test->TestSingle(settings), 0);
    EXPECT_EQ(LastStatus(), "Fail[Spectrum]!");

    eng->failScan = false;
    // The fixture sets the engine's shortest time to 5 ms, which is also the lower bound named in
    // the message.
    settings.intTime = 1.0f;  // below the shortest time
    EXPECT_EQ(test->TestSingle(settings), 0);
    EXPECT_EQ(env.Messages().back(), "Integral time error,between 5ms to 60000ms");
    settings.intTime = 50.0f;
    settings.average = 51;
    // Unlike the full-data box in the test above, the box for a wrong setting stays away during a
    // pipe request, while the call still returns 0.
    g_bPipeRequest = 1;  // not shown for a pipe request
    const size_t shown = env.Messages().size();
    EXPECT_EQ(test->TestSingle(settings), 0);
    EXPECT_EQ(env.Messages().size(), shown);
    g_bPipeRequest = 0;
    EXPECT_TRUE(host->stores.empty());
}

// ---- electrical values ------------------------------------------------------------------

namespace {
void SetStandin(const char* lib, float u, float i, float p, int result) {
    void* h = dlopen((std::string(GPIB_SIM_DIR) + lib).c_str(), RTLD_NOW | RTLD_LOCAL);
    // A failed ASSERT leaves this helper only; the calling test goes on.
    ASSERT_NE(h, nullptr) << dlerror();
    // The compiler cannot check this signature against the library, so the two have to be kept in
    // step by hand.
    auto set = reinterpret_cast<void (*)(float, float, float, int)>(dlsym(h, "GpibSim_Set"));
    ASSERT_NE(set, nullptr);
    set(u, i, p, result);
}
}  // namespace

TEST_F(MeasureCoreTest, ElectricalValuesTypedIn) {
    g_bHavePower = 1;
    g_bManualPower = 1;
    platform::Profile profile = OpenAppProfile();
    ASSERT_EQ(test->TestSingle(settings), 1);
    EXPECT_EQ(host->asked, (std::vector<float>{5.0f, 0.02f, 0.1f, 1.0f}));  // the keys' defaults
    const CSpecData& d = host->stores.back().data;
    EXPECT_EQ(d.m_bElecValid, 1);
    EXPECT_FLOAT_EQ(d.m_fU, 12.0f);
    EXPECT_FLOAT_EQ(d.m_fPF, 0.9f);
    // The profile was opened before the test ran, so it has to be read again to see the values the
    // test wrote.
    profile.Reload();
    EXPECT_EQ(profile.GetString("INPUT POWER", "U", ""), "12.000000");
    EXPECT_EQ(profile.GetString("INPUT POWER", "PF", ""), "0.900000");
}

TEST_F(MeasureCoreTest, ElectricalValuesFromTheGpibMeters) {
    g_bHavePower = 1;
    struct Case {
        const char* type;
        const char* lib;
        float u, i, p;
        int ok;
        float wantP, wantPF;
    };
    // The power meter's factor is P / (U * I): 99 / (220 * 0.5) = 0.9, and 0 without voltage
    // instead of a division by zero. For the source meter the power is worked out as 3 * 0.35 =
    // 1.05 with a factor of 1. A failed reading gives zeros, yet m_bElecValid stays 1.
    const Case cases[] = {
        {gpibmeter::kPowerMeterType, "libWattGate.so", 220.0f, 0.5f, 99.0f, 1, 99.0f, 0.9f},
        {gpibmeter::kPowerMeterType, "libWattGate.so", 0.0f, 0.5f, 99.0f, 1, 99.0f, 0.0f},  // no voltage: PF 0
        {gpibmeter::kSourceMeterType, "libSmuGate.so", 3.0f, 0.35f, 0.0f, 1, 1.05f, 1.0f},
        {gpibmeter::kPowerMeterType, "libWattGate.so", 220.0f, 0.5f, 99.0f, 0, 0.0f, 0.0f},  // failed reading
    };
    // Without the library the reading fails and the test goes on.
    g_strPowType = gpibmeter::kSourceMeterType;
    ASSERT_EQ(test->TestSingle(settings), 1);
    EXPECT_EQ(host->stores.back().data.m_fU, 0.0f);
    EXPECT_TRUE(SaidStatus("Fail..."));

    // Until here the program directory was the fixture's own, which received just the cal folder,
    // so no meter library was found. TearDown sets the directory back.
    platform::SetProgramDir(GPIB_SIM_DIR);
    for (const Case& c : cases) {
        g_strPowType = c.type;
        SetStandin(c.lib, c.u, c.i, c.p, c.ok);
        ASSERT_EQ(test->TestSingle(settings), 1) << c.type;
        const CSpecData& d = host->stores.back().data;
        EXPECT_EQ(d.m_bElecValid, 1);
        EXPECT_FLOAT_EQ(d.m_fP, c.wantP) << c.type;
        EXPECT_NEAR(d.m_fPF, c.wantPF, 1e-6) << c.type;
        EXPECT_EQ(d.m_fU, c.ok ? c.u : 0.0f);
        // Looks at the last status, because SaidStatus would also find the "Fail..." left by the
        // run without a library.
        EXPECT_EQ(LastStatus() == "Fail...", c.ok == 0) << c.type;
    }
}

TEST_F(MeasureCoreTest, ElectricalValuesFromASupplyLibMeter) {
    g_bHavePower = 1;
    sim::MeterSim meter("QW9805/02");
    g_strPowType = "QW9805/02";
    g_strPowCom = meter.Path();
    ASSERT_EQ(test->TestSingle(settings), 1);
    const CSpecData& d = host->stores.back().data;
    EXPECT_FLOAT_EQ(d.m_fU, 22.5f);
    EXPECT_FLOAT_EQ(d.m_fI, 0.25f);
    // Power and factor are taken as the meter gives them: 22.5 * 0.25 would be 5.625, not 5.5.
    EXPECT_FLOAT_EQ(d.m_fP, 5.5f);
    EXPECT_FLOAT_EQ(d.m_fPF, 0.925f);

    // The meter stops answering during a test: zeros and the status, the result stays.
    meter.SetFault(sim::MeterSim::Fault::Silent);
    ASSERT_EQ(test->TestSingle(settings), 1);
    EXPECT_EQ(host->stores.back().data.m_fU, 0.0f);
    EXPECT_TRUE(SaidStatus("Fail..."));
    EXPECT_EQ(host->stores.size(), 2u);
}

// ---- the multi-mode road ---------------------------------------------------------------

TEST_F(MeasureCoreTest, MultiModeRoadStoresEveryRangeInBothModes) {
    g_bDebug = 1;
    g_bMultiModeCal = 1;
    // With a value of 2 one call runs four passes: ranges 0 and 1 in mode 0, then the same two in
    // mode 1.
    eng->m_iBinMode = 2;
    settings.number = "M7";
    ASSERT_EQ(test->TestSingle(settings), 1);
    ASSERT_EQ(host->stores.size(), 4u);
    const int bins[] = {0, 1, 0, 1}, modes[] = {0, 0, 1, 1};
    const char* numbers[] = {"M7", "M8", "M9", "M10"};  // numbered first, counted on after
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(host->stores[k].data.m_iBin, bins[k]);
        EXPECT_EQ(host->stores[k].data.m_iMode, modes[k]);
        EXPECT_EQ(host->stores[k].data.m_strNumber, numbers[k]);
        EXPECT_FALSE(host->stores[k].saveTemp || host->stores[k].exportXls || host->stores[k].refresh);
    }
    // This road leaves the next free number in the settings, whereas an ordinary test leaves the
    // one it has just used.
    EXPECT_EQ(settings.number, "M11");
    // The host is told once per call, not once per result; the failing call below adds one more
    // because it kept two results.
    EXPECT_EQ(host->modified, 1);

    // A scan that fails on the third pass keeps the two results before it.
    host->stores.clear();
    int n = 0;
    // A pass takes one scan, so the third scan is the third pass.
    eng->onScan = [&] { eng->failScan = ++n == 3; };
    EXPECT_EQ(test->TestSingle(settings), 0);
    EXPECT_EQ(host->stores.size(), 2u);
    EXPECT_EQ(host->modified, 2);
}

// ---- the lamp-stabilisation reading -------------------------------------------------------

TEST_F(MeasureCoreTest, LampStabilisationReadsOneScan) {
    // Starts below zero so that the check for a positive value shows the call has written it.
    float value = -1;
    ASSERT_EQ(LampPhotoRead(*eng, 50.0f, &value), 1);
    EXPECT_GT(value, 0.0f);
    EXPECT_EQ(eng->scans, 1);

    eng->overflowFrom = 0;
    EXPECT_EQ(LampPhotoRead(*eng, 50.0f, &value), 0);
    // The overflow is lifted first, so that the next 0 comes from the failing scan. Both cases
    // return 0 and differ only in their message.
    eng->overflowFrom = 1e9f;
    eng->failScan = true;
    EXPECT_EQ(LampPhotoRead(*eng, 50.0f, &value), 0);
    EXPECT_EQ(env.Messages(), (std::vector<std::string>{"Signal is overflow!", "Sample fail!"}));
}
