// The heads reached through something other than a single serial exchange:
// the LUMO-2000F link kept open over a run (serial or USB), the VRN-4000
// through its outside library, the ORVA-2000 through the spectral engine and
// the ORVA-1200 through Orvalux's measurement request socket.
#include <dlfcn.h>

#include <cmath>

#include "AppGlobals.h"
#include "SpecData.h"
#include "SpecDevices.h"
#include "platform/message.h"
#include "talvex/Clock.h"
#include "talvex/Photometer.h"
#include "talvex/TalvexEngine.h"
#include "talvex/TalvexGlobals.h"

namespace talvex {
namespace {

constexpr int kLumoProduct = 0x8001;
constexpr int kLumoVendor = 0x0EFE;
constexpr int kMaxRangeSteps = 8;  // as the serial heads' automatic ranging

using Vrn4Read = int (*)(int range, int zero, float* ad, int* scratch);

}  // namespace

// ---- LUMO-2000F ---------------------------------------------------------------------

int CPhotometer::OpenLumoUsb() {
    if (m_bLumoUsbOpen) return 1;
    if (!m_usb.Open || !m_usb.Open(0, kLumoProduct, kLumoVendor)) return 0;
    m_bLumoUsbOpen = 1;
    return 1;
}

void CPhotometer::DropLumoUsb() {
    // The next request opens the device again.
    m_bLumoUsbOpen = 0;
    if (m_usb.Close) m_usb.Close();
}

int CPhotometer::LumoUsbRequest(int request, int value, int index, int length, uint8_t* reply, uint8_t expect) {
    if (!OpenLumoUsb()) return 0;
    if (!m_usb.CM(request, value, index, 1, length, reply) || (expect && reply[0] != expect)) {
        DropLumoUsb();
        return 0;
    }
    return 1;
}

int CPhotometer::LumoPortOpen() {
    if (m_bLumoSerialOpen) return 1;
    if (m_serial.Open(m_hLumo, m_strLmCom, 9600) != 1) return 0;
    m_bLumoSerialOpen = 1;
    return m_serial.SetReadTime(m_hLumo, 2000, 2, 2000);
}

void CPhotometer::CloseLumoPort() {
    m_serial.Close(m_hLumo);
    m_bLumoSerialOpen = 0;
}

int CPhotometer::OpenLumo2000F() {
    uint8_t b[8] = {};
    if (g_bLumoUsb) return LumoUsbRequest(0xBB, 0, 0, 1, b, 0);
    static const uint8_t kOpen = 0xBB;
    if (!LumoPortOpen()) return 0;
    if (!m_serial.SetAdNoParity(m_hLumo, "47") || !m_serial.SetReadTime(m_hLumo, 2000, 2, 2000) ||
        !m_serial.Output(m_hLumo, &kOpen, 1) || !m_serial.Input(m_hLumo, b, 1) || b[0] != 'D') {
        CloseLumoPort();
        return 0;
    }
    return 1;
}

int CPhotometer::ReadLumo2000F(float* flux) {
    uint8_t b[8] = {};
    if (g_bLumoUsb) {
        if (!LumoUsbRequest(0xBA, 1, 0x20, 5, b, 'E')) return 0;
    } else {
        static const uint8_t kRead = 0xBA;
        if (!LumoPortOpen()) return 0;
        if (!m_serial.Output(m_hLumo, &kRead, 1) || !m_serial.Input(m_hLumo, b, 5) || b[0] != 'E') {
            // Reopened by the next request.
            CloseLumoPort();
            return 0;
        }
    }
    const float value = Serial::Tof(b + 1);
    if (!std::isfinite(value)) return 0;
    *flux = value;
    return 1;
}

int CPhotometer::CloseLumo2000F() {
    // The end of every run closes the link; a run of another head has none,
    // and its port is not this head's to write to.
    if (m_strLmType != "LUMO-2000F") return 1;
    uint8_t b[8] = {};
    if (g_bLumoUsb) return LumoUsbRequest(0xBC, 0, 0, 1, b, 0);
    static const uint8_t kClose = 0xBC;
    if (!LumoPortOpen()) return 0;
    const bool ok = m_serial.Output(m_hLumo, &kClose, 1) && m_serial.Input(m_hLumo, b, 1) && b[0] == 'C';
    CloseLumoPort();
    return ok ? 1 : 0;
}

int CPhotometer::SampleLumo2000F(float* flux) {
    if (g_bFirstSample) {
        g_bFirstSample = 0;
        if (!OpenLumo2000F()) return 0;
    }
    return ReadLumo2000F(flux);
}

// ---- VRN-4000 -----------------------------------------------------------------------

int CPhotometer::ReadVrn4(int range, float* ad) {
    if (!m_hVrn4) m_hVrn4 = LoadVendorLibrary(kVrn4Library);
    const auto read = m_hVrn4 ? reinterpret_cast<Vrn4Read>(dlsym(m_hVrn4, kVrn4Function)) : nullptr;
    if (!read) return 0;
    int scratch = 0;
    int r = read(range, 0, ad, &scratch);
    if (range != m_nVrnLastRange) {
        // The first reading after a range change is the head settling.
        Pause(300);
        r = read(range, 0, ad, &scratch);
        m_nVrnLastRange = range;
    }
    m_nVrnRange = range;
    return r != 0 ? 1 : 0;
}

int CPhotometer::SampleVRN4000(float* flux) {
    int range = m_nVrnRange < 0 || m_nVrnRange > 3 ? 0 : m_nVrnRange;
    float ad = 0.0f;
    for (int step = 0;; ++step) {
        if (!ReadVrn4(range, &ad) || !std::isfinite(ad)) {
            platform::ShowMessage2(g_bEnglish, "通讯失败!", "Communication fail!", platform::MsgButtons::Ok,
                                   platform::MsgIcon::Info);
            return 0;
        }
        int next = range;
        if (ad > 52000.0f) ++next;
        if (ad < 4000.0f) --next;
        if (next < 0 || next > 3 || next == range || step >= kMaxRangeSteps) break;
        range = next;
    }
    const float v = ad - m_fZero[range];
    float value = 0.0f;
    if (v > 0.0f) {
        switch (range) {
            case 0: value = v / m_fK12 * m_fFluxK[1]; break;
            case 1: value = v * m_fFluxK[1]; break;
            case 2: value = v * m_fK23 * m_fFluxK[1]; break;
            default: value = v * m_fK34 * m_fK23 * m_fFluxK[1]; break;
        }
    }
    if (!std::isfinite(value)) return 0;
    *flux = value;
    return 1;
}

// ---- ORVA-2000 ----------------------------------------------------------------------

int CPhotometer::SampleOrva2000(float* flux) {
    CSpecEngine& e = g_SpecEngine;
    if (!e.ReadSetDat(g_strAppPath + "cal\\set.dat")) return 0;
    e.m_iBin = m_nBinType;
    e.m_iMode = 0;
    if (!e.LoadSpectralCal()) return 0;
    OrvaBusApi& bus = OrvaBus();
    if (!g_bLumoUsb) {
        g_iCommMode = 1;
        if (bus.GetCommMode) bus.GetCommMode(0, m_strLmCom.c_str());
    } else {
        g_iCommMode = 0;
        if (bus.GetCommMode) bus.GetCommMode(1, m_strLmCom.c_str());
        if (bus.SetCommBaud) bus.SetCommBaud(e.m_iBaudRate);
    }
    if (m_nOrvaMethod == 0) {
        float ad = 0.0f, value = 0.0f;
        if (!e.SamplePhAutoRange(&ad, &value) || !std::isfinite(value)) return 0;
        *flux = value;
        return 1;
    }
    int darkFirst = 0;
    if (m_nIntType == 0) {
        if (g_bFirstSpectral) {
            float t = g_fSpecIntTime;
            if (!e.CheckSignal(&t, 10000, 0.6f, t)) return 0;
            g_fSpecIntTime = t;
            Pause(100);
            darkFirst = 1;
        }
    } else {
        g_fSpecIntTime = m_fIntTime;
        darkFirst = g_bFirstSpectral ? 1 : 0;
    }
    float peak = 0.0f;
    const int measured = e.Measure(g_fSpecIntTime, m_nAvgNum, 0, &peak, darkFirst, 0, 0);
    g_bFirstSpectral = 0;
    if (!measured) return 0;
    CSpecData record;
    if (!e.CalcSpectrum(1, &record, 0) || !std::isfinite(record.m_fPh)) return 0;
    *flux = record.m_fPh;
    return 1;
}

// ---- ORVA-1200 ----------------------------------------------------------------------

int CPhotometer::SampleOrva1200(float* flux) {
    // A failing link is told once a run: on its first sample.
    if (g_bFirstSample) {
        m_PipeClient.SetShowErrors(1);
        g_bFirstSample = 0;
    } else {
        m_PipeClient.SetShowErrors(0);
    }
    m_PipeClient.SetMode(m_nIntType == 0 ? 1 : 0);
    m_PipeClient.SetIntTime(m_fIntTime);
    m_PipeClient.SetParam(m_nAvgNum);
    // A sample taken during a run ends its wait when the run is stopped.
    const bool duringRun = g_bTestRun != 0;
    m_PipeClient.SetStopCheck([duringRun] { return duringRun && g_bTestRun == 0; });
    CColorData data;
    if (!m_PipeClient.Sample(&data, 0)) return 0;
    // A result line without its photometric value is no reading.
    if (m_PipeClient.FieldsParsed() < 7 || !std::isfinite(data.m_fPh)) return 0;
    *flux = data.m_fPh;
    return 1;
}

}  // namespace talvex
