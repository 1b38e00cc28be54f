// The list view in the splitter's lower row, and the commands that act on the
// list: test information, electrical values, delete, copy special, check all,
// and the view's two switches.
#include "AppGlobals.h"
#include "CommandTable.h"
#include "FrameExtensions.h"
#include "MainFrame.h"
#include "VesmarDoc.h"
#include "VesmarView.h"

namespace {

const ViewRegistration kListView(SplitterRow::List,
                                 [](CMainFrame& frame, QWidget* parent) -> QWidget* {
                                     return new CVesmarView(frame, parent);
                                 });

template <void (CVesmarView::*Command)()>
void OnView(CMainFrame& frame) {
    if (CVesmarView* view = CVesmarView::Of(frame)) (view->*Command)();
}

bool HasCurrent(CMainFrame& frame) { return frame.Document().HasCurRecord(); }

const CommandRegistration kListCommands({
    {.id = 32790,
     .handler = OnView<&CVesmarView::OnTestInfo>,
     .update = [](CMainFrame& f, CommandUi& ui) { ui.enabled = HasCurrent(f); }},
    // The run is appended to while a series runs: its results are neither
    // edited nor deleted meanwhile. Copying stays.
    {.id = 32814,
     .handler = OnView<&CVesmarView::OnEditPower>,
     .update = [](CMainFrame& f, CommandUi& ui) { ui.enabled = HasCurrent(f) && !g_bTesting; }},
    {.id = 32776, .handler = OnView<&CVesmarView::OnDelete>, .update = EnabledWhenIdle},
    {.id = 32846, .handler = OnView<&CVesmarView::OnCopySpecial>},
    {.id = 32807,
     .handler = OnView<&CVesmarView::OnCheckAll>,
     .update = [](CMainFrame& f, CommandUi& ui) { ui.enabled = !g_bTesting && f.Document().m_List.GetCount() > 0; }},
    // High and low sensitivity gain, for the tests that follow.
    {.id = 32825,
     .checkable = true,
     .handler = [](CMainFrame&) { g_bUseHLK = !g_bUseHLK; },
     .update = [](CMainFrame&, CommandUi& ui) { ui.checked = g_bUseHLK != 0; }},
    // The integration-time correction entry has no action of its own.
    {.id = 32821, .handler = [](CMainFrame&) {}},
});

}  // namespace
