// The frame commands of the lamp calibrations: the self-absorption
// coefficient (written to "Cal\selfCal.dat" whichever way the window closes),
// the flux correction with flux standard lamps, the phosphor calibration, and the windows the flux calibrations open through their hooks.
#include "AppGlobals.h"
#include "CommandTable.h"
#include "FluxCalWindow.h"
#include "FluxLampSelfCalDlg.h"
#include "FluxCalList.h"
#include "MainFrame.h"
#include "PLFluxCalDlg.h"
#include "PhoCalDlg.h"
#include "SelfKSetDlg.h"
#include "ShellGlobals.h"
#include "SpecEngine.h"

namespace {

void OnSelfAbsorption(CMainFrame& frame) {
    CSpecEngine& e = g_SpecEngine;
    CSelfKSetDlg dlg(e, &frame);
    dlg.m_iMethod = e.m_SelfCorrect.m_iMode;
    dlg.m_fSelfK = e.m_fModeFluxK2;
    dlg.exec();
    e.m_SelfCorrect.m_iMode = dlg.m_iMethod;
    e.m_fModeFluxK2 = dlg.m_fSelfK;
    e.m_SelfCorrect.Save(AppFile("Cal\\selfCal.dat"));
}

void OnPhosphorCalibration(CMainFrame& frame) {
    CPhoCalDlg dlg(g_SpecEngine, &frame);
    dlg.exec();
}

void OnFluxCorrection(CMainFrame& frame) {
    int use = 0, sele = 0;
    {
        CPLFluxCalDlg dlg(g_SpecEngine, g_PLFluxCalList, g_bUsePLFlux, g_iSelePLFlux, &frame);
        dlg.exec();
        use = dlg.UseFlag();
        sele = dlg.ComboIndex();
    }
    // An empty list corrects nothing, whatever the box showed.
    if (g_PLFluxCalList.GetSize() == 0) {
        g_bUsePLFlux = 0;
        return;
    }
    g_bUsePLFlux = use;
    if (use) g_iSelePLFlux = sele;
}

const CommandRegistration kCommands({
    {.id = 32837, .handler = OnFluxCorrection},
    {.id = 32836, .handler = OnSelfAbsorption},
    {.id = 32813, .handler = OnPhosphorCalibration},
});

const bool kHooksInstalled = [] {
    // The flux calibrations pass their coefficient in and take it back; the
    // method starts at none there.
    calib::FluxWindows().selfKSet = [](QWidget* parent, float selfK) {
        CSelfKSetDlg dlg(g_SpecEngine, parent);
        dlg.m_fSelfK = selfK;
        dlg.exec();
        return dlg.m_fSelfK;
    };
    calib::FluxWindows().lampSelfCal = [](QWidget* parent) {
        CFluxLampSelfCalDlg dlg(g_SpecEngine, parent);
        dlg.exec();
    };
    return true;
}();

}  // namespace
