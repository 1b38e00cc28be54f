#pragma once
// The spectrometer wrappers of the engine: the "VRN3000_V2" device over its
// maker's library, the "VRN3000_V3" device over the USB library or the RS-232
// link, and the maker's own head over OrvaBus. Every operation returns 1 for
// success and 0 for failure. In demonstration mode the engine drives the demo
// device (DemoSpectrometer.h) in their place, behind the same interface.
//
// The two outside spectrometer libraries are loaded at run time, from the
// program directory first and then by the system's search path:
//   "libAS161.so"     the V2 device (see As161Api for the symbols it must export)
//   "libbwtekusb.so"  the V3 device over USB (bwtekTestUSB, bwtekSetTimeUSB,
//                     bwtekDataReadUSB)
// A missing library is a device that cannot be opened.
#include <cstdint>
#include <functional>
#include <string>

class CSpecEngine;
class CSpecData;

// ---- outside libraries ------------------------------------------------------

// The V2 device's library, by the names a stand-in must export. Results are 0
// or positive for success and negative for errors, as the maker's library gives them.
struct As161Api {
    int (*Init)(int port, int reserved) = nullptr;               // "AS161_Init": port 0 = USB; <0 no device
    int (*Close)() = nullptr;                                     // "AS161_Close"
    int (*GetNumPixels)(int device, int* pixels) = nullptr;       // "AS161_GetNumPixels": 0 success
    int (*GetFirmware)(char* text, int size) = nullptr;          // "AS161_GetFirmware"
    int (*GetDllVersion)(char* text, int size) = nullptr;        // "AS161_GetDllVersion"
    int (*Measure)(int time, int average, int reserved) = nullptr;  // "AS161_Measure": 0 started
    int (*PollScan)() = nullptr;                                  // "AS161_PollScan": nonzero when ready
    int (*GetScopeData)(double* data) = nullptr;                  // "AS161_GetScopeData": <0 failed
    int (*SetTrigger)(int on) = nullptr;                          // "AS161_SetTrigger"
};

// The V3 device's USB library.
struct BwtekApi {
    int (*TestUSB)(int mode, int pixels, int timing, int channel, int* param) = nullptr;  // <0 no device
    int (*SetTimeUSB)(long time, int channel) = nullptr;  // the time set
    int (*DataReadUSB)(int trigger, unsigned short* buffer, int channel) = nullptr;  // words read
};

// The OrvaBus exports the head wrapper calls. By default they are the library's
// own when the program is linked with it; tests put a fake in their place.
struct OrvaBusApi {
    int (*GetType)(int* fullScale, int* pixels, int english) = nullptr;
    int (*TestTMP)(int sensor, int count, float* temperature, int* ad) = nullptr;
    int (*SN_Read)(char* record) = nullptr;
    int (*SN_Write)(const char* text, int baud) = nullptr;
    int (*SetCool)(int on) = nullptr;
    int (*Sample)(int mode, int p2, int p3, int time, float* pixels, int* saturated) = nullptr;
    int (*SeleColor)(int filter, int home) = nullptr;
    int (*SamplePH)(int range, float* value, int unused) = nullptr;
    int (*GetDriverVer)(char* version, int size) = nullptr;
    int (*GetCommMode)(int usb, const char* port) = nullptr;
    int (*SetCommBaud)(int baud) = nullptr;
};
// The exports in use; all null when the program is built without OrvaBus.
OrvaBusApi& OrvaBus();
OrvaBusApi DefaultOrvaBus();

// Loads a library by its fixed file name: g_strAppPath + name, then name alone.
// nullptr when neither loads.
void* LoadVendorLibrary(const char* name);

// Waits of the device layer (filter moves, range changes, serial pauses, demo
// exposures). Tests replace it so nothing sleeps.
using SleepFunction = std::function<void(int ms)>;
void SetDeviceSleep(SleepFunction sleep);  // empty: the real sleep
void DeviceSleep(int ms);

// ---- the device interface ----------------------------------------------------

// One raw spectrum as the engine asks a device for it.
struct SampleRequest {
    float time = 0;  // ms
    int average = 1;
    int trigger = 0;
    int multiFilter = 0;
};

// A spectrometer as the engine drives it: opened once, then sampled.
class CSpecDevice {
public:
    virtual ~CSpecDevice() = default;
    // Fills the pixel count and the full scale of the device.
    virtual int Open(int* pixels, int* fullScale) = 0;
    // One raw spectrum, the mean of request.average scans, into data; the
    // saturated flag is set by a device that reports saturation.
    virtual int Sample(const SampleRequest& request, float* data, int* saturated) = 0;
};

