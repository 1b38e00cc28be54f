/*
 * Gives a measurement record its defaults, its copying, the rescaling of its results and the
 * figures worked out from its spectrum. Settings come from one replaceable source function, and
 * the scotopic table sits in file-level storage shared by the records, so LoadScotopicTable has to
 * succeed before GetScotopic can. ApplyPhotometerHead and ApplySelfAbsorptionTables change stored
 * results but not the samples, so the order of calls matters: BandSum reads the changed m_fAbsK
 * and GetFluorescenceTexts the changed m_fRad.
 */
#include "SpecData.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "ColorStandard.h"
#include "NumHelpers.h"
#include "Tristim.h"
#include "platform/path.h"
#include "platform/textfile.h"

#include "AppGlobals.h"

// ---------------------------------------------------------------------------
// Settings taken from the running program

namespace {
std::mutex g_settingsMutex;
SpecDataSettingsSource g_settingsSource;
}  // namespace

void SetSpecDataSettingsSource(SpecDataSettingsSource source)
{
    std::lock_guard<std::mutex> lock(g_settingsMutex);
    g_settingsSource = std::move(source);
}

SpecDataSettings CurrentSpecDataSettings()
{
    // The source is copied under the lock but called after it is released, so a source that itself
    // installs another one does not deadlock on g_settingsMutex. With no source installed the
    // result is a default-built SpecDataSettings.
    SpecDataSettingsSource source;
    {
        std::lock_guard<std::mutex> lock(g_settingsMutex);
        source = g_settingsSource;
    }
    return source ? source() : SpecDataSettings{};
}

// ---------------------------------------------------------------------------
// Quantity names

namespace {
struct Quantity {
    const char* en;
    const char* zh;
    const char* unit;
    const char* zhLong;
};
// The position in this table is the quantity code that GetPhotoQuantityName checks against 0..7,
// so reordering rows changes what callers' codes mean, and a new row also needs that limit raised.
const Quantity kQuantities[8] = {
    {"Flux", "Φ", "lm", "光通量   "},   {"I", "I", "cd", "光强     "},          {"L", "L", "cd/m2", "光亮度   "},
    {"Fe", "Φe", "mW", "辐射通量 "},   {"Ie", "Ie", "mW/Sr", "辐射强度 "},   {"Le", "Le", "W/m2/Sr", "辐射亮度 "},
    {"E", "E", "lx", "光照度   "},     {"Ee", "Ee", "W/m2", "辐射照度 "},
};
}  // namespace

// For a relative quantity only code 0 has a name, and its unit is the empty text. An unknown code
// returns an empty name and leaves *unit as it was. The long form has no effect in English.
std::string GetPhotoQuantityName(int relative, int code, std::string* unit, int longForm)
{
    const bool chinese = !g_bEnglish;
    if (relative) {
        if (code != 0) return {};
        if (unit) unit->clear();
        return (longForm && chinese) ? std::string("相对亮度 ") + "L" : std::string("L");
    }
    if (code < 0 || code > 7) return {};
    const Quantity& q = kQuantities[code];
    if (unit) *unit = q.unit;
    std::string name = chinese ? q.zh : q.en;
    if (longForm && chinese) name = std::string(q.zhLong) + name;
    return name;
}

std::string GetPhotoQuantityTitle(int relative, int code, int longForm)
{
    std::string unit;
    std::string name = GetPhotoQuantityName(relative, code, &unit, longForm);
    return name + "(" + unit + ")";
}

// Both comparisons are exact, so only a distance equal to the float literal gets a CIE name: the
// 0.1f set by Reset gives "CIE B", while 0.3161f falls through and prints as "0.316 m".
std::string GetDistanceLabel(float distance)
{
    if (distance == 0.316f) return "CIE A";
    if (distance == 0.1f) return "CIE B";
    return platform::FormatC("%.3f m", static_cast<double>(distance));
}

// ---------------------------------------------------------------------------
// Scotopic table

namespace {
constexpr int kScotopicRoom = 421;
int g_nScotopic = 0;
float g_fScotopicWL[kScotopicRoom];
float g_fScotopic[kScotopicRoom];
}  // namespace

