/*
 * Carries the user-editable options between the program's globals and a detached copy. FromProgram
 * takes the snapshot, turning the export step into text, and Apply writes everything back, turning
 * that text into a number again. No global changes before Apply runs, so discarding the copy
 * discards the edits.
 */
#include "OptionsEdit.h"

#include "ReportSettings.h"
#include "ShellGlobals.h"
#include "SpecEngine.h"
#include "platform/textfile.h"

OptionsEdit OptionsEdit::FromProgram(const COptionData& options) {
    OptionsEdit e;
    e.options = options;
    e.exportStep = platform::FormatC("%.1f nm", double(options.m_fExportStep));
    // One title travels, that of the current language; the language must stay the same until
    // Apply, which picks its target with the same flag.
    e.title = g_bEnglish ? g_strTitleE : g_strTitleC;
    e.company = g_strCompany;
    e.addr = g_strAddr;
    e.checker = g_strChecker;
    e.reportTitle = g_strReportTitle;
    e.printG = g_bPrintG;
    e.nType = g_iNType;
    e.printChecker = g_bPrintChecker;
    e.printScotopic = g_iPrintPh;
    e.phoAuto = g_bPhoBandAuto;
    e.blue1 = g_fBlueBand1;
    e.blue2 = g_fBlueBand2;
    e.yellow1 = g_fYellowBand1;
    e.yellow2 = g_fYellowBand2;
    e.failText = g_crFailText;
    e.failBk = g_crFailBk;
    e.uvAvailable = g_SpecEngine.m_fWL1 == 200.0f;
    // Apply repeats this rule, so the UV parameters cannot be switched on for a spectrum that does
    // not start at exactly 200.
    if (!e.uvAvailable) e.options.m_bShowUVPara = 0;
    return e;
}

float OptionsEdit::LeadingNumber(const std::string& text) {
    float v = 0;
    // Scanning stops at the first character that is not part of the number: "5.0 nm" gives 5,
    // while "nm" or an empty text gives 0.
    return platform::ScanC(text.c_str(), "%f", &v) == 1 ? v : 0.0f;
}

void OptionsEdit::Apply(COptionData& target) const {
    target = options;
    target.m_fExportStep = LeadingNumber(exportStep);
    if (!uvAvailable) target.m_bShowUVPara = 0;
    g_bPrintLogo = target.m_bPrintLogo;
    (g_bEnglish ? g_strTitleE : g_strTitleC) = title;
    g_strCompany = company;
    g_strAddr = addr;
    g_strChecker = checker;
    g_strReportTitle = reportTitle;
    g_bPrintG = printG;
    g_iNType = nType;
    g_bPrintChecker = printChecker;
    g_iPrintPh = printScotopic;
    g_bPrintScotopic = printScotopic;
    g_bPhoBandAuto = phoAuto;
    g_fBlueBand1 = blue1;
    g_fBlueBand2 = blue2;
    g_fYellowBand1 = yellow1;
    g_fYellowBand2 = yellow2;
    g_crFailText = failText;
    g_crFailBk = failBk;
}
