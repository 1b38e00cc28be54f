// Printing the result table of a full run (1000 results, the most a run
// holds) to a PDF file through the list view's print job: 25 landscape pages
// with their vector copies and the clipboard picture. Target: under 2 s.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPrinter>

#include <cstdio>
#include <filesystem>

#include "AppGlobals.h"
#include "RunPrint.h"
#include "VesmarDoc.h"
#include "testsupport/demo_result.h"

namespace {

CSpecData g_demo;
std::string g_scratch;

void BM_PrintTable1000ToPdf(benchmark::State& state) {
    g_strAppPath = g_scratch;  // the vector pages go to the scratch folder
    CVesmarDoc doc;
    doc.SetPathName(g_scratch + "run.orva");
    for (int i = 0; i < 1000; ++i) {
        CSpecData d = g_demo;
        d.m_strNumber = std::to_string(i + 1);
        d.m_bElecValid = 1;
        d.m_fU = 3.0f, d.m_fI = 0.35f, d.m_fP = 1.05f;
        doc.m_List.Add(d);
    }
    doc.m_List.m_Option.m_iPrintRange = 1;
    doc.m_List.m_Option.m_bShowNumber = doc.m_List.m_Option.m_bShowU = doc.m_List.m_Option.m_bShowI = 1;
    doc.m_List.m_Option.m_bShowP = doc.m_List.m_Option.m_bShowPh = doc.m_List.m_Option.m_bShowXY = 1;
    doc.m_List.m_Option.m_bShowTc = doc.m_List.m_Option.m_bShowRa = 1;
    int pages = 0;
    for (auto _ : state) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setResolution(600);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(g_scratch + "table.pdf"));
        printer.setPageSize(QPageSize(QPageSize::A4));
        pages = PrintRun(printer, doc, {}).pagesPrinted;
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_PrintTable1000ToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    char scratch[] = "/tmp/orva-bench-XXXXXX";
    if (mkdtemp(scratch)) setenv("XDG_CONFIG_HOME", scratch, 1);  // the demonstration profile
    g_scratch = std::string(scratch) + "/";
    QApplication app(argc, argv);
    const std::string failed = testsupport::MakeDemoResult(g_demo);
    if (!failed.empty()) fprintf(stderr, "demonstration result: %s\n", failed.c_str());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(scratch, ec);
    return 0;
}
