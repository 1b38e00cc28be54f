#pragma once
// Talvex's photometer object: the chosen head and its port, the calibration
// constants that the head's calibration files fill in, the Pt1000 table, the
// links that stay open between readings (LUMO-2000F), the ORVA-1200 request
// client, the power-meter settings and the latest readings of the run.
//
// Sample() takes one reading of flux (and of temperature where the head has a
// sensor), dispatching on the head type text. It runs on the measurement
// thread during a run and on the thread of the lamp-on check before it, never
// on both at once. A reading that cannot be taken, or whose reply is no
// number, returns 0 and writes nothing: no earlier value is ever handed on as
// a new reading.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include "Serial.h"
#include "talvex/PipeClient.h"
#include "talvex/PowerMeter.h"

// The spectral integration time of the ORVA-2000 spectral method, ms; 100
// when the photometer object is built.
extern std::atomic<float> g_fSpecIntTime;

namespace talvex {

struct TestOptions;

inline constexpr int kPt1000Points = 1500;
inline constexpr int kMaxTempPairs = 1000;

// Linear interpolation in a table of n points (x rising): the segment of the
// first x[i] (i from 1) at or above x0, else the last one, so values outside
// the table are extrapolated from the end segments. 0 with fewer than two
// points or a segment of zero width (nothing to interpolate in); use
// InterpolateChecked where that must be told apart.
float Interpolate(const float* x, const float* y, int n, float x0);
bool InterpolateChecked(const float* x, const float* y, int n, float x0, float* out);

// The four gain ranges of the heads: range 1 AD - Z1, 2 (AD - Z2) / K12,
// 3 (AD - Z3) / (K23 K12), any other (AD - Z4) / (K34 K23 K12).
float RangeValue(float ad, int range, const float zero[4], float k12, float k23, float k34);

// Zeros of the four ranges, the ratios between them and a flux factor.
struct ReferenceSet {
    float zero[4] = {0, 0, 0, 0};
    float k12 = 10.0f, k23 = 10.0f, k34 = 10.0f;
    float F = 1.0f;
    float Convert(float ad, int range) const { return RangeValue(ad, range, zero, k12, k23, k34); }
};

// The calls of the USB link that the LUMO-2000F takes (UsbLink's by default;
// tests put a fake device in their place).
struct UsbCalls {
    int (*Open)(int skip, int productId, int vendorId) = nullptr;
    int (*Close)() = nullptr;
    int (*CM)(int request, int value, int index, int dirIn, long length, unsigned char* buffer) = nullptr;
};
UsbCalls DefaultUsbCalls();

// The VRN-4000 head's outside library, loaded at run time by its fixed name
// from the program directory, then wherever the system finds libraries. Its
// reading: Vrn4_Read(range 0-3, 0, raw reading out, 4-byte scratch word),
// nonzero when it read; readings grow with the light.
inline constexpr const char* kVrn4Library = "libVrn4DLL.so";
inline constexpr const char* kVrn4Function = "Vrn4_Read";

class CPhotometer {
public:
    explicit CPhotometer(const SerialOptions& serialForm = Serial::TalvexForm());
    virtual ~CPhotometer();
    CPhotometer(const CPhotometer&) = delete;
    CPhotometer& operator=(const CPhotometer&) = delete;

    // ---- settings (copied in from the test options)
    std::string m_strLmType = "ZEL-80";  // one of kHeadTypes
    std::string m_strLmCom = "COM1";
    MeterSettings m_meter;
    int m_nBinType = 0;        // ORVA sensitivity: 0 high, 1 low
    int m_nOrvaMethod = 0;     // 0 integrating, 1 spectral
    float m_fIntTime = 1000.0f;
    int m_nIntType = 1;        // 0 automatic, 1 fixed
    float m_fLmK = 1.0f;
    int m_nAvgNum = 1;         // 1-20
    int m_bOldZel50 = 1;       // the old ZEL-50 temperature calibration
    void ApplyOptions(const TestOptions& o);

    // ---- calibration constants
    // ZEL-50
    float m_fG0 = 1.0f, m_fK1 = 1.0f, m_fK2 = 1.0f, m_fK3 = 1.0f;
    float m_fZ[4] = {0, 0, 0, 0};
    float m_fKF = 1.0f;
    float m_fTempOffset = 0.0f;
    float m_fTempR[kMaxTempPairs] = {};
    float m_fTempT[kMaxTempPairs] = {};
    int m_nTempCount = 0;
    // ZEL-50(PLUS), ZEL-80, ZEL-700
    ReferenceSet m_RefA;
    // ZEL-700 temperature points (kilo-ohm)
    int m_nAD1 = 0, m_nAD2 = 0, m_nAD3 = 0;
    float m_fR1 = 0, m_fR2 = 0, m_fR3 = 0;
    // ZEL-50/80_V1
    ReferenceSet m_RefB;
    // VRN-4000 ranges and the flux calibration (spectral, flux, illuminance)
    float m_fZero[4] = {0, 0, 0, 0};
    float m_fK12 = 10.0f, m_fK23 = 10.0f, m_fK34 = 10.0f;
    float m_fStaFlux[3] = {100, 100, 100};
    float m_fCalIntTime[3] = {100, 100, 100};
    float m_fFluxK[3] = {1, 1, 1};
    int m_nFluxRange[3] = {0, 0, 0};

