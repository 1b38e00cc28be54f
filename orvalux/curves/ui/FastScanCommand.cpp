// The frame's fast scan command and print mode 2.
#include "FastScanCommand.h"

#include <QPainter>
#include <QPointer>

#include "AppGlobals.h"
#include "CommandTable.h"
#include "MainFrame.h"
#include "ReportPrint.h"
#include "RunPrint.h"
#include "SdcmStdDlg.h"
#include "SpecDataList.h"
#include "SpecEngine.h"
#include "TestInfoDlg.h"
#include "USBScan.h"
#include "VesmarDoc.h"
#include "ui/SheetOthers.h"

namespace {

constexpr int kPrintCommand = 57607;
constexpr int kModeFastScan = 2;

// Becomes null by itself when a parent deletes the page, so the users test it and FastScanPage can
// make a new one.
QPointer<CUSBScan> s_page;
CVesmarDoc* s_doc = nullptr;  // the frame's document, for the report texts

// The one-result report of the page's result: frame, body with the page's
// diagram and tolerance settings and no grade or zone, test information.
void DrawFastScanReport(QPainter& p, int page, int W, int H) {
    if (!s_page || !s_page->HasResult()) return;
    // An empty list that stands in when there is no document; static, so the reference below stays
    // valid.
    static const CSpecDataList kNoRun;
    const CSpecDataList& list = s_doc ? s_doc->m_List : kNoRun;
    // Kept in a local for the whole drawing, because the arguments carry only a pointer to it.
    const ReportTexts texts = CurrentReportTexts(list);
    const QRect r = ReportRect(W, H);
    ReportArgs a;
    a.left = r.left(), a.top = r.top(), a.right = r.right(), a.bottom = r.bottom();
    a.diagram = s_page->DiagramType() == 1 ? 2 : 0;
    a.sdcmStd = s_page->SdcmEllipse();
    a.sdcm1 = s_page->SdcmStep1();
    a.sdcm2 = s_page->SdcmStep2();
    a.listType = list.m_iListType;
    a.texts = &texts;
    DrawReportFrame(p, a.left, a.top, a.right, a.bottom, page, 1, texts);
    DrawReportBody(s_page->Result(), p, a);
    DrawTestInfo(s_page->Result(), p, a.left, a.top, a.right, a.bottom, texts);
}

// The program's dialogs behind the page's links and test information.
void InstallPageDialogs() {
    CUSBScan::TestInfo() = [](QWidget* parent, CSpecData& result) {
        CTestInfoDlg dlg(parent);
        dlg.m_texts = TestInfoTexts::From(result);
        if (dlg.exec() != QDialog::Accepted) return false;
        // Text i belongs to field i, the same order as the fields are listed in; the result is
        // touched only after OK.
        for (int i = 0; i < kTestInfoTextCount; ++i) result.*kTestInfoFields[i] = dlg.m_texts.text[i];
        return true;
    };
    // The three values go in and come back through the pointers; Cancel returns false and leaves
    // them as they were.
    CUSBScan::SdcmSettings() = [](QWidget* parent, int* ellipse, int* step1, int* step2) {
        CSdcmStdDlg dlg(parent);
        dlg.m_iStd = *ellipse;
        dlg.m_iStep1 = *step1;
        dlg.m_iStep2 = *step2;
        if (dlg.exec() != QDialog::Accepted) return false;
        *ellipse = dlg.m_iStd, *step1 = dlg.m_iStep1, *step2 = dlg.m_iStep2;
        return true;
    };
}

// The initialiser does the registering, so it runs at program start. The page count is asked at
// print time: 1 once the page exists, else 0.
const bool kPrintMode = [] {
    InstallPageDialogs();
    SetPrintModePages(kModeFastScan, {[] { return s_page ? 1 : 0; }, DrawFastScanReport});
    return true;
}();

// The menu entry is enabled only while neither g_bTesting nor m_bTrig is set.
const CommandRegistration kFastScanCommand({
    {.id = 32822,
     .handler = OnFastScan,
     .update = [](CMainFrame&, CommandUi& ui) { ui.enabled = !g_bTesting && !g_SpecEngine.m_bTrig; }},
});

}  // namespace

CUSBScan& FastScanPage(QWidget* parent) {
    (void)kPrintMode;
    if (!s_page) {
        // The parent matters only on this first call; later calls return the kept page whatever
        // they pass.
        s_page = new CUSBScan(g_SpecEngine, parent);
        s_page->hide();
    }
    return *s_page;
}

void RunFastScanSheet(QWidget* owner, CVesmarDoc* doc, std::function<void()> print) {
    CUSBScan& page = FastScanPage(owner);
    s_doc = doc;
    page.onPrint = std::move(print);
    {
        CSheetOthers sheet(QString::fromUtf8(g_bEnglish ? "Spectrocolorimeter - " : "快速光谱仪 - "), owner);
        sheet.AddPage(&page);
        // Mode 2 is set just around exec, so printing goes back to mode 0 as soon as the sheet
        // closes.
        SetListPrintMode(kModeFastScan);
        sheet.exec();
        SetListPrintMode(0);
        // The page goes back to the owner before the sheet is destroyed at the end of the block,
        // so it outlives the sheet.
        sheet.ReleasePages(owner);
    }
    page.onPrint = nullptr;
}

void OnFastScan(CMainFrame& frame) {
    // This may run a second later from a timer. The frame is also the timer's context, so if it is
    // destroyed meanwhile the call is dropped and the reference is not used.
    OpenStoppingSeries(&frame, [&frame] {
        RunFastScanSheet(&frame, &frame.Document(), [&frame] { frame.SendCommand(kPrintCommand); });
    });
}
