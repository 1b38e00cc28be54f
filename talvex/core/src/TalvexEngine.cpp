/*
 * Adapts the general spectral engine to Talvex: it reads the calibration and correction files and
 * takes the scans. Measure loads the wavelength correction, takes a dark scan if asked, then the
 * signal scan; both scans go through SampleDevice into m_fAD. CalcSpectrum later subtracts m_fDark
 * from m_fAD, so the dark values must be in place by then. The shared g_SpecEngine carries this
 * state from one call to the next.
 */
#include "talvex/TalvexEngine.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "AppGlobals.h"
#include "SpecCompute.h"
#include "StrayLight.h"
#include "platform/message.h"
#include "platform/path.h"
#include "platform/textfile.h"
#include "talvex/TalvexGlobals.h"

namespace talvex {

CSpecEngine g_SpecEngine;

namespace {
void Tell(const std::string& zh, const std::string& en) {
    platform::ShowMessage2(g_bEnglish, zh, en, platform::MsgButtons::Ok, platform::MsgIcon::Info);
}
}  // namespace

CSpecEngine::CSpecEngine() {
    // Talvex measures without trigger pulses.
    m_fPulseTime = 0.0f;
}

CSpecEngine::~CSpecEngine() = default;

int CSpecEngine::ReadSetDat(const std::string& path) { return ::CSpecEngine::ReadSetDat(path, true); }

int CSpecEngine::LoadSpectralCal() {
    const std::string path = SpectralCalPath();
    int result = ReadStdLampFile(path);
    if (!result) Tell("未找到光谱定标文件!\n" + path, "Can not find the cal file!\n" + path);
    if (m_fWL1 < 300.0f) {
        const std::string uv = UVCalPath();
        result = ReadUVCal(uv);
        if (!result) Tell("未找到光谱定标文件!\n" + uv, "Can not find the cal file!\n" + uv);
    }
    return result;
}

// A missing file is told to the user but is not a failure: neutral defaults are set, and the
// result is 1 either way.
int CSpecEngine::ReadFluxCal(const std::string& path) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(platform::ResolvePath(path), ec)) {
        ::CSpecEngine::ReadFluxCal(path);
        return 1;
    }
    for (int i = 0; i < 3; ++i) {
        m_fStaFlux[i] = 100.0f;
        m_fCalIntTime[i] = 100.0f;
        m_fFluxK[i] = 1.0f;
        m_iFluxRange[i] = 0;
    }
    Tell("未找到定标文件Flux.cal,\n请在测试前先定标.", "Open the file 'Flux.cal' fail!");
    return 1;
}

int CSpecEngine::ReadCorrectOption(const std::string& path) {
    // Cleared first, so a missing file or an unmatched line leaves the correction off.
    m_bStrayLight = 0;
    platform::TextFileReader in(platform::ResolvePath(path));
    if (!in.IsOpen()) return 0;
    char word[64] = "";
    // The keyword must stay spelled as it is here, or the line no longer matches.
    if (in.ScanLine("CRROECT:%63s", word) == 1) m_bStrayLight = std::string(word) == "ON" ? 1 : 0;
    return 1;
}

int CSpecEngine::SetUpStrayLight() {
    ReadCorrectOption(g_strAppPath + "CAL\\Crro.pas");
    if (m_bStrayLight) {
        ReadDmat1();
        ReadDmat2();
        // One matrix is enough to keep the correction on, since CalcSpectrum picks among those
        // loaded.
        if (!m_bDmat1 && !m_bDmat2) m_bStrayLight = 0;
    }
    if (m_bStrayLight && !CorrectionLibraries().VisGlareCut) {
        m_bStrayLight = 0;
        Tell("未找到杂散光校正库,杂散光校正已关闭!",
             "The stray-light correction library was not found: the correction is off.");
    }
    return m_bStrayLight;
}

