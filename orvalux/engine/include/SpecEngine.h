#pragma once
// Orvalux's measurement engine: one global object, g_SpecEngine, that holds the
// description of the spectroradiometer, the operator's settings, the raw and
// dark spectra, and every calibration and reference table the computation
// needs. The shell, the dialogs and the results layer read its members
// directly; one measuring activity uses it at a time and settings do not change
// while a measurement runs.
//
// Arrays indexed by pixel hold 4096 elements (the largest pixel count of any
// supported device); only the first m_nPixNum are used. The object is large:
// create extra instances on the heap.
#include <atomic>
#include <string>
#include <vector>

#include "DemoSpectrometer.h"
#include "EngineGlobals.h"
#include "FluxLampSelfCalData.h"
#include "Reflectance.h"
#include "SelfCorrectData.h"
#include "SpecDevices.h"

inline constexpr int kMaxPix = 4096;
inline constexpr int kCalPoints = 12001;   // relative-response grid, 0.1 nm
inline constexpr int kCalUVPoints = 2001;  // ultraviolet table
inline constexpr int kMaxBadPix = 3648;
inline constexpr int kMaxAngleView = 100;
inline constexpr int kMaxColor = 10;
inline constexpr int kMaxWLCorPairs = 100;
inline constexpr int kDetectorPoints = 2001;

// The four spectrometer types of cal\set.dat.
inline constexpr const char* kSpecTypes[4] = {"VRN3000_V2", "VRN3000_V3_USB", "VRN3000_V3_RS232", "ORVA2000_V1_USB"};

// Globals of the engine's settings and last measurement.
extern float g_fCalSmallADWL, g_fCalSmallAD;  // low-signal calibration line of cal\set.dat
extern float g_fWL1, g_fWL2;                  // range of results and displays, inside m_fWL1..m_fWL2
extern int g_iPeakPix;                        // pixel of the last peak, -1 before
extern std::atomic<int> g_bOverAtMinTime;     // automatic time: too strong at the shortest time
// Times of "Cal\TrigTime.dat".
extern int g_iOkTime, g_iOkNum, g_iFailTime, g_iFailNum;

// Illuminant table of the standard lamp (also the reflectance references'):
// type 0 a Planckian radiator of m_fLampTC K, 1 a table of m_nLampNum points.
struct CLampData {
    std::string m_strLampName;
    int m_iLampType = 0;
    float m_fLampTC = 2856.0f;
    int m_nLampNum = 0;
    double m_dLampWL[kCalPoints] = {};
    double m_dLampValue[kCalPoints] = {};
};

// Filter segments of the head's precise scan: first and last pixel of each.
// "CAL\Color.dat" replaces the four segments of construction.
struct COrvaSegments {
    int m_iSegStart[kMaxColor] = {0, 250, 500, 750};
    int m_iSegEnd[kMaxColor] = {250, 500, 750, 1023};
};

class CSpecEngine {
public:
    CSpecEngine();
    virtual ~CSpecEngine();
    CSpecEngine(const CSpecEngine&) = delete;
    CSpecEngine& operator=(const CSpecEngine&) = delete;

    // ---- cal\set.dat and the profile -------------------------------------
    // 1 opened, 0 missing (nothing changes). deviceLinesOnly: the lines up to
    // BAUDRATE only, and the record range g_fWL1..g_fWL2 left as it is (the
    // form Talvex's engine reads).
    int ReadSetDat(const std::string& path, bool deviceLinesOnly = false);
    int WriteSetDat(const std::string& path);  // 1 written, 0 not
    void ReadSettings();                       // "Vesmar SETUP" and "Trig Setup"
    void WriteSettings();
    // Creates the program's profile with demonstration mode on when the user has
    // none yet; an existing profile is never touched. True when one was created.
    static bool SeedDemoProfile();
    // The System Setup sheet (SystemSetup.h): 1 while a service, calibration or
    // curve dialog opens it, which then offers only the fast and precise modes.
    void ShowSystemSetup();
    int m_bSetupFromService = 0;

    // ---- photometric and auxiliary files ----------------------------------
    int ReadGainCal(const std::string& path);
    int WriteGainCal();  // g_strAppPath + "Cal\FluxK.dat", tells the result
    // The same file with `sn` as its instrument number, telling nothing; 1 written.
    int SaveGainCal(const std::string& sn);
    int ReadFluxCal(const std::string& path);
    int WriteFluxCal(const std::string& path);
    int ReadPhoCal(const std::string& path);
    int WritePhoCal(const std::string& path);
    int ReadTmpCal(const std::string& dir);
    int ReadModePhe(const std::string& dir);
    int ReadModePheHigh(const std::string& dir);
    int ReadDetectorK(const std::string& dir);
    int ReadAngleView(const std::string& path);
    int WriteAngleView(const std::string& path);
    int ReadTimeTest(const std::string& path);
    int WriteTimeTest(const std::string& path);
    int ReadBadPixels(const std::string& path);

