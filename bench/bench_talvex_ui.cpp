// Redrawing Talvex's plot with a week-long run: six channels of 360000
// points into a 1600 x 900 picture. Counters: the process's peak resident
// size, and how much the data and the redraw added to it.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstdlib>

#include "CPlotDisplay.h"

namespace {

double PeakRssMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

double g_baseline = 0.0;  // peak resident size before any plot exists

void BM_RedrawSixChannels(benchmark::State& state) {
    talvex::CPlotDisplay plot;
    std::array<std::vector<float>, talvex::CPlotDisplay::kChannels> ys;
    for (int c = 0; c < talvex::CPlotDisplay::kChannels; ++c) {
        ys[size_t(c)].resize(360000);
        for (size_t i = 0; i < 360000; ++i)
            ys[size_t(c)][i] = float(100.0 * (c + 1) * (1.0 - std::exp(-double(i) / 3000.0)) + std::sin(i * 0.37) * 3);
        plot.ChannelAt(c).axis = c < 5 ? c : 4;
        plot.ChannelAt(c).color = QColor::fromHsv(c * 60, 255, 200);
    }
    plot.SetData(1, std::move(ys));
    QImage img(1600, 900, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&img);
        plot.Draw(p, img.rect());
    }
    state.counters["peak_rss_MB"] = PeakRssMb();
    state.counters["added_MB"] = PeakRssMb() - g_baseline;
}
BENCHMARK(BM_RedrawSixChannels)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    {
        // Fonts and the painter's own state, so the baseline holds what any window costs.
        QImage warm(16, 16, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&warm);
        p.drawText(0, 10, "0:00:00");
    }
    g_baseline = PeakRssMb();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
