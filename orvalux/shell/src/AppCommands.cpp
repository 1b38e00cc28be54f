// The commands of the application and of the frame's framework: new and open,
// exit, the tool bar and status bar switches, the two language commands and
// the About box.
#include <QAction>
#include <QStatusBar>
#include <QToolBar>

#include "AppGlobals.h"
#include "AppStart.h"
#include "CommandTable.h"
#include "MainFrame.h"
#include "VesmarApp.h"
#include "platform/langfile.h"

namespace {

// The language file as it stands now (missing: Chinese).
int LanguageFileValue() {
    int english = 0;
    platform::ReadLanguageFile(&english, g_strAppPath);
    return english;
}

const CommandRegistration kAppCommands({
    {.id = 57600, .handler = [](CMainFrame&) { CVesmarApp::Instance().OnFileNew(); }},
    {.id = 57601, .handler = [](CMainFrame&) { CVesmarApp::Instance().OnFileOpen(); }},
    {.id = 57665, .handler = [](CMainFrame& f) { f.close(); }, .update = EnabledWhenIdle},
    {.id = 59392,
     .handler = [](CMainFrame& f) { f.ToolBar()->setVisible(!f.ToolBar()->isVisible()); },
     .update = [](CMainFrame& f, CommandUi& ui) { ui.checked = f.ToolBar()->isVisible(); }},
    {.id = 59393,
     .handler = [](CMainFrame& f) { f.statusBar()->setVisible(!f.statusBar()->isVisible()); },
     .update = [](CMainFrame& f, CommandUi& ui) { ui.checked = f.statusBar()->isVisible(); }},
    // The choice takes effect at the next start.
    {.id = 32803,
     .handler = [](CMainFrame&) { WriteLanguageFile(0, g_strAppPath); },
     .update = [](CMainFrame&, CommandUi& ui) { ui.checked = LanguageFileValue() == 0; }},
    {.id = 32802,
     .handler = [](CMainFrame&) { WriteLanguageFile(1, g_strAppPath); },
     .update = [](CMainFrame&, CommandUi& ui) { ui.checked = LanguageFileValue() != 0; }},
    {.id = 57664, .handler = [](CMainFrame&) { CVesmarApp::Instance().OnAppAbout(); }},
});

}  // namespace