// Rows are read into local arrays first, so a missing file, a bad header or a short table leaves
// the previously loaded table in use.
int LoadScotopicTable(const std::string& path)
{
    platform::TextFileReader in(platform::ResolvePath(path));
    if (!in.IsOpen()) return 0;
    int n = 0;
    if (in.ScanLine("NUM:%d", &n) != 1 || n < 0) return 0;
    n = std::min(n, kScotopicRoom);
    float wl[kScotopicRoom], v[kScotopicRoom];
    for (int i = 0; i < n; ++i)
        if (in.ScanLine("%f %f", &wl[i], &v[i]) != 2) return 0;  // fewer pairs than announced
    std::copy(wl, wl + n, g_fScotopicWL);
    std::copy(v, v + n, g_fScotopic);
    g_nScotopic = n;
    return 1;
}

int GetScotopicCount() { return g_nScotopic; }

// ---------------------------------------------------------------------------
// Record

CSpecData::CSpecData() { Reset(); }

CSpecData::CSpecData(const CSpecData& other) : CSpecData() { Copy(other); }

CSpecData& CSpecData::operator=(const CSpecData& other)
{
    if (this != &other) Copy(other);
    return *this;
}

// One snapshot of the settings feeds both the instrument range and the spectrum limits, so the two
// pairs agree. Members not assigned here, such as m_strModel, keep what they held.
void CSpecData::Reset()
{
    const SpecDataSettings s = CurrentSpecDataSettings();
    m_bElecValid = 0;
    m_fU = m_fI = m_fP = 0.0f;
    m_fPF = 1.0f;
    m_iLamp = 0;
    m_iPhType = 1;
    m_bPhValid = 0;
    m_fDistance = 0.1f;
    m_fPh = 0.0f;
    m_fRangeWL1 = s.fWL1;
    m_fRangeWL2 = s.fWL2;
    m_bSpecValid = 0;
    m_bCoolOn = 1;
    m_bColorValid = 1;
    m_iBin = 0;
    m_iDrawMode = 0;
    m_fInterval = 1.0f;
    m_fSpect1 = s.fWL1;
    m_fSpect2 = s.fWL2;
    m_arSpectrum.clear();
    m_iMaxAD = 65535;
    m_fx = m_fy = m_fu = m_fv = 0.0f;
    m_fCCT = m_fdC = 0.0f;
    m_fRedRatio = 0.0f;
    m_fDomWL = m_fPeakWL = m_fPur = m_fHW = 0.0f;
    m_fRa = 0.0f;
    for (int i = 0; i < 15; ++i) m_fRi[i] = static_cast<float>(i);
    m_fPhSpec = 0.0f;
    m_strAngle = s.strAngle;
    m_fUVC = m_fUVB = m_fUVA = 0.0f;
    m_fAux = 20.0f;
    m_fEnvT = 20.0f;
    m_fLEDT = -900.0f;
    m_strFilter.clear();
    m_strColorCorrect.clear();
}

