// The archive layout of one result record, as the run file (".orva") and the
// single-result file (".les") store it. Writing uses the newest layout
// "ORVA_2000_O" unless told an older one; reading accepts every layout from
// "ORVA_2000_A" on (up to the newest the caller takes) and gives the fields a
// layout lacks their fixed values.
#include "SpecData.h"

#include "ColorStandard.h"
#include "NumHelpers.h"
#include "ObjectArchive.h"

#include <platform/archive.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "spectra are copied as little-endian floats");

namespace {

const char* const kRecordTagPrefix = "ORVA_2000_";

// Version letter of a record tag as 0 (A) .. 14 (O) up to `newest`, or -1 for another tag.
int RecordVersion(const std::string& tag, char newest) {
    const size_t n = std::strlen(kRecordTagPrefix);
    if (tag.size() != n + 1 || tag.compare(0, n, kRecordTagPrefix) != 0) return -1;
    const char v = tag[n];
    return (v >= 'A' && v <= 'O' && v <= newest) ? v - 'A' : -1;
}

enum : int { kB = 1, kC, kD, kE, kF, kG, kH, kI, kJ, kK, kL, kM, kN, kO };

// One ultraviolet band, lo..hi nm, weighted with the "SUV.tab" table of the
// colour standards over the whole nanometres of the 0.1 nm grid. Points the
// spectrum does not hold add nothing.
float UvBand(const CSpecData& d, float lo, float hi) {
    const float a = d.m_fSpect2 < lo ? std::trunc(d.m_fSpect2) : lo;
    const float b = d.m_fSpect2 < hi ? std::trunc(d.m_fSpect2) : hi;
    // The indices come from the file: keep them to the spectrum before
    // converting, so neither an absurd start nor a huge range can run away.
    const long long count = static_cast<long long>(d.m_arSpectrum.size());
    if (count == 0) return 0.0f;
    const double lastK = static_cast<double>((count - 1) / 10);
    const double f1 = std::trunc(static_cast<double>(a - d.m_fSpect1 + 0.5f));
    const double f2 = std::trunc(static_cast<double>(b - d.m_fSpect1 + 0.5f));
    if (!(f1 <= lastK) || !(f2 >= 0.0)) return 0.0f;  // also false for NaN
    const int i1 = static_cast<int>(std::max(f1, 0.0));
    const int i2 = static_cast<int>(std::min(f2, lastK));
    const int nSuv = std::clamp(g_ColorStandard.m_nSUV, 0, static_cast<int>(std::size(g_ColorStandard.m_fSUV)));
    double sum = 0.0;
    for (int k = i1; k <= i2; ++k) {
        const size_t idx = static_cast<size_t>(k) * 10;
        float w = Interpolate(g_ColorStandard.m_fSUVWL, g_ColorStandard.m_fSUV, nSuv,
                              d.m_fSpect1 + static_cast<float>(k));
        if (w < 0.0f) w = 0.0f;
        sum += static_cast<double>(w) * d.m_arSpectrum[idx];
    }
    if (sum < 0.0) sum = 0.0;
    return static_cast<float>(sum * d.m_fAbsK);
}

}  // namespace

