#pragma once
// One reflectance or transmittance result: the ratio curve of a sample against
// the stored references, the relative spectrum under an illuminant, its colour
// values, the instrument state, optional electrical values and the test
// information. Stored as ".trh" archives with the tag "ORVA_ROU_A".
#include <string>
#include <vector>

namespace platform {
class ArchiveReader;
class ArchiveWriter;
class Profile;
}  // namespace platform

class CRouData {
public:
    // The wavelength range of a fresh record is the engine's (passed in).
    explicit CRouData(float wl1 = 380.0f, float wl2 = 780.0f);
    void Reset(float wl1, float wl2);
    // Section "ORVA_Test Info" of the program's profile.
    void LoadTestInfo(const platform::Profile& profile);

    // ".trh" layout. Store always succeeds; Load returns 1 when the record was
    // read, 0 when the tag is another (message shown) or the data are short or
    // damaged; in both failure cases the record stays as it was.
    void Store(platform::ArchiveWriter& ar) const;
    int Load(platform::ArchiveReader& ar);

    // Tab text of the ratio curve; 1 written, 0 the file could not be made.
    int ExportReflectance(const std::string& path, float step) const;
    int ExportTransmittance(const std::string& path, float step) const;

    float m_fDeltaE = 0, m_fHue = 0, m_fYellowness = 0, m_fWhiteness = 0, m_fWhiteX = 0, m_fWhiteY = 0;
    int m_bHaveElec = 0;
    float m_fVoltage = 0, m_fCurrent = 0, m_fPower = 0, m_fPF = 1.0f;
    int m_bHaveData = 0;
    int m_iSpare1 = 0, m_iSpare2 = 0;
    int m_iKind = 1;      // 0 raw intensity, 1 reflectance, 2 transmittance, 3 relative spectrum
    int m_iTestType = 1;  // 0 reflectance, 1 transmittance
    int m_iShow = 0;
    int m_iDrawType = 0;
    float m_fIntTime = 0;
    float m_fStep = 1.0f;
    float m_fWL1 = 380.0f, m_fWL2 = 780.0f;
    std::vector<float> m_arRatio;
    std::vector<float> m_arSpectrum;
    float m_fLumRatio = 0;
    int m_iMaxAD = 65535;
    float m_fPeakCount = 0;
    float m_fX = 0, m_fY = 0, m_fU = 0, m_fV = 0, m_fCCT = 0, m_fDuv = 0;
    float m_fRedRatio = 0, m_fGreenRatio = 0, m_fBlueRatio = 0;
    float m_fDomWL = 0, m_fPeakWL = 0, m_fPurity = 0, m_fHalfWidth = 0, m_fRa = 0;
    float m_fR[15] = {};
    std::string m_strModel, m_strNumber, m_strMaker, m_strTemperature, m_strHumidity, m_strTester, m_strDate,
        m_strRemark;

private:
    int Export(const std::string& path, float step, const char* en, const char* zh) const;
};

// The largest element (never below 0) and the index of its first occurrence
// (0 when no element is above 0).
float FindArrayMax(const std::vector<float>& values, int* index);
float FindArrayMax(const float* values, int n, int* index);
