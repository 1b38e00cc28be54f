// The judgement of a week-long Talvex run: 360000 points at 1 s with one-hour
// windows of 3601 points, judged at every redraw.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "talvex/Judgement.h"

namespace {

std::vector<float> Noise(float level, float spread, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-spread, spread);
    std::vector<float> v(360000);
    for (float& f : v) f = level + d(rng);
    return v;
}

talvex::JudgeBasis HourWindows() {
    talvex::JudgeBasis b;
    b.m_iFluxTime = b.m_iPowerTime = 3600;  // 3601 points at 1 s
    return b;
}

// The flux never steady: one full search.
void BM_JudgeNeverStable(benchmark::State& state) {
    const auto flux = Noise(1000.0f, 50.0f, 1), power = Noise(100.0f, 5.0f, 2);
    const auto basis = HourWindows();
    for (auto _ : state) {
        auto r = talvex::Judge(flux.data(), power.data(), 360000, 1, basis, 1);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_JudgeNeverStable)->Unit(benchmark::kMillisecond);

// The flux steady only in its last window and the power never: both series
// searched in full, the worst case.
void BM_JudgeFluxLateSteadyPowerNever(benchmark::State& state) {
    auto flux = Noise(1000.0f, 50.0f, 1);
    for (size_t i = flux.size() - 3700; i < flux.size(); ++i) flux[i] = 1000.0f;
    const auto power = Noise(100.0f, 5.0f, 2);
    const auto basis = HourWindows();
    for (auto _ : state) {
        auto r = talvex::Judge(flux.data(), power.data(), 360000, 1, basis, 1);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_JudgeFluxLateSteadyPowerNever)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
