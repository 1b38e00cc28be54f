#pragma once
// Printing the run from the list view: which pages a job has, their
// orientation and rectangles, and the job itself on a QPrinter (paper, PDF or
// the preview). Every page is also recorded as a vector page
// "REPORT\REPORT%d.svg" in the program directory, and the last page drawn
// goes to the clipboard as SVG and PNG.
//
// Print modes other than the run belong to the special-test dialogs that set
// them while they are open; until their drawings exist a job in such a mode
// prints nothing and says so.
#include <QRect>
#include <string>
#include <vector>

#include "ReportPrint.h"

class CSpecDataList;
class CVesmarDoc;
class QPainter;
class QPrinter;

// The list view's print mode: 0 the run, 1 current-vs-luminance curves,
// 2 fast scan, 3 current-vs-time curves, 4 reflectance/transmittance.
int GetListPrintMode();
void SetListPrintMode(int mode);

struct RunPrintPlan {
    int pages = 0;
    bool table = false;       // the result table instead of report pages
    bool landscape = false;
    int tableRows = 40;       // result rows a table page
    std::vector<int> printRows;  // report pages: the results, in list order
};

// The pages of a run: report pages for the checked results that hold a
// spectrum, or the table (40 landscape rows a page when the first result
// holds a spectrum, else 50 portrait rows).
RunPrintPlan PlanRunPrint(const CSpecDataList& list, const std::vector<int>& checkedRows);

// The report area, the result table's rectangle, for a page of W x H.
QRect ReportRect(int W, int H);
QRect TableRect(int W, int H);

// The report settings of the program and the run as the pages take them.
ReportTexts CurrentReportTexts(const CSpecDataList& list);

// Draws page `page` (from 1) of the plan on a page of W x H device units.
void DrawRunPage(QPainter& p, CVesmarDoc& doc, const RunPrintPlan& plan, int page, int W, int H);

struct RunPrintOutcome {
    int pagesPrinted = 0;
    std::vector<std::string> svgFiles;  // the vector pages written
    std::string message;                // why nothing was printed, in the interface language
};
// The whole job on a printer that is set up (output file, page range). The
// orientation the job needs is set for it and the printer is left portrait.
RunPrintOutcome PrintRun(QPrinter& printer, CVesmarDoc& doc, const std::vector<int>& checkedRows);
