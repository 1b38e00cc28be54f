// The frame's commands that open the two curve tests, and the print modes
// they own while open (1: current versus light, 3: current versus time). The
// dialogs are made at their first opening and live as long as the frame, so
// their records and settings stay between openings.
#include <QPainter>
#include <QPointer>

#include "CurveCommands.h"

#include "CommandTable.h"
#include "MainFrame.h"
#include "ReportSettings.h"
#include "RunPrint.h"
#include "TestCurrVsLDlg.h"
#include "TestCurrVsTDlg.h"
#include "curves/CurveDraw.h"

namespace {

constexpr int kPrintCommand = 57607;
constexpr int kModeCurrVsL = 1, kModeCurrVsT = 3;

QPointer<CTestCurrVsLDlg> s_dlgL;
QPointer<CTestCurrVsTDlg> s_dlgT;

// One report page of a record: frame, three curves of the list, test information.
template <class Record>
void DrawCurvePage(const Record& d, const int* list, int count, QPainter& p, int page, int pages, int W, int H) {
    const QRect r = ReportRect(W, H);
    int types[3];
    ReportPageTypes(list, count, page, types);
    DrawPageFrame(p, r.left(), r.top(), r.right(), r.bottom(), page, pages, 1, 1, 1, g_imgLogo.get());
    DrawReportPage(d, p, r.left(), r.top(), r.right(), r.bottom(), types, -1);
    DrawTestInfo(d, p, r.left(), r.top(), r.right(), r.bottom());
}

const bool kPrintModes = [] {
    SetPrintModePages(kModeCurrVsL, {[] { return s_dlgL ? kCurrVsLPages : 0; },
                                     [](QPainter& p, int page, int W, int H) {
                                         if (s_dlgL)
                                             DrawCurvePage(s_dlgL->m_data, kCurrVsLCurves,
                                                           int(std::size(kCurrVsLCurves)), p, page, kCurrVsLPages, W, H);
                                     }});
    SetPrintModePages(kModeCurrVsT, {[] { return s_dlgT ? kCurrVsTPages : 0; },
                                     [](QPainter& p, int page, int W, int H) {
                                         if (s_dlgT)
                                             DrawCurvePage(s_dlgT->m_data, kCurrVsTCurves,
                                                           int(std::size(kCurrVsTCurves)), p, page, kCurrVsTPages, W, H);
                                     }});
    return true;
}();

template <class Dlg>
Dlg& Dialog(QPointer<Dlg>& dlg, QWidget* parent) {
    (void)kPrintModes;
    if (!dlg) dlg = new Dlg(parent);
    return *dlg;
}

// Runs a curve dialog with its print mode set, and the run's mode again after.
template <class Dlg>
void RunCurveDialog(CMainFrame& frame, QPointer<Dlg>& dlg, int mode) {
    Dialog(dlg, &frame);
    dlg->onPrint = [&frame] { frame.SendCommand(kPrintCommand); };
    SetListPrintMode(mode);
    dlg->exec();
    SetListPrintMode(0);
}

const CommandRegistration kCurveCommands({
    {.id = 32819, .handler = [](CMainFrame& f) { RunCurveDialog(f, s_dlgL, kModeCurrVsL); }},
    {.id = 32823, .handler = [](CMainFrame& f) { RunCurveDialog(f, s_dlgT, kModeCurrVsT); }},
});

}  // namespace

CTestCurrVsLDlg& CurrVsLDialog(QWidget* parent) { return Dialog(s_dlgL, parent); }
CTestCurrVsTDlg& CurrVsTDialog(QWidget* parent) { return Dialog(s_dlgT, parent); }