    // ---- wavelength scale -------------------------------------------------
    void LoadWavecor();
    int SaveWavecor();
    int ReadWlCorr(const std::string& path);
    int WriteWlCorr(const std::string& path);
    int ReadWLCorTable(const std::string& path);
    void UpdatePixelWL();
    double PixelToWL(int pixel) const;
    int WriteWlTable(const std::string& path) const;
    int LoadStdLines(const std::string& path);
    int ReadColorDat(const std::string& path);
    int WavecorFileNumber() const { return m_iMode == 0 ? m_iBin : m_iBin + 4; }
    // The path with the viewing-position prefix put before "wavecor" in its file name.
    std::string AnglePosPath(const std::string& path) const;

    // ---- spectral response ------------------------------------------------
    int LoadSpectralCal();
    std::string SpectralCalPath() const;  // the relative-response file of the current selection
    // The relative-response file of a selection, relative to the program
    // directory: "Cal\Li_I_Stad_TEN2.cal", or in "Cal\CAL_007\" for list entry 7.
    // The high/low gain function reads the range-1 files whatever the range.
    struct CalFileKey {
        int bin = 0, mode = 0, batt = 0, iatt = 0, testType = 0, seleL = 0, lamp = 0, listSele = 0;
        bool highLowGain = false;
    };
    static std::string StdLampFileName(const CalFileKey& key);
    // The ultraviolet response file of a range: "Cal\Li_Stad_FULL_U.cal" for
    // source kind 0, "Cal\Ph_..." otherwise.
    static std::string UVCalFileName(int bin, int lamp);
    std::string UVCalPath() const;        // the ultraviolet file of the current selection
    int WriteStdLampFile(const std::string& path);
    int ReadStdLampFile(const std::string& path);
    int WriteUVCal(const std::string& path);
    int ReadUVCal(const std::string& path);
    int ReadAttK();
    int ReadStdLampData(const std::string& path, int unit);
    void CorrectPhosphor(float* spectrum, float start, float step, int n) const;

    // ---- stray light, wide band, option --------------------------------------
    int ReadDmat1();
    int ReadDmat2();
    int ReadDmatIR();
    int ReadWideBandTest();
    int ReadRedFilter();
    int ReadCorrectOption(const std::string& path);

    // ================= device description (cal\set.dat) =====================
    std::string m_strSpecType = "ORVA2000_V1_USB";
    std::string m_strSpecName;
    std::string m_strSN = "0612001";
    int m_iDark = 0;
    float m_fOverK = 0.92f;
    float m_fWLK = 0.1f;
    float m_fWL1 = 380.0f, m_fWL2 = 780.0f;
    float m_fIntTimeMin = 1.0f, m_fIntTimeMax = 60000.0f;
    int m_iBinMode = 0;
    int m_iCCDMode = 0;
    int m_iEdition = 0;
    int m_iBaudRate = 9600;

    // ================= operator settings (profile) ==========================
    int m_iTestType = 1;
    int m_iAutoLimit = 60000;
    int m_iBin = 1;
    int m_iPar = 0;
    int m_iMode = 0;
    int m_bBATT = 0;
    int m_iIATT = 0;
    int m_iLamp = 0;
    int m_bPE = 0;
    int m_bTrig = 0;
    int m_iTrigMode = 0;
    float m_fDistance = 0.1f;
    float m_fIntK = 1.0f;
    float m_fPulseTime = 10.0f;
    int m_iPulseNum = 1;

    // Kept here, read and written by the main frame under its own keys.
    int m_bHaveLEDTMPCtrl = 0;
    float m_fSetLEDTMP = 30.0f;
    std::string m_strLEDTMPCom = "COM5";
    int m_bUseColorCorrect = 0;
    int m_bUseListCal = 0;
    int m_iListCalSele = 0;
    int m_iDateType = 1;
    int m_iSeleL = 0;
    float m_fModeFluxK = 1.0f;
    float m_fModeFluxK2 = 1.0f;
    int m_bPhProbe = 0;
    int m_bDarkNoFilter = 0;

