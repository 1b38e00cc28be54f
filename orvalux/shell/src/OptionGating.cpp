/*
 * Decides from global flags and instrument settings which commands are present and how they look.
 * The Present functions answer yes or no; the Update functions set the enabled state, check mark
 * or text of a CommandUi. The state is read afresh on each call, and the frame argument is not
 * used.
 */
#include "OptionGating.h"

#include <cstdio>

#include "AppGlobals.h"
#include "CommandTable.h"
#include "ShellGlobals.h"
#include "SpecEngine.h"

namespace {
// The text of an entry its installation has closed.
constexpr const char* kClosed = " --- ";

// Changes nothing when open, so it never enables an entry by itself.
void CloseUnless(bool open, CommandUi& ui) {
    if (open) return;
    ui.enabled = false;
    ui.text = kClosed;
}
}  // namespace

bool PresentWithDebug(CMainFrame&) { return g_bDebug != 0; }
bool PresentUvCalibration(CMainFrame&) { return g_bDebug != 0 && g_SpecEngine.m_fWL1 <= 300.0f; }
bool PresentPowerModific(CMainFrame&) { return g_bPowerModific != 0; }
bool PresentHighLowGain(CMainFrame&) { return g_bHLKOption != 0; }
bool PresentFluxPlModific(CMainFrame&) { return g_bFluxPLModific != 0; }
bool PresentSelfModeK(CMainFrame&) { return g_bSelfModeK != 0; }

// Only whether the file can be opened counts; its contents are not read.
bool PresentHalfWidthCheck(CMainFrame&) {
    FILE* f = std::fopen(AppFile("Cal\\BWCheck.dat").c_str(), "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

void UpdateFluxCalibration(CMainFrame&, CommandUi& ui) {
    const int type = g_SpecEngine.m_iTestType;
    // Example: with the detector flag at 1, type 2 is allowed. With it at 0, only type 1 is, and
    // only if lamp self-calibration is on. A running test blocks both.
    const bool detector = g_bFluxDetector == 1 && type != 3 && type != 4;
    const bool selfCal = g_bFluxDetector == 0 && g_bUseFluxLampSelfCal == 1 && type == 1;
    ui.enabled = g_bTesting == 0 && (detector || selfCal);
}

void UpdatePhosphorCalibration(CMainFrame&, CommandUi& ui) { ui.enabled = g_SpecEngine.m_iLamp == 1; }

void UpdateReflectTrans(CMainFrame&, CommandUi& ui) {
    // Both limits are exact as floats, so plain equality works; a range of 380 to 800 closes the
    // entry.
    if (g_SpecEngine.m_fWL1 == 380.0f && g_SpecEngine.m_fWL2 == 780.0f) return;
    ui.enabled = false;
    ui.text = "----";
}

void UpdateCurveTestL(CMainFrame&, CommandUi& ui) { ui.enabled = g_SpecEngine.m_iTestType == 4; }

// Needs exactly 1, while the two entries below open on any non-zero value.
void UpdateColorCorrectXY(CMainFrame&, CommandUi& ui) { CloseUnless(g_bOpenColorCorrectXY == 1, ui); }

void UpdateColorCorrectSets(CMainFrame&, CommandUi& ui) { CloseUnless(g_bOpenColorCorrect != 0, ui); }

void UpdateNewEveryCorrect(CMainFrame&, CommandUi& ui) {
    // The check mark is set first and remains even if the entry is then closed.
    ui.checked = g_bNewEveryCorrect != 0;
    CloseUnless(g_bOpenColorCorrect != 0, ui);
}

void UpdateStableLamp(CMainFrame&, CommandUi& ui) {
    ui.checked = g_bUseStableLamp != 0;
    CloseUnless(g_bOpenWaitLamp != 0, ui);
}

void UpdateExTestBox(CMainFrame&, CommandUi& ui) { CloseUnless(g_bExTestBoxOption == 1, ui); }

void UpdateFormatTool(CMainFrame&, CommandUi& ui) { CloseUnless(g_bFormatToolOption != 0, ui); }
