#pragma once
// Globals of the application shell that the records, the engine and the results
// layer read. They sit below all of them (the records' folder), so every layer
// reaches them and none of them owns them.
// The shell sets them at start (program directory, language, option files,
// profile values); worker threads read the measurement-series flags.
#include <atomic>
#include <cstdint>
#include <string>

namespace platform {
class Profile;
}

// Program directory with a trailing '/'; every data file is this plus a relative
// path written the Windows way ("cal\set.dat"), resolved through AppFile().
extern std::string g_strAppPath;
extern int g_bEnglish;  // 1 English, 0 Chinese

// Measurement-series flags, shared between the user-interface and worker threads.
extern std::atomic<int> g_bTesting;
extern std::atomic<int> g_bContinuous;
extern std::atomic<int> g_bStopTest;
extern std::atomic<int> g_bPipeRequest;
// The spectral calibration's multi-mode choice: with the service switch it
// makes each single test measure every range in both modes.
extern std::atomic<int> g_bMultiModeCal;

extern int g_iCommMode;     // ORVA head transport: 0 USB, 1 RS-232/485
extern int g_iLEDTMPType;   // LED fixture controller variant
extern int g_bUseHLK;       // high/low sensitivity gain ("HLK" / "USE HLK")
extern int g_bPrintScotopic;
extern int g_bRefreshInPlace;
extern std::string g_strLevel, g_strPathW, g_strLEDClassType;

// Switches of the option files "Orvalux.pas", "Cal\Ra.cal" and "mod.dat"
// (see OptionFiles.h). All 0 until the files are read.
extern int g_bDebug;
extern int g_bRaShowNeg;
extern int g_bPowerModific;
extern int g_bFluxModific;
extern int g_bFluxGroup;
extern int g_bSelfModeK;
extern int g_bHLKOption;
extern int g_bFluxPLModific;
extern int g_iLevelMode;
extern int g_bFluxDetector;
extern int g_bTmpDetector;
extern int g_iCRI;
extern int g_bShowCRI;  // g_iCRI != 0, under the name the results layer uses
extern int g_iKV80or90;
extern int g_bUseFluxLampSelfCal;
extern int g_bOpenColorCorrectXY;
extern int g_bOpenMultiCalSpectrum;
extern int g_bExTestBoxOption;
extern int g_bOpenWaitLamp;
extern int g_bOpenColorCorrect;
extern int g_bFormatToolOption;

// The program's profile: the registry key of the application wizard and the
// application title, i.e. $XDG_CONFIG_HOME/Local AppWizard-Generated Applications/Orvalux.ini.
inline constexpr const char* kProfileKey = "Local AppWizard-Generated Applications";
inline constexpr const char* kAppTitle = "Orvalux";
platform::Profile OpenAppProfile();

// g_strAppPath + a relative path with backslashes, resolved case-insensitively.
std::string AppFile(const std::string& relative);

// Colours as the files store them: red in the low byte.
constexpr uint32_t OrvaRGB(unsigned r, unsigned g, unsigned b) {
    return (r & 0xFFu) | ((g & 0xFFu) << 8) | ((b & 0xFFu) << 16);
}
inline constexpr uint32_t kStatusMagenta = OrvaRGB(255, 0, 255);

// Stores the status text and its colour and hands the text to the main window
// through the platform's status sink; callable from any thread.
void PostStatusText(const std::string& text, int useColour, uint32_t colour);
// The last status text and its colour (useColour 0 gives colour 0).
std::string CurrentStatusText(uint32_t* colour = nullptr, int* useColour = nullptr);