    // ================= device state =========================================
    std::string m_strSpecCom = "COM1";
    int m_iMaxAD = 65536;
    int m_nPixNum = 1024;
    float m_fAD[kMaxPix] = {};
    float m_fDark[kMaxPix] = {};
    float m_fDarkTime = 0.0f;
    float m_fMeasTime = 0.0f;
    float m_fPeakCount = 0.0f;
    int m_bOverflow = 0;
    int m_bLowSignal = 0;
    int m_bCoolOn = 1;
    int m_nBadPix = 0;
    int m_iBadPix[kMaxBadPix] = {};
    int m_iBadPixTime = 0;
    COrvaSegments m_HeadSeg;  // the head wrapper's segment table

    // ================= wavelength scale =====================================
    double m_dPixWL[kMaxPix] = {};
    int m_iPixIndex[kMaxPix] = {};
    double m_dWLCoef[4] = {380.0, 400.0 / 1023.0, 0.0, 0.0};
    std::string m_strWavecorName;
    int m_iAnglePos = 0;
    int m_bUseWLCor = 0;
    std::vector<float> m_arWLCorPix;
    std::vector<float> m_arWLCorWL;
    std::vector<std::string> m_arLineName;
    std::vector<float> m_arLineWL;
    int m_iColor = 0;
    float m_fColorWL[kMaxColor] = {};
    int m_nModeColor1 = 0;
    int m_iModeColor1[kMaxColor] = {};
    int m_nModeColor2 = 0;
    int m_iModeColor2[kMaxColor] = {};

    // ================= spectral response ====================================
    float m_fStep = 0.1f;
    std::string m_strCalName;
    float m_fCalCCT = 2856.0f;
    float m_fCalTime = 100.0f;
    float m_fCalWL1 = 380.0f, m_fCalWL2 = 780.0f;
    float m_fCal[kCalPoints] = {};
    std::string m_strCalUVName;
    float m_fCalUVTime = 100.0f;
    float m_fCalUVWL1 = 200.0f, m_fCalUVWL2 = 400.0f;
    float m_fCalUV[kCalUVPoints] = {};
    float m_fAttK1 = 1.0f, m_fAttK2 = 1.0f;
    float m_fAttA[kCalPoints] = {};
    float m_fAttB[kCalPoints] = {};
    float m_fLampVoltage = 0.0f, m_fLampCurrent = 0.0f, m_fLampDistance = 0.0f;
    CLampData m_Lamp;

    // ================= photometric and auxiliary tables =====================
    float m_fZero[4] = {0, 0, 0, 0};
    float m_fK12 = 10.0f, m_fK23 = 10.0f, m_fK34 = 10.0f;
    float m_fCorrectAD = 15000.0f, m_fCorrectK = 0.0f;
    float m_fStaFlux[3] = {100, 100, 100};
    float m_fCalIntTime[3] = {100, 100, 100};
    float m_fFluxK[3] = {1, 1, 1};
    int m_iFluxRange[3] = {0, 0, 0};
    float m_fStaPho[3] = {100, 100, 100};
    float m_fPhoTime[3] = {100, 100, 100};
    float m_fPhoseK[3] = {1, 1, 1};
    float m_fTmpR[3] = {1.0f, 1.2f, 0.0f};
    int m_iTmpAD[3] = {20000, 40000, 0};
    std::vector<float> m_arModePheAD, m_arModePheK;
    std::vector<float> m_arModePheHighAD, m_arModePheHighK;
    std::vector<float> m_arDetectorWL, m_arDetectorK;
    int m_nDetectorNum = 0;
    double m_dDetectorWL[kDetectorPoints] = {};
    double m_dDetectorK[kDetectorPoints] = {};
    int m_nAngleView = 4;
    std::string m_strAngleView[kMaxAngleView];
    int m_iTimeTest = 0;
    std::vector<int> m_arTimeTest;
    std::string m_strVer, m_strEprom, m_strDriver;

    // ================= stray light ==========================================
    int m_bStrayLight = 0;
    int m_bDmat1 = 0, m_bDmat2 = 0, m_bDmatIR = 0, m_bWideBand = 0;

