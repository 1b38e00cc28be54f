/*
 * Offers the head as plain C functions that return 1 for success and 0 for failure. They work on
 * the one device behind Head() and the settings in State(), so the transport, port and rate set by
 * one call hold for later ones. Those settings are only stored: nothing is opened until a later
 * call needs the head.
 */
#include "OrvaBus.h"

#include "HeadDevice.h"

#include <cstring>

using namespace orvabus;

extern "C" {

int ORVA_GetType(int* fullScale, int* pixels, int english) {
    if (fullScale) *fullScale = 65536;
    if (pixels) *pixels = kPixels;
    Head().m_iEnglish = english;
    return 1;
}

int ORVA_TestTMP(int sensor, int count, float* temperature, int* ad) {
    if (!temperature || !ad) return 0;
    // Over USB the head sends count + 1 words, 2 to 306 of them, and a count
    // outside that is refused there; the serial frame carries no count.
    const int words = count >= 1 && count <= 305 ? count + 1 : 0;
    // The serial line gets up to five tries, each on a newly opened port; USB gets one.
    const int attempts = State().usb ? 1 : 5;
    for (int i = 0; i < attempts; ++i)
        if (Head().TestTMP(sensor, words, temperature, ad)) return 1;
    return 0;
}

int ORVA_SN_Read(char* record) { return Head().ReadSN(record); }

int ORVA_SN_Write(const char* text, int baud) { return text ? Head().WriteSN(text, baud) : 0; }

int ORVA_SetCool(int on) { return Head().SetCool(on); }

int ORVA_Sample(int mode, int p2, int p3, int time, float* pixels, int* saturated) {
    int sat = 0;
    const int r = Head().SampleFrame(mode, p2, p3, time, kFrameLength, State().frame, &sat);
    // The caller gets points 10 to 1033 of the 1044. A failed sample has already cleared the
    // frame, so zeros are copied then.
    if (pixels) std::memcpy(pixels, State().frame + kFirstPixel, sizeof(float) * kPixels);
    if (saturated) *saturated = sat;
    return r;
}

int ORVA_SeleColor(int filter, int home) { return Head().SeleColor(filter, home); }

int ORVA_SamplePH(int range, float* value, int) {
    if (!value) return 0;
    const int attempts = State().usb ? 1 : 5;
    for (int i = 0; i < attempts; ++i)
        if (Head().SamplePH(range, value)) return 1;
    return 0;
}

int ORVA_GetDriverVer(char* version, int size) {
    if (!Head().Open(0)) return 0;
    if (version && size > 0) {
        const std::string& v = Head().m_strVersion;
        // Leaves room for the terminator: size 4 copies at most three characters.
        const size_t n = v.size() < static_cast<size_t>(size - 1) ? v.size() : static_cast<size_t>(size - 1);
        std::memcpy(version, v.data(), n);
        version[n] = '\0';
    }
    return 1;
}

int ORVA_GetCommMode(int usb, const char* port) {
    State().usb = usb ? 1 : 0;
    State().port = (port && *port) ? port : "COM1";
    return 1;
}

int ORVA_SetCommBaud(int baud) {
    State().baud = baud;
    return 1;
}

int ORVA_GetLastPhAD(float* value) {
    if (!value) return 0;
    *value = State().lastPh;
    return 1;
}

}  // extern "C"
