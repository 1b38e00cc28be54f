/*
 * Holds a measurement document: the descriptive texts remembered in the profile, and the binary
 * file of points, texts and judgement settings. The points lie in the global arrays, so loading a
 * document replaces the one measurement held there. Opening reads into local copies and takes them
 * over after the last check, so a damaged file leaves the current measurement as it was. The two
 * Serialize methods must keep the same field order.
 */
#include "talvex/LMDoc.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/archive.h"
#include "platform/message.h"
#include "platform/profile.h"
#include "talvex/TalvexGlobals.h"

namespace talvex {
namespace {

const char* const kInfoSection = "Test Info";

// The remembered texts, their profile values and defaults.
struct InfoKey {
    const char* key;
    std::string CLMDoc::*field;
    const char* def;
};
// The test date is absent here, so it is written to the file but not remembered in the profile.
const InfoKey kInfoKeys[] = {
    {"Model", &CLMDoc::m_strModel, "Z-1000"}, {"Number", &CLMDoc::m_strNumber, "411001"},
    {"Tester", &CLMDoc::m_strTester, "Torvek"}, {"Remark", &CLMDoc::m_strRemark, ""},
    {"A", &CLMDoc::m_strTemperature, "22.3"},  {"B", &CLMDoc::m_strHumidity, "65"},
};

// The texts in file order.
std::string CLMDoc::* const kFileTexts[] = {&CLMDoc::m_strModel,  &CLMDoc::m_strNumber, &CLMDoc::m_strDate,
                                            &CLMDoc::m_strTester, &CLMDoc::m_strRemark, &CLMDoc::m_strTemperature,
                                            &CLMDoc::m_strHumidity};

void WriteFloats(platform::ArchiveWriter& ar, const float* v, int n) {
    for (int i = 0; i < n; ++i) ar.WriteFloat(v[i]);
}

// Allocates for n points before reading, so n must already be bounded by the caller.
std::vector<float> ReadFloats(platform::ArchiveReader& ar, int n) {
    std::vector<float> v(static_cast<size_t>(n));
    for (float& f : v) f = ar.ReadFloat();
    return v;
}

void Store(const std::vector<float>& from, float* to) { std::copy(from.begin(), from.end(), to); }

}  // namespace

void CLMDoc::ReadTestInfo(const platform::Profile& profile) {
    for (const InfoKey& k : kInfoKeys) this->*k.field = profile.GetString(kInfoSection, k.key, k.def);
}

void CLMDoc::WriteTestInfo(platform::Profile& profile) const {
    for (const InfoKey& k : kInfoKeys) profile.WriteString(kInfoSection, k.key, this->*k.field);
}

// The global arrays keep their old values; a count of 0 is what makes the document empty.
void CLMDoc::OnNewDocument() {
    m_nCount = 0;
    m_bElectrical = 1;
    m_bModified = false;
    m_strPathName.clear();
}

void CLMDoc::Serialize(platform::ArchiveWriter& ar) const {
    const int n = std::clamp(m_nCount, 0, MAX_POINTS);
    // The format version. The reader expects temperature from version 1 on and voltage with
    // current from version 2 on, so a change of layout needs a new number and a matching branch
    // there.
    ar.WriteInt32(2);
    ar.WriteInt32(m_nInterval);
    ar.WriteInt32(n);
    WriteFloats(ar, g_fFlux, n);
    WriteFloats(ar, g_fPower, n);
    ar.WriteInt32(m_bTemperature);
    // The flag is written even without points, and the reader applies the same flag and count test
    // before expecting values.
    if (m_bTemperature && n >= 1) WriteFloats(ar, g_fTemperature, n);
    ar.WriteInt32(m_bElectrical);
    if (m_bElectrical && n >= 1) {
        // Voltage and current alternate point by point, unlike flux and power, which are stored
        // one whole series after the other.
        for (int i = 0; i < n; ++i) {
            ar.WriteFloat(g_fVoltage[i]);
            ar.WriteFloat(g_fCurrent[i]);
        }
    }
    for (auto text : kFileTexts) ar.WriteString(this->*text);
    ar.WriteInt32(m_Judge.m_iUpTimePer);
    ar.WriteInt32(m_Judge.m_bManual);
    ar.WriteFloat(m_Judge.m_fEndFlux);
    ar.WriteInt32(m_Judge.m_iFluxTime);
    ar.WriteInt32(m_Judge.m_iFluxPer);
    ar.WriteInt32(m_Judge.m_iPowerTime);
    ar.WriteInt32(m_Judge.m_iPowerPer);
}

// Read errors are not tested after each value; ar.Ok() is asked before the count is used and once
// more at the end, before anything is stored.
bool CLMDoc::Serialize(platform::ArchiveReader& ar) {
    const int32_t version = ar.ReadInt32();
    if (!ar.Ok() || version < 0 || version > 2) return false;
    const int32_t interval = ar.ReadInt32();
    // Flux and power take 8 bytes a point at the least.
    const int32_t count = ar.ReadCount(int32_t(std::min<size_t>(MAX_POINTS, ar.Remaining() / 8)));
    // An interval below 1 is accepted for a file without points, as there is nothing to time.
    if (!ar.Ok() || (count > 0 && interval < 1)) return false;
    const std::vector<float> flux = ReadFloats(ar, count);
    const std::vector<float> power = ReadFloats(ar, count);

    // Older files lack these parts: the flags stay 0 and the vectors empty, so version 0 opens
    // with flux and power alone.
    int32_t temperatureFlag = 0, electricalFlag = 0;
    std::vector<float> temperature, voltage, current;
    if (version >= 1) {
        temperatureFlag = ar.ReadInt32() != 0;
        if (temperatureFlag && count >= 1) temperature = ReadFloats(ar, count);
    }
    if (version >= 2) {
        electricalFlag = ar.ReadInt32() != 0;
        if (electricalFlag && count >= 1) {
            voltage.resize(size_t(count));
            current.resize(size_t(count));
            for (int32_t i = 0; i < count; ++i) {
                voltage[size_t(i)] = ar.ReadFloat();
                current[size_t(i)] = ar.ReadFloat();
            }
        }
    }
    std::string texts[std::size(kFileTexts)];
    for (std::string& t : texts) t = ar.ReadString();

    // Starting from the current settings keeps m_iTimeD, which the range check below then covers
    // too.
    JudgeBasis judge = m_Judge;  // the start delay is not in the file
    judge.m_iUpTimePer = ar.ReadInt32();
    judge.m_bManual = ar.ReadInt32();
    judge.m_fEndFlux = ar.ReadFloat();
    judge.m_iFluxTime = ar.ReadInt32();
    judge.m_iFluxPer = ar.ReadInt32();
    judge.m_iPowerTime = ar.ReadInt32();
    judge.m_iPowerPer = ar.ReadInt32();
    if (!ar.Ok() || !judge.InRange()) return false;

    // Everything is sound: take it.
    m_nInterval = interval;
    m_nCount = count;
    Store(flux, g_fFlux);
    Store(power, g_fPower);
    // An empty vector copies nothing, so a series missing from the file leaves old values in its
    // array; the flags set below tell whether the array belongs to this document.
    Store(temperature, g_fTemperature);
    Store(voltage, g_fVoltage);
    Store(current, g_fCurrent);
    m_bTemperature = temperatureFlag;
    m_bElectrical = electricalFlag;
    for (size_t i = 0; i < std::size(kFileTexts); ++i) this->*kFileTexts[i] = std::move(texts[i]);
    m_Judge = judge;
    return true;
}

// The path and the cleared modified flag are set after success, so a failed open keeps the name of
// the document still loaded.
bool CLMDoc::OnOpenDocument(const std::string& path) {
    platform::ArchiveReader ar;
    if (!ar.LoadFromFile(path)) {
        platform::ShowMessage2(g_bEnglish, "不能打开文件!\n" + path, "Can not open the file!\n" + path,
                               platform::MsgButtons::Ok, platform::MsgIcon::Warning);
        return false;
    }
    if (!Serialize(ar)) {
        platform::ShowMessage2(g_bEnglish, "文件已损坏或不是Talvex文件,不能打开!\n" + path,
                               "The file is damaged or no Talvex file; it can not be opened!\n" + path,
                               platform::MsgButtons::Ok, platform::MsgIcon::Warning);
        return false;
    }
    m_strPathName = path;
    m_bModified = false;
    return true;
}

// The whole file is built in memory first. If writing it fails, the document keeps its old path
// and its modified flag.
bool CLMDoc::OnSaveDocument(const std::string& path) {
    platform::ArchiveWriter ar;
    Serialize(ar);
    if (!ar.SaveToFile(path)) {
        platform::ShowMessage2(g_bEnglish, "不能保存文件!\n" + path, "Can not save file!\n" + path,
                               platform::MsgButtons::Ok, platform::MsgIcon::Error);
        return false;
    }
    m_strPathName = path;
    m_bModified = false;
    return true;
}

}  // namespace talvex