    // ================= embedded records =====================================
    CSelfCorrectData m_SelfCorrect;
    CFluxLampSelfCalData m_FluxLampSelfCal;

private:
    int ReadPairTable(const std::string& path, std::vector<float>& a, std::vector<float>& b, size_t maxPairs);
    std::string InstrumentBlock() const;
    std::string InstrumentBlock(const std::string& sn) const;
    int ReadMatrix(const char* relative, std::vector<float>& table, int n, int& flag);

public:
    // Measuring: the device wrappers, acquisition and computation
    // (SpecDevices.cpp, Acquisition.cpp, SpecCompute.cpp).
    CFastSpecV2 m_SpecV2;
    CFastSpecV3 m_SpecV3;
    COrvaHead m_Head{this};
    CDemoSpec m_Demo{this};  // stands in for the device of the type text in demo mode
    // The device of m_strSpecType, or the demo device standing in for it in
    // demo mode; null for a type text that names none of the four.
    CSpecDevice* Spectrometer();
    // The head whose wheel, photometer, probe, temperature sensor and cooler
    // the engine uses: m_Head, or the demo device in demo mode.
    // Virtual, so that a variant of the engine (Talvex's) drives its own head
    // and its own raw measurement under the shared steps.
    virtual COrvaHead& Head();
    int OpenSpectrometer();
    int SampleDevice(float time, int average, int trigger, int* saturated, int multiFilter);
    int SamplePhRange(int range, float* value);
    // fixedRange 0..3 reads once at that range instead of searching.
    int SamplePhAutoRange(float* ad, float* value, int fixedRange = -1);
    int TestTemperature(int sensorType, int count, float* temperature, int* ad);
    int SetCooler(int on);
    // shortestHighMs: the time at the highest sensitivity (BIN 0) below which a
    // signal that is still too strong fails the search.
    int AutoIntTime(float* time, int maxTime, int unused, float start, float shortestHighMs = 5.0f);
    int SampleDark(float time, int average);
    virtual int Measure(float time, int average, int trigger, float* peak, int darkFirst, int shape, int multiFilter);
    int IsOverflow(int unused);
    int ReadDarkDat();
    int WriteDarkDat();
    int WriteDataDat();  // the raw spectrum into "data.dat", one "%4d %.3f" row a pixel
    // The peak of the raw spectrum just sampled with this time: peak pixel,
    // peak count, integration time and low-signal flag (peak 100 or less).
    float TakePeak(float time);
    void CalcSpectrum(int calibrate, CSpecData* result, int unused);
    int CorrectXY(CSpecData* result);
    int ApplyHueTrim(CSpecData* result);
    // Wheel position of the light: m_iIATT + 2 with an attenuator, else 1.
    int LightFilter() const { return m_bBATT ? m_iIATT + 2 : 1; }
    // First pixel whose wavelength reaches wl (0 when none does; -1 with noneGivesMinus).
    int FirstPixelAt(double wl, bool noneGivesMinus = false) const;

    // ---- Reflectance and transmittance (SpecEngineRT.cpp) -------------------
    // The references, Tou and the pair tables live in m_RT; the members below
    // are the engine's names for them. The illuminant of the luminous factor is
    // m_Lamp: the standard-lamp data, or a lamp file read by ReadLampFile.
    CRTReferences m_RT;
    int& m_bTransmit = m_RT.m_bTransmit;  // 1 transmittance, 0 reflectance
    RTReference& m_RefTR = m_RT.m_RefTR;
    RTReference& m_RefTRDark = m_RT.m_RefTRDark;
    RTReference& m_RefTT = m_RT.m_RefTT;
    float& m_fTou = m_RT.m_fTou;
    RTTable& m_RrouSta = m_RT.m_RrouSta;
    RTTable& m_RrouDark = m_RT.m_RrouDark;
    // The references of m_iBin and m_iMode from the program directory; 1 loaded,
    // 0 with a message naming the missing file (the old reference stays).
    int LoadRTRefs();
    // The last measurement's 0.1 nm spectrum into the record; with withFactor
    // the ratio against the loaded reference and the luminous factor. The
    // record's integration time is the sample's and must be set by the caller.
    int CalcRTSpectrum(int withFactor, CRouData* record);
    int WriteTRRef(const std::string& path);
    int WriteTRDarkRef(const std::string& path);
    int WriteTTRef(const std::string& path);
    int ReadTRRef(const std::string& path);
    int ReadTRDarkRef(const std::string& path);
    int ReadTTRef(const std::string& path);
    int ReadLampFile(const std::string& path);  // into m_Lamp
    int ReadTou(const std::string& path);
    int ReadRrouSta(const std::string& path);
    int ReadRrouDark(const std::string& path);
    // ---- end of reflectance and transmittance -------------------------------
};

// Whether LoadRTRefs found the dark reflectance reference.
extern int g_bTRDarkLoaded;

extern CSpecEngine g_SpecEngine;

// Reads "Cal\TrigTime.dat" into g_iOkTime, g_iOkNum, g_iFailTime, g_iFailNum.
int ReadTrigTime(const std::string& path);