// Both copy construction and assignment end here. The members are listed by hand, so one added to
// the class has to be added to this list too or copies will not carry it.
void CSpecData::Copy(const CSpecData& o)
{
    const float keep1 = m_fRangeWL1, keep2 = m_fRangeWL2;
    // Every member is a value (the spectrum and texts copy deeply); the
    // instrument range of this record is kept.
    m_bElecValid = o.m_bElecValid;
    m_fU = o.m_fU;
    m_fI = o.m_fI;
    m_fP = o.m_fP;
    m_fPF = o.m_fPF;
    m_iLamp = o.m_iLamp;
    m_iPhType = o.m_iPhType;
    m_bPhValid = o.m_bPhValid;
    m_fDistance = o.m_fDistance;
    m_fPh = o.m_fPh;
    m_bSpecValid = o.m_bSpecValid;
    m_bCoolOn = o.m_bCoolOn;
    m_bColorValid = o.m_bColorValid;
    m_iMode = o.m_iMode;
    m_iBin = o.m_iBin;
    m_strMuster = o.m_strMuster;
    m_bTrig = o.m_bTrig;
    m_iTrigMode = o.m_iTrigMode;
    m_fPulseTime = o.m_fPulseTime;
    m_iDrawMode = o.m_iDrawMode;
    m_fIntTime = o.m_fIntTime;
    m_fInterval = o.m_fInterval;
    m_fSpect1 = o.m_fSpect1;
    m_fSpect2 = o.m_fSpect2;
    m_arSpectrum = o.m_arSpectrum;
    m_iMaxAD = o.m_iMaxAD;
    m_fPeakAD = o.m_fPeakAD;
    m_fx = o.m_fx;
    m_fy = o.m_fy;
    m_fu = o.m_fu;
    m_fv = o.m_fv;
    m_fCCT = o.m_fCCT;
    m_fdC = o.m_fdC;
    m_fRedRatio = o.m_fRedRatio;
    m_fGreenRatio = o.m_fGreenRatio;
    m_fBlueRatio = o.m_fBlueRatio;
    m_fDomWL = o.m_fDomWL;
    m_fPeakWL = o.m_fPeakWL;
    m_fPur = o.m_fPur;
    m_fHW = o.m_fHW;
    m_fRa = o.m_fRa;
    std::copy(std::begin(o.m_fRi), std::end(o.m_fRi), m_fRi);
    m_fPhSpec = o.m_fPhSpec;
    m_fRad = o.m_fRad;
    m_fAbsK = o.m_fAbsK;
    m_strAngle = o.m_strAngle;
    m_fUVC = o.m_fUVC;
    m_fUVB = o.m_fUVB;
    m_fUVA = o.m_fUVA;
    m_fAux = o.m_fAux;
    m_fEnvT = o.m_fEnvT;
    m_fLEDT = o.m_fLEDT;
    m_strModel = o.m_strModel;
    m_strNumber = o.m_strNumber;
    m_strFactory = o.m_strFactory;
    m_strT = o.m_strT;
    m_strH = o.m_strH;
    m_strTester = o.m_strTester;
    m_strDate = o.m_strDate;
    m_strRemark = o.m_strRemark;
    m_strSampleName = o.m_strSampleName;
    m_strSampleStandard = o.m_strSampleStandard;
    m_strSampleState = o.m_strSampleState;
    m_strFilter = o.m_strFilter;
    m_strCompany = o.m_strCompany;
    m_strAddr = o.m_strAddr;
    m_strColorCorrect = o.m_strColorCorrect;
    m_fRangeWL1 = keep1;
    m_fRangeWL2 = keep2;
}

void CSpecData::ApplyPhotometerHead(int listType)
{
    if (listType != 0 || !m_bPhValid || m_arSpectrum.empty() || !(m_fPhSpec > 0.0f) || !(m_fPh > 0.0f)) return;
    // m_fRad must be scaled while m_fPhSpec still holds the old value. With m_fPh 200, m_fPhSpec
    // 100 and m_fRad 0.5, m_fRad becomes 1.0 and m_fPhSpec 200.
    m_fRad = m_fPh * m_fRad / m_fPhSpec;
    m_fPhSpec = m_fPh;
    const SpecDataSettings s = CurrentSpecDataSettings();
    // The factor multiplies all three values, so their ratios stay as just set. It is applied on
    // each call, so calling again on the same record multiplies it in again.
    if (s.bUseFluxLampSelfCal == 1) {
        m_fPh *= s.fFluxLampSelfCalK;
        m_fPhSpec *= s.fFluxLampSelfCalK;
        m_fRad *= s.fFluxLampSelfCalK;
    }
}

// first and last are sample indices, not wavelengths, and last is excluded: BandSum(-5, 3) adds
// samples 0, 1 and 2. An empty or reversed range gives 0.
float CSpecData::BandSum(int first, int last) const
{
    const int n = static_cast<int>(m_arSpectrum.size());
    first = std::max(first, 0);
    last = std::min(last, n);  // never past the spectrum
    if (first >= last || m_arSpectrum.empty()) return 0.0f;
    float sum = 0.0f;
    for (int i = first; i < last; ++i) sum += m_fAbsK * m_arSpectrum[static_cast<size_t>(i)] * m_fInterval;
    return sum;
}

int CSpecData::GetFluorescenceTexts(float* photon, float* ratio, float* efficiency, int listType) const
{
    if (listType != 0 && listType != 6) return 0;
    *photon = *ratio = *efficiency = 0.0f;
    if (m_arSpectrum.empty() || m_fSpect1 > 380.0f || m_fSpect2 < 780.0f) return 0;
    const size_t n = m_arSpectrum.size();
    double total = 0.0;
    for (float v : m_arSpectrum) total += v;
    // Scales the samples so that they add up to m_fRad: with samples totalling 50 and m_fRad 10, k
    // is 0.2. A total of zero or less keeps the samples as they are instead of dividing by it.
    const float k = total > 0.0 ? static_cast<float>(m_fRad / total) : 1.0f;
    std::vector<float> wl(n), abs(n);
    for (size_t i = 0; i < n; ++i) {
        wl[i] = WavelengthAt(i);
        abs[i] = m_arSpectrum[i] * k;
    }
    const SpecDataSettings s = CurrentSpecDataSettings();
    SplitBlueYellow(static_cast<int>(n), wl.data(), abs.data(), m_fU * m_fI * 0.001f, s.bPhosphorAuto, s.fPhosphorB1,
                    s.fPhosphorB2, s.fPhosphorY1, s.fPhosphorY2, photon, ratio, efficiency);
    if (!m_bElecValid) *efficiency = 0.0f;
    return 1;
}

