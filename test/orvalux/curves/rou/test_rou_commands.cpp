// The frame's reflectance/transmittance command: when it is offered, the sheet
// it opens with its caption and print mode, the page kept between openings,
// and the report that print mode 4 prints from the page's record.
#include <QPrinter>
#include <QPushButton>
#include <QTimer>


#include "ReportSettings.h"
#include "RouCommands.h"
#include "RouFile.h"
#include "RunPrint.h"
#include "USBCalTR.h"
#include "USBScanTR.h"
#include "VesmarApp.h"
#include "VesmarDoc.h"
#include "pdf_text.h"
#include "shell_fixture.h"
#include "ui/SheetOthers.h"

namespace {

// Starts the whole application, asks its frame whether command 32832 is offered under changing
// engine states, and then sends it once per language and attachment. Each sheet is inspected and
// dismissed from a timer, because the command returns only after the sheet has closed. The same
// page must come back each time, and the report at the end is printed from the record loaded into
// it. Engine and print mode are program-wide, so they are put back between steps.
class RouCommandTest : public ShellTest {};

TEST_F(RouCommandTest, OpensTheTestPageOnItsSheetWithPrintModeFour) {
    CVesmarApp app;
    ASSERT_TRUE(app.InitInstance({}));
    CMainFrame& f = *app.Frame();
    g_SpecEngine.m_fWL1 = 380.0f;
    // The command needs this exact range, so it is set first; each state below then changes one
    // thing and undoes it before the next.
    g_SpecEngine.m_fWL2 = 780.0f;
    EXPECT_TRUE(f.QueryCommand(32832).enabled);
    g_bTesting = 1;
    EXPECT_FALSE(f.QueryCommand(32832).enabled) << "not while a series runs";
    g_bTesting = 0;
    g_SpecEngine.m_bTrig = 1;
    EXPECT_FALSE(f.QueryCommand(32832).enabled) << "not with the trigger";
    g_SpecEngine.m_bTrig = 0;
    g_SpecEngine.m_fWL2 = 1100.0f;
    EXPECT_EQ(f.QueryCommand(32832).text, "----") << "heads of 380 to 780 nm only";
    g_SpecEngine.m_fWL2 = 780.0f;

    struct Case {
        int english, kv;
        const char* caption;
    } cases[] = {
        {1, 0, "Reflectance/Transmittance -   KV-80"},
        {0, 1, "反射率/透射率测试 -   KV-90"},
    };
    CUSBScanTR* first = nullptr;
    for (const Case& c : cases) {
        g_bEnglish = c.english;
        g_iKV80or90 = c.kv;
        QString caption;
        int mode = -1;
        CUSBScanTR* page = nullptr;
        // These start at the values that fail the checks, so a timer that finds no sheet cannot
        // pass unnoticed.
        bool buttonsShown = true;
        bool calibrationSecond = false;
        QTimer::singleShot(0, [&] {
            auto* sheet = qobject_cast<CSheetOthers*>(QApplication::activeModalWidget());
            if (!sheet) return;
            caption = sheet->windowTitle();
            mode = GetListPrintMode();
            page = qobject_cast<CUSBScanTR*>(sheet->GetPage(0));
            buttonsShown = sheet->OkButton()->isVisible();
            calibrationSecond = sheet->GetPageCount() == 2 && qobject_cast<CUSBCalTR*>(sheet->GetPage(1));
            // Ends the modal loop, which lets SendCommand return.
            sheet->reject();
        });
        f.SendCommand(32832);
        EXPECT_EQ(caption.toStdString(), c.caption);
        EXPECT_EQ(mode, 4);
        EXPECT_FALSE(buttonsShown);
        EXPECT_TRUE(calibrationSecond) << "the calibration page follows the test page";
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(GetListPrintMode(), 0) << "the run's mode again after the sheet";
        EXPECT_EQ(page->parent(), &f) << "the page outlives its sheet";
        if (!first) first = page;
        EXPECT_EQ(page, first) << "one page while the program runs";
    }
    g_bEnglish = 1;
    g_iKV80or90 = 0;

    // Print mode 4 prints the page's record: frame, body and test information.
    CRouData r(380, 780);
    r.m_bHaveData = 1;
    r.m_iKind = 1;
    r.m_fStep = 1.0f;
    r.m_iTestType = 0;
    // 380 to 780 nm at 1 nm makes 401 points, and the constant 0.5 is what the report must show as
    // 0.500.
    r.m_arRatio.assign(401, 0.5f);
    r.m_arSpectrum.assign(401, 0.5f);
    r.m_fIntTime = 60;
    r.m_fPeakCount = 32767;
    r.m_iMaxAD = 65536;
    r.m_strModel = "F-2";
    ASSERT_TRUE(SaveRouFile(m_dir + "plate.trh", r));
    // The record goes through a file into the program's page, because print mode 4 takes its data
    // from there and not from the document.
    ASSERT_TRUE(ScanTRPage(nullptr).OpenFile(m_dir + "plate.trh"));
    CVesmarDoc doc;
    // The mode is set by hand, as no sheet is open now to set it.
    SetListPrintMode(4);
    QPrinter printer(QPrinter::HighResolution);
    printer.setResolution(300);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(m_dir + "rou report.pdf"));
    const RunPrintOutcome out = PrintRun(printer, doc, {});
    SetListPrintMode(0);
    EXPECT_EQ(out.pagesPrinted, 1) << out.message;
    const std::string text = PdfText(m_dir + "rou report.pdf");
    // PdfText gives an empty string when the PDF cannot be read, so each search then fails and the
    // output shows no text.
    for (const char* e : {"OSTRELIN Orvalux Test Report", "1 Of 1", "Spectrum Test Report", "Reflectance: 0.500",
                          "Model:F-2", "Integral T = 60 ms"})
        EXPECT_NE(text.find(e), std::string::npos) << e << "\n" << text;
}

}  // namespace
