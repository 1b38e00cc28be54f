// The wavelength check and the half-width check, each opened by its own
// command; both edit the engine's standard lines for the rest of the run.
#include "CommandTable.h"
#include "HalfWidthCheckDlg.h"
#include "MainFrame.h"
#include "SpecEngine.h"
#include "WLCheckDlg.h"

namespace {

void OnWLCheck(CMainFrame& frame) {
    CWLCheckDlg dlg(g_SpecEngine, &frame);
    dlg.exec();
}

void OnHalfWidthCheck(CMainFrame& frame) {
    CHalfWidthCheckDlg dlg(g_SpecEngine, &frame);
    dlg.exec();
}

const CommandRegistration kCommands({
    {.id = 32796, .handler = OnWLCheck, .update = EnabledWhenIdle},
    {.id = 32840, .handler = OnHalfWidthCheck},
});

}  // namespace
