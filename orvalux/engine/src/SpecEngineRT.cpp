// The engine's reflectance and transmittance calls: its last measurement,
// settings and illuminant handed to the reference store.
#include <algorithm>

#include "AppGlobals.h"
#include "Reflectance.h"
#include "RouData.h"
#include "SpecEngine.h"
#include "Tristim.h"

// A program-wide copy of the store's flag, refreshed by LoadRTRefs only when m_bTransmit is zero;
// otherwise it keeps its earlier value.
int g_bTRDarkLoaded = 0;

int CSpecEngine::LoadRTRefs() {
    const int r = m_RT.LoadRTRefs(g_strAppPath, m_iBin, m_iMode, m_fStep);
    if (!m_bTransmit) g_bTRDarkLoaded = m_RT.m_bTRDarkLoaded;
    return r;
}

// Without withFactor the store's illuminant is left as it was.
int CSpecEngine::CalcRTSpectrum(int withFactor, CRouData* record) {
    if (withFactor) {
        // The illuminant is the engine's lamp data, whichever file filled it.
        RTIlluminant& l = m_RT.m_Lamp;
        // The clamp keeps a negative or oversized point count from reading outside the lamp
        // arrays.
        const int n = std::clamp(m_Lamp.m_nLampNum, 0, kCalPoints);
        l.name = m_Lamp.m_strLampName;
        l.type = m_Lamp.m_iLampType;
        l.tc = m_Lamp.m_fLampTC;
        l.wl.assign(m_Lamp.m_dLampWL, m_Lamp.m_dLampWL + n);
        l.value.assign(m_Lamp.m_dLampValue, m_Lamp.m_dLampValue + n);
    }
    RTMeasurement m;
    // The measurement mostly refers to the engine's own arrays, so it is built afresh for each
    // call and dropped afterwards.
    m.raw = m_fAD;
    m.dark = m_fDark;
    m.pixIndex = m_iPixIndex;
    m.pixWL = m_dPixWL;
    m.pixels = std::clamp(m_nPixNum, 0, kMaxPix);
    m.linearityAD = &m_arModePheAD;  // "Cal\ModePhe.dat" at every sensitivity level
    m.linearityK = &m_arModePheK;
    m.wl1 = m_fWL1;
    m.wl2 = m_fWL2;
    // The peak count goes by address, while the peak pixel goes by value.
    m.peakCount = &m_fPeakCount;
    m.peakPixel = g_iPeakPix;
    m.measTime = m_fMeasTime;
    m.maxAD = m_iMaxAD;
    m.V = [](float wl) { return CC_GetV(wl); };
    return m_RT.CalcRTSpectrum(m, withFactor, record);
}

// These calls add the engine's current m_fStep, the grid step that the calibration readers set.
int CSpecEngine::WriteTRRef(const std::string& path) { return m_RT.WriteTRRef(path, m_fStep); }
int CSpecEngine::WriteTRDarkRef(const std::string& path) { return m_RT.WriteTRDarkRef(path, m_fStep); }
int CSpecEngine::WriteTTRef(const std::string& path) { return m_RT.WriteTTRef(path, m_fStep); }
int CSpecEngine::ReadTRRef(const std::string& path) { return m_RT.ReadTRRef(path, m_fStep); }
int CSpecEngine::ReadTRDarkRef(const std::string& path) { return m_RT.ReadTRDarkRef(path, m_fStep); }
int CSpecEngine::ReadTTRef(const std::string& path) { return m_RT.ReadTTRef(path, m_fStep); }

// The store parses the file and the result is copied back into the engine's lamp. Without that
// copy, the next CalcRTSpectrum with withFactor would overwrite the new illuminant with the old
// one. A failed read leaves the engine's lamp unchanged.
int CSpecEngine::ReadLampFile(const std::string& path) {
    if (!m_RT.ReadLampFile(path)) return 0;
    const RTIlluminant& l = m_RT.m_Lamp;
    // The shorter column decides: 401 wavelengths with 400 values give 400 points.
    const int n = std::min(static_cast<int>(std::min(l.wl.size(), l.value.size())), kCalPoints);
    m_Lamp.m_strLampName = l.name;
    m_Lamp.m_iLampType = l.type;
    m_Lamp.m_fLampTC = l.tc;
    m_Lamp.m_nLampNum = n;
    std::copy(l.wl.begin(), l.wl.begin() + n, m_Lamp.m_dLampWL);
    std::copy(l.value.begin(), l.value.begin() + n, m_Lamp.m_dLampValue);
    return 1;
}

int CSpecEngine::ReadTou(const std::string& path) { return m_RT.ReadTou(path); }
int CSpecEngine::ReadRrouSta(const std::string& path) { return m_RT.ReadRrouSta(path); }
int CSpecEngine::ReadRrouDark(const std::string& path) { return m_RT.ReadRrouDark(path); }
