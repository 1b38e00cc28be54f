#pragma once
// The printed reflectance/transmittance report: the page frame, the CIE 1931
// diagram with the sample's mark, the test-information block and the report
// body. A printed page is the frame, the body and the test information, all
// on one report rectangle.
class CRouData;
class QPainter;
struct ReportTexts;

// Above the rectangle: the report title of the program's options (in the
// interface language), "page Of pages" when asked, the top rule, and the logo
// (the options' picture; without one only its white band) at the left
// (logoSide 0) or the right edge.
void DrawPageFrame(QPainter& p, int left, int top, int right, int bottom, int page, int pages, int showLogo,
                   int logoSide, int showPageText, const ReportTexts& texts);

// The printed CIE 1931 diagram of the record's report with the mark of (x, y).
void DrawCIE1931Diagram(const CRouData& record, QPainter& p, int left, int top, int right, int bottom, float x, float y,
                        float cct);
// Below the rectangle's bottom; numberIsInspection: the report option that
// names the number an inspection number.
void DrawTestInfo(const CRouData& record, QPainter& p, int left, int top, int right, int bottom,
                  int numberIsInspection);
// 0 without drawing when the record has no data.
int DrawReportPage(CRouData& record, QPainter& p, int left, int top, int right, int bottom);