void CSpecData::Serialize(platform::ArchiveWriter& ar, char version) const {
    // The fields of a layout stand where its reader below takes them.
    const int v = std::clamp(version, 'A', 'O') - 'A';
    ar.WriteString(kRecordTagPrefix + std::string(1, char('A' + v)));
    ar.WriteInt32(m_bElecValid);
    ar.WriteFloat(m_fU);
    ar.WriteFloat(m_fI);
    if (v >= kF) ar.WriteFloat(m_fP);
    if (v >= kE) ar.WriteFloat(m_fPF);
    ar.WriteInt32(m_iPhType);
    ar.WriteInt32(m_bPhValid);
    ar.WriteFloat(m_fDistance);
    ar.WriteFloat(m_fPh);
    ar.WriteInt32(m_bSpecValid);
    ar.WriteInt32(m_bColorValid);
    for (const std::string* s : {&m_strModel, &m_strNumber, &m_strFactory, &m_strT, &m_strH, &m_strTester, &m_strDate,
                                 &m_strRemark})
        ar.WriteString(*s);
    ar.WriteInt32(m_iDrawMode);
    ar.WriteFloat(m_fIntTime);
    ar.WriteFloat(m_fInterval);
    ar.WriteFloat(m_fSpect1);
    ar.WriteFloat(m_fSpect2);
    ar.WriteInt32(static_cast<int32_t>(m_arSpectrum.size()));
    ar.WriteBytes(m_arSpectrum.data(), m_arSpectrum.size() * sizeof(float));
    ar.WriteInt32(m_iMaxAD);
    for (float f : {m_fPeakAD, m_fPhSpec, m_fRad, m_fx, m_fy, m_fu, m_fv, m_fCCT, m_fRedRatio, m_fDomWL, m_fPeakWL,
                    m_fPur, m_fHW, m_fRa})
        ar.WriteFloat(f);
    for (float f : m_fRi) ar.WriteFloat(f);
    ar.WriteFloat(m_fAux);
    ar.WriteFloat(m_fLEDT);
    ar.WriteFloat(m_fEnvT);
    if (v >= kB) {
        ar.WriteInt32(m_iMode);
        ar.WriteString(m_strMuster);
    }
    if (v >= kC) {
        ar.WriteInt32(m_bCoolOn);
        ar.WriteInt32(m_iBin);
    }
    if (v >= kD) ar.WriteInt32(m_iLamp);
    if (v >= kG) {
        ar.WriteFloat(m_fAbsK);
        ar.WriteFloat(m_fUVC);
        ar.WriteFloat(m_fUVB);
        ar.WriteFloat(m_fUVA);
    }
    if (v >= kH) ar.WriteString(m_strAngle);
    if (v >= kI) {
        ar.WriteInt32(m_bTrig);
        ar.WriteFloat(m_fPulseTime);
        ar.WriteInt32(m_iTrigMode);
    }
    if (v >= kJ) ar.WriteFloat(m_fdC);
    if (v >= kK) {
        ar.WriteString(m_strAddr);
        ar.WriteString(m_strCompany);
    }
    if (v >= kL) {
        ar.WriteString(m_strSampleName);
        ar.WriteString(m_strSampleState);
        ar.WriteString(m_strSampleStandard);
    }
    if (v >= kM) {
        ar.WriteFloat(m_fBlueRatio);
        ar.WriteFloat(m_fGreenRatio);
    }
    if (v >= kN) ar.WriteString(m_strColorCorrect);
    if (v >= kO) ar.WriteString(m_strFilter);
}

