// Rewriting "Auto_Save.xls" after a result, with 1000 results in the run: the
// production line exports after every single test.
#include "Exports.h"
#include "LevelTable.h"

#include <platform/appdir.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

namespace {

CSpecData Result(int i) {
    CSpecData d;
    d.m_bSpecValid = d.m_bColorValid = d.m_bPhValid = d.m_bElecValid = 1;
    d.m_fU = 220.0f;
    d.m_fI = 0.05f + 0.0001f * static_cast<float>(i);
    d.m_fP = 10.5f;
    d.m_fPF = 0.95f;
    d.m_fPh = 800.0f + static_cast<float>(i % 50);
    d.m_fPhSpec = d.m_fPh;
    d.m_fRad = 2.5f;
    d.m_fIntTime = 20.0f;
    d.m_fx = 0.3127f + 0.00001f * static_cast<float>(i % 100);
    d.m_fy = 0.3290f;
    d.m_fu = 0.1978f;
    d.m_fv = 0.4683f;
    d.m_fCCT = 6500.0f - static_cast<float>(i % 200);
    d.m_fDomWL = 480.0f;
    d.m_fPeakWL = 450.0f;
    d.m_fPur = 5.0f;
    d.m_fHW = 20.0f;
    d.m_fRedRatio = 12.0f;
    d.m_fRa = 82.0f;
    for (int k = 0; k < 15; ++k) d.m_fRi[k] = 80.0f + static_cast<float>(k);
    d.m_fPeakAD = 40000.0f;
    // Numbered from 1, so i = 0 becomes "LED-1" and i = 999 "LED-1000".
    d.m_strNumber = "LED-" + std::to_string(i + 1);
    d.m_strModel = "型号 A";
    d.m_strTester = "张三";
    d.m_strDate = "2024-05-06 10:11";
    return d;
}

void BM_AutoSaveXls1000(benchmark::State& state) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "orva_bench_autosave";
    std::filesystem::create_directories(dir);
    // Set before the first export, because the file size is later read from this same directory.
    platform::SetProgramDir(dir.string());

    CSpecDataList list;
    list.m_Option.m_bShowI = list.m_Option.m_bShowU = list.m_Option.m_bShowP = 1;
    list.m_Option.m_bShowTestInfo = list.m_Option.m_bShowRiList = 1;
    CLevelLimit lim;
    lim.m_iChannel = 15;
    // Two ranges meeting at 6400; the generated m_fCCT values, 6301 to 6500, fall on both sides of
    // that bound.
    lim.m_nCount = 2;
    lim.m_fLower[0] = 5000;
    lim.m_fUpper[0] = 6400;
    lim.m_fLower[1] = 6400;
    lim.m_fUpper[1] = 7000;
    list.m_LevelTable.m_arLimit.push_back(lim);
    // Filled outside the timed loop, so each iteration measures only the export of the same full
    // list.
    for (int i = 0; i < 1000; ++i) list.Add(Result(i));

    for (auto _ : state) {
        if (!ExportAutoSaveXls(list)) state.SkipWithError("export failed");
    }
    // Taken after timing ends and before the directory is removed, since the file goes with it.
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(dir / kAutoSaveXls));
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_AutoSaveXls1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
