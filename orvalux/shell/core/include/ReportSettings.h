#pragma once
// The document-wide settings that the document reads when it is built and
// writes back when it goes: the integration settings of the measuring page
// ("Test_NEW_Orva2"), the report's titles and company lines ("OP_SET_Orva"),
// the colours of failed grading cells, the number label and the checker
// ("ERR_COLOR_NewOrva"); and the two report pictures.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FrameSettings.h"

class IImageObject;

extern std::string g_strTitleE;     // report title, English interface
extern std::string g_strTitleC;     // report title, Chinese interface
extern int g_bPrintG;               // report format: 0 new, 1 the old general one
extern std::string g_strCompany;
extern std::string g_strAddr;
extern int g_crFailText;            // text colour of failed cells (red in the low byte)
extern int g_crFailBk;              // their background
extern int g_iNType;                // 1: the number is an inspection number
extern std::string g_strChecker;
extern int g_bPrintChecker;
extern std::string g_strReportTitle;  // title of the new report format

// The check state the list gives rows it adds (the view's "check all" flips it).
extern int g_bCheckNewRows;
// 1 during the views' update that follows an edit of a result's values.
extern int g_bRecordEdited;

// The document's keys: "Test_NEW_Orva2" bound to the three integration values
// given, then "OP_SET_Orva" and "ERR_COLOR_NewOrva" bound to the globals above.
std::vector<FrameKey> DocumentKeyTable(float* intTime, int* autoTime, int* average);

// The report pictures "Logo.bmp" and "Company.tu" of the program directory.
// Pictures are made by a factory that the program installs (the image library
// has the drawing); without one nothing is loaded and the reports go without.
extern std::unique_ptr<IImageObject> g_imgLogo;
extern std::unique_ptr<IImageObject> g_imgCompany;
using ReportPictureFactory = std::function<std::unique_ptr<IImageObject>()>;
void SetReportPictureFactory(ReportPictureFactory factory);
// Loads the logo (and the company picture unless `logoOnly`); a picture that
// cannot be loaded is left empty.
void LoadReportPictures(const std::string& appDir, bool logoOnly = false);
