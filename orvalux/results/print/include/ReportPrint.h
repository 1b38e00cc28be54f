#pragma once
// The printed test report of one result, one page each, in two layouts:
//   - the one-page report (DrawReport) over the whole page;
//   - the framed report: DrawReportFrame (heading above the rectangle),
//     DrawReportBody (inside it) and DrawTestInfo (below it).
// Coordinates are device units of the page, y downwards. Every routine sets
// its own fonts and pens and leaves the painter as it found it, and draws the
// same on every device: the printer, the page's vector copy and a recorder.
// The record is never changed by a drawing.
#include <string>

class CSpecData;
class CWhiteZoneSet;
class IImageObject;
class QPainter;

// What the report takes from the program and the document: the titles, the
// company lines, the checker, the number label and the two pictures (either
// may be null or empty: its place then stays blank).
struct ReportTexts {
    std::string titleE = "OSTRELIN Orvalux Test Report";
    std::string titleC = "澄栖(OSTRELIN)Orvalux光色电测试报告";
    std::string reportTitle = "Report Title";
    std::string company;
    std::string addr;
    std::string checker = "torvek";
    int printChecker = 1;
    int nType = 0;  // 1: the number is an inspection number
    IImageObject* logo = nullptr;
    IImageObject* companyPicture = nullptr;
    int printLogo = 1;     // the options' logo switch
    int logoSide = 0;      // 0 left, 1 right
    int printPageNo = 1;   // the options' page-number switch
    int haveLedTmpCtrl = 0;  // an LED temperature fixture is fitted
};

// The argument block of the two bodies.
struct ReportArgs {
    int left = 0, top = 0, right = 0, bottom = 0;
    int diagram = 0;       // 0 CIE 1931, 1 CIE 1976, 2 colour tolerance, other: the zone diagram
    int sdcmStd = 0, sdcm1 = 5, sdcm2 = 6;
    int listType = 0;      // 0 flux, 1/4 intensity, 2 luminance, 6 illuminance
    CWhiteZoneSet* zones = nullptr;  // its current point is set to the result's
    std::string grade;     // empty when grades are not printed
    std::string zone;      // empty when zones are not printed
    const ReportTexts* texts = nullptr;  // defaults when null
};

// The framed report's heading above the rectangle: title, page number, report
// title, the top rule and the logo.
void DrawReportFrame(QPainter& dc, int left, int top, int right, int bottom, int page, int pages,
                     const ReportTexts& texts);
// The test information below the rectangle.
void DrawTestInfo(const CSpecData& data, QPainter& dc, int left, int top, int right, int bottom,
                  const ReportTexts& texts);
// The framed body; nothing for a result without a spectrum.
void DrawReportBody(const CSpecData& data, QPainter& dc, const ReportArgs& args);
// The one-page report; nothing for a result without a spectrum.
void DrawReport(const CSpecData& data, QPainter& dc, const ReportArgs& args);

// The lines both bodies share (exposed for the tests): `digits` significant
// digits; "" when the line has nothing to say.
std::string ReportPhotometricLine(const CSpecData& d, int listType, int digits);
std::string ReportGradeLine(const std::string& grade, const std::string& zone);
// " (duv=%.2e)" with a two-digit exponent on every platform.
std::string DuvText(float duv);
