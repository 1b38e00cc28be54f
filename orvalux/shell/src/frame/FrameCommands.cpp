// The main window's own commands: the right-hand bars, the service sheet, the
// dark scan, the colour-correction and stable-lamp switches, the external
// test box, the grading editors, the typical-sample calibration, the ZJ
// supply, the communication-mode switch and the companion programs.
#include <QDockWidget>

#include "AppGlobals.h"
#include "ColorCorrectDlg.h"
#include "ColorStandard.h"
#include "CommandTable.h"
#include "EngineGlobals.h"
#include "ExTestBoxDlg.h"
#include "HueTrim.h"
#include "MainFrame.h"
#include "ServiceSheet.h"
#include "ShellGlobals.h"
#include "SpecEngine.h"
#include "VesmarDoc.h"
#include "WaitCursor.h"
#include "ZJPowerDlg.h"
#include "editors/ClassFileDlg.h"
#include "editors/LevelEditDlg.h"
#include "editors/MusterCalDlg.h"
#include "editors/WhiteClassDlg.h"
#include "frame/ProgramLaunch.h"
#include "platform/events.h"
#include "platform/message.h"
#include "platform/profile.h"
#include "ui/CommandRunner.h"

namespace {

// A missing bar is ignored here, and BarVisible reports it as hidden, so the commands work without
// it.
void ToggleBar(QDockWidget* bar) {
    if (bar) bar->setVisible(!bar->isVisible());
}

bool BarVisible(QDockWidget* bar) { return bar && bar->isVisible(); }

// The service pages open the System Setup sheet without the typical-sample mode.
void SetupFromService(QWidget*) {
    CSpecEngine& e = g_SpecEngine;
    // The flag holds only for the length of this call, so ShowSystemSetup must read it before it
    // returns.
    e.m_bSetupFromService = 1;
    e.ShowSystemSetup();
    e.m_bSetupFromService = 0;
}

void OnServiceSheet(CMainFrame& frame) { ShowServiceSheet(&frame, SetupFromService); }

// The dark scan runs off the user-interface thread; the engine counts as busy
// meanwhile, so no test or other engine command starts.
void OnDarkScan(CMainFrame& frame) {
    // The runner is kept as a named child of the frame. Later scans find the same object, which is
    // what lets Busy() see a scan that is still going on.
    auto* runner = frame.findChild<orva::CommandRunner*>(QStringLiteral("DarkScanRunner"));
    if (!runner) {
        runner = new orva::CommandRunner(&frame);
        runner->setObjectName(QStringLiteral("DarkScanRunner"));
    }
    if (runner->Busy() || g_bTesting) return;
    // Time and average are copied before the start, so the worker does not read the document while
    // the user may change it.
    const float time = frame.Document().m_fSetIntTime;
    const int average = frame.Document().m_nAvg;
    // Set before Run and cleared only in the completion handler, on success and failure alike. A
    // path that skipped the clearing would leave this command refusing to start for good.
    g_bTesting = 1;
    runner->Run([time, average] { return g_SpecEngine.SampleDark(time, average); },
                [](int ok) {
                    g_bTesting = 0;
                    if (!ok)
                        platform::ShowMessage2(g_bEnglish, "采样失败!", "Sample fail!", platform::MsgButtons::Ok,
                                               platform::MsgIcon::Error);
                });
}

void OnColorCorrectChoice(CMainFrame& frame) {
    CColorCorrectDlg dlg(&frame);
    // Only the value 1 maps to choice 0; other values show choice 1. On OK the mapping is turned
    // back, so the engine flag ends up as 1 or 0, and a cancelled dialog leaves it alone.
    dlg.m_iChoice = g_SpecEngine.m_bUseColorCorrect == 1 ? 0 : 1;
    if (dlg.exec() != QDialog::Accepted) return;
    g_SpecEngine.m_bUseColorCorrect = dlg.m_iChoice == 0 ? 1 : 0;
}

void OnExTestBox(CMainFrame& frame) {
    // The command works as a switch: a visible box is hidden and kept, and otherwise the box is
    // fetched and shown.
    if (g_pExTestBox && g_pExTestBox->isVisible()) {
        g_pExTestBox->hide();
        return;
    }
    CExTestBoxDlg* box = ShowExTestBox(nullptr, OpenAppProfile().Path());
    // This line runs at each showing. UniqueConnection keeps a box that is already connected from
    // sending every command twice; Qt supports it for member functions but not for lambdas.
    QObject::connect(box, &CExTestBoxDlg::commandRequested, &frame, &CMainFrame::SendCommand, Qt::UniqueConnection);
    box->show();
}

// The grading editors work on their own copies; the run takes the result
// from the file the global path names once they close.
void OnWhiteZones(CMainFrame& frame) {
    {
        // The block destroys the dialog before the reload. reject() has set g_strPathW by then, so
        // a file opened or saved in the dialog is the one loaded, and edits that were not saved to
        // it do not reach the document.
        CWhiteClassDlg dlg(&frame);
        dlg.exec();
    }
    CVesmarDoc& doc = frame.Document();
    doc.m_List.m_WhiteZones.Load(g_strPathW);
    doc.UpdateAllViews();
    platform::PostEvent({kMsgTypeChanged, 0, 0, {}});
}

void OnGradingTables(CMainFrame& frame) {
    // The mode is read once, so the table reloaded below belongs to the editor that was opened
    // even if g_iLevelMode changes meanwhile.
    const bool classes = g_iLevelMode == 1;
    if (classes) {
        CClassFileDlg dlg(&frame);
        dlg.exec();
    } else {
        CLevelEditDlg dlg(&frame);
        dlg.exec();
    }
    CVesmarDoc& doc = frame.Document();
    doc.SetModifiedFlag();
    if (classes)
        doc.m_List.m_NewLEDClass.Load(g_strLEDClassType);
    else
        doc.m_List.m_LevelTable.Load(g_strLevel);
    // The views are refreshed and the type change is posted only after the load, so both find the
    // new table.
    doc.UpdateAllViews();
    platform::PostEvent({kMsgTypeChanged, 0, 0, {}});
}

void OnTypicalSamples(CMainFrame& frame) {
    CMusterCalDlg dlg(g_SpecEngine, g_ColorStandard.m_Muster, &frame);
    dlg.exec();
}

void OnZJSupply(CMainFrame& frame) {
    CZJPowerDlg dlg(OpenAppProfile().Path(), g_strAppPath, &frame);
    dlg.exec();
}

void OnLaunch(CMainFrame& frame, int id) {
    // An id without a table entry does nothing. The result of RunLaunch can be dropped because it
    // reports a failure to the user itself.
    if (const ProgramLaunch* entry = FindLaunch(id)) RunLaunch(frame, *entry);
}

// Makes one function per id with the plain handler signature, since a handler receives the frame
// but not the id it was called for.
template <int Id>
void Launch(CMainFrame& frame) {
    OnLaunch(frame, Id);
}

// Ties command ids to handlers and, where a menu check mark is needed, to an update function. The
// launch ids must match those in LaunchTable, or the command finds no program.
const CommandRegistration kFrameCommands({
    {.id = 32777,
     .handler =
         [](CMainFrame& f) {
             ToggleBar(f.CIEBar());
             // Read after the toggle, so the layout stores the new state: 1 when the bar has just
             // appeared.
             f.Layout().showCIEBar = BarVisible(f.CIEBar()) ? 1 : 0;
         },
     .update = [](CMainFrame& f, CommandUi& ui) { ui.checked = BarVisible(f.CIEBar()); }},
    {.id = 32801,
     .handler = [](CMainFrame& f) { ToggleBar(f.ParamBar()); },
     .update = [](CMainFrame& f, CommandUi& ui) { ui.checked = BarVisible(f.ParamBar()); }},
    {.id = 32784, .handler = OnServiceSheet},
    {.id = 32798, .handler = OnDarkScan},
    {.id = 32805, .handler = OnTypicalSamples},
    {.id = 32845, .handler = OnColorCorrectChoice},
    {.id = 32849, .handler = [](CMainFrame&) { HueTrim_Edit(); }},
    {.id = 32848, .handler = [](CMainFrame&) { HueTrim_Select(); }},
    {.id = 32850, .handler = [](CMainFrame&) { g_bNewEveryCorrect = !g_bNewEveryCorrect; }},
    {.id = 32851, .handler = [](CMainFrame&) { g_bUseStableLamp = !g_bUseStableLamp; }},
    {.id = 32852, .handler = OnExTestBox},
    {.id = 32816, .handler = OnWhiteZones},
    {.id = 32817, .handler = OnGradingTables},
    {.id = 32788, .handler = OnZJSupply},
    {.id = 32820,
     .handler = [](CMainFrame&) { g_bHideCommModeDlg = !g_bHideCommModeDlg; },
     .update = [](CMainFrame&, CommandUi& ui) { ui.checked = g_bHideCommModeDlg == 0; }},
    // An entry of the resources without a menu place and without an action.
    {.id = 32843, .handler = [](CMainFrame&) {}},
    {.id = 32812, .handler = Launch<32812>},
    {.id = 32815, .handler = Launch<32815>},
    {.id = 32834, .handler = Launch<32834>},
    {.id = 32835, .handler = Launch<32835>},
    {.id = 32839, .handler = Launch<32839>},
    {.id = 32842, .handler = Launch<32842>},
    {.id = 32853, .handler = Launch<32853>},
    {.id = 32854, .handler = Launch<32854>},
});

}  // namespace
