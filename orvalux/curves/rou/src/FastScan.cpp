// Fast scans of a light source.
#include "FastScan.h"

#include "Acquisition.h"
#include "AppGlobals.h"
#include "RouScanner.h"
#include "RunFile.h"
#include "SpecData.h"
#include "SpecEngine.h"
#include "platform/message.h"

// Measures a light source into a spectrum record, and loads and saves such records. FastScanOnce
// works on a copy of the caller's record: it samples, computes the spectrum, reads the flux
// detector if one is in use, and lets ApplyFastScanPhotometry settle the photometric values before
// copying back. A failed sample or detector reading therefore returns with ok still 0 and the
// caller's record as it was.
void ApplyFastScanPhotometry(CSpecData& r, int haveHead, float headValue, float headAD, float distance,
                             float intK) {
    r.m_bPhValid = 1;
    // The head's reading counts only above 0.001 and from 500 AD counts on; otherwise m_fPhSpec
    // stands in.
    r.m_fPh = (haveHead && headValue > 0.001f && headAD >= 500.0f) ? headValue : r.m_fPhSpec;
    // Both values grow with distance squared: 10 at distance 2 with intK 1 becomes 40.
    if (r.m_iPhType == 3) {
        r.m_fPh = r.m_fPh * distance * distance * intK;
        r.m_fRad = r.m_fRad * distance * distance * intK;
    } else if (r.m_iPhType == 4) {
        r.m_fPh = r.m_fPhSpec;
    }
    r.ApplyPhotometerHead(0);
}

RouScanResult FastScanOnce(CSpecEngine& eng, const RouScanSettings& s, CSpecData& result) {
    RouScanResult r;
    PostStatusText(g_bEnglish ? "Sample..." : "正在采样,请等待...", 1, 0x0000FF);
    if (!MeasureSample(eng, s, 1, r)) return r;
    CSpecData out;
    out.Copy(result);
    eng.CalcSpectrum(1, &out, 0);
    out.m_fPh = 0;
    float ad = 0, value = 0;
    int haveHead = 0;
    if (g_bFluxDetector) {
        PostStatusText(g_bEnglish ? "GetDetectorPh..." : "正在测试光度[光谱仪探头]...", 1, 0x0000FF);
        if (!eng.SamplePhAutoRange(&ad, &value)) {
            PostStatusText(g_bEnglish ? "Fail[GetDetectorPh]!" : "控制光谱仪失败[GetDetectorPh]!", 1, 0x0000FF);
            BeepFor(750);
            return r;
        }
        haveHead = 1;
    }
    ApplyFastScanPhotometry(out, haveHead, value, ad, eng.m_fDistance, eng.m_fIntK);
    result.Copy(out);
    PostStatusText("", 0, 0);
    r.ok = 1;
    return r;
}

bool OpenScanFile(const std::string& path, CSpecData& result) { return LoadLesFile(path, result) == 1; }

bool SaveScanFile(const std::string& path, const CSpecData& result) {
    if (SaveLesFile(path, result)) return true;
    platform::ShowMessage2(g_bEnglish, "保存文件失败!", "Save file fail!", platform::MsgButtons::Ok,
                           platform::MsgIcon::Info);
    return false;
}
