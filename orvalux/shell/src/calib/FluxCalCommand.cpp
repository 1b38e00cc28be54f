// The photometric calibration command (F11) and the flux calibration lists of
// the program: which of the three calibration windows the command opens, what
// the frame takes back from the multi-group window, and the lists' loading at
// start-up.
#include "AppGlobals.h"
#include "CommandTable.h"
#include "FluxCalDlg.h"
#include "FluxCalList.h"
#include "FluxMultiCalDlg.h"
#include "FrameExtensions.h"
#include "MainFrame.h"
#include "OptionGating.h"
#include "ShellGlobals.h"
#include "SpecEngine.h"
#include "StartupFiles.h"
#include "calib/FluxCal.h"

namespace {

void OnFluxCalibration(CMainFrame& frame) {
    CSpecEngine& e = g_SpecEngine;
    const int type = e.m_iTestType;
    if (g_bFluxDetector == 0 && g_bUseFluxLampSelfCal == 1 && type == 1) {
        const auto& open = calib::FluxWindows().lampSelfCal;
        if (open)
            open(&frame);
        else
            ShowPageNotAvailable();
        return;
    }
    if (g_bFluxGroup && type != 2) {
        {
            CFluxMultiCalDlg dlg(e, g_FluxCalList, g_iSeleCalFlux, &frame);
            dlg.exec();
            g_iSeleCalFlux = dlg.Selection();
        }
        // The chosen entry's factor is the one the tests use; the entry of the
        // engine's table is that of the type, kept inside the table.
        if (g_FluxCalList.InRange(g_iSeleCalFlux))
            e.m_fFluxK[calib::FluxEntry(type)] = g_FluxCalList.At(g_iSeleCalFlux).m_fK;
        return;
    }
    CFluxCalDlg dlg(e, &frame);
    dlg.exec();
}

const CommandRegistration kCommands({
    {.id = 32804, .handler = OnFluxCalibration, .update = UpdateFluxCalibration},
});

// The lists are read once, when the frame loads its calibration files; a list
// whose file is missing or refused stays empty.
const bool kListsInstalled = [] {
    FluxLists().load = [](const std::string& appDir) {
        g_FluxCalList.Load(appDir + "Cal\\Flux_multi.cal");
        g_PLFluxCalList.Load(appDir + "Cal\\PLFlux.cal");
    };
    FluxLists().plFluxCount = [] { return g_PLFluxCalList.GetSize(); };
    return true;
}();

}  // namespace
