// Save and load of whole test runs of 1000 and 10 000 results with 4001-point
// spectra, each beside its floor measured in the same run: the same bytes
// written the same durable way (temporary file, flush, rename) or read into
// memory in one piece. The summary at the end gives each ratio.
//
// Every load starts as the first load of a process does: what the previous
// iteration freed is handed back to the system first (outside the timing), so
// 1000 and 10 000 results pay alike for the memory they fill and the figures
// compare; otherwise the smaller run would reuse memory the allocator kept and
// the larger one would not.
#include "RunFile.h"
#include "SpecDataList.h"

#include <benchmark/benchmark.h>

#include "BenchSummary.h"

#include <platform/archive.h>
#include <platform/atomicfile.h>

#include <malloc.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

void FillRun(CSpecDataList& list, int count) {
    for (int i = 0; i < count; ++i) {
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

// One run of each size, built once and shared by every benchmark.
const CSpecDataList& Run(int count) {
    static std::map<int, std::unique_ptr<CSpecDataList>> runs;
    auto it = runs.find(count);
    if (it == runs.end()) {
        it = runs.emplace(count, std::make_unique<CSpecDataList>()).first;
        FillRun(*it->second, count);
    }
    return *it->second;
}

std::string RunPath(int count) {
    return "/tmp/bench_orva_results_" + std::to_string(getpid()) + "_" + std::to_string(count) + ".orva";
}

// The file of a run, written once, and its bytes.
const std::vector<uint8_t>& RunBytes(int count) {
    static std::map<int, std::vector<uint8_t>> bytes;
    auto it = bytes.find(count);
    if (it == bytes.end()) {
        platform::ArchiveWriter ar;
        Run(count).Serialize(ar);
        it = bytes.emplace(count, ar.Data()).first;
        SaveRunFile(RunPath(count), Run(count));
    }
    return it->second;
}

void BM_SaveRun(benchmark::State& state) {
    const int count = int(state.range(0));
    const CSpecDataList& list = Run(count);
    const std::string path = RunPath(count) + ".save";
    for (auto _ : state)
        if (!SaveRunFile(path, list)) state.SkipWithError("save failed");
    std::remove(path.c_str());
}

void BM_Floor_WriteBytes(benchmark::State& state) {
    const std::vector<uint8_t>& bytes = RunBytes(int(state.range(0)));
    const std::string path = RunPath(int(state.range(0))) + ".plain";
    const std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    for (auto _ : state)
        if (!platform::WriteFileAtomic(path, view)) state.SkipWithError("write failed");
    std::remove(path.c_str());
}

void BM_LoadRun(benchmark::State& state) {
    const int count = int(state.range(0));
    RunBytes(count);
    const std::string path = RunPath(count);
    for (auto _ : state) {
        state.PauseTiming();
        malloc_trim(0);
        auto list = std::make_unique<CSpecDataList>();
        state.ResumeTiming();
        if (LoadRunFile(path, *list) != RunFileStatus::Ok || list->GetCount() != count)
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(list->m_arItems.data());
        state.PauseTiming();
        list.reset();
        state.ResumeTiming();
    }
}

void BM_Floor_ReadBytes(benchmark::State& state) {
    RunBytes(int(state.range(0)));
    const std::string path = RunPath(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        malloc_trim(0);
        std::vector<uint8_t> bytes;
        state.ResumeTiming();
        if (!platform::ReadWholeFile(path, bytes)) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(bytes.data());
        state.PauseTiming();
        bytes = {};
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(BM_Floor_WriteBytes)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveRun)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Floor_ReadBytes)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadRun)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    const std::vector<bench::SummaryReporter::Target> targets = {
        {"BM_SaveRun/1000", "BM_Floor_WriteBytes/1000", 0, 1.5},
        {"BM_LoadRun/1000", "BM_Floor_ReadBytes/1000", 0, 1.5},
        {"BM_SaveRun/10000", "BM_Floor_WriteBytes/10000", 0, 1.5},
        {"BM_LoadRun/10000", "BM_Floor_ReadBytes/10000", 0, 1.5},
        // Linear in the number of results: ten times the results, at most twelve times the time.
        {"BM_SaveRun/10000", "BM_SaveRun/1000", 0, 12},
        {"BM_LoadRun/10000", "BM_LoadRun/1000", 0, 12},
    };
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    bench::SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintSummary(targets);
    for (int count : {1000, 10000}) std::remove(RunPath(count).c_str());
    benchmark::Shutdown();
    return 0;
}
