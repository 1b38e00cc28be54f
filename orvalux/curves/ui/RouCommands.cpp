// The frame's reflectance/transmittance command: the test page on a sheet of
// its own, and the print mode (4) it owns while the sheet is open. The page
// outlives each sheet, so a result and the page's settings stay between
// openings.
#include "RouCommands.h"

#include <QPainter>
#include <QPointer>

#include "AppGlobals.h"
#include "CommandTable.h"
#include "HeadSetDlg.h"
#include "MainFrame.h"
#include "OptionGating.h"
#include "ReportPrint.h"
#include "ReportSettings.h"
#include "RouReport.h"
#include "RunPrint.h"
#include "SeriesStop.h"
#include "SpecEngine.h"
#include "TestInfoDlg.h"
#include "USBCalTR.h"
#include "USBScanTR.h"
#include "ui/SheetOthers.h"
#include "ui/UiLanguage.h"

namespace {

constexpr int kPrintCommand = 57607;
constexpr int kModeRou = 4;

QPointer<CUSBScanTR> s_page;
QPointer<CUSBCalTR> s_calPage;

// The record's eight texts in the test-information dialog; the dialog's
// other fields start empty and are dropped.
bool EditRouTestInfo(CRouData& r, QWidget* parent) {
    std::string* fields[8] = {&r.m_strModel,    &r.m_strNumber, &r.m_strMaker, &r.m_strTemperature,
                              &r.m_strHumidity, &r.m_strTester, &r.m_strDate,  &r.m_strRemark};
    CTestInfoDlg dlg(parent);
    for (int i = 0; i < 8; ++i) dlg.m_texts.text[i] = *fields[i];
    if (dlg.exec() != QDialog::Accepted) return false;
    for (int i = 0; i < 8; ++i) *fields[i] = dlg.m_texts.text[i];
    return true;
}

// The head's sensitivity range and colour mode, stored in the engine on OK.
void RouHeadSettings(QWidget* parent) {
    CHeadSetDlg dlg(parent);
    dlg.m_iBin = g_SpecEngine.m_iBin;
    dlg.m_iMode = g_SpecEngine.m_iMode > 1 ? 1 : g_SpecEngine.m_iMode;
    if (dlg.exec() != QDialog::Accepted) return;
    g_SpecEngine.m_iBin = dlg.m_iBin;
    g_SpecEngine.m_iMode = dlg.m_iMode;
    g_SpecEngine.WriteSettings();
    g_SpecEngine.LoadWavecor();
}

// The printed page: frame, body and test information on the report rectangle.
void DrawRouPage(QPainter& p, int page, int W, int H) {
    if (!s_page || !s_page->Record().m_bHaveData) return;
    CRouData record = s_page->Record();
    ReportTexts texts;
    texts.titleE = g_strTitleE;
    texts.titleC = g_strTitleC;
    texts.logo = g_imgLogo.get();
    const QRect r = ReportRect(W, H);
    DrawPageFrame(p, r.left(), r.top(), r.right(), r.bottom(), page, 1, 1, 1, 1, texts);
    DrawReportPage(record, p, r.left(), r.top(), r.right(), r.bottom());
    DrawTestInfo(record, p, r.left(), r.top(), r.right(), r.bottom(), g_iNType);
}

const bool kPrintMode = [] {
    // The calibration page's link to the head settings.
    CUSBCalTR::HeadSettings() = [](QWidget* parent, int* bin, int* mode) {
        CHeadSetDlg dlg(parent);
        dlg.m_iBin = *bin;
        dlg.m_iMode = *mode;
        if (dlg.exec() != QDialog::Accepted) return false;
        *bin = dlg.m_iBin, *mode = dlg.m_iMode;
        return true;
    };
    SetPrintModePages(kModeRou, {[] { return s_page ? 1 : 0; }, DrawRouPage});
    return true;
}();

CUSBScanTR& Page(CMainFrame* frame, QWidget* parent) {
    (void)kPrintMode;
    if (!s_page) {
        s_page = new CUSBScanTR(g_SpecEngine, parent);
        CUSBScanTR* page = s_page;
        page->hide();
        page->editTestInfo = [page](CRouData& r) { return EditRouTestInfo(r, page); };
        page->headSettings = [page] { RouHeadSettings(page); };
    }
    if (frame) s_page->onPrint = [frame] { frame->SendCommand(kPrintCommand); };
    return *s_page;
}

void OpenReflectTransSheet(CMainFrame& frame) {
    CUSBScanTR& page = Page(&frame, &frame);
    const QString caption = orva::UiText("反射率/透射率测试 - ", "Reflectance/Transmittance - ") +
                            QString::fromLatin1(g_iKV80or90 == 0 ? "  KV-80" : "  KV-90");
    CSheetOthers sheet(caption, &frame);
    sheet.AddPage(&page);
    if (!s_calPage) s_calPage = new CUSBCalTR(g_SpecEngine, &frame);
    CUSBCalTR& cal = *s_calPage;
    sheet.AddPage(&cal);
    SetListPrintMode(kModeRou);
    sheet.DoModal();
    SetListPrintMode(0);
    sheet.ReleasePages(&frame);
}

void OnReflectTrans(CMainFrame& frame) {
    OpenStoppingSeries(&frame, [&frame] { OpenReflectTransSheet(frame); });
}

void UpdateReflectTransCommand(CMainFrame& frame, CommandUi& ui) {
    UpdateReflectTrans(frame, ui);  // heads of 380 to 780 nm only
    if (ui.enabled) ui.enabled = g_bTesting == 0 && g_SpecEngine.m_bTrig == 0;
}

const CommandRegistration kRouCommands({
    {.id = 32832, .handler = OnReflectTrans, .update = UpdateReflectTransCommand},
});

}  // namespace

CUSBScanTR& ScanTRPage(QWidget* parent) { return Page(nullptr, parent); }