// An index below the ellipse count selects one ellipse; an index equal to the count asks for the
// smallest distance among them. With 5 ellipses, 0..4 pick one, 5 gives the minimum and 6 returns
// 0.
float CSpecData::GetSDCM(int index) const
{
    const auto& ellipses = g_ColorStandard.m_arSdcm;
    const int count = static_cast<int>(ellipses.size());
    if (count == 0 || index < 0 || index > count) return 0.0f;
    std::vector<float> d(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k) d[static_cast<size_t>(k)] = ellipses[static_cast<size_t>(k)].Distance(m_fx, m_fy);
    if (index < count) return d[static_cast<size_t>(index)];
    return *std::min_element(d.begin(), d.end());
}

int CSpecData::GetLineWidth(float wavelength, float* width) const
{
    if (m_arSpectrum.empty() || !(m_fSpect1 < wavelength && wavelength < m_fSpect2)) return 0;
    const int n = static_cast<int>(m_arSpectrum.size());
    int c = 0, e = n - 1;
    bool foundC = false, foundE = false;
    // c becomes the first sample at or above wavelength - 10 and e the first at or above
    // wavelength + 10, which the peak search leaves out. On a 1 nm grid from 380, a line at 546
    // gives c = 156 and e = 176.
    for (int i = 0; i < n; ++i) {
        const float w = WavelengthAt(static_cast<size_t>(i));
        if (!foundC && w >= wavelength - 10.0f) {
            c = i;
            foundC = true;
        }
        if (!foundE && w >= wavelength + 10.0f) {
            e = i;
            foundE = true;
            break;
        }
    }
    if (!foundC) c = 0;
    // The peak inside the +-10 nm window (the whole window when it is one point).
    int k = c;
    float h = m_arSpectrum[static_cast<size_t>(c)];
    for (int i = c; i < std::max(e, c + 1) && i < n; ++i) {
        if (m_arSpectrum[static_cast<size_t>(i)] > h) {
            h = m_arSpectrum[static_cast<size_t>(i)];
            k = i;
        }
    }
    // For samples 0.1, 0.6, 1.0, 0.7, 0.2 at 1 nm spacing the half height is 0.5, c becomes 1 and
    // e becomes 3, so the width is 2 nm. Edges are whole samples without interpolation, so a
    // one-sample line has width 0.
    const float m = h / 2.0f;
    // Walk out to the half-maximum crossings; a line that runs into the edge of
    // the spectrum ends there.
    c = 0;
    for (int l = k; l >= 0; --l) {
        if (m_arSpectrum[static_cast<size_t>(l)] < m) {
            c = l + 1;
            break;
        }
    }
    e = n - 1;
    for (int l = k; l < n; ++l) {
        if (m_arSpectrum[static_cast<size_t>(l)] < m) {
            e = l - 1;
            break;
        }
    }
    *width = static_cast<float>(e - c) * m_fInterval;
    return 1;
}

int CSpecData::GetScotopic(float* value, float* ratio) const
{
    const int nS = g_nScotopic;
    if (nS < 401 || m_arSpectrum.empty() || m_fSpect1 > 380.0f || m_fSpect2 < 780.0f) return 0;
    // A table that does not reach over 380..780 nm would be extrapolated: refuse it.
    if (g_fScotopicWL[0] > 380.0f || g_fScotopicWL[nS - 1] < 780.0f) return 0;
    const size_t n = m_arSpectrum.size();
    std::vector<float> wl(n);
    for (size_t i = 0; i < n; ++i) wl[i] = WavelengthAt(i);
    // The spectrum enters both sums, so its scale cancels in the ratio and the samples can be used
    // as they are; m_fPh then brings the value to absolute size. A ratio of 2 with m_fPh 100 gives
    // 200.
    double photopic = 0.0, scotopic = 0.0;
    for (int l = 380; l <= 780; ++l) {
        const float lambda = static_cast<float>(l);
        const float S = Interpolate(wl.data(), m_arSpectrum.data(), static_cast<int>(n), lambda);
        photopic += CC_GetV(lambda) * S * 683.0;
        scotopic += Interpolate(g_fScotopicWL, g_fScotopic, nS, lambda) * S * 1700.0;
    }
    if (!(photopic > 0.0)) return 0;
    *ratio = static_cast<float>(scotopic / photopic);
    *value = *ratio * m_fPh;
    return 1;
}

