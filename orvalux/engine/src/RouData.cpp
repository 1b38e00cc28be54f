// The reflectance/transmittance result record and its ".trh" file.
#include "RouData.h"

#include <algorithm>
#include <cmath>

#include "Supplies.h"
#include "platform/archive.h"
#include "platform/codepage.h"
#include "platform/message.h"
#include "platform/path.h"
#include "platform/profile.h"
#include "platform/textfile.h"

namespace {
// First string of the file; Load refuses a record that starts with anything else.
constexpr const char* kTag = "ORVA_ROU_A";

// Computes both u and v from x and y with the CIE 1976 formulas. For x = y = 1/3 the divisor is
// 6.333, giving u = 0.2105 and v = 0.4737; a zero divisor gives 0 for both.
void UFromXY(float x, float y, float& u, float& v) {
    const float d = -2.0f * x + 12.0f * y + 3.0f;
    u = d != 0.0f ? 4.0f * x / d : 0.0f;
    v = d != 0.0f ? 9.0f * y / d : 0.0f;
}
}  // namespace

CRouData::CRouData(float wl1, float wl2) { Reset(wl1, wl2); }

void CRouData::Reset(float wl1, float wl2) {
    m_bHaveElec = 0;
    m_fVoltage = m_fCurrent = m_fPower = 0;
    m_fPF = 1.0f;
    m_bHaveData = 0;
    m_iSpare1 = m_iSpare2 = 0;
    m_iKind = 1;
    m_iTestType = 1;
    m_iShow = 0;
    m_iDrawType = 0;
    m_fIntTime = 0;
    m_fStep = 1.0f;
    m_fWL1 = wl1;
    m_fWL2 = wl2;
    m_arRatio.clear();
    // Swapping with a temporary gives the memory back, whereas clear() on the ratio array normally
    // keeps its capacity for the next measurement.
    std::vector<float>().swap(m_arSpectrum);
    m_iMaxAD = 65535;
    m_fX = m_fY = m_fU = m_fV = m_fCCT = 0;
    m_fRedRatio = 0;
    m_fDomWL = m_fPeakWL = m_fPurity = m_fHalfWidth = m_fRa = 0;
    // These start as their own index, 0 to 14, and not as zero, so nonzero entries don't show that
    // a calculation has run.
    for (int i = 0; i < 15; ++i) m_fR[i] = static_cast<float>(i);
    m_strModel = m_strNumber = m_strMaker = m_strTemperature = m_strHumidity = m_strTester = m_strDate =
        m_strRemark = "";
}

// Fills the descriptive texts from the profile. The date isn't among them:
// CRTReferences::CalcRTSpectrum stamps it when it completes a record.
void CRouData::LoadTestInfo(const platform::Profile& p) {
    const char* s = "ORVA_Test Info";
    m_strModel = p.GetString(s, "Model", "LIGHT");
    m_strNumber = p.GetString(s, "Number", "N-00000");
    m_strMaker = p.GetString(s, "Factory", "OSTRELIN");
    m_strTemperature = p.GetString(s, "T", "25.3");
    m_strHumidity = p.GetString(s, "H", "65.0");
    m_strTester = p.GetString(s, "Tester", "TORVEK");
    m_strRemark = p.GetString(s, "Remark", "---");
}

