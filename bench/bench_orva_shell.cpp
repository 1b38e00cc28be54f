// The five result panes after one result, at the size of a maximised main
// window's bar: each takes the document's current result and draws it (the
// colour-tolerance chart, the spectrum coloured by wavelength, the grade),
// and every pane is painted on the screen (the CIE pictures with their marks,
// the charts' pictures copied).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <filesystem>

#include "Page1.h"
#include "Page2.h"
#include "Page3.h"
#include "Page4.h"
#include "Page5.h"
#include "VesmarDoc.h"
#include "testsupport/demo_result.h"

namespace {

CSpecData g_demo;

void BM_AllPanesAfterOneResult(benchmark::State& state) {
    if (g_demo.m_arSpectrum.size() != 4001) {
        state.SkipWithError("no demonstration result");
        return;
    }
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