    // Pt1000: R(t) = 1000 + 3.90802 t - 0.0005802 t^2 ohm for t = 0 to 149.9 degC.
    float m_fPtR[kPt1000Points];
    float m_fPtT[kPt1000Points];
    float Pt1000Temperature(float ohm) const;

    // ---- calibration and setting files; 1 read as described, else 0
    int LoadTempCal();      // ZEL-50: temp.sta and temcal.dat
    int LoadGainFluxCal();  // ZEL-50(PLUS), ZEL-80: Gain.cal, Flux.cal
    int LoadZEL700Cal();    // def\Cal\Gain_V.cal, Flux.cal, TMP.dat
    int LoadRangeCal();     // ORVA-2000, VRN-4000: \CAL\FluxK.dat, CAL\Flux.cal; always 1
    int LoadFluxCal(const std::string& path);  // always 1
    int LoadRefGain();      // ZEL-50/80_V1: Ph.cal, Gain.cal; always 1
    // The files of the chosen head type (the view's choice at accept and start).
    int LoadCalibration();

    // ---- readings
    // One reading by head type: 1 read, 0 not (an unknown type without a message).
    int Sample(float* flux, float* temperature);
    // A reading for a test point: Sample retried for a positive flux, which
    // is scaled by m_fLmK (see SampleRetryWith).
    int SampleRetry(float* flux, float* temperature);
    int SampleZEL50(float* flux, float* temperature);
    int SampleZEL80(float* flux, float* temperature);
    int SampleZEL700(float* flux, float* temperature);
    int SampleLUMO2000(float* flux);
    int SampleOrva2000(float* flux);
    int SampleVRN4000(float* flux);
    int SampleZEL50V1(float* flux);
    int SampleLumo2000F(float* flux);
    int SampleOrva1200(float* flux);

    int OpenLumo2000F();
    int ReadLumo2000F(float* flux);
    int CloseLumo2000F();
    int OpenPort();
    int ClosePort();
    int ReadVrn4(int range, float* ad);
    int ReadZEL700Frame(const std::string& address, int value, int* range);
    int ReadZEL50V1Frame(int* ad);  // 1 with the reading, 0 when an exchange failed
    float ConvertZEL700(int n, bool* ok = nullptr) const;
    float ConvertZEL50V1(float ad, int range) const;
    // One meter reading of the meter settings (up to five tries).
    int ReadMeter(float* power, float* voltage, float* current);

    // ---- connection state
    int m_nV1Range = 1;      // ZEL-50/80_V1, 1-4
    int m_nVrnRange = 0;     // VRN-4000, 0-3
    int m_nVrnLastRange = 0;
    int m_bLumoSerialOpen = 0;
    int m_bLumoUsbOpen = 0;
    UsbCalls m_usb = DefaultUsbCalls();
    CPipeClient m_PipeClient;
    Serial& Port() { return m_serial; }

    // ---- the measurement thread
    // Starts `proc` with this object on a thread of its own, at raised
    // priority where the system allows it; 0 when a thread still runs.
    using ThreadProc = std::function<int(CPhotometer*)>;
    int StartThread(ThreadProc proc);
    bool ThreadRunning() const { return m_bThreadRunning.load(); }
    // Waits for the thread to end (it ends when g_bTestRun is cleared).
    void JoinThread();

    // Latest readings, written by the measurement thread, read by the view.
    std::atomic<float> m_fLastFlux{0.0f};
    std::atomic<float> m_fLastTemperature{0.0f};
    std::atomic<float> m_fLastPower{0.0f};
    std::atomic<float> m_fLastVoltage{0.0f};
    std::atomic<float> m_fLastCurrent{0.0f};
    std::atomic<int> m_nInterval{2};

private:
    void BuildPt1000();
    // The ZEL-50 files read at every sample; false (after the message) when one is missing.
    bool ReadZel50Files(float* a, float* b, float* e);
    // SendAd of the address, the 7-byte frame with its CRC, an optional
    // pause, the reply with its CRC checked; 1 when it came whole and checked.
    int ExchangeFrame(const std::string& address, const uint8_t request[5], int timeout, int replyLen,
                      uint8_t* reply, int checkFrom, int checkLen, int pauseMs = 0);
    int OpenLumoUsb();
    void DropLumoUsb();
    // One USB request reading `length` bytes; a failure (or a first byte other
    // than `expect`, when given) lets the device go.
    int LumoUsbRequest(int request, int value, int index, int length, uint8_t* reply, uint8_t expect);
    // The LUMO port at 9600 baud, opened when it is not (no handshake).
    int LumoPortOpen();
    void CloseLumoPort();
    void* m_hVrn4 = nullptr;

    Serial m_serial;
    SerialHandle m_hPort = kInvalidSerialHandle;  // ZEL-700, ZEL-50/80_V1
    SerialHandle m_hLumo = kInvalidSerialHandle;  // LUMO-2000F
    std::thread m_thread;
    std::atomic<bool> m_bThreadRunning{false};
};

}  // namespace talvex
