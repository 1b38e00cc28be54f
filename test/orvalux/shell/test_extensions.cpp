// How the later features attach to the frame: a view in a splitter row, a
// result pane in its tab, pages of a sheet, calls at the frame's stages.
#include <QDockWidget>
#include <QLabel>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>

#include "IntegrationBar.h"
#include "Page3.h"
#include "StatusDlgBar.h"
#include "VesmarApp.h"
#include "VesmarDoc.h"
#include "shell_fixture.h"
#include "ui/MySheet.h"
#include "ui/PropertyPage.h"

namespace {

// Filled by the hooks below, which are registered for the whole test program and run for frames of
// other tests too. The test therefore clears both lists before its own start.
std::vector<std::string> g_stages;
std::vector<int> g_viewHints;

const ViewRegistration kListView(SplitterRow::List, [](CMainFrame& f, QWidget* parent) {
    auto* view = new QLabel("list view", parent);
    view->setObjectName("CVesmarView");
    // The observer writes to a file-level list and captures nothing, so it does not depend on the
    // life of this function's locals.
    f.Document().AddObserver([](int hint) { g_viewHints.push_back(hint); });
    return view;
});
// Registered before the page with the lower number, so finding "first" at index 0 proves that the
// order number decides, not the order of registration.
const SheetPageRegistration kSecondPage("test-sheet", 20, [](CMainFrame&) { return new CPropertyPage("second"); });
const SheetPageRegistration kFirstPage("test-sheet", 10, [](CMainFrame&) { return new CPropertyPage("first"); });
const FrameHookRegistration kBars(FrameStage::BarsCreated, [](CMainFrame& f) {
    g_stages.push_back(f.IntegrationBar() && f.StatusDlgBar() && f.CIEBar() && f.ParamBar() ? "bars" : "no bars");
});
const FrameHookRegistration kDone(FrameStage::StartupDone, [](CMainFrame&) { g_stages.push_back("started"); });
const FrameHookRegistration kShutdown(FrameStage::BeforeShutdown, [](CMainFrame&) { g_stages.push_back("closing"); });

class ExtensionTest : public ShellTest {};

TEST_F(ExtensionTest, RegisteredViewsPanesPagesAndHooksTakeTheirPlaces) {
    g_stages.clear();
    g_viewHints.clear();
    CVesmarApp app;
    ASSERT_TRUE(app.InitInstance({}));
    CMainFrame* f = app.Frame();
    // The whole list is compared: the bars existed at their stage, and the closing hook has not
    // run yet.
    EXPECT_EQ(g_stages, (std::vector<std::string>{"bars", "started"}));
    ASSERT_FALSE(g_viewHints.empty());
    // The observer was added while the view was being made, early enough to receive the frame's
    // initial update.
    EXPECT_EQ(g_viewHints.back(), kInitialUpdateHint);

    auto* list = qobject_cast<QLabel*>(f->View(SplitterRow::List));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->text(), "list view");
    EXPECT_EQ(f->Splitter()->widget(1), list);
    EXPECT_EQ(f->View(SplitterRow::Cards)->objectName(), "CTenView");  // still the empty place

    // The spectrum pane's own registration.
    auto* pane = qobject_cast<CPage3*>(f->ResultPane(3));
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->objectName(), "216");
    EXPECT_EQ(f->ResultTabs()->tabText(3), "SPECT");

    CMySheet sheet("Test");
    // The return value is the number of pages added; an unknown sheet name adds none and gives 0.
    EXPECT_EQ(AddRegisteredPages(sheet, "test-sheet", *f), 2);
    EXPECT_EQ(sheet.GetPage(0)->Caption(), "first");
    EXPECT_EQ(sheet.GetPage(1)->Caption(), "second");
    EXPECT_EQ(AddRegisteredPages(sheet, "no-such-sheet", *f), 0);

    f->close();
    // The closing hook has run by the time close() returns, without further event handling.
    EXPECT_EQ(g_stages.back(), "closing");
}

}  // namespace
