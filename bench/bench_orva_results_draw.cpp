// Drawing a demonstration result's spectrum, 4001 points (380..780 nm by
// 0.1 nm), at 1920 x 1080 as the chart control does it: the chart's blue
// background, then the spectrum coloured by wavelength (one quadrilateral a
// step) or as a line, with the cursor read-out.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "SpectrumChart.h"
#include "testsupport/demo_result.h"

namespace {

CSpecData g_demo;

void DrawAt(benchmark::State& state, int drawType) {
    if (g_demo.m_arSpectrum.size() != 4001) {
        state.SkipWithError("no demonstration result");
        return;
    }
    QImage img(1920, 1080, QImage::Format_RGB32);
    ChartCursor cur;
    cur.m_iDrawType = drawType;
    cur.m_iCursor = 700;
    for (auto _ : state) {
        CSpecData& d = g_demo;
        QPainter p(&img);
        p.fillRect(img.rect(), QColor(0, 128, 255));
        DrawSpectrum(d, p, 0, 0, 1920, 1080, &cur, QStringLiteral("SPECT"), 0, 1, -1);
    }
}
void BM_SpectrumColoured1920x1080(benchmark::State& state) { DrawAt(state, 1); }
void BM_SpectrumLine1920x1080(benchmark::State& state) { DrawAt(state, 0); }
BENCHMARK(BM_SpectrumColoured1920x1080)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpectrumLine1920x1080)->Unit(benchmark::kMillisecond);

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
