#pragma once
// The curve plots and the printed curve report pages, on any QPainter (the
// chart control's image, a printer, a recorder). Coordinates are device units,
// y downwards. Every routine leaves the painter as it found it and never
// changes the record.
#include <iterator>

#include "curves/CurveData.h"

class IImageObject;
class QPainter;

// One curve of the record in the rectangle: on screen (print 0: white on the
// chart's black ground, a red mark on point markIndex) or for paper (print 1:
// black, the rectangle framed). The run's curve has no mark.
void DrawCurve(const CCurrVsLData& d, QPainter& dc, int left, int top, int right, int bottom, int type,
               int markIndex, int print);
void DrawCurve(const CCurrVsTData& d, QPainter& dc, int left, int top, int right, int bottom, int type,
               int markIndex, int print);

// The report pages: the heading above the rectangle (title, page number, top
// rule, logo), three curves inside it (a type of curvetype::kEmptySlot stays
// blank) and the test information below it. `logo` may be null.
void DrawPageFrame(QPainter& dc, int left, int top, int right, int bottom, int page, int pages, int showLogo,
                   int logoSide, int showPageNumber, IImageObject* logo);
void DrawReportPage(const CCurrVsLData& d, QPainter& dc, int left, int top, int right, int bottom,
                    const int types[3], int markIndex);
void DrawReportPage(const CCurrVsTData& d, QPainter& dc, int left, int top, int right, int bottom,
                    const int types[3], int markIndex);
void DrawTestInfo(const CCurveRecordBase& d, QPainter& dc, int left, int top, int right, int bottom);

// The curve lists of the two tests (screen and report), and their page counts.
inline constexpr int kCurrVsLCurves[] = {13, 1, 6, 2, 3, 4, 5};
inline constexpr int kCurrVsTCurves[] = {14, 13, 15, 1, 6, 2, 3, 4, 5};
inline constexpr int kCurrVsLPages = (std::size(kCurrVsLCurves) + 2) / 3;
inline constexpr int kCurrVsTPages = 3;
// The three types of report page `page` (1-based) from a list; kEmptySlot past its end.
void ReportPageTypes(const int* list, int count, int page, int types[3]);
