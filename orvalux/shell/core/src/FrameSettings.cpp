/*
 * Moves the settings of the frame and the engine between the program's profile and the variables
 * they live in, driven by one table of section, key, format, default and target. Loading and
 * saving walk the table one group at a time, so that the engine's own settings and files can be
 * read or written between the groups. The table is built anew for each load and save, because it
 * points into the layout and the engine passed in. Files that were refused at the start are left
 * alone by the save.
 */
#include "FrameSettings.h"

#include <sys/stat.h>

#include <algorithm>

#include "ColorStandard.h"
#include "LedTempCtrl.h"
#include "ShellGlobals.h"
#include "SpecDevices.h"
#include "SpecEngine.h"
#include "platform/path.h"
#include "platform/profile.h"
#include "platform/textfile.h"

// The format of a row must match its target, or std::get throws at load or save: Int needs an int,
// Float and FloatG a float, Text and AppPath a string. The returned pointers stay valid only as
// long as the layout and the engine do.
std::vector<FrameKey> FrameKeyTable(FrameLayout& layout, CSpecEngine& e) {
    using G = FrameKeyGroup;
    using F = KeyFormat;
    // The group of a row decides when it is read and written, not its section: PHO_EFF is split
    // over two groups, and the save writes the pattern and angle-of-view files between them.
    return {
        {G::Main, "Vesmar Main", "CY2", F::Int, "200", &layout.cyCardRow},
        {G::Main, "Vesmar Main", "SetBar", F::Int, "1", &layout.showCIEBar},
        {G::Power, "PowerSet", "HavePower", F::Int, "0", &g_bHavePower},
        {G::Power, "PowerSet", "MANU", F::Int, "0", &g_bManualPower},
        {G::Power, "PowerSet", "PowType", F::Text, "QW9811/10", &g_strPowType},
        {G::Power, "PowerSet", "PowCom", F::Text, "COM1", &g_strPowCom},
        {G::Power, "PowerSet", "SouType", F::Int, "2", &g_iSouType},
        {G::Power, "PowerSet", "SouComm", F::Text, "COM1", &g_strSouComm},
        {G::Power, "PowerSet", "AutoLamp", F::Int, "0", &g_bAutoLamp},
        {G::Power, "PowerSet", "PerTime", F::Int, "10", &g_iPerTime},
        {G::Power, "PowerSet", "SetType", F::Int, "1", &g_iSetType},
        {G::Power, "PowerSet", "SetVol", F::Float, "220", &g_fSetVol},
        {G::Power, "PowerSet", "SetCurr", F::Float, "50", &g_fSetCurr},
        {G::Power, "PowerSet", "SetType2", F::Int, "1", &g_iSetType2},
        {G::Power, "PowerSet", "SetVol2", F::Float, "0", &g_fSetVol2},
        {G::Power, "PowerSet", "SetCurr2", F::Float, "0", &g_fSetCurr2},
        {G::Paths, "WHITH PATH", "PathW", F::AppPath, "Class\\White_ANSI.WCL", &g_strPathW},
        {G::Paths, "WHITH PATH", "Level", F::AppPath, "Class\\LED_LEVEL_1.sta", &g_strLevel},
        {G::Paths, "WHITH PATH", "LEDClassType", F::AppPath, "Class\\New.NCL", &g_strLEDClassType},
        {G::Paths, "WHITH PATH", "SeleCalFlux", F::Int, "0", &g_iSeleCalFlux},
        {G::Paths, "WHITH PATH", "UsePLFlux", F::Int, "0", &g_bUsePLFlux},
        {G::Paths, "WHITH PATH", "SelePLFlux", F::Int, "0", &g_iSelePLFlux},
        {G::Paths, "WHITH PATH", "ModeFluxK", F::Float, "1.00", &e.m_fModeFluxK},
        {G::Paths, "WHITH PATH", "ModeFluxK2", F::Float, "1.00", &e.m_fModeFluxK2},
        {G::ShowRs, "SHOW RS", "SHOW", F::Int, "1", &g_bHideCommModeDlg},
        {G::ShowRs, "SHOW RS", "SeleL", F::Int, "0", &e.m_iSeleL},
        {G::Hlk, "HLK", "USE HLK", F::Int, "0", &g_bUseHLK},
        {G::PhoBands, "PHO_EFF", "Auto", F::Int, "1", &g_bPhoBandAuto},
        {G::PhoBands, "PHO_EFF", "B1", F::Float, "380", &g_fBlueBand1},
        {G::PhoBands, "PHO_EFF", "B2", F::Float, "500", &g_fBlueBand2},
        {G::PhoBands, "PHO_EFF", "Y1", F::Float, "500", &g_fYellowBand1},
        {G::PhoBands, "PHO_EFF", "Y2", F::Float, "780", &g_fYellowBand2},
        {G::PhoRest, "PHO_EFF", "DateType", F::Int, "1", &e.m_iDateType},
        {G::PhoRest, "PHO_EFF", "PrintPh_", F::Int, "0", &g_iPrintPh},
        {G::PhoRest, "PHO_EFF", "ListCalSele", F::Int, "0", &e.m_iListCalSele},
        {G::PhoRest, "PHO_EFF", "UseListCal", F::Int, "0", &e.m_bUseListCal},
        {G::PhoRest, "PHO_EFF", "UseColorCorrect", F::Int, "0", &e.m_bUseColorCorrect},
        {G::PhoRest, "PHO_EFF", "NewEveryCorrect", F::Int, "0", &g_bNewEveryCorrect},
        {G::PhoRest, "PHO_EFF", "UseStableLamp", F::Int, "0", &g_bUseStableLamp},
        {G::PhoRest, "PHO_EFF", "m_bHaveLEDTMPCtrl", F::Int, "0", &e.m_bHaveLEDTMPCtrl},
        {G::PhoRest, "PHO_EFF", "m_fSetLEDTMP", F::FloatG, "30.0", &e.m_fSetLEDTMP},
        {G::PhoRest, "PHO_EFF", "m_strLEDTMPCom", F::Text, "COM5", &e.m_strLEDTMPCom},
        {G::PhoRest, "PHO_EFF", "LEDTMPType", F::Int, "0", &g_iLEDTMPType},
    };
}

