/*
 * Loads the calibration tables, options and colour standards from below the program directory into
 * the engine and the global objects, and connects the colour libraries to the program. Paths are
 * made by plain concatenation, so appDir must end with its separator. A file that is there but not
 * accepted is noted in the caller's RefusedFiles for the angle view and the muster set. The
 * wide-band and stray-light loaders look at engine fields first, so those fields must be set
 * before they run.
 */
#include "StartupFiles.h"

#include "ColorStandard.h"
#include "HueTrim.h"
#include "OptionFiles.h"
#include "Plateau.h"
#include "ShellGlobals.h"
#include "SpecData.h"
#include "SpecEngine.h"
#include "TintShift.h"
#include "Tristim.h"

// The function-local static is built at the first call, so a hook can be installed from another
// source file's static initialiser without depending on initialisation order.
FluxListHooks& FluxLists() {
    static FluxListHooks hooks;
    return hooks;
}

void LoadStartupFiles(CSpecEngine& engine, const std::string& appDir, const std::function<void()>& createTestBox,
                      RefusedFiles& refused) {
    LoadScotopicTable(appDir + "v_2.dat");
    CXY_SetSavePathName(appDir + "CAL\\CXY.dat");
    std::string code1, code2;
    CC_ReadCallerCodes(appDir, &code1, &code2);
    CC_Init(code1, code2, appDir);

    engine.ReadTimeTest(appDir + "MutiTime.dat");
    engine.ReadCorrectOption(appDir + "CAL\\Crro.pas");
    refused.angleView = ExistsButRefused(appDir + "CAL\\AngleView.dat", engine.ReadAngleView(appDir + "CAL\\AngleView.dat"));
    engine.LoadStdLines(appDir + "WL.dat");
    engine.ReadBadPixels(appDir + "Cal\\badp.dat");
    engine.ReadFluxCal(appDir + "CAL\\Flux.cal");
    engine.ReadGainCal(appDir + "CAL\\FluxK.dat");

    engine.ReadDetectorK(appDir);
    engine.ReadModePhe(appDir);
    engine.ReadModePheHigh(appDir);
    engine.ReadPhoCal(appDir + "CAL\\Pho.cal");
    engine.ReadTmpCal(appDir);
    engine.ReadAttK();

    // The callback is optional: calling an empty std::function would throw.
    if (createTestBox) createTestBox();

    g_ColorStandard.Load(appDir);
    g_ColorStandard.LoadSdcm(appDir);

    engine.ReadTou(appDir + "Ref\\Trou.dat");
    engine.ReadRrouSta(appDir + "Ref\\RrouSta.dat");
    engine.ReadRrouDark(appDir + "Ref\\RrouDark.dat");

    ReadOptionFiles(appDir, engine);
    // A dependent choice does not outlive the option that enables it. With g_bOpenWaitLamp at 0,
    // StartTest skips the lamp wait, and with g_bOpenColorCorrect at 0 it skips the choice of a
    // correction set.
    if (!g_bOpenWaitLamp) g_bUseStableLamp = 0;
    if (!g_bOpenColorCorrect) g_bNewEveryCorrect = 0;

    engine.LoadSpectralCal();
    engine.LoadWavecor();

    engine.ReadColorDat(appDir + "CAL\\Color.dat");
    ReadTrigTime(appDir + "Cal\\TrigTime.dat");

    engine.m_FluxLampSelfCal.Load(appDir + "Cal\\FluxLampSelfCal.dat");
    engine.m_SelfCorrect.Load(appDir + "Cal\\selfCal.dat");
}

// Has the signature the lamp wait library calls back with; the first argument is ignored and the
// ad reading is dropped, only value and the result go back.
int ReadPhotometerForWait(int, float* value) {
    float ad = 0;
    return g_SpecEngine.SamplePhAutoRange(&ad, value);
}

void InitColourLibraries(const std::string& appDir, int english) {
    // The program directory ends with its separator; the data file sits in its "cal" folder.
    HueTrim_Init((appDir + "cal\\newcolorcorrect.ccd").c_str(), english);
    HueTrim_SetUseCorrect(0);
    WLS_Init(appDir.c_str(), english);
    WLS_SetCommPhFunPoint(ReadPhotometerForWait, 0);
}

void LoadCalibrationLists(const std::string& appDir, RefusedFiles& refused) {
    const std::string muster = appDir + "cal\\Patt.sta";
    refused.musterSet = ExistsButRefused(muster, g_ColorStandard.m_Muster.Load(muster));
    if (FluxLists().load) FluxLists().load(appDir);
}

void LoadWideBandTables(CSpecEngine& engine) {
    // Exact comparison works because 200 and 1200 are both exact in a float; an engine set to
    // 380-780, for example, leaves here with its tables untouched.
    if (engine.m_fWL1 != 200.0f || engine.m_fWL2 != 1200.0f) return;
    engine.ReadWideBandTest();
    engine.ReadDmatIR();
    engine.ReadRedFilter();
}

void LoadStrayLightMatrices(CSpecEngine& engine) {
    if (!engine.m_bStrayLight) return;
    engine.ReadDmat1();
    engine.ReadDmat2();
    // One matrix is enough to keep the correction on; the flag falls only when neither was loaded.
    if (!engine.m_bDmat1 && !engine.m_bDmat2) engine.m_bStrayLight = 0;
}