// The order and width of these writes are the file format, as no field carries a name or a length
// of its own. Load must read the same sequence, so a field added, dropped or moved here has to
// change there too, and files already saved would no longer line up.
void CRouData::Store(platform::ArchiveWriter& ar) const {
    ar.WriteString(kTag);
    ar.WriteInt32(m_bHaveElec);
    ar.WriteFloat(m_fVoltage);
    ar.WriteFloat(m_fCurrent);
    ar.WriteFloat(m_fPower);
    ar.WriteFloat(m_fPF);
    ar.WriteInt32(m_bHaveData);
    for (const std::string* s : {&m_strModel, &m_strNumber, &m_strMaker, &m_strTemperature, &m_strHumidity,
                                 &m_strTester, &m_strDate, &m_strRemark})
        ar.WriteString(*s);
    ar.WriteInt32(m_iKind);
    ar.WriteInt32(m_iTestType);
    ar.WriteInt32(m_iShow);
    ar.WriteInt32(m_iDrawType);
    ar.WriteFloat(m_fIntTime);
    ar.WriteFloat(m_fStep);
    ar.WriteFloat(m_fWL1);
    ar.WriteFloat(m_fWL2);
    // One count serves both arrays that follow, which is why the spectrum is padded or cut to the
    // ratio's length.
    const size_t n = m_arRatio.size();
    ar.WriteInt32(static_cast<int32_t>(n));
    for (float v : m_arRatio) ar.WriteFloat(v);
    // Both arrays go out with the ratio's count; a spectrum not computed yet
    // is written as zeros rather than read past its end.
    for (size_t i = 0; i < n; ++i) ar.WriteFloat(i < m_arSpectrum.size() ? m_arSpectrum[i] : 0.0f);
    ar.WriteFloat(m_fLumRatio);
    ar.WriteInt32(m_iMaxAD);
    for (float v : {m_fPeakCount, m_fX, m_fY, m_fU, m_fV, m_fCCT, m_fRedRatio, m_fDomWL, m_fPeakWL, m_fPurity,
                    m_fHalfWidth, m_fRa})
        ar.WriteFloat(v);
    for (float r : m_fR) ar.WriteFloat(r);
    ar.WriteInt32(m_iSpare1);
    ar.WriteInt32(m_iSpare2);
    ar.WriteFloat(m_fDuv);
}

// Returns 1 only when a complete record was read. A foreign tag is reported to the user, while a
// truncated file just returns 0.
int CRouData::Load(platform::ArchiveReader& ar) {
    const std::string tag = ar.ReadString();
    if (!ar.Ok()) return 0;
    if (tag != kTag) {
        platform::ShowMessage2(StationEnglish(), "打开文件类型错误!\n" + tag, "Can not open this file!\n" + tag,
                               platform::MsgButtons::Ok, platform::MsgIcon::Error);
        return 0;
    }
    // Work goes on in a copy, so a read that fails halfway leaves this record untouched, and
    // members that the file doesn't hold keep their present values.
    CRouData r = *this;
    r.m_bHaveElec = ar.ReadInt32();
    r.m_fVoltage = ar.ReadFloat();
    r.m_fCurrent = ar.ReadFloat();
    r.m_fPower = ar.ReadFloat();
    r.m_fPF = ar.ReadFloat();
    r.m_bHaveData = ar.ReadInt32();
    for (std::string* s : {&r.m_strModel, &r.m_strNumber, &r.m_strMaker, &r.m_strTemperature, &r.m_strHumidity,
                           &r.m_strTester, &r.m_strDate, &r.m_strRemark})
        *s = ar.ReadString();
    r.m_iKind = ar.ReadInt32();
    r.m_iTestType = ar.ReadInt32();
    r.m_iShow = ar.ReadInt32();
    r.m_iDrawType = ar.ReadInt32();
    r.m_fIntTime = ar.ReadFloat();
    r.m_fStep = ar.ReadFloat();
    r.m_fWL1 = ar.ReadFloat();
    r.m_fWL2 = ar.ReadFloat();
    // Two arrays of n floats each must fit in what is left.
    const int32_t n = ar.ReadCount(static_cast<int32_t>(std::min<size_t>(ar.Remaining() / 8, 0x7FFFFFFF)));
    // Tested before the count sizes anything. A point takes 8 bytes, 4 in each array, so 80
    // remaining bytes allow at most 10 points and a damaged count can't cause a huge allocation.
    if (!ar.Ok()) return 0;
    r.m_arRatio.assign(static_cast<size_t>(n), 0.0f);
    r.m_arSpectrum.assign(static_cast<size_t>(n), 0.0f);
    for (float& v : r.m_arRatio) v = ar.ReadFloat();
    for (float& v : r.m_arSpectrum) v = ar.ReadFloat();
    r.m_fLumRatio = ar.ReadFloat();
    r.m_iMaxAD = ar.ReadInt32();
    for (float* v : {&r.m_fPeakCount, &r.m_fX, &r.m_fY, &r.m_fU, &r.m_fV, &r.m_fCCT, &r.m_fRedRatio, &r.m_fDomWL,
                     &r.m_fPeakWL, &r.m_fPurity, &r.m_fHalfWidth, &r.m_fRa})
        *v = ar.ReadFloat();
    for (float& v : r.m_fR) v = ar.ReadFloat();
    r.m_iSpare1 = ar.ReadInt32();
    r.m_iSpare2 = ar.ReadInt32();
    r.m_fDuv = ar.ReadFloat();
    if (!ar.Ok()) return 0;
    // The stored u and v were read only to keep the position in the file; they are replaced here
    // by values derived from x and y, so the two pairs agree.
    UFromXY(r.m_fX, r.m_fY, r.m_fU, r.m_fV);
    *this = std::move(r);
    return 1;
}

