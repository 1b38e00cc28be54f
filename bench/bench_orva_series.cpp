// A continuous series of 1000 tests on the demo engine with a zero-time scan,
// each result stored through the list view and "Auto_Save.xls" rewritten
// after it, up to the run's limit, with the window's event loop running.
// Floor of the same run: the series alone (engine, status lines and the
// series' pause after each test; no window, nothing stored or saved). The
// shell's part of a test is (series - floor) / 1000 less the saves. Counters: per test, the whole series, the user-interface thread's
// part of storing a result without the saves, the automatic saves (the disk's
// part, reported apart), and the longest time the event loop stood still.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <chrono>
#include <filesystem>

#include "AppGlobals.h"
#include "BenchSummary.h"
#include "ColorStandard.h"
#include "EngineGlobals.h"
#include "MainFrame.h"
#include "MeasureSeries.h"
#include "ShellGlobals.h"
#include "ShellSources.h"
#include "SpecDevices.h"
#include "SpecEngine.h"
#include "Tristim.h"
#include "VesmarDoc.h"
#include "VesmarView.h"
#include "platform/appdir.h"
#include "platform/message.h"

namespace fs = std::filesystem;

namespace {

constexpr int kTests = 1000;

// A program directory of its own with the shipped calibration and grading
// files, a profile folder of its own, and the demo engine.
struct Scratch {
    Scratch() {
        char tmpl[] = "/tmp/bench-orva-series-XXXXXX";
        dir = std::string(mkdtemp(tmpl)) + "/";
        setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
        for (const char* sub : {"cal", "Class"})
            fs::copy(std::string(ORVA_APPDIR) + sub, dir + sub, fs::copy_options::recursive);
        platform::SetProgramDir(dir);
        g_strAppPath = dir;
        SetDeviceSleep([](int) {});
        DemoEngine();
    }
    // The frame reads the engine's settings when it is built: call again after it.
    void DemoEngine() {
        g_SpecEngine.ReadSetDat(dir + "cal/set.dat");
        g_bDemo = true;
        g_SpecEngine.OpenSpectrometer();
        g_SpecEngine.LoadWavecor();
        g_bAutoLamp = 0;
        g_bHavePower = 0;
    }
    ~Scratch() {
        SetDeviceSleep(nullptr);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string dir;
};

struct ListWindow {
    ListWindow() : frame(doc), view(frame) {
        doc.OnNewDocument();
        view.resize(1280, 600);
        view.show();
        QApplication::processEvents();
    }
    CVesmarDoc doc;
    CMainFrame frame;
    CVesmarView view;
};

class NullHost : public MeasureHost {
public:
    void Store(const CSpecData&, const MeasureSettings&, bool, bool, bool) override {}
};

void BM_ContinuousSeries1000(benchmark::State& state) {
    Scratch scratch;
    ListWindow w;
    scratch.DemoEngine();
    CMeasureSeries& series = CMeasureSeries::Of(w.view);
    double longestGapMs = 0;
    for (auto _ : state) {
        w.doc.OnNewDocument();
        w.doc.UpdateAllViews();
        w.doc.m_bAutoTime = 0;
        w.doc.m_fSetIntTime = 20.0f;
        g_bContinuous = 1;
        series.StartSeries();
        QElapsedTimer sinceTick;
        sinceTick.start();
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            longestGapMs = std::max(longestGapMs, double(sinceTick.nsecsElapsed()) / 1e6);
            sinceTick.restart();
        });
        tick.start(1);
        while (g_bTesting) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        series.Run().Join();
        QApplication::processEvents();
        if (w.doc.m_List.GetCount() != kTests)
            state.SkipWithError(("the series stopped at " + std::to_string(w.doc.m_List.GetCount()) + ": " + CurrentStatusText()).c_str());
    }
    const CMeasureSeries::Timing t = series.Timings();
    const double n = t.stores > 0 ? t.stores : 1;
    state.counters["ui_store_ms_per_test"] = t.storeMs / n;
    state.counters["auto_save_ms_per_test"] = t.saveMs / n;
    state.counters["handoff_wait_ms_per_test"] = t.waitMs / n;
    state.counters["longest_store_ms"] = t.longestStoreMs;
    state.counters["longest_loop_gap_ms"] = longestGapMs;
    state.counters["tests"] = t.stores;
}

// The same series on its thread with nothing stored and no window: the
// engine's work, the status lines and the series' own pause after each test.
void BM_Floor_Series1000(benchmark::State& state) {
    Scratch scratch;
    NullHost host;
    CSeriesRun run(g_SpecEngine, host);
    int tests = 0;
    for (auto _ : state) {
        MeasureSettings s;
        s.intTime = 20.0f;
        s.autoTime = 0;
        g_bContinuous = 1;
        tests = 0;
        run.Start(s, false, [&](int code, CSingleTest::Outcome, const CSpecData&) { tests += code == 0; });
        run.Join();
    }
    if (tests != kTests) state.SkipWithError("the series did not reach the limit");
}

}  // namespace

BENCHMARK(BM_Floor_Series1000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ContinuousSeries1000)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    setlocale(LC_NUMERIC, "C");
    InstallResultSources();
    std::string c1, c2;
    CC_ReadCallerCodes(ORVA_APPDIR, &c1, &c2);
    CC_Init(c1, c2, ORVA_APPDIR);
    g_ColorStandard.Load(ORVA_APPDIR);
    // The box at the run's limit ends the series; nobody is there to answer it.
    platform::SetMessageSink([](const platform::Message&) { return int(platform::kIdOk); });
    // The shell's part of a test is the series less its floor, over 1000 tests.
    const std::vector<bench::SummaryReporter::Target> targets = {
        {"BM_ContinuousSeries1000/iterations:1", "BM_Floor_Series1000/iterations:1", 0},
    };
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    bench::SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintSummary(targets);
    benchmark::Shutdown();
    return 0;
}
