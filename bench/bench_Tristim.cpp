// Speed of the colour calculator: CC_Init (tables and Planckian table) and one
// CC_CalcColor on a 5 nm and on a 1 nm spectrum.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "Tristim.h"

namespace {

const std::string kApp = ORVA_APPDIR;

bool InitOnce() {
    static const bool ok = [] {
        std::string c1, c2;
        return CC_ReadCallerCodes(kApp, &c1, &c2) && CC_Init(c1, c2, kApp) == 1;
    }();
    return ok;
}

double Planck(double nm, double T) {
    const double lam = nm * 1e-9;
    return 3.74177e-16 * std::pow(lam, -5) / (std::exp(1.4388e-2 / (lam * T)) - 1);
}

// A white LED of about 3000 K: blue peak and a broad phosphor band. Its colour
// temperature falls in the refined range, the slowest path.
double WarmLed(double nm) {
    return 0.35 * std::exp(-0.5 * std::pow((nm - 450) / 10, 2)) + std::exp(-0.5 * std::pow((nm - 600) / 50, 2));
}

void CalcColorOn(benchmark::State& state, double from, double to, double step, double (*f)(double)) {
    if (!InitOnce()) {
        state.SkipWithError("CC_Init failed");
        return;
    }
    std::vector<float> wl, s;
    for (double w = from; w <= to + 1e-9; w += step) {
        wl.push_back(float(w));
        s.push_back(float(f(w)));
    }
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

void BM_CC_CalcColor_5nm_81(benchmark::State& state) {
    CalcColorOn(state, 380, 780, 5, [](double nm) { return Planck(nm, 6500) * 1e-13 + 0.2 * WarmLed(nm); });
}
BENCHMARK(BM_CC_CalcColor_5nm_81)->Unit(benchmark::kMicrosecond);

void BM_CC_CalcColor_1nm_471(benchmark::State& state) { CalcColorOn(state, 360, 830, 1, WarmLed); }
BENCHMARK(BM_CC_CalcColor_1nm_471)->Unit(benchmark::kMicrosecond);

void BM_CC_CalcColor_5nm_81_Warm(benchmark::State& state) { CalcColorOn(state, 380, 780, 5, WarmLed); }
BENCHMARK(BM_CC_CalcColor_5nm_81_Warm)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