// Writes a title line and then every k-th point as wavelength and ratio. An empty record still
// produces a file with just the title and returns 1. Failure to open or to commit shows a message
// and returns 0.
int CRouData::Export(const std::string& path, float step, const char* en, const char* zh) const {
    platform::TextFileWriter f(platform::ResolvePath(path));
    if (!f.IsOpen()) {
        platform::ShowMessage2(StationEnglish(), "保存文件失败!", "Save file fail!", platform::MsgButtons::Ok,
                               platform::MsgIcon::Info);
        return 0;
    }
    // The Chinese title goes out in the code page the system's text files keep.
    f.Write("WL(nm)\t" + platform::Utf8ToGbk(StationEnglish() ? en : zh) + "\t\n");
    const int n = static_cast<int>(m_arRatio.size());
    if (m_fStep > 0.0f && n > 0) {
        // A step below the record's (or not a number) is the record's.
        const float s = std::isfinite(step) && step >= m_fStep ? step : m_fStep;
        // Number of record points per exported row, rounded to the nearest: a step of 1 on a 0.1
        // record gives 10.
        const double ratio = std::floor(static_cast<double>(s) / m_fStep + 0.5);
        // Kept within 1 to n while still a double, so a huge step can't overflow the cast; a step
        // beyond the whole range exports the first point only.
        const int k = ratio < 1.0 ? 1 : ratio > n ? n : static_cast<int>(ratio);
        // Counts the rows so that the last index, (rows - 1) * k, stays below n: 4001 points with
        // k = 10 give 401 rows, ending at index 4000.
        const int rows = (n - 1) / k + 1;
        for (int i = 0; i < rows; ++i)
            f.Printf("%.1f\t%.4f\n", i * s + m_fWL1, m_arRatio[static_cast<size_t>(i) * k]);
    }
    if (!f.Commit()) {
        platform::ShowMessage2(StationEnglish(), "保存文件失败!", "Save file fail!", platform::MsgButtons::Ok,
                               platform::MsgIcon::Info);
        return 0;
    }
    return 1;
}

int CRouData::ExportReflectance(const std::string& path, float step) const {
    return Export(path, step, "Reflectance", "反射率");
}

int CRouData::ExportTransmittance(const std::string& path, float step) const {
    return Export(path, step, "Transmittance", "透射率");
}

// The search starts from 0, so an empty array or one without positive values gives 0 at index 0.
// The strict comparison keeps the first of equal maxima: {0.2, 0.7, 0.7} gives index 1. index may
// be null.
float FindArrayMax(const float* values, int n, int* index) {
    float best = 0.0f;
    int at = 0;
    for (int i = 0; i < n; ++i)
        if (values[i] > best) best = values[i], at = i;
    if (index) *index = at;
    return best;
}

float FindArrayMax(const std::vector<float>& values, int* index) {
    return FindArrayMax(values.data(), static_cast<int>(values.size()), index);
}
