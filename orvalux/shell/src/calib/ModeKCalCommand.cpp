// The mode-coefficient calibration command.
#include "CommandTable.h"
#include "MainFrame.h"
#include "ModeKCalDlg.h"
#include "SpecEngine.h"

namespace {

// The result of exec is ignored, so accepting and cancelling the dialog are treated alike by this
// command.
void OnModeKCal(CMainFrame& frame) {
    CModeKCalDlg dlg(g_SpecEngine, &frame);
    dlg.exec();
}

const CommandRegistration kCommands({
    {.id = 32809, .handler = OnModeKCal},
});

}  // namespace
