// Save and load of a full test run: 1000 results with 4001-point spectra.
#include "RunFile.h"
#include "SpecDataList.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

void FillRun(CSpecDataList& list) {
    for (int i = 0; i < 1000; ++i) {
        CSpecData d;
        d.m_bSpecValid = d.m_bColorValid = 1;
        d.m_fInterval = 0.1f;
        d.m_fSpect1 = 380.0f;
        d.m_fSpect2 = 780.0f;
        d.m_fx = 0.3127f;
        d.m_fy = 0.3291f;
        d.m_arSpectrum.resize(4001);
        for (size_t k = 0; k < d.m_arSpectrum.size(); ++k)
            d.m_arSpectrum[k] = static_cast<float>((k + static_cast<size_t>(i)) % 997) / 997.0f;
        d.m_strModel = "LIGHT";
        d.m_strNumber = "N-" + std::to_string(i);
        d.m_strDate = "2024-05-06 07:08";
        list.Add(d);
    }
}

std::string RunPath() { return "/tmp/bench_orva_results_" + std::to_string(getpid()) + ".orva"; }

void BM_SaveRun(benchmark::State& state) {
    CSpecDataList list;
    FillRun(list);
    const std::string path = RunPath();
    for (auto _ : state) {
        if (!SaveRunFile(path, list)) state.SkipWithError("save failed");
    }
    std::remove(path.c_str());
}

void BM_LoadRun(benchmark::State& state) {
    CSpecDataList src;
    FillRun(src);
    const std::string path = RunPath();
    if (!SaveRunFile(path, src)) state.SkipWithError("save failed");
    for (auto _ : state) {
        CSpecDataList list;
        if (LoadRunFile(path, list) != RunFileStatus::Ok || list.GetCount() != 1000) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(list.m_arItems.data());
    }
    std::remove(path.c_str());
}

}  // namespace

BENCHMARK(BM_SaveRun)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadRun)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
