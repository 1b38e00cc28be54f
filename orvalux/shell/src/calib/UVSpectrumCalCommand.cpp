// The ultraviolet spectral calibration command (F12), present in service mode
// for instruments that start at 300 nm or below.
#include "AppGlobals.h"
#include "CommandTable.h"
#include "MainFrame.h"
#include "SpecEngine.h"
#include "UVSpectrumCalDlg.h"

namespace {

void OnUVSpectralCal(CMainFrame& frame) {
    CUVSpectrumCalDlg dlg(g_SpecEngine, [&frame](QWidget*) { frame.SendCommand(32787); }, &frame);
    dlg.exec();
}

const CommandRegistration kCommands({
    {.id = 32833,
     .handler = OnUVSpectralCal,
     .update = EnabledWhenIdle,
     .present = [](CMainFrame&) { return g_bDebug != 0 && g_SpecEngine.m_fWL1 <= 300.0f; }},
});

}  // namespace
