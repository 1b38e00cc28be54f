// Speed of the colour calculator: CC_Init and CC_CalcColor on Planckian spectra
// at 5 nm (81 points, 380..780 nm) and 1 nm (471 points, 360..830 nm), and the
// quantities of a given chromaticity alone. Each
// target is printed at the end with its limit, a floor measured in the same run
// and the ratio of the two, so runs on a busy machine can still be compared.
// Use --benchmark_repetitions=N to have the summary taken from the medians.
#include <benchmark/benchmark.h>

#include "BenchSummary.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Tristim.h"

namespace {

const std::string kApp = ORVA_APPDIR;
const int kTemperatures[] = {2000, 2856, 4000, 6500, 10000};  // the arguments below

bool InitOnce() {
    static const bool ok = [] {
        std::string c1, c2;
        return CC_ReadCallerCodes(kApp, &c1, &c2) && CC_Init(c1, c2, kApp) == 1;
    }();
    return ok;
}

// A plain read of a whole file into a buffer of its size.
std::string ReadBytes(const std::string& path) {
    std::string bytes;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        if (std::fseek(f, 0, SEEK_END) == 0) {
            const long size = std::ftell(f);
            std::rewind(f);
            if (size > 0) {
                bytes.resize(size_t(size));
                bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
            }
        }
        std::fclose(f);
    }
    return bytes;
}

double Planck(double nm, double T) {
    const double lam = nm * 1e-9;
    return 3.74177e-16 * std::pow(lam, -5) / (std::exp(1.4388e-2 / (lam * T)) - 1);
}

struct Spectrum {
    std::vector<float> wl, s;
};

// A Planckian radiator of temperature T, relative to its value at 560 nm.
Spectrum PlanckSpectrum(double from, double to, double step, double T) {
    Spectrum sp;
    for (double w = from; w <= to + 1e-9; w += step) {
        sp.wl.push_back(float(w));
        sp.s.push_back(float(Planck(w, T) / Planck(560, T)));
    }
    return sp;
}

void CalcColorOn(benchmark::State& state, const Spectrum& sp) {
    if (!InitOnce()) {
        state.SkipWithError("CC_Init failed");
        return;
    }
    std::vector<float> wl = sp.wl, s = sp.s;
    CC_ColorResult r;
    for (auto _ : state) {
        CC_CalcColor(wl.data(), s.data(), int(wl.size()), &r, 0, 0, 0);
        benchmark::DoNotOptimize(r);
    }
    state.counters["Tc"] = r.f[CC_TC];
    state.counters["Ra"] = r.f[CC_RA];
}

void BM_CC_Init(benchmark::State& state) {
    std::string c1, c2;
    if (!CC_ReadCallerCodes(kApp, &c1, &c2)) {
        state.SkipWithError("no caller codes");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(CC_Init(c1, c2, kApp));
}
BENCHMARK(BM_CC_Init)->Unit(benchmark::kMillisecond);

// Floor of CC_Init: reading the bytes of its two table files.
void BM_Floor_ReadTables(benchmark::State& state) {
    for (auto _ : state) {
        std::string a = ReadBytes(kApp + "Calc_color.xyz");
        std::string b = ReadBytes(kApp + "xy001.ex");
        benchmark::DoNotOptimize(a.data());
        benchmark::DoNotOptimize(b.data());
    }
}
BENCHMARK(BM_Floor_ReadTables)->Unit(benchmark::kMillisecond);

void BM_CC_CalcColor_5nm(benchmark::State& state) {
    CalcColorOn(state, PlanckSpectrum(380, 780, 5, double(state.range(0))));
}
void BM_CC_CalcColor_1nm(benchmark::State& state) {
    CalcColorOn(state, PlanckSpectrum(360, 830, 1, double(state.range(0))));
}
BENCHMARK(BM_CC_CalcColor_5nm)->Arg(2000)->Arg(2856)->Arg(4000)->Arg(6500)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CC_CalcColor_1nm)->Arg(2000)->Arg(2856)->Arg(4000)->Arg(6500)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The chromaticity quantities of a given x, y near 2856 K (refined): by the full
// calculation on the flat spectrum that callers pass for it, and by the
// chromaticity-only entry.
void BM_CC_CalcColor_GivenXY(benchmark::State& state) {
    if (!InitOnce()) {
        state.SkipWithError("CC_Init failed");
        return;
    }
    std::vector<float> wl(401), ones(401, 1.0f);
    for (int i = 0; i < 401; ++i) wl[size_t(i)] = 380.0f + 5.0f * i;
    CC_ColorResult r;
    for (auto _ : state) {
        CC_CalcColor(wl.data(), ones.data(), 401, &r, 1, 0.4476f, 0.4074f);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_CC_CalcColor_GivenXY)->Unit(benchmark::kMicrosecond);

void BM_CC_CalcChromaticity(benchmark::State& state) {
    if (!InitOnce()) {
        state.SkipWithError("CC_Init failed");
        return;
    }
    CC_ColorResult r;
    for (auto _ : state) {
        CC_CalcChromaticity(0.4476f, 0.4074f, &r);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_CC_CalcChromaticity)->Unit(benchmark::kMicrosecond);

// Floor of the colour calculation: one pass of the colour-matching sums (X, Y, Z
// of an 81-point spectrum with the 5 nm tables of Calc_color.xyz).
void BM_Floor_ColourMatchingSums(benchmark::State& state) {
    const std::string bytes = ReadBytes(kApp + "Calc_color.xyz");
    if (bytes.size() < 81 * 12) {
        state.SkipWithError("no Calc_color.xyz");
        return;
    }
    float cmf[81][3];
    std::memcpy(cmf, bytes.data(), sizeof cmf);
    double S[81];
    const Spectrum sp = PlanckSpectrum(380, 780, 5, 2856);
    for (int k = 0; k < 81; ++k) S[k] = sp.s[size_t(k)];
    for (auto _ : state) {
        benchmark::DoNotOptimize(S);
        double X = 0, Y = 0, Z = 0;
        for (int k = 0; k < 81; ++k) {
            X += cmf[k][0] * S[k];
            Y += cmf[k][1] * S[k];
            Z += cmf[k][2] * S[k];
        }
        benchmark::DoNotOptimize(X);
        benchmark::DoNotOptimize(Y);
        benchmark::DoNotOptimize(Z);
    }
}
BENCHMARK(BM_Floor_ColourMatchingSums)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    std::vector<bench::SummaryReporter::Target> targets = {{"BM_CC_Init", "BM_Floor_ReadTables", 50e6}};
    for (const char* grid : {"5nm", "1nm"})
        for (int T : kTemperatures)
            targets.push_back({std::string("BM_CC_CalcColor_") + grid + "/" + std::to_string(T),
                               "BM_Floor_ColourMatchingSums", 10e3});
    // No limit of their own: shown beside the same floor for comparison.
    targets.push_back({"BM_CC_CalcColor_GivenXY", "BM_Floor_ColourMatchingSums", 0});
    targets.push_back({"BM_CC_CalcChromaticity", "BM_Floor_ColourMatchingSums", 0});
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    bench::SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintSummary(targets);
    benchmark::Shutdown();
    return 0;
}
