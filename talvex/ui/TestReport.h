#pragma once
// The one-page printed report of a test: titles, the plot drawn straight into
// the page, the results and maxima, the judgement definitions and the test
// information, on any painter and page size (device units, from the origin).
#include <QRect>

class QPainter;

namespace talvex {

class CLMDoc;
class CChartStatic;
class CPlotDisplay;

// The plot is drawn on white for the page and gets its background back after.
void DrawTestReport(QPainter& p, const QRect& page, const CLMDoc& doc, const CChartStatic& chart, CPlotDisplay& plot);

}  // namespace talvex
