// The ultraviolet spectral calibration command (F12).
#include "CommandTable.h"
#include "MainFrame.h"
#include "SpecEngine.h"
#include "UVSpectrumCalDlg.h"

namespace {

void OnUVSpectralCal(CMainFrame& frame) {
    CUVSpectrumCalDlg dlg(g_SpecEngine, &frame);
    dlg.exec();
}

const CommandRegistration kCommands({
    {.id = 32833, .handler = OnUVSpectralCal},
});

}  // namespace
