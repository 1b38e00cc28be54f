// The list view with a full run: opening a 1000-result run (4001-point
// spectra) into the list view up to its first paint, and scrolling through
// every row with a repaint at each page, offscreen. Floors of the same run:
// reading the run file alone, and painting the empty view as many times as
// the scroll paints pages.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <filesystem>

#include "AppGlobals.h"
#include "BenchSummary.h"
#include "MainFrame.h"
#include "RunFile.h"
#include "ShellSources.h"
#include "SpecDataList.h"
#include "VesmarDoc.h"
#include "VesmarView.h"
#include "platform/appdir.h"

namespace fs = std::filesystem;

namespace {

void FillRun(CSpecDataList& list) {
    for (int i = 0; i < 1000; ++i) {
        CSpecData d;
        d.m_bSpecValid = d.m_bColorValid = d.m_bPhValid = d.m_bElecValid = 1;
        d.m_fInterval = 0.1f;
        d.m_fSpect1 = 380.0f;
        d.m_fSpect2 = 780.0f;
        d.m_arSpectrum.resize(4001);
        for (size_t k = 0; k < d.m_arSpectrum.size(); ++k)
            d.m_arSpectrum[k] = static_cast<float>((k + static_cast<size_t>(i)) % 997) / 997.0f;
        d.m_fx = 0.3127f + 0.0001f * float(i % 100);
        d.m_fy = 0.3291f;
        d.m_fCCT = 6500.0f + float(i);
        d.m_fRa = 82.0f;
        d.m_fPh = 100.0f + float(i);
        d.m_fRad = 0.3f;
        d.m_fU = 220.0f;
        d.m_fI = 0.1f;
        d.m_fP = 20.0f;
        d.m_fPeakAD = 30000.0f;
        d.m_strNumber = "N-" + std::to_string(i + 1);
        d.m_strDate = "2024-05-06 07:08";
        list.Add(d);
    }
}

// A program directory of its own with the shipped grading files, and a
// profile folder of its own.
struct Scratch {
    Scratch() {
        char tmpl[] = "/tmp/bench-orva-shell-XXXXXX";
        dir = std::string(mkdtemp(tmpl)) + "/";
        setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
        fs::copy(std::string(ORVA_APPDIR) + "Class", dir + "Class", fs::copy_options::recursive);
        platform::SetProgramDir(dir);
        g_strAppPath = dir;
        CSpecDataList list;
        FillRun(list);
        run = dir + "run.orva";
        SaveRunFile(run, list);
    }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string dir, run;
};

// The document, the frame it belongs to (not started: no device, no menu)
// and the list view, shown at a usual size.
struct ListWindow {
    ListWindow() : frame(doc), view(frame) {
        doc.OnNewDocument();
        view.resize(1280, 600);
        view.show();
        QApplication::processEvents();
    }
    void Paint() { view.viewport()->render(&image); }
    CVesmarDoc doc;
    CMainFrame frame;
    CVesmarView view;
    QImage image{1280, 600, QImage::Format_RGB32};  // as a screen's backing store
};

void BM_OpenRunIntoListView(benchmark::State& state) {
    Scratch scratch;
    ListWindow w;
    for (auto _ : state) {
        if (w.doc.OnOpenDocument(scratch.run) != RunFileStatus::Ok) state.SkipWithError("open failed");
        w.doc.UpdateAllViews();
        QApplication::processEvents();
        w.Paint();
    }
    if (w.view.Model().rowCount() != 1000) state.SkipWithError("rows missing");
}

void BM_ScrollAllRows(benchmark::State& state) {
    Scratch scratch;
    ListWindow w;
    w.doc.OnOpenDocument(scratch.run);
    w.doc.UpdateAllViews();
    QScrollBar* bar = w.view.verticalScrollBar();
    int pages = 0;
    for (auto _ : state) {
        pages = 0;
        for (int v = 0; v <= bar->maximum(); v += bar->pageStep(), ++pages) {
            bar->setValue(v);
            w.Paint();
        }
        bar->setValue(0);
    }
    state.counters["pages"] = pages;
}

void BM_Floor_LoadRunFile(benchmark::State& state) {
    Scratch scratch;
    for (auto _ : state) {
        CSpecDataList list;
        if (LoadRunFile(scratch.run, list) != RunFileStatus::Ok) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(list.m_arItems.data());
    }
}

void BM_Floor_PaintEmptyPages(benchmark::State& state) {
    Scratch scratch;
    ListWindow w;
    for (auto _ : state)
        for (int page = 0; page < 32; ++page) w.Paint();
}

}  // namespace

BENCHMARK(BM_Floor_LoadRunFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenRunIntoListView)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Floor_PaintEmptyPages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollAllRows)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    setlocale(LC_NUMERIC, "C");
    InstallResultSources();
    const std::vector<bench::SummaryReporter::Target> targets = {
        {"BM_OpenRunIntoListView", "BM_Floor_LoadRunFile", 150e6},
        {"BM_ScrollAllRows", "BM_Floor_PaintEmptyPages", 100e6},
    };
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    bench::SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintSummary(targets);
    benchmark::Shutdown();
    return 0;
}
