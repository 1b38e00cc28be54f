#pragma once
// One measurement result of Orvalux: the relative spectrum on its wavelength
// grid, the quantities derived from it, the electrical readings of the source,
// the instrument state of the test and the operator's test information, with
// the small computations that work on the record's own spectrum.
#include <cstddef>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace platform {
class ArchiveReader;
class ArchiveWriter;
}  // namespace platform

// What a record takes from the running program. The engine installs a source
// that reads its live settings (SetSpecDataSettingsSource); until then, or in
// tools and tests, the defaults below apply.
struct SpecDataSettings {
    float fWL1 = 380.0f;            // instrument range (engine m_fWL1, m_fWL2)
    float fWL2 = 780.0f;
    std::string strAngle;           // field-of-view name at the selected index
    int bUseFluxLampSelfCal = 0;    // "Use_FluxLamp_SelfCal" switch of "mod.dat"
    float fFluxLampSelfCalK = 1.0f; // third value of the flux-lamp self-calibration
    int bPhosphorAuto = 1;          // phosphor bands of the options' parameter page
    float fPhosphorB1 = 380.0f, fPhosphorB2 = 480.0f, fPhosphorY1 = 480.0f, fPhosphorY2 = 780.0f;
};
using SpecDataSettingsSource = std::function<SpecDataSettings()>;
// Installs the source; an empty function restores the defaults.
void SetSpecDataSettingsSource(SpecDataSettingsSource source);
SpecDataSettings CurrentSpecDataSettings();

// Photometric quantity codes 0..7 (flux, intensity, luminance, radiant flux,
// radiant intensity, radiance, illuminance, irradiance).
// Name of the quantity in the interface language; `unit` receives its unit.
std::string GetPhotoQuantityName(int relative, int code, std::string* unit, int longForm);
// Name and unit as "Flux(lm)".
std::string GetPhotoQuantityTitle(int relative, int code, int longForm);
// Label of an intensity distance: "CIE A" (0.316 m), "CIE B" (0.1 m) or "%.3f m".
std::string GetDistanceLabel(float distance);

// The scotopic luminous efficiency table V'(lambda), loaded once at start-up
// from "v_2.dat" ("NUM:%d", then that many lines "%f %f"). At most 421 pairs are
// kept. 0 when the file cannot be opened or does not hold the pairs it announces
// (the previous table then stays), else 1.
int LoadScotopicTable(const std::string& path);
int GetScotopicCount();

class CSpecData {
public:
    CSpecData();
    CSpecData(const CSpecData& other);
    CSpecData& operator=(const CSpecData& other);
    virtual ~CSpecData() = default;

    void Reset();
    // Copies every stored field and the spectrum; the instrument range fields stay.
    void Copy(const CSpecData& other);

    // The test-information defaults of the program profile (section
    // "ORVA_Test Info"): LoadTestInfo reads the ten texts into the record, each
    // with its built-in default; SaveTestInfo writes them back as the defaults
    // of the next results (false when the profile cannot be written).
    void LoadTestInfo();
    bool SaveTestInfo() const;

    // The run file layout of the record (defined with the run file). The
    // layouts are "ORVA_2000_A" to "ORVA_2000_O"; `version` is the letter of
    // the one written, `newest` the last one read (a later tag is refused as
    // an unknown one). Talvex keeps its records at "ORVA_2000_I".
    void Serialize(platform::ArchiveWriter& ar, char version = 'O') const;
    bool Serialize(platform::ArchiveReader& ar, char newest = 'O');

    // The photometer head's reading replaces the spectral photometric value
    // (luminous flux list only); see the flux-lamp self-calibration switch.
    void ApplyPhotometerHead(int listType);
    // Radiometric content between two spectrum indices (last one excluded).
    float BandSum(int first, int last) const;
    // Photon value, fluorescence/blue ratio and fluorescent efficiency of a
    // phosphor-converted source; 1 when computed.
    int GetFluorescenceTexts(float* photon, float* ratio, float* efficiency, int listType) const;
    // Colour difference in SDCM steps from ellipse `index` of the colour
    // standards; index == count gives the smallest of all. 0 without ellipses or
    // for an index above the count.
    float GetSDCM(int index) const;
    // Full width at half maximum of the line nearest `wavelength`; 1 when found.
    int GetLineWidth(float wavelength, float* width) const;
    // Scotopic value and S/P ratio over 380..780 nm; 1 when computed.
    int GetScotopic(float* value, float* ratio) const;
    // Linear ramps down to 0.6 at both ends of the spectrum over `band` nm.
    void TaperEnds(float band, float limit);

    // Self-absorption correction from the standard-lamp and test-lamp tables of
    // a self-absorption record; 1 when applied.
    template <class SelfCorrect>
    int ApplySelfAbsorption(const SelfCorrect& data)
    {
        return ApplySelfAbsorptionTables(data.m_nStdNum, data.m_fStdWL, data.m_fStdValue, std::size(data.m_fStdWL),
                                         data.m_nTestNum, data.m_fTestWL, data.m_fTestValue,
                                         std::size(data.m_fTestWL));
    }
    int ApplySelfAbsorptionTables(int nStd, const float* stdWL, const float* stdValue, size_t stdRoom, int nTest,
                                  const float* testWL, const float* testValue, size_t testRoom);

    // Wavelength of spectrum point i.
    float WavelengthAt(size_t i) const { return m_fSpect1 + static_cast<float>(i) * m_fInterval; }

    int m_bElecValid = 0;
    float m_fU = 0, m_fI = 0, m_fP = 0, m_fPF = 1.0f;
    int m_iLamp = 0;
    int m_iPhType = 1;
    int m_bPhValid = 0;
    float m_fDistance = 0.1f;
    float m_fPh = 0;
    float m_fRangeWL1 = 380.0f, m_fRangeWL2 = 780.0f;  // not stored, not copied
    int m_bSpecValid = 0;
    int m_bCoolOn = 1;
    int m_bColorValid = 1;
    int m_iMode = 0;
    int m_iBin = 0;
    std::string m_strMuster;
    int m_bTrig = 0;
    int m_iTrigMode = 0;
    float m_fPulseTime = 0;
    int m_iDrawMode = 0;
    float m_fIntTime = 0;
    float m_fInterval = 1.0f;
    float m_fSpect1 = 380.0f, m_fSpect2 = 780.0f;
    std::vector<float> m_arSpectrum;
    int m_iMaxAD = 65535;
    float m_fPeakAD = 0;
    float m_fx = 0, m_fy = 0, m_fu = 0, m_fv = 0;
    float m_fCCT = 0, m_fdC = 0;
    float m_fRedRatio = 0, m_fGreenRatio = 0, m_fBlueRatio = 0;
    float m_fDomWL = 0, m_fPeakWL = 0, m_fPur = 0, m_fHW = 0;
    float m_fRa = 0;
    float m_fRi[15] = {};
    float m_fPhSpec = 0, m_fRad = 0, m_fAbsK = 0;
    std::string m_strAngle;
    float m_fUVC = 0, m_fUVB = 0, m_fUVA = 0;
    float m_fAux = 20.0f, m_fEnvT = 20.0f, m_fLEDT = -900.0f;
    std::string m_strModel, m_strNumber, m_strFactory, m_strT, m_strH, m_strTester, m_strDate, m_strRemark;
    std::string m_strSampleName, m_strSampleStandard, m_strSampleState;
    std::string m_strFilter;
    std::string m_strCompany, m_strAddr;
    std::string m_strColorCorrect;
};
