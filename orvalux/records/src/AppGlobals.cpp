/*
 * Keeps the program-wide switches and the one status line of the program. The integer switches
 * start at 0, and those declared as atomics can be read and set from several threads without a
 * lock. A status line goes through PostStatusText, which stores text, colour and colour flag under
 * one mutex before it hands the text to the platform. CurrentStatusText takes the same mutex, so
 * it returns three values that belong together.
 */
#include "AppGlobals.h"

#include <mutex>

#include "platform/appdir.h"
#include "platform/message.h"
#include "platform/path.h"
#include "platform/profile.h"

std::string g_strAppPath = platform::ProgramDir();
int g_bEnglish = 0;

std::atomic<int> g_bTesting{0};
std::atomic<int> g_bContinuous{0};
std::atomic<int> g_bStopTest{0};
std::atomic<int> g_bPipeRequest{0};
std::atomic<int> g_bMultiModeCal{0};

int g_iCommMode = 0;
int g_iLEDTMPType = 0;
int g_bUseHLK = 0;
int g_bPrintScotopic = 0;
int g_bRefreshInPlace = 0;
std::string g_strLevel, g_strPathW, g_strLEDClassType;

int g_bDebug = 0;
int g_bRaShowNeg = 0;
int g_bPowerModific = 0;
int g_bFluxModific = 0;
int g_bFluxGroup = 0;
int g_bSelfModeK = 0;
int g_bHLKOption = 0;
int g_bFluxPLModific = 0;
int g_iLevelMode = 0;
int g_bFluxDetector = 0;
int g_bTmpDetector = 0;
int g_iCRI = 0;
int g_bShowCRI = 0;
int g_iKV80or90 = 0;
int g_bUseFluxLampSelfCal = 0;
int g_bOpenColorCorrectXY = 0;
int g_bOpenMultiCalSpectrum = 0;
int g_bExTestBoxOption = 0;
int g_bOpenWaitLamp = 0;
int g_bOpenColorCorrect = 0;
int g_bFormatToolOption = 0;

platform::Profile OpenAppProfile() { return platform::Profile::ForRegistry(kProfileKey, kAppTitle); }

std::string AppFile(const std::string& relative) { return platform::ResolvePath(g_strAppPath + relative); }

namespace {
std::mutex g_statusMutex;
std::string g_statusText;
uint32_t g_statusColour = 0;
int g_statusUseColour = 0;
}  // namespace

void PostStatusText(const std::string& text, int useColour, uint32_t colour) {
    {
        std::lock_guard<std::mutex> lock(g_statusMutex);
        g_statusText = text;
        g_statusUseColour = useColour ? 1 : 0;
        // Without the colour flag the stored colour is 0, so no colour of an earlier message
        // lingers.
        g_statusColour = useColour ? colour : 0;
    }
    // Runs after the lock is released: the mutex is not recursive, so a handler that called
    // CurrentStatusText on this thread would otherwise block.
    platform::PostStatusText(text);
}

std::string CurrentStatusText(uint32_t* colour, int* useColour) {
    std::lock_guard<std::mutex> lock(g_statusMutex);
    if (colour) *colour = g_statusColour;
    if (useColour) *useColour = g_statusUseColour;
    return g_statusText;
}
