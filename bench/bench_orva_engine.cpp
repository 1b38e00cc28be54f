// Loading a 2048 x 2048 stray-light matrix ("Cal\Dmat1.dat", "%e" text, ~55 MB).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "AppGlobals.h"
#include "SpecEngine.h"
#include "StrayLight.h"

namespace {

struct MatrixDir {
    std::string dir;
    // Writes the matrix as text, one row a line, each value followed by a space.
    MatrixDir() {
        char tmpl[] = "/tmp/orva_bench_dmat_XXXXXX";
        dir = std::string(mkdtemp(tmpl)) + "/";
        std::filesystem::create_directories(dir + "cal");
        FILE* f = std::fopen((dir + "cal/Dmat1.dat").c_str(), "w");
        for (int r = 0; r < kDmatSize; ++r) {
            // The diagonal is 0.98 and the rest runs from -2.5e-5 to 7.1e-5, so the parser meets
            // both signs: r = 0, c = 1 gives 13e-6 - 2.5e-5 = -1.2e-5.
            for (int c = 0; c < kDmatSize; ++c)
                std::fprintf(f, "%e ", r == c ? 0.98 : 1.0e-6 * ((r * 7 + c * 13) % 97) - 2.5e-5);
            std::fputs("\r\n", f);
        }
        std::fclose(f);
    }
    ~MatrixDir() { std::filesystem::remove_all(dir); }
};

void BM_ReadDmat2048(benchmark::State& state) {
    // Static because the library may call this function several times while it settles the
    // iteration count; the matrix is written once and removed at exit.
    static MatrixDir files;
    g_strAppPath = files.dir;
    auto engine = std::make_unique<CSpecEngine>();
    engine->m_nPixNum = 2048;
    for (auto _ : state) {
        if (!engine->ReadDmat1()) state.SkipWithError("matrix not loaded");
        benchmark::DoNotOptimize(g_fDmat1.data());
    }
    // Iterations times the size of the text file, which the library reports as bytes per second.
    state.SetBytesProcessed(int64_t(state.iterations()) *
                            int64_t(std::filesystem::file_size(files.dir + "cal/Dmat1.dat")));
}
BENCHMARK(BM_ReadDmat2048)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
