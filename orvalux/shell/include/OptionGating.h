#pragma once
// What the option files ("Orvalux.pas", "Cal\Ra.cal", "mod.dat") and the
// state of the program make of the menu entries: the entries an installation
// does not have (decided once, when the menu is built: a command that is not
// present has no entry, no tool button and no key), and the rules of the
// entries while the program runs. The menu layout carries these rules; a
// feature that gives one of these commands its own rule replaces the layout's.
class CMainFrame;
struct CommandUi;

// ---- present ----------------------------------------------------------------------
bool PresentWithDebug(CMainFrame&);          // service pages, service program, mode coefficients
bool PresentUvCalibration(CMainFrame&);      // with DEBUG, for heads starting at 300 nm or below
bool PresentPowerModific(CMainFrame&);       // edit a result's electrical values
bool PresentHighLowGain(CMainFrame&);        // high/low sensitivity gain
bool PresentFluxPlModific(CMainFrame&);      // flux correction with a standard lamp
bool PresentSelfModeK(CMainFrame&);          // self-absorption coefficients
bool PresentHalfWidthCheck(CMainFrame&);     // "Cal\BWCheck.dat" can be read

// ---- rules while running --------------------------------------------------------------
void UpdateFluxCalibration(CMainFrame&, CommandUi& ui);     // F11
void UpdatePhosphorCalibration(CMainFrame&, CommandUi& ui); // phosphor sources only
void UpdateReflectTrans(CMainFrame&, CommandUi& ui);        // 380 to 780 nm heads only
void UpdateCurveTestL(CMainFrame&, CommandUi& ui);          // luminance test type only
void UpdateColorCorrectXY(CMainFrame&, CommandUi& ui);
void UpdateColorCorrectSets(CMainFrame&, CommandUi& ui);    // edit and select a set
void UpdateNewEveryCorrect(CMainFrame&, CommandUi& ui);
void UpdateStableLamp(CMainFrame&, CommandUi& ui);
void UpdateExTestBox(CMainFrame&, CommandUi& ui);
void UpdateFormatTool(CMainFrame&, CommandUi& ui);
