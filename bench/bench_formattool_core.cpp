// A FormatTool batch: 100 run documents of 100 results each, their spectra at
// 0.1 nm as the engine stores them, turned into 10 000 reports with every
// section (information, colour discrimination index, spectral rows).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <RunFile.h>
#include <SpecDataList.h>
#include <Tristim.h>

#include "formattool/ExportBatch.h"

namespace {

// Only i % 7 changes the curve, so results 0 to 6 have distinct spectra and result 7 repeats the
// curve of result 0; m_strNumber still differs for each.
CSpecData BenchResult(int i) {
    CSpecData d;
    d.m_strNumber = "N-" + std::to_string(i);
    d.m_strModel = "LED";
    d.m_strDate = "2024-05-06 07:08:09";
    d.m_strT = "25.3";
    d.m_fU = 220.0f, d.m_fI = 0.1f, d.m_fP = 22.0f, d.m_fPF = 0.95f, d.m_fPh = 2000.0f, d.m_fAbsK = 1000.0f;
    d.m_fSpect1 = 380.0f, d.m_fSpect2 = 780.0f, d.m_fInterval = 0.1f;
    // Both ends count: (780 - 380) / 0.1 steps and one more make 4001 points.
    d.m_arSpectrum.resize(4001);
    for (int k = 0; k < 4001; ++k) {
        // The shift moves both peaks down the stored grid: with i = 3 the 570 nm peak falls at k =
        // 1870, which is 567 nm.
        const double w = 380.0 + 0.1 * k + i % 7;
        d.m_arSpectrum[size_t(k)] =
            float(std::exp(-std::pow((w - 570.0) / 70.0, 2)) + 0.6 * std::exp(-std::pow((w - 452.0) / 12.0, 2)));
    }
    return d;
}

// 100 documents of 100 results in a scratch folder, written once per benchmark.
struct Documents {
    std::string dir;
    ExportSettings settings;
    // On false the benchmark has already been marked as skipped, so the caller only has to return
    // before its timing loop.
    bool Make(benchmark::State& state) {
        std::string c1, c2;
        if (!CC_ReadCallerCodes(ORVA_APPDIR, &c1, &c2) || CC_Init(c1, c2, ORVA_APPDIR) != 1) {
            state.SkipWithError("CC_Init failed");
            return false;
        }
        // mkdtemp replaces the X's in place, so the name has to be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/bench_formattool_XXXXXX";
        if (!mkdtemp(tmpl)) {
            state.SkipWithError("no scratch folder");
            return false;
        }
        // Set only once the folder exists, because the destructor deletes whatever dir names. The
        // closing slash lets the paths below be formed by plain appending.
        dir = std::string(tmpl) + "/";
        std::filesystem::create_directories(dir + "src");
        for (int doc = 0; doc < 100; ++doc) {
            CSpecDataList list;
            for (int i = 0; i < 100; ++i) list.Add(BenchResult(i));
            SaveRunFile(dir + "src/run " + std::to_string(doc) + ".orva", list);
        }
        settings.m_strOrvaPath = dir + "src/";
        // Not created here: each benchmark makes "out" itself before it converts.
        settings.m_strExOrvaPath = dir + "out/";
        return true;
    }
    ~Documents() {
        if (!dir.empty()) std::filesystem::remove_all(dir);
    }
};

void Convert(benchmark::State& state, const ExportSettings& s) {
    const BatchResult r = ExportOrva(s, {});
    // 100 documents of 100 results must give 10000 reports; a smaller count would make the time
    // look better than it is.
    if (r.reports != 10000) state.SkipWithError("not every report was written");
}

// Into an empty export folder, as a first conversion.
void BM_ExportOrva_100x100_NewReports(benchmark::State& state) {
    Documents docs;
    if (!docs.Make(state)) return;
    for (auto _ : state) {
        // Emptying the folder is kept out of the figure, yet has to happen in every iteration, or
        // the second would replace the reports of the first.
        state.PauseTiming();
        std::filesystem::remove_all(docs.dir + "out");
        std::filesystem::create_directories(docs.dir + "out");
        state.ResumeTiming();
        Convert(state, docs.settings);
    }
    state.counters["reports"] = 10000;
}
BENCHMARK(BM_ExportOrva_100x100_NewReports)->Unit(benchmark::kMillisecond)->Iterations(3);

// Again over the reports of an earlier conversion, each replaced.
void BM_ExportOrva_100x100_ReplacingReports(benchmark::State& state) {
    Documents docs;
    if (!docs.Make(state)) return;
    std::filesystem::create_directories(docs.dir + "out");
    // This untimed pass fills the folder, so that even the first timed iteration finds reports to
    // replace.
    Convert(state, docs.settings);
    for (auto _ : state) Convert(state, docs.settings);
    state.counters["reports"] = 10000;
}
BENCHMARK(BM_ExportOrva_100x100_ReplacingReports)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
