// The frame commands of the lamp calibrations: the self-absorption
// coefficient (written to "Cal\selfCal.dat" whichever way the window closes),
// the phosphor calibration, and the windows the flux calibrations open through their hooks.
#include "AppGlobals.h"
#include "CommandTable.h"
#include "FluxCalWindow.h"
#include "FluxLampSelfCalDlg.h"
#include "MainFrame.h"
#include "PhoCalDlg.h"
#include "SelfKSetDlg.h"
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

const CommandRegistration kCommands({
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