bool CSpecData::Serialize(platform::ArchiveReader& ar, char newest) {
    const std::string tag = ar.ReadString();
    if (!ar.Ok()) return false;
    const int v = RecordVersion(tag, newest);
    if (v < 0) {
        // Nothing after an unknown layout can be read as data; the opening
        // operation tells the user.
        ar.Refuse(results_archive::kRefusedRecordTag, tag);
        return false;
    }
    m_bElecValid = ar.ReadInt32();
    m_fU = ar.ReadFloat();
    m_fI = ar.ReadFloat();
    m_fP = v >= kF ? ar.ReadFloat() : 0.0f;
    m_fPF = v >= kE ? ar.ReadFloat() : 1.0f;
    m_iPhType = ar.ReadInt32();
    m_bPhValid = ar.ReadInt32();
    m_fDistance = ar.ReadFloat();
    m_fPh = ar.ReadFloat();
    m_bSpecValid = ar.ReadInt32();
    m_bColorValid = ar.ReadInt32();
    for (std::string* s : {&m_strModel, &m_strNumber, &m_strFactory, &m_strT, &m_strH, &m_strTester, &m_strDate,
                           &m_strRemark})
        *s = ar.ReadString();
    m_iDrawMode = ar.ReadInt32();
    m_fIntTime = ar.ReadFloat();
    m_fInterval = ar.ReadFloat();
    m_fSpect1 = ar.ReadFloat();
    m_fSpect2 = ar.ReadFloat();
    // The count must fit in what the file still holds.
    const int32_t c = ar.ReadCount(static_cast<int32_t>(std::min<size_t>(ar.Remaining() / sizeof(float), INT32_MAX)));
    m_arSpectrum.clear();
    if (ar.Ok() && ar.ReadFloatArray(m_arSpectrum, static_cast<size_t>(c))) {
        for (float& s : m_arSpectrum) s = s > 1.0f ? 1.0f : s;
    }
    m_iMaxAD = ar.ReadInt32();
    m_fPeakAD = ar.ReadFloat();
    m_fPhSpec = ar.ReadFloat();
    m_fRad = ar.ReadFloat();
    m_fx = ar.ReadFloat();
    m_fy = ar.ReadFloat();
    m_fu = ar.ReadFloat();
    m_fv = ar.ReadFloat();
    // u', v' always follow from x, y.
    const float den = -2.0f * m_fx + 12.0f * m_fy + 3.0f;
    m_fu = den != 0.0f ? 4.0f * m_fx / den : 0.0f;
    m_fv = den != 0.0f ? 9.0f * m_fy / den : 0.0f;
    m_fCCT = ar.ReadFloat();
    m_fRedRatio = ar.ReadFloat();
    m_fDomWL = ar.ReadFloat();
    m_fPeakWL = ar.ReadFloat();
    m_fPur = ar.ReadFloat();
    m_fHW = ar.ReadFloat();
    m_fRa = ar.ReadFloat();
    for (float& r : m_fRi) r = ar.ReadFloat();
    m_fAux = ar.ReadFloat();
    m_fLEDT = ar.ReadFloat();
    m_fEnvT = ar.ReadFloat();
    m_iMode = v >= kB ? ar.ReadInt32() : 0;
    m_strMuster = v >= kB ? ar.ReadString() : std::string();
    m_bCoolOn = v >= kC ? ar.ReadInt32() : 1;
    m_iBin = v >= kC ? ar.ReadInt32() : 0;
    m_iLamp = v >= kD ? ar.ReadInt32() : 0;
    if (v >= kG) {
        m_fAbsK = ar.ReadFloat();
        m_fUVC = ar.ReadFloat();
        m_fUVB = ar.ReadFloat();
        m_fUVA = ar.ReadFloat();
    } else {
        m_fAbsK = 1.0f;
        m_fUVC = m_fUVB = m_fUVA = 0.0f;
    }
    m_strAngle = v >= kH ? ar.ReadString() : std::string();
    if (v >= kI) {
        m_bTrig = ar.ReadInt32();
        m_fPulseTime = ar.ReadFloat();
        m_iTrigMode = ar.ReadInt32();
    } else {
        m_bTrig = 0;
        m_fPulseTime = m_fIntTime;
        m_iTrigMode = 1;
    }
    m_fdC = v >= kJ ? ar.ReadFloat() : 0.0f;
    if (v >= kK) {
        m_strAddr = ar.ReadString();
        m_strCompany = ar.ReadString();
    } else {
        m_strAddr.clear();
        m_strCompany.clear();
    }
    if (v >= kL) {
        m_strSampleName = ar.ReadString();
        m_strSampleState = ar.ReadString();
        m_strSampleStandard = ar.ReadString();
    } else {
        m_strSampleName.clear();
        m_strSampleState.clear();
        m_strSampleStandard.clear();
    }
    if (v >= kM) {
        m_fBlueRatio = ar.ReadFloat();
        m_fGreenRatio = ar.ReadFloat();
    } else {
        m_fBlueRatio = m_fGreenRatio = 0.0f;
    }
    m_strColorCorrect = v >= kN ? ar.ReadString() : std::string();
    m_strFilter = v >= kO ? ar.ReadString() : std::string();
    if (!ar.Ok()) return false;

    if (m_fSpect1 < 300.0f) {
        m_fUVC = UvBand(*this, 250.0f, 280.0f);
        m_fUVB = UvBand(*this, 280.0f, 315.0f);
        m_fUVA = UvBand(*this, 315.0f, 400.0f);
    }
    return true;
}
