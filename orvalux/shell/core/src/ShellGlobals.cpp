/*
 * Defines the shell's shared settings for lamp supplies, power meter, flux factors and phosphor
 * bands, with the values that hold until something overwrites them. CSingleTest reads the supply
 * settings directly during a test, and OptionsEdit copies the phosphor bands out and back.
 */
#include "ShellGlobals.h"

int g_bHavePower = 0;
int g_bManualPower = 0;
std::string g_strPowType = "QW9811/10";
std::string g_strPowCom = "COM1";
int g_iSouType = 2;
std::string g_strSouComm = "COM1";
int g_bAutoLamp = 0;
int g_iPerTime = 10;
int g_iSetType = 1;
float g_fSetVol = 220.0f;
// For the GVK supply GvkOn sends this value as the output frequency, not as a current.
float g_fSetCurr = 50.0f;
int g_iSetType2 = 1;
float g_fSetVol2 = 0.0f;
float g_fSetCurr2 = 0.0f;

int g_iSeleCalFlux = 0;
int g_bUsePLFlux = 0;
int g_iSelePLFlux = 0;

int g_bHideCommModeDlg = 1;

int g_bPhoBandAuto = 1;
float g_fBlueBand1 = 380.0f, g_fBlueBand2 = 500.0f;
float g_fYellowBand1 = 500.0f, g_fYellowBand2 = 780.0f;
int g_iPrintPh = 0;
int g_bNewEveryCorrect = 0;
int g_bUseStableLamp = 0;

std::string g_strCommPort;
