#include "OptionFiles.h"

#include "AppGlobals.h"
#include "EngineText.h"
#include "SpecEngine.h"
#include "platform/path.h"

namespace {

// A one-line switch file "KEY:%s": 1 when the word is exactly "ON". The files
// are only read, so a read-only installation counts as present.
bool ReadSwitch(const std::string& path, const char* fmt, int& flag) {
    engine_text::Scanner in;
    flag = 0;
    if (!in.Open(platform::ResolvePath(path))) return false;
    char word[256] = "";
    if (in.Scan(fmt, word)) flag = std::string(word) == "ON";
    return true;
}

}  // namespace

int ReadOptionFiles(const std::string& appDir) { return ReadOptionFiles(appDir, g_SpecEngine); }

int ReadOptionFiles(const std::string& appDir, CSpecEngine& engine) {
    const bool pas = ReadSwitch(appDir + "Orvalux.pas", "DEBUG:%255s\n", g_bDebug);
    ReadSwitch(appDir + "Cal\\Ra.cal", "RaShowNeg:%255s\n", g_bRaShowNeg);

    engine_text::Scanner in;
    if (!in.Open(platform::ResolvePath(appDir + "mod.dat"))) {
        g_bPowerModific = g_bFluxModific = g_bFluxGroup = g_bSelfModeK = g_bHLKOption = 0;
        g_bFluxPLModific = g_iLevelMode = g_bFluxDetector = g_bTmpDetector = 0;
        return pas ? 1 : 0;
    }
    // Eighteen lines in fixed order; a line that does not match leaves the
    // flags after it as they were.
    char word[256];
    auto onOff = [&](const char* fmt, int& flag) {
        word[0] = 0;
        flag = in.Scan(fmt, word) && std::string(word) == "ON";
    };
    auto number = [&](const char* fmt, int& flag) {
        int v = 0;
        if (in.Scan(fmt, &v)) flag = v;
    };
    onOff("POWER MODIFIC:%255s\n", g_bPowerModific);
    onOff("FLUX  MODIFIC:%255s\n", g_bFluxModific);
    onOff("FLUX GROUP:%255s\n", g_bFluxGroup);
    onOff("SELF MODEK:%255s\n", g_bSelfModeK);
    onOff("UseHLK:%255s\n", g_bHLKOption);
    onOff("FLUX_PL_MODIFIC:%255s\n", g_bFluxPLModific);
    g_iLevelMode = 0;
    number("Level:%d\n", g_iLevelMode);
    number("FluxDec:%d\n", g_bFluxDetector);
    number("TMPDec:%d\n", g_bTmpDetector);
    number("CRI:%d\n", g_iCRI);
    g_bShowCRI = g_iCRI != 0;
    number("KV80_or_90:%d\n", g_iKV80or90);
    number("Use_FluxLamp_SelfCal:%d\n", g_bUseFluxLampSelfCal);
    // A fitted photometer detector excludes the flux-lamp self calibration.
    if (g_bFluxDetector == 1) g_bUseFluxLampSelfCal = 0;
    number("OpenColorCorrectXY:%d\n", g_bOpenColorCorrectXY);
    // Without the choice entry, chromaticity correction is always applied.
    if (g_bOpenColorCorrectXY == 0) engine.m_bUseColorCorrect = 1;
    number("OpenMultiCalSpectrum:%d\n", g_bOpenMultiCalSpectrum);
    if (g_bOpenMultiCalSpectrum == 0) {
        engine.m_bUseListCal = 0;
        engine.m_iListCalSele = 0;
    }
    number("UseExTestBox:%d\n", g_bExTestBoxOption);
    number("OpenWaitLamp:%d\n", g_bOpenWaitLamp);
    number("OpenColorCorrect:%d\n", g_bOpenColorCorrect);
    number("FormatTool:%d\n", g_bFormatToolOption);
    return 1;
}
