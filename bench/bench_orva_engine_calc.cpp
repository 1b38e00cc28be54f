// CalcSpectrum: 2048 raw pixels into a 4001-point record (380..780 nm by 0.1 nm)
// with every quantity: response, photometric, radiometric and colour values.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "AppGlobals.h"
#include "ColorStandard.h"
#include "SpecData.h"
#include "SpecEngine.h"
#include "Tristim.h"

namespace {

// Planck's law scaled to 100 at 560 nm, where the power and the quotient of exponentials both
// become 1.
double IlluminantA(double nm) {
    const double c = 1.435e7;
    return 100.0 * std::pow(560.0 / nm, 5) * (std::exp(c / (2848.0 * 560.0)) - 1.0) / (std::exp(c / (2848.0 * nm)) - 1.0);
}

void BM_CalcSpectrum2048(benchmark::State& state) {
    std::string c1, c2;
    // The order matters: the first call fills c1 and c2, which CC_Init then takes, and a failure
    // stops the chain.
    if (!CC_ReadCallerCodes(ORVA_APPDIR, &c1, &c2) || CC_Init(c1, c2, ORVA_APPDIR) != 1 ||
        g_ColorStandard.Load(ORVA_APPDIR) != 1) {
        state.SkipWithError("colour tables not found in the program directory");
        return;
    }
    g_strAppPath = ORVA_APPDIR;  // no temp folder there: the sample log is skipped
    auto eng = std::make_unique<CSpecEngine>();
    eng->m_nPixNum = 2048;
    eng->m_fMeasTime = 100;
    std::vector<float> raw(2048);
    for (int p = 0; p < 2048; ++p) {
        // Pixels run from 370 nm to 370 + 0.21 x 2047 = 799.87 nm, so they reach past both ends of
        // the 380..780 nm record.
        eng->m_dPixWL[p] = 370.0 + 0.21 * p;
        eng->m_iPixIndex[p] = p;
        // The 1000 added here equals the dark value set below, leaving 300 times the lamp curve as
        // signal: about 31000 counts near 560 nm, 30000 of them above dark.
        raw[size_t(p)] = float(1000.0 + 300.0 * IlluminantA(eng->m_dPixWL[p]));
        eng->m_fDark[p] = 1000.0f;
    }
    // Rises evenly from 1.0 at the first point to 1.4 at the last.
    for (int k = 0; k < 4001; ++k) eng->m_fCal[k] = float(1.0 + 0.0001 * k);
    CSpecData rec;
    for (auto _ : state) {
        std::copy(raw.begin(), raw.end(), eng->m_fAD);  // the computation replaces the raw counts
        eng->CalcSpectrum(1, &rec, 0);
        benchmark::DoNotOptimize(rec.m_arSpectrum.data());
        benchmark::ClobberMemory();
    }
    // Checked once after the loop, on the record left by the last iteration, as are the values
    // shown below.
    if (rec.m_arSpectrum.size() != 4001) state.SkipWithError("record is not 4001 points");
    state.counters["x"] = rec.m_fx;
    state.counters["y"] = rec.m_fy;
    state.counters["CCT"] = rec.m_fCCT;
    state.counters["duv"] = rec.m_fdC;
    state.counters["Ra"] = rec.m_fRa;
}
BENCHMARK(BM_CalcSpectrum2048)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