void CSpecData::TaperEnds(float band, float limit)
{
    const int n = static_cast<int>(m_arSpectrum.size());
    if (n < 1 || !(band > 0.0f) || 2.0f * band >= m_fSpect2 - m_fSpect1 || !(m_fInterval > 0.0f)) return;
    // Indices of the grid points nearest to the inner edges of the two bands.
    auto nearest = [&](float w) {
        long i = std::lround((w - m_fSpect1) / m_fInterval);
        return static_cast<int>(std::clamp<long>(i, 0, n - 1));
    };
    const int io = nearest(m_fSpect1 + band);
    const int ir = nearest(m_fSpect2 - band);
    // Both end bands are tested before anything is written, so one sample above limit at either
    // end leaves the whole spectrum untouched.
    for (int i = 0; i <= io; ++i)
        if (m_arSpectrum[static_cast<size_t>(i)] > limit) return;
    for (int i = ir; i < n; ++i)
        if (m_arSpectrum[static_cast<size_t>(i)] > limit) return;
    const float o = m_arSpectrum[static_cast<size_t>(io)];
    const float r = m_arSpectrum[static_cast<size_t>(ir)];
    // Replaces the band by a straight line from 60 % of the inner-edge value up to that value.
    // With band 10, a start at 380 and o = 0.01, the point at 380 becomes 0.006 and the one at 385
    // becomes 0.008; the other end mirrors this.
    for (int i = 0; i <= io; ++i) {
        const float w = WavelengthAt(static_cast<size_t>(i));
        m_arSpectrum[static_cast<size_t>(i)] = 0.6f * o + (o - 0.6f * o) * (w - m_fSpect1) / band;
    }
    for (int i = ir; i < n; ++i) {
        const float w = WavelengthAt(static_cast<size_t>(i));
        m_arSpectrum[static_cast<size_t>(i)] = r + (0.6f * r - r) * (w - (m_fSpect2 - band)) / band;
    }
}

// Derives one factor, the mean of test over standard value weighted by CC_GetV times the spectrum;
// a ratio of 0.9 throughout gives 0.9. The samples stay unchanged and m_fAbsK carries the factor
// for them. Factors from repeated calls multiply.
int CSpecData::ApplySelfAbsorptionTables(int nStd, const float* stdWL, const float* stdValue, size_t stdRoom,
                                         int nTest, const float* testWL, const float* testValue, size_t testRoom)
{
    if (m_arSpectrum.empty() || m_fSpect1 > 380.0f || m_fSpect2 < 780.0f) return 0;
    // Counts come from a file: never trust them beyond the tables' room.
    if (nStd > 0 && static_cast<size_t>(nStd) > stdRoom) nStd = static_cast<int>(stdRoom);
    if (nTest > 0 && static_cast<size_t>(nTest) > testRoom) nTest = static_cast<int>(testRoom);
    if (nStd < 11 || nTest < 11) return 0;
    const size_t n = m_arSpectrum.size();
    std::vector<float> wl(n);
    for (size_t i = 0; i < n; ++i) wl[i] = WavelengthAt(i);
    double sum = 0.0, total = 0.0;
    for (int l = 380; l <= 780; ++l) {
        const float lambda = static_cast<float>(l);
        const double vs = CC_GetV(lambda) * Interpolate(wl.data(), m_arSpectrum.data(), static_cast<int>(n), lambda);
        const float a = Interpolate(stdWL, stdValue, nStd, lambda);
        const float b = Interpolate(testWL, testValue, nTest, lambda);
        if (a == 0.0f) continue;  // no standard-lamp signal here: the point tells nothing
        // A wavelength skipped above is left out of both sums, so it does not pull the weighted
        // mean towards zero.
        sum += vs;
        total += vs * b / a;
    }
    const double factor = sum > 0.0 ? total / sum : 1.0;
    const float f = static_cast<float>(factor);
    m_fPhSpec *= f;
    m_fPh *= f;
    m_fRad *= f;
    m_fAbsK *= f;
    return 1;
}
