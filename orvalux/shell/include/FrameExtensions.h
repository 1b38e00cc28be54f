#pragma once
// Where the features of the program attach to the main window. Each feature
// registers from its own source file, with a static object, what it puts into
// the frame; the frame builds everything else empty:
//
//   - the two views of the splitter (row 0 the card view, row 1 the list view);
//   - the five result panes of the "CIE and SDCM Bar" tab window;
//   - the pages of a property sheet that commands of other features open;
//   - calls at fixed points of the frame's life (bars made, start-up done,
//     about to write the settings back).
//
// Commands are registered in the command table (CommandTable.h); events from
// the core reach a window through CMainFrame::Subscribe.
#include <QString>
#include <functional>
#include <vector>

class CMainFrame;
class CPropertyPage;
class CPropertySheet;
class QWidget;

// ---- splitter views -----------------------------------------------------------
enum class SplitterRow { Cards = 0, List = 1 };
using ViewFactory = std::function<QWidget*(CMainFrame& frame, QWidget* parent)>;
struct ViewRegistration {
    ViewRegistration(SplitterRow row, ViewFactory factory);
};
// The registered view of a row, or null.
const ViewFactory* FindViewFactory(SplitterRow row);

// ---- result panes ---------------------------------------------------------------
// The panes in tab order: SDCM, CIE1931, CIE1976, SPECT, PASS.
inline constexpr int kResultPaneCount = 5;
struct ResultPaneDef {
    const char* className;  // "CPage1" ...
    int dialogId;           // object name of the tab's page
    const char* zh;
    const char* en;
};
extern const ResultPaneDef kResultPanes[kResultPaneCount];
using PaneFactory = std::function<QWidget*(CMainFrame& frame, QWidget* parent)>;
struct PaneRegistration {
    PaneRegistration(int tabIndex, PaneFactory factory);  // 0 .. 4
};
const PaneFactory* FindPaneFactory(int tabIndex);

// ---- property-sheet pages -----------------------------------------------------------
// A sheet is named by a key ("setup", "service", "options", ...). The page
// factory makes one page each time the sheet is built.
using PageFactory = std::function<CPropertyPage*(CMainFrame& frame)>;
struct SheetPageRegistration {
    SheetPageRegistration(const char* sheet, int order, PageFactory factory);
};
// Adds the pages registered for `sheet`, by order; returns how many.
int AddRegisteredPages(CPropertySheet& sheet, const char* key, CMainFrame& frame);

// ---- points of the frame's life ------------------------------------------------------
enum class FrameStage {
    BarsCreated,      // the tool bar, the dialog bars and the docking bars exist
    StartupDone,      // the start-up sequence ran; the window is about to show
    BeforeShutdown,   // the window closes; the settings are written after this
};
using FrameHook = std::function<void(CMainFrame& frame)>;
struct FrameHookRegistration {
    FrameHookRegistration(FrameStage stage, FrameHook hook);
};
void RunFrameHooks(FrameStage stage, CMainFrame& frame);

// The operator's message for a command or page that is not built yet.
void ShowPageNotAvailable();