// ---- wrappers ------------------------------------------------------------------

class CFastSpecV2 : public CSpecDevice {
public:
    CFastSpecV2() = default;
    ~CFastSpecV2() override;
    CFastSpecV2(const CFastSpecV2&) = delete;
    CFastSpecV2& operator=(const CFastSpecV2&) = delete;

    int Open(int* pixels, int* fullScale) override;
    int Sample(const SampleRequest& request, float* data, int* saturated) override;
    int Sample(int time, int average, float* data, int trigger);
    int SetTrigger(int on);
    int IsScanReady();
    int ReadScope(float* data);

    // Longest wait for a scan beyond time x average, in ms; a device that never
    // reports a scan fails the sample instead of hanging the measurement.
    int m_iScanTimeoutMs = 10000;

private:
    void* m_hLib = nullptr;
    As161Api m_api;
};

class CFastSpecV3 : public CSpecDevice {
public:
    static constexpr int kMaxAverage = 100;  // reads the USB path can hold

    CFastSpecV3() = default;
    ~CFastSpecV3() override;
    CFastSpecV3(const CFastSpecV3&) = delete;
    CFastSpecV3& operator=(const CFastSpecV3&) = delete;

    int Open(int* pixels, int* fullScale) override;
    int Sample(const SampleRequest& request, float* data, int* saturated) override;
    int Sample(int time, int average, float* data, int trigger);

    int m_bUSB = 1;
    std::string m_strCom = "COM2";

private:
    int LoadUsbLibrary();
    void* m_hLib = nullptr;
    BwtekApi m_api;
};

// The head, with its filter wheel, photometer, serial probe, temperature
// sensor and cooler. The engine reaches it through CSpecEngine::Head().
class COrvaHead : public CSpecDevice {
public:
    explicit COrvaHead(CSpecEngine* engine);
    ~COrvaHead() override = default;
    COrvaHead(const COrvaHead&) = delete;
    COrvaHead& operator=(const COrvaHead&) = delete;

    int Open(int* pixels, int* fullScale) override;
    // The engine's sample: the sensitivity level of its BIN MODE and BIN, then
    // the multi-filter sampling of SampleColor.
    int Sample(const SampleRequest& request, float* data, int* saturated) override;
    // One scan of the head.
    virtual int Sample(int ccdMode, int mode, int sensIndex, float time, float* data, int trigger, int* saturated);
    int SampleColor(int ccdMode, int mode, int sensIndex, float time, int average, float* data, int trigger,
                    int* saturated, int multiFilter);
    virtual int SeleColor(int position, int home);
    virtual int SamplePH(int range, float* value);
    virtual int TestTemperature(int sensorType, int count, float* temperature, int* ad);
    float ConvertTemperature(int code, int ad);
    virtual int SetCool(int on);
    virtual int ProbeSerial(float* value);
    int WriteSN(const std::string& number, int baud);
    int ReadSN(std::string* number);
    // The head's 8-byte identity record as it answered: the number's bytes,
    // byte 7 the code of the baud rate. 1/0.
    int ReadSNRecord(char record[8]);

    // The sensitivity index of the head for a BIN MODE and BIN, -1 for a BIN
    // the head does not have.
    static int SensitivityIndex(int binMode, int bin);

    int m_bHomedFilter = 0;
    int m_nPixNum = 1024;
    // The wait after a move without homing before the common 200 ms (Talvex's
    // head has none).
    int m_iMovePauseMs = 1000;
    // The port of the serial photometer probe.
    std::string m_strProbeCom = "COM1";

protected:
    int LightFilter() const;

private:
    int ScanInto(int ccdMode, int mode, int sensIndex, float time, int average, int trigger, int* saturated,
                 float* sum, int n, int scanNo, bool progress);
    CSpecEngine* m_pEngine;
};

// Linear interpolation in an ascending or descending table (first two entries
// give the order); the end segments extend the line. n >= 2.
double InterpolateD(const double x[], const double y[], int n, double x0);

extern std::string g_strDriverVer;  // the head's driver version (USB)
extern int g_iPhRange;              // range of the previous photometer reading
extern int g_iPhRangeLast;          // range at the last repeated reading
extern int g_iOrvaFilter;           // last wheel position selected, -1 forces a move

// The photometer's automatic range gives up after this many range changes and
// keeps the less sensitive of the two ranges it went back and forth between.
inline constexpr int kPhAutoRangeMaxSteps = 8;
