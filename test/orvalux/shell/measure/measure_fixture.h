#pragma once
// The single test and the series without a window: the demo engine with a
// scripted scan (signal level, overflow from a given time, a failing scan), a
// recording host in place of the program, a clock that only moves when the
// test sleeps, the station simulators' port map and message recorder, and a
// program directory of its own.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "AppGlobals.h"
#include "ColorStandard.h"
#include "EngineGlobals.h"
#include "SeriesRun.h"
#include "ShellGlobals.h"
#include "SingleTest.h"
#include "SpecCompute.h"
#include "SpecDevices.h"
#include "SpecEngine.h"
#include "StationTestEnv.h"
#include "SupplyLib_testing.h"
#include "Tristim.h"
#include "platform/appdir.h"
#include "platform/events.h"

namespace fs = std::filesystem;

// The demo engine with its scan replaced by a script; nothing sleeps.
class ScriptedEngine : public CSpecEngine {
public:
    std::atomic<float> level{30000.0f};     // counts of every pixel
    std::atomic<float> overflowFrom{1e9f};  // scans at this time or longer overflow
    std::atomic<bool> failScan{false};
    std::atomic<int> scans{0};
    std::function<void()> onScan;  // runs inside each scan (the test's hook)

    int Measure(float time, int average, int trigger, float* peak, int, int, int) override {
        (void)average, (void)trigger;
        ++scans;
        if (onScan) onScan();
        if (failScan) return 0;
        const float v = level;
        for (int i = 0; i < m_nPixNum; ++i) m_fAD[i] = v;
        m_bOverflow = time >= overflowFrom ? 1 : 0;
        *peak = v;
        m_fPeakCount = v;
        m_fMeasTime = time;
        return 1;
    }
};

// A clock that moves only when the code under test sleeps.
class FakeClock : public MeasureClock {
public:
    std::atomic<int64_t> now{0};
    std::function<void(int64_t)> onSleep;  // called with the new time (measurement thread)
    int64_t NowMs() override { return now; }
    void SleepMs(int ms) override {
        now += ms;
        if (onSleep) onSleep(now);
    }
};

// The program's side, recorded.
class RecordingHost : public MeasureHost {
public:
    struct StoreCall {
        CSpecData data;
        MeasureSettings after;
        bool saveTemp, exportXls, refresh;
        int64_t at;  // the fake clock's time
    };
    explicit RecordingHost(FakeClock& clock) : m_clock(clock) {}
    void Store(const CSpecData& data, const MeasureSettings& after, bool saveTemp, bool exportXls,
               bool refresh) override {
        std::lock_guard<std::mutex> l(m_mutex);
        StoreCall c{{}, after, saveTemp, exportXls, refresh, m_clock.now};
        c.data.Copy(data);
        stores.push_back(std::move(c));
    }
    void SettingsChanged(const MeasureSettings& s) override {
        std::lock_guard<std::mutex> l(m_mutex);
        times.push_back(s.intTime);
    }
    void MarkModified() override { ++modified; }
    void SetTimedWait(bool on) override { timedWait = on; }
    void AskElectrical(float& u, float& i, float& p, float& pf) override {
        asked = {u, i, p, pf};
        u = typed[0], i = typed[1], p = typed[2], pf = typed[3];
    }
    size_t Stores() {
        std::lock_guard<std::mutex> l(m_mutex);
        return stores.size();
    }

    std::vector<StoreCall> stores;
    std::vector<float> times;
    std::atomic<int> modified{0};
    std::atomic<bool> timedWait{false};
    std::vector<float> asked;
    float typed[4] = {12.0f, 0.5f, 5.5f, 0.9f};  // U, I, P, PF the operator types

private:
    FakeClock& m_clock;
    std::mutex m_mutex;
};

class MeasureCoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = env.Dir() + "app/";
        fs::create_directories(m_dir);
        fs::copy(std::string(ORVA_APPDIR) + "cal", m_dir + "cal", fs::copy_options::recursive);
        m_oldAppPath = g_strAppPath;
        g_strAppPath = m_dir;
        platform::SetProgramDir(m_dir);
        g_bEnglish = 1;
        platform::SetEventSink([this](platform::Event e) {
            if (e.message != platform::kMsgStatusText) return;
            std::lock_guard<std::mutex> l(m_mutex);
            m_statuses.push_back(e.text);
        });
        SetDeviceSleep([](int) {});
        SupplyLib_SetTimeScale(0.01);
        LoadColourTables();
        eng = std::make_unique<ScriptedEngine>();
        ASSERT_EQ(eng->ReadSetDat(m_dir + "cal/set.dat"), 1);
        g_bDemo = true;
        ASSERT_EQ(eng->OpenSpectrometer(), 1);
        eng->LoadWavecor();
        eng->m_fIntTimeMin = 5.0f;
        eng->m_iTimeTest = 0;
        eng->m_arTimeTest.clear();
        eng->m_bTrig = 0;
        eng->m_bHaveLEDTMPCtrl = 0;
        g_bAutoLamp = 0;
        g_bHavePower = 0;
        g_bManualPower = 0;
        g_bContinuous = 0;
        g_bStopTest = 0;
        g_bTesting = 0;
        g_bPipeRequest = 0;
        g_bDebug = 0;
        g_bMultiModeCal = 0;
        g_bFluxDetector = 0;
        g_bTmpDetector = 0;
        g_iPerTime = 2;
        host = std::make_unique<RecordingHost>(clock);
        test = std::make_unique<CSingleTest>(*eng, *host, clock);
        settings.intTime = 50.0f;
        settings.autoTime = 0;
        settings.average = 1;
        settings.number = "N-00009";
    }
    void TearDown() override {
        test.reset();
        eng.reset();
        g_bDemo = false;
        g_bAutoLamp = 0;
        g_bHavePower = 0;
        g_bContinuous = 0;
        g_bTesting = 0;
        g_bStopTest = 0;
        g_bDebug = 0;
        g_bMultiModeCal = 0;
        platform::SetEventSink(nullptr);
        SetDeviceSleep(nullptr);
        SupplyLib_SetTimeScale(1.0);
        g_strAppPath = m_oldAppPath;
        platform::SetProgramDir(m_oldAppPath);
    }

    static void LoadColourTables() {
        static std::once_flag once;
        std::call_once(once, [] {
            std::string c1, c2;
            ASSERT_TRUE(CC_ReadCallerCodes(ORVA_APPDIR, &c1, &c2));
            ASSERT_EQ(CC_Init(c1, c2, ORVA_APPDIR), 1);
            ASSERT_EQ(g_ColorStandard.Load(ORVA_APPDIR), 1);
        });
    }
    std::vector<std::string> Statuses() {
        std::lock_guard<std::mutex> l(m_mutex);
        return m_statuses;
    }
    bool SaidStatus(const std::string& text) {
        for (const auto& s : Statuses())
            if (s == text) return true;
        return false;
    }
    std::string LastStatus() {
        std::lock_guard<std::mutex> l(m_mutex);
        return m_statuses.empty() ? std::string() : m_statuses.back();
    }

    sim::StationTestEnv env;  // ports, profile folder and message recorder
    FakeClock clock;
    std::unique_ptr<ScriptedEngine> eng;
    std::unique_ptr<RecordingHost> host;
    std::unique_ptr<CSingleTest> test;
    MeasureSettings settings;

private:
    std::string m_dir, m_oldAppPath;
    std::mutex m_mutex;
    std::vector<std::string> m_statuses;
};
