#pragma once
// One demonstration result as a single test makes it: the colour calculator
// and the colour standards of the built program directory, the demo head's
// scan through the shipped demonstration calibration, every quantity
// computed. For the drawings' tests, screenshots and benchmarks, which need a
// result that looks like a bench measurement (a white LED of about 4000 K).
//
// XDG_CONFIG_HOME must name a scratch folder: the demonstration profile is
// seeded there. The program directory becomes the process's private copy of
// the built one's data (ProgramData). Link orva_engine.
#include <memory>
#include <string>

#include "AppGlobals.h"
#include "ColorStandard.h"
#include "EngineGlobals.h"
#include "SpecDevices.h"
#include "SpecData.h"
#include "SpecEngine.h"
#include "Tristim.h"
#include "platform/appdir.h"
#include "testsupport/program_data.h"

namespace testsupport {

// "" when made, else what failed.
inline std::string MakeDemoResult(CSpecData& rec) {
    const std::string& app = ProgramData();
    if (app.empty()) return "copy of the program directory";
    platform::SetProgramDir(app);
    g_strAppPath = app;
    std::string code1, code2;
    if (!CC_ReadCallerCodes(app, &code1, &code2) || CC_Init(code1, code2, app) != 1)
        return "colour calculator tables";
    if (g_ColorStandard.Load(app) != 1 || g_ColorStandard.ReadSdcm(app) != 1)
        return "colour standards";
    CSpecEngine::SeedDemoProfile();
    SetDeviceSleep([](int) {});
    auto eng = std::make_unique<CSpecEngine>();
    std::string failed;
    float T = 0, peak = 0;
    auto file = [](const char* relative) {
        std::string path = g_strAppPath;
        path.append(relative);
        return path;
    };
    if (eng->ReadSetDat(file("cal\\set.dat")) != 1) failed = "cal\\set.dat";
    if (failed.empty()) {
        eng->ReadSettings();
        eng->ReadFluxCal(file("CAL\\Flux.cal"));
        eng->ReadGainCal(file("CAL\\FluxK.dat"));
        if (!g_bDemo || eng->LoadSpectralCal() != 1 || (eng->LoadWavecor(), eng->OpenSpectrometer()) != 1)
            failed = "demo head";
    }
    if (failed.empty() && (eng->AutoIntTime(&T, eng->m_iAutoLimit, 0, 0) != 1 || eng->SampleDark(T, 1) != 1 ||
                           eng->Measure(T, 1, 0, &peak, 0, 0, 1) != 1))
        failed = "demo scan";
    if (failed.empty()) {
        rec.Reset();
        rec.m_iPhType = eng->m_iTestType;
        eng->CalcSpectrum(1, &rec, 0);
        rec.m_iLamp = eng->m_iLamp;
        rec.m_fDistance = eng->m_fDistance;
        rec.m_bPhValid = rec.m_iPhType != 0;
        rec.m_fPh = rec.m_fPhSpec;
        rec.m_strNumber = std::string(1, '1');  // (a literal here trips a false -Wrestrict of g++ 12 at -O3)
        rec.ApplyPhotometerHead(0);
    }
    SetDeviceSleep(nullptr);
    return failed;
}

}  // namespace testsupport