int CSpecEngine::LoadWavecor() {
    const bool numbered = m_iBin >= 0 && m_iBin <= 3;
    // Bin 2 reads wavecor_2.dat in mode 0 and wavecor_6.dat in any other mode. If that file cannot
    // be read, or the bin is outside 0 to 3, the plain wavecor.dat is tried.
    const int n = m_iBin + (m_iMode != 0 ? 4 : 0);
    if (!(numbered && ReadWlCorr(g_strAppPath + platform::FormatC("Cal\\wavecor_%d.dat", n))) &&
        !ReadWlCorr(g_strAppPath + "Cal\\wavecor.dat")) {
        Tell("未找到定标文件 wavecor.dat!", "Can not find wavecor.dat!");
        return 0;
    }
    return ReadColorDat(g_strAppPath + "CAL\\Color.dat");
}

int CSpecEngine::UpdatePixelWL() {
    ::CSpecEngine::UpdatePixelWL();
    const int n = std::clamp(m_nPixNum, 0, kMaxPix);
    // Succeeds only if the pixel wavelengths cover the whole of WL1 to WL2. A table from 379.5 to
    // 780.2 nm covers 380 to 780, but one starting at 380.5 does not.
    return n > 0 && m_dPixWL[0] <= m_fWL1 && m_fWL2 <= m_dPixWL[n - 1] ? 1 : 0;
}

int CSpecEngine::SamplePhAutoRange(float* ad, float* value) {
    const int fixed = g_nPhRange;
    // Settings 1 to 4 become ranges 0 to 3; any other setting, such as the default 0, passes -1.
    return ::CSpecEngine::SamplePhAutoRange(ad, value, fixed >= 1 && fixed <= 4 ? fixed - 1 : -1);
}

// The unnamed argument, 0.6 from SampleOrva2000, has no effect here.
int CSpecEngine::CheckSignal(float* time, int maxTime, float, float start) {
    // Talvex gives up on a signal that is still too strong at 2 ms.
    return AutoIntTime(time, maxTime, 0, start, 2.0f);
}

int CSpecEngine::Measure(float time, int average, int trigger, float* peak, int darkFirst, int, int extra) {
    if (!LoadWavecor()) return 0;
    if (darkFirst) SampleDark(time, average);
    const int r = SampleDevice(time, average, trigger, &m_bOverflow, extra);
    WriteDataDat();
    if (!r) return 0;
    // No bad-pixel repair: Talvex reads no bad-pixel list.
    *peak = TakePeak(time);
    return 1;
}

int CSpecEngine::SampleDark(float time, int average) {
    // SampleDevice writes into m_fAD, so the present spectrum is set aside and put back once the
    // dark values are copied out.
    std::vector<float> raw(m_fAD, m_fAD + kMaxPix);
    m_TalvexHead.SeleColor(0, 0);
    const int mode = m_iMode;
    // The dark scan runs in mode 0, and the caller's mode is restored on both ways out.
    m_iMode = 0;
    int saturated = 0;
    if (!SampleDevice(time, average, 0, &saturated, 0)) {
        // The wheel stays where the dark scan needed it.
        m_iMode = mode;
        return 0;
    }
    std::copy(m_fAD, m_fAD + kMaxPix, m_fDark);
    std::copy(raw.begin(), raw.end(), m_fAD);
    m_TalvexHead.SeleColor(1, 0);
    m_iMode = mode;
    DeviceSleep(100);
    m_fDarkTime = time;
    WriteDarkDat();
    return 1;
}

int CSpecEngine::SampleDevice(float time, int average, int trigger, int* saturated, int extra) {
    *saturated = 0;
    // A negative index means there is no sensitivity for this bin and bin mode, so the device is
    // not asked.
    const int index = ::COrvaHead::SensitivityIndex(m_iBinMode, m_iBin);
    if (index < 0) return 0;
    return m_TalvexHead.SampleAverage(m_iCCDMode, m_iMode, index, time, average, m_fAD, trigger, saturated, extra);
}

}  // namespace talvex
