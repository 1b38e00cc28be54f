// What the operator waits for after each result, with a demonstration result
// (4001 points, 380..780 nm by 0.1 nm):
// - the spectrum at 1920 x 1080 as the chart control draws it: the chart's
//   blue background, then the spectrum coloured by wavelength (or as a line)
//   with the cursor read-out;
// - the five result panes at the size of the result bar: each takes the
//   document's current result and draws it (the colour-tolerance chart, the
//   spectrum, the grade) and every pane is painted (the CIE pictures with
//   their marks, the charts' pictures copied).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <filesystem>

#include "Page1.h"
#include "Page2.h"
#include "Page3.h"
#include "Page4.h"
#include "Page5.h"
#include "SpectrumChart.h"
#include "VesmarDoc.h"
#include "testsupport/demo_result.h"

namespace {

CSpecData g_demo;

bool HaveDemo(benchmark::State& state) {
    if (g_demo.m_arSpectrum.size() == 4001) return true;
    state.SkipWithError("no demonstration result");
    return false;
}

void DrawSpectrum1920x1080(benchmark::State& state, int drawType) {
    if (!HaveDemo(state)) return;
    QImage img(1920, 1080, QImage::Format_RGB32);
    ChartCursor cur;
    cur.m_iDrawType = drawType;
    cur.m_iCursor = 700;
    for (auto _ : state) {
        QPainter p(&img);
        p.fillRect(img.rect(), QColor(0, 128, 255));
        DrawSpectrum(g_demo, p, 0, 0, 1920, 1080, &cur, QStringLiteral("SPECT"), 0, 1, -1);
    }
}
void BM_SpectrumColoured1920x1080(benchmark::State& state) { DrawSpectrum1920x1080(state, 1); }
void BM_SpectrumLine1920x1080(benchmark::State& state) { DrawSpectrum1920x1080(state, 0); }
BENCHMARK(BM_SpectrumColoured1920x1080)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpectrumLine1920x1080)->Unit(benchmark::kMillisecond);

void BM_AllPanesAfterOneResult(benchmark::State& state) {
    if (!HaveDemo(state)) return;
    CVesmarDoc doc;
    CPage1 sdcm(doc);
    CPage2 cie1931(doc);
    CPage4 cie1976(doc);
    CPage3 spect(doc);
    CPage5 grade(doc);
    CResultPane* panes[] = {&sdcm, &cie1931, &cie1976, &spect, &grade};
    for (CResultPane* p : panes) {
        p->resize(int(state.range(0)), int(state.range(1)));
        p->show();
    }
    QApplication::processEvents();
    for (auto _ : state) {
        doc.m_CurItem.m_Data = g_demo;  // the result the test just stored
        for (CResultPane* p : panes) p->Refresh();
        for (CResultPane* p : panes) p->repaint();
    }
}
BENCHMARK(BM_AllPanesAfterOneResult)->Args({360, 420})->Args({600, 700})->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    char scratch[] = "/tmp/orva-bench-XXXXXX";
    if (mkdtemp(scratch)) setenv("XDG_CONFIG_HOME", scratch, 1);  // the demonstration profile
    QApplication app(argc, argv);
    const std::string failed = testsupport::MakeDemoResult(g_demo);
    if (!failed.empty()) fprintf(stderr, "demonstration result: %s\n", failed.c_str());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(scratch, ec);
    return 0;
}
