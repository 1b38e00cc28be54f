// Opening a 24-hour current-versus-time file taken at 1 s: 86 401 points of
// ten columns (target: under 200 ms).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "curves/CurveData.h"

namespace {

// The file is built on the first call, and later calls in the same process return the stored path.
std::string DayFile() {
    static const std::string path = [] {
        const std::string p = (std::filesystem::temp_directory_path() / "orva_bench_day.vts").string();
        CCurrVsTData d;
        d.m_fTotalHours = 24, d.m_fTimeStep = 1;
        // Both ends are included: 24 x 3600 steps give 86401 points, the count the benchmark
        // checks after loading.
        for (int k = 0; k <= 86400; ++k)
            d.AddPoint(0.35f, 3.1f, 1.085f, 100.0f + float(k % 7), 0.31f, 0.32f, 0.2f, 0.47f, 6000, 30000);
        d.SaveFile(p);
        return p;
    }();
    return path;
}

void BM_LoadDayRun(benchmark::State& state) {
    // Fetched ahead of the loop, so building the file is not timed.
    const std::string path = DayFile();
    for (auto _ : state) {
        // A new object each time, so no iteration starts with the points of the one before.
        CCurrVsTData d;
        if (d.Load(path) != CurveLoad::Loaded || d.GetCount() != 86401) state.SkipWithError("not loaded");
        benchmark::DoNotOptimize(d.m_arFlux.data());
    }
}
BENCHMARK(BM_LoadDayRun)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