void LoadFrameKeys(const platform::Profile& p, const std::vector<FrameKey>& keys, FrameKeyGroup group,
                   const std::string& appDir) {
    for (const FrameKey& k : keys) {
        if (k.group != group) continue;
        switch (k.format) {
            case KeyFormat::Int: {
                int def = 0;
                platform::ScanC(k.def, "%d", &def);
                *std::get<int*>(k.value) = p.GetInt(k.section, k.key, def);
                break;
            }
            case KeyFormat::Float:
            case KeyFormat::FloatG: {
                // The scan format %lf writes a double, so the default is parsed into one and the
                // result narrowed to float afterwards.
                double def = 0;
                platform::ScanC(k.def, "%lf", &def);
                *std::get<float*>(k.value) = float(p.GetFloat(k.section, k.key, def));
                break;
            }
            case KeyFormat::Text: *std::get<std::string*>(k.value) = p.GetString(k.section, k.key, k.def); break;
            case KeyFormat::AppPath:
                *std::get<std::string*>(k.value) = p.GetString(k.section, k.key, appDir + k.def);
                break;
        }
    }
}

void SaveFrameKeys(platform::Profile& p, const std::vector<FrameKey>& keys, FrameKeyGroup group) {
    for (const FrameKey& k : keys) {
        if (k.group != group) continue;
        switch (k.format) {
            case KeyFormat::Int: p.WriteInt(k.section, k.key, *std::get<int*>(k.value)); break;
            case KeyFormat::Float:
                // This format keeps six decimals, the next one up to six significant digits: 30.5
                // is stored as "30.500000" here and as "30.5" there.
                p.WriteString(k.section, k.key, platform::FormatC("%f", *std::get<float*>(k.value)));
                break;
            case KeyFormat::FloatG:
                p.WriteString(k.section, k.key, platform::FormatC("%g", *std::get<float*>(k.value)));
                break;
            case KeyFormat::Text:
            // The whole path is stored, program folder included. After the first save the default
            // no longer applies, so the entry does not follow a program folder that moves.
            case KeyFormat::AppPath: p.WriteString(k.section, k.key, *std::get<std::string*>(k.value)); break;
        }
    }
}

