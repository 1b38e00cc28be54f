// The list view in the splitter's lower row, and the commands that act on the
// list: test information, electrical values, delete, copy special, check all.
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
});

}  // namespace
