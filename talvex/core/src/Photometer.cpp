// The photometer object: construction, the Pt1000 table, interpolation and
// range conversion, the dispatch by head type, and the measurement thread.
#include "talvex/Photometer.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cmath>

#include "UsbLink.h"
#include "talvex/TalvexGlobals.h"
#include "talvex/TestOptions.h"

std::atomic<float> g_fSpecIntTime{100.0f};

namespace talvex {

// Brings a reading of any range to the scale of range 1 by removing that range's zero and dividing
// by the ratios passed on the way. With ratios of 10, a reading of 1200 and a zero of 200 in range
// 3 give 1000 / 100 = 10. A range outside 1 to 3 counts as 4.
float RangeValue(float ad, int range, const float zero[4], float k12, float k23, float k34) {
    switch (range) {
        case 1: return ad - zero[0];
        case 2: return (ad - zero[1]) / k12;
        case 3: return (ad - zero[2]) / (k23 * k12);
        default: return (ad - zero[3]) / (k34 * k23 * k12);
    }
}

// Expects x in rising order. Takes the first segment whose upper end reaches x0, else the last
// one, so values outside the table are extrapolated: for x 0, 10, 20 and y 0, 1, 3, x0 = 15 gives
// 2 and x0 = 25 gives 4. On false, out is not written.
bool InterpolateChecked(const float* x, const float* y, int n, float x0, float* out) {
    if (n < 2) return false;
    int k = n - 1;
    if (n >= 3) {
        for (int i = 1; i <= n - 2; ++i)
            if (x0 <= x[i]) {
                k = i;
                break;
            }
    } else {
        k = 1;
    }
    const float width = x[k] - x[k - 1];
    if (width == 0.0f) return false;
    *out = y[k - 1] + (x0 - x[k - 1]) / width * (y[k] - y[k - 1]);
    return true;
}

// A 0 may be a result or a failure; callers that must tell them apart use InterpolateChecked.
float Interpolate(const float* x, const float* y, int n, float x0) {
    float v = 0.0f;
    return InterpolateChecked(x, y, n, x0, &v) ? v : 0.0f;
}

UsbCalls DefaultUsbCalls() {
    UsbCalls c;
    c.Open = &USB_Open;
    c.Close = &USB_Close;
    c.CM = &USB_CM;
    return c;
}

CPhotometer::CPhotometer(const SerialOptions& serialForm) : m_serial(serialForm) {
    BuildPt1000();
    g_fSpecIntTime = 100.0f;
    // The flag is global, so constructing a photometer also ends a run in progress.
    g_bTestRun = 0;
}

CPhotometer::~CPhotometer() {
    // Comes first because the thread may still be using the ports closed below; it waits until the
    // thread's procedure returns.
    JoinThread();
    if (m_hPort != kInvalidSerialHandle) m_serial.Close(m_hPort);
    if (m_hLumo != kInvalidSerialHandle) m_serial.Close(m_hLumo);
    if (m_bLumoUsbOpen && m_usb.Close) m_usb.Close();
}

void CPhotometer::BuildPt1000() {
    for (int i = 0; i < kPt1000Points; ++i) {
        const double t = i * 0.1;
        m_fPtT[i] = float(t);
        m_fPtR[i] = float(1000.0 + 3.90802 * t - 0.0005802 * t * t);
    }
}

float CPhotometer::Pt1000Temperature(float ohm) const { return Interpolate(m_fPtR, m_fPtT, kPt1000Points, ohm); }

void CPhotometer::ApplyOptions(const TestOptions& o) {
    m_strLmType = o.m_strLmType;
    m_strLmCom = o.m_strLmCom;
    m_meter.type = o.m_strPowerType;
    m_meter.port = o.m_strPowerCom;
    m_nBinType = o.m_nBinType;
    m_nOrvaMethod = o.m_nOrvaMethod;
    m_fIntTime = o.m_fIntTime;
    m_nIntType = o.m_nIntType;
    m_fLmK = o.m_fLmK;
    m_nAvgNum = o.m_nAvgNum;
    m_bOldZel50 = o.m_bOldZel50;
    // MeasureThread loads this at each point, so a new value also counts during a run.
    m_nInterval = o.IntervalSeconds();
}

int CPhotometer::LoadCalibration() {
    const std::string& t = m_strLmType;
    if (t == "ZEL-50") return LoadTempCal();
    if (t == "ZEL-50(PLUS)" || t == "ZEL-80") return LoadGainFluxCal();
    if (t == "ZEL-700") return LoadZEL700Cal();
    if (t == "ORVA-2000" || t == "VRN-4000") return LoadRangeCal();
    if (t == "ZEL-50/80_V1") return LoadRefGain();
    // A type without a branch above counts as loaded, while Sample returns 0 for a name it does
    // not know.
    return 1;
}

int CPhotometer::Sample(float* flux, float* temperature) {
    const std::string& t = m_strLmType;
    if (t == "LUMO-2000J/Z") return SampleLUMO2000(flux);
    if (t == "ZEL-50") return SampleZEL50(flux, temperature);
    if (t == "ZEL-50(PLUS)" || t == "ZEL-80") return SampleZEL80(flux, temperature);
    if (t == "ORVA-2000") return SampleOrva2000(flux);
    if (t == "LUMO-2000F") return SampleLumo2000F(flux);
    if (t == "ZEL-700") return SampleZEL700(flux, temperature);
    if (t == "VRN-4000") return SampleVRN4000(flux);
    if (t == "ZEL-50/80_V1") return SampleZEL50V1(flux);
    if (t == "ORVA-1200") return SampleOrva1200(flux);
    return 0;
}

int CPhotometer::ReadMeter(float* power, float* voltage, float* current) {
    return talvex::ReadMeter(m_meter, power, voltage, current);
}

int CPhotometer::StartThread(ThreadProc proc) {
    if (m_bThreadRunning) return 0;
    // A thread that has finished is still joinable, and assigning over a joinable std::thread
    // terminates the program.
    if (m_thread.joinable()) m_thread.join();
    // Set before the thread starts; set afterwards, it could overwrite the false of a procedure
    // that returned at once and block later starts.
    m_bThreadRunning = true;
    m_thread = std::thread([this, proc = std::move(proc)] {
        // Above the other work of the program where the system lets a user
        // raise a thread; otherwise at the normal priority.
        setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), -1);
        if (proc) proc(this);
        m_bThreadRunning = false;
    });
    return 1;
}

void CPhotometer::JoinThread() {
    if (m_thread.joinable()) m_thread.join();
}

}  // namespace talvex
