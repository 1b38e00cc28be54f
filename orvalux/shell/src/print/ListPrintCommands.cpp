// The print and print-preview commands of the main window. The run prints
// from the list view; while the card view holds the focus its cards print
// instead. One printer object keeps the operator's choices between jobs.
#include <QApplication>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <memory>

#include "AppGlobals.h"
#include "CommandTable.h"
#include "MainFrame.h"
#include "RunPrint.h"
#include "TenView.h"
#include "VesmarDoc.h"
#include "VesmarView.h"
#include "platform/message.h"
#include "ui/UiLanguage.h"

namespace {

// Built at the first print or preview, because a QPrinter needs the application object to exist;
// later calls get the same object back.
QPrinter& Printer() {
    static std::unique_ptr<QPrinter> printer = [] {
        auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        p->setResolution(600);
        p->setPageOrientation(QPageLayout::Portrait);
        return p;
    }();
    return *printer;
}

// Returns null unless the focus is on the card view or on a widget inside it. Both tests are
// needed, since isAncestorOf() is false for the widget itself.
CTenView* FocusedCards(CMainFrame& frame) {
    auto* cards = qobject_cast<CTenView*>(frame.View(SplitterRow::Cards));
    QWidget* focus = QApplication::focusWidget();
    return cards && focus && (focus == cards || cards->isAncestorOf(focus)) ? cards : nullptr;
}

std::vector<int> Checked(CMainFrame& frame) {
    CVesmarView* view = CVesmarView::Of(frame);
    return view ? view->CheckedRows() : std::vector<int>();
}

// Shared by both commands. The checked rows are read again here, so the job follows the list as it
// stands when the drawing starts.
void Print(CMainFrame& frame, QPrinter& printer) {
    if (CTenView* cards = FocusedCards(frame)) {
        cards->Print(printer);
        return;
    }
    const RunPrintOutcome out = PrintRun(printer, frame.Document(), Checked(frame));
    // An empty message means that the run was printed.
    if (!out.message.empty()) platform::ShowMessage(out.message);
}

void OnPrint(CMainFrame& frame) {
    QPrinter& printer = Printer();
    // This plan only sets the limits of the dialog; PrintRun makes its own. With no pages the
    // range choice is switched off and PrintRun gives the reason.
    const RunPrintPlan plan = PlanRunPrint(frame.Document().m_List, Checked(frame));
    QPrintDialog dialog(&printer, &frame);
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    if (plan.pages > 0) dialog.setMinMax(1, plan.pages);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, plan.pages > 0);
    if (dialog.exec() != QDialog::Accepted) return;
    Print(frame, printer);
}

void OnPrintPreview(CMainFrame& frame) {
    QPrintPreviewDialog preview(&Printer(), &frame);
    preview.setObjectName(QStringLiteral("PrintPreview"));
    // The preview asks for its pages again whenever its layout changes, and each request is a full
    // run through Print.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &frame,
                     [&frame](QPrinter* printer) { Print(frame, *printer); });
    preview.exec();
    // The preview's toolbar can turn the page, and the shared printer would carry that into the
    // next job.
    Printer().setPageOrientation(QPageLayout::Portrait);
}

void EnabledWithResults(CMainFrame& frame, CommandUi& ui) {
    ui.enabled = !g_bTesting && frame.Document().m_List.GetCount() > 0;
}

const CommandRegistration kPrintCommands({
    {.id = 57607, .handler = OnPrint, .update = EnabledWithResults},
    {.id = 57609, .handler = OnPrintPreview, .update = EnabledWithResults},
});

}  // namespace
