/*
 * Keeps the tables through which views, result panes, sheet pages and frame hooks are plugged into
 * the main window. Registration objects put factories and hooks into the tables, and the lookup
 * and run functions read them later. A lookup without a match gives null, and the caller decides
 * what to show instead.
 */
#include "FrameExtensions.h"

#include <algorithm>
#include <map>
#include <string>

#include "AppGlobals.h"
#include "platform/message.h"
#include "ui/PropertySheet.h"

// The position in the array is the tab index that FindPaneFactory takes, and it differs from the
// number in the class name: CPage4 is at index 2 and CPage3 at index 3.
const ResultPaneDef kResultPanes[kResultPaneCount] = {
    {"CPage1", 102, "色容差", "SDCM"},
    {"CPage2", 214, "CIE1931", "CIE1931"},
    {"CPage4", 231, "CIE1976", "CIE1976"},
    {"CPage3", 216, "相对光谱", "SPECT"},
    {"CPage5", 234, "判定", "PASS"},
};

namespace {

// Function-local tables: registrations run during static initialisation, in
// any order across files.
std::map<int, ViewFactory>& Views() {
    static std::map<int, ViewFactory> views;
    return views;
}
std::map<int, PaneFactory>& Panes() {
    static std::map<int, PaneFactory> panes;
    return panes;
}
struct Page {
    std::string sheet;
    int order;
    PageFactory factory;
};
std::vector<Page>& Pages() {
    static std::vector<Page> pages;
    return pages;
}
std::multimap<int, FrameHook>& Hooks() {
    static std::multimap<int, FrameHook> hooks;
    return hooks;
}

}  // namespace

ViewRegistration::ViewRegistration(SplitterRow row, ViewFactory factory) {
    // A second registration for the same row replaces the first; panes behave the same way per tab
    // index.
    Views()[int(row)] = std::move(factory);
}

const ViewFactory* FindViewFactory(SplitterRow row) {
    auto it = Views().find(int(row));
    return it == Views().end() ? nullptr : &it->second;
}

PaneRegistration::PaneRegistration(int tabIndex, PaneFactory factory) { Panes()[tabIndex] = std::move(factory); }

const PaneFactory* FindPaneFactory(int tabIndex) {
    auto it = Panes().find(tabIndex);
    return it == Panes().end() ? nullptr : &it->second;
}

SheetPageRegistration::SheetPageRegistration(const char* sheet, int order, PageFactory factory) {
    Pages().push_back({sheet, order, std::move(factory)});
}

int AddRegisteredPages(CPropertySheet& sheet, const char* key, CMainFrame& frame) {
    // These pointers lead into the Pages() vector, so a page factory must not register further
    // pages while the loop below runs: growth could move the elements.
    std::vector<const Page*> pages;
    for (const Page& p : Pages())
        if (p.sheet == key) pages.push_back(&p);
    std::stable_sort(pages.begin(), pages.end(), [](const Page* a, const Page* b) { return a->order < b->order; });
    int added = 0;
    for (const Page* p : pages)
        if (CPropertyPage* page = p->factory(frame)) {
            sheet.AddPage(page);
            ++added;
        }
    return added;
}

FrameHookRegistration::FrameHookRegistration(FrameStage stage, FrameHook hook) {
    Hooks().emplace(int(stage), std::move(hook));
}

void RunFrameHooks(FrameStage stage, CMainFrame& frame) {
    auto range = Hooks().equal_range(int(stage));
    // Hooks of the same stage run in the order they were registered.
    for (auto it = range.first; it != range.second; ++it) it->second(frame);
}

void ShowPageNotAvailable() {
    platform::ShowMessage2(g_bEnglish, "此功能页面尚未提供。", "This page is not available.", platform::MsgButtons::Ok,
                           platform::MsgIcon::Info);
}
