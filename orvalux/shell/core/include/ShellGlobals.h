#pragma once
// Operator settings that the main frame keeps in its profile sections (loaded
// when the frame is built, written back when it goes) and that the measurement
// thread, the settings pages and the dialogs read; the head's transport of this
// run; and the message numbers of the program's own events. Plain values, as
// the engine's settings are: they change on the user-interface thread while no
// measurement runs.
#include <string>

#include "AppGlobals.h"

// "PowerSet": power meter and lamp supply.
extern int g_bHavePower;      // electrical values from a power meter or ZJ supply
extern int g_bManualPower;    // electrical values typed in
extern std::string g_strPowType;
extern std::string g_strPowCom;
extern int g_iSouType;        // 0 HLX-500B, 1 ZJ5010, 2 GVK1010B, 3 Keithley 2420
extern std::string g_strSouComm;
extern int g_bAutoLamp;       // switch the lamp on before a test
extern int g_iPerTime;        // preheat, s
extern int g_iSetType;        // AC range: 0 0-150 V, 1 0-300 V
extern float g_fSetVol;       // AC voltage, V
extern float g_fSetCurr;      // AC frequency, Hz
extern int g_iSetType2;       // DC regulation: 0 voltage, 1 current
extern float g_fSetVol2;      // DC voltage, V
extern float g_fSetCurr2;     // DC current, A (mA for the source meter)

// "WHITH PATH" (the three grading files are g_strPathW, g_strLevel and
// g_strLEDClassType of AppGlobals.h).
extern int g_iSeleCalFlux;    // chosen multi-group flux calibration
extern int g_bUsePLFlux;      // flux correction with a flux standard lamp
extern int g_iSelePLFlux;     // chosen flux-correction entry

// "SHOW RS": 0 shows the communication-mode dialog at start.
extern int g_bHideCommModeDlg;

// "PHO_EFF"
extern int g_bPhoBandAuto;
extern float g_fBlueBand1, g_fBlueBand2;
extern float g_fYellowBand1, g_fYellowBand2;
extern int g_iPrintPh;
extern int g_bNewEveryCorrect;  // ask for a colour-correction set before each test
extern int g_bUseStableLamp;    // wait for a stable lamp before each test

// The head's serial port of this run (g_iCommMode of AppGlobals.h is the mode).
extern std::string g_strCommPort;

// Message numbers of the program's events (platform::Event::message); the
// status line's is platform::kMsgStatusText.
inline constexpr int kMsgTypeChanged = 0x5E6;   // the list rebuilds its columns
inline constexpr int kMsgSelectRecord = 0x5E7;  // the current result changed
inline constexpr int kMsgPipeSettings = 0x801;  // a pipe request's settings
inline constexpr int kMsgStartMeasure = 0x808;  // start the measurement thread