// Tells a file that is there but could not be read (result 0) from one that is missing. A missing
// file is not refused, so the save at exit may create it.
bool ExistsButRefused(const std::string& path, int readResult) {
    struct stat st;
    return readResult == 0 && ::stat(platform::ResolvePath(path).c_str(), &st) == 0;
}

// Fills the settings in a fixed sequence in which a later step overrides an earlier one that sets
// the same variable. A key absent from the profile takes the default of its row.
void LoadFrameSettings(FrameLayout& layout, CSpecEngine& engine, const std::string& appDir) {
    g_iPhRange = 0;
    g_iPhRangeLast = -1;
    const std::vector<FrameKey> keys = FrameKeyTable(layout, engine);
    platform::Profile p = OpenAppProfile();
    LoadFrameKeys(p, keys, FrameKeyGroup::Main, appDir);
    engine.ReadSetDat(appDir + "cal\\set.dat");
    LoadFrameKeys(p, keys, FrameKeyGroup::Power, appDir);
    engine.ReadSettings();
    // Cleared after ReadSettings, so a value set by that call does not last.
    engine.m_bPhProbe = 0;
    // These groups hold engine fields too, such as the flux factors; read after ReadSettings, the
    // profile's values are the ones that stay.
    for (FrameKeyGroup g : {FrameKeyGroup::Paths, FrameKeyGroup::ShowRs, FrameKeyGroup::Hlk, FrameKeyGroup::PhoBands,
                            FrameKeyGroup::PhoRest})
        LoadFrameKeys(p, keys, g, appDir);
    // Has to come last: the controller type and the port text both arrive with the PhoRest group.
    // A type without a controller is skipped.
    if (CMX100LEDTMP* ctrl = CMX100LEDTMP_Factory::GetInstance(g_iLEDTMPType))
        ctrl->m_iPort = LEDTMPPortNumber(engine.m_strLEDTMPCom);
}

void SaveFrameSettings(FrameLayout& layout, CSpecEngine& engine, const std::string& appDir, int plFluxCount,
                       const RefusedFiles& refused) {
    const std::vector<FrameKey> keys = FrameKeyTable(layout, engine);
    platform::Profile p = OpenAppProfile();
    SaveFrameKeys(p, keys, FrameKeyGroup::Main);
    engine.WriteSetDat(appDir + "cal\\set.dat");
    SaveFrameKeys(p, keys, FrameKeyGroup::Power);
    // The flux-correction choice is corrected before the Paths group stores it, and the running
    // values change with it. With 3 entries a selection of 2 stays and 3 becomes 0; with no entry
    // the option goes off and the selection is 0.
    if (plFluxCount <= 0) g_bUsePLFlux = 0;
    if (g_iSelePLFlux < 0 || g_iSelePLFlux >= plFluxCount) g_iSelePLFlux = 0;
    SaveFrameKeys(p, keys, FrameKeyGroup::Paths);
    SaveFrameKeys(p, keys, FrameKeyGroup::ShowRs);
    SaveFrameKeys(p, keys, FrameKeyGroup::Hlk);
    SaveFrameKeys(p, keys, FrameKeyGroup::PhoBands);
    // Writing a refused file would replace contents that the start could not read with whatever is
    // in memory, so the file on disk is kept.
    if (!refused.musterSet) g_ColorStandard.m_Muster.Save(appDir + "cal\\Patt.sta");
    if (!refused.angleView) engine.WriteAngleView(appDir + "CAL\\AngleView.dat");
    SaveFrameKeys(p, keys, FrameKeyGroup::PhoRest);
}

std::vector<std::string> SensitivityRangeNames(int ranges, int english) {
    // Brings the count into 1 to 4 first, so 0 still gives one name and 9 gives four.
    ranges = std::clamp(ranges, 1, 4);
    std::vector<std::string> names;
    for (int i = 0; i < ranges; ++i) {
        std::string n = platform::FormatC("%02d", i + 1);
        // The first range is tested before the last, so a single range is named "01(High)" and has
        // no low one. Three ranges give "01(High)", "02" and "03(Low)".
        if (i == 0) n += english ? "(High)" : "(高)";
        else if (i == ranges - 1) n += english ? "(Low)" : "(低)";
        names.push_back(n);
    }
    return names;
}
