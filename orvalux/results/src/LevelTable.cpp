#include "LevelTable.h"

#include "ObjectArchive.h"
#include "GradingGlobals.h"
#include "SpecData.h"

#include <platform/appdir.h>
#include <platform/archive.h>
#include <platform/message.h>
#include <platform/path.h>

using namespace results_archive;

namespace {

struct ChannelTitle {
    const char* en;
    const char* zh;
};

const ChannelTitle kChannelTitles[kGradingChannelCount] = {
    {"U(V)", "U(V)"},
    {"I(A)", "I(A)"},
    {"P(W)", "P(W)"},
    {"VR(V)", "VR(V)"},
    {"IR(uA)", "IR(uA)"},
    {"Flux(lm)", "Φ(lm)"},
    {"I(cd)", "I(cd)"},
    {"L(cd/m2)", "L(cd/m2)"},
    {"Fe(W)", "Φe(W)"},
    {"Ie(mW/Sr)", "Ie(mW/Sr)"},
    {"Le(W/m2/Sr)", "Le(W/m2/Sr)"},
    {"x", "x"},
    {"y", "y"},
    {"u'", "u'"},
    {"v'", "v'"},
    {"CCT(K)", "CCT(K)"},
    {"Ld(nm)", "λd(nm)"},
    {"Lp(nm)", "λp(nm)"},
    {"PUR(%)", "PUR(%)"},
    {"Ra", "Ra"},
    {"Eff(lm/W)", "Eff(lm/W)"},
    {"dC", "dC"},
    {"E(lx)", "E(lx)"},
    {"Ee(W/m2)", "Ee(W/m2)"},
};

const char* const kTableTag = "LEVEL A";
const char* const kLimitTag = "LIMIT A";
// Smallest stored limit: its tag, the channel and the count.
constexpr size_t kMinLimitBytes = 1 + 7 + 4 + 4;

}  // namespace

std::string GetChannelTitle(int channel) {
    if (channel < 0 || channel >= kGradingChannelCount) return {};
    const ChannelTitle& t = kChannelTitles[channel];
    return g_bEnglish ? t.en : t.zh;
}

void GetChannelNameList(std::vector<std::string>& titles, std::vector<int>& channels) {
    titles.clear();
    channels.clear();
    for (int ch = 0; ch < kGradingChannelCount; ++ch) {
        if (ch == 8)
            titles.push_back(g_bEnglish ? "Fe(mW)" : "Φe(mW)");
        else
            titles.push_back(GetChannelTitle(ch));
        channels.push_back(ch);
    }
}

int GetChannelValue(int channel, const CSpecData& d, int listType, float& value) {
    const bool elec = d.m_bElecValid != 0;
    const bool ph = d.m_bPhValid != 0;
    const bool spec = d.m_bSpecValid != 0;
    const bool color = d.m_bColorValid != 0;
    bool has = false;
    float v = 0.0f;
    switch (channel) {
    case 0: has = elec; v = d.m_fU; break;
    case 1: has = elec; v = d.m_fI; break;
    case 2: has = elec; v = d.m_fP; break;
    case 3:
    case 4: has = false; break;  // no reverse-voltage or leakage readings in a result
    case 5: has = ph && listType == 0 && color; v = d.m_fPh; break;
    case 6: has = ph && listType == 1 && color; v = d.m_fPh; break;
    case 7: has = ph && listType == 2 && color; v = d.m_fPh; break;
    case 8: has = (ph && listType == 3) || (spec && listType == 0); v = d.m_fRad * 1000.0f; break;
    case 9: has = ph && listType == 4; v = d.m_fRad; break;
    case 10: has = ph && listType == 5; v = d.m_fRad; break;
    case 11: has = spec && color; v = d.m_fx; break;
    case 12: has = spec && color; v = d.m_fy; break;
    case 13: has = spec && color; v = d.m_fu; break;
    case 14: has = spec && color; v = d.m_fv; break;
    case 15: has = spec && color; v = d.m_fCCT; break;
    case 16: has = spec && color; v = d.m_fDomWL; break;
    case 17: has = spec; v = d.m_fPeakWL; break;
    case 18: has = spec; v = d.m_fPur; break;
    case 19: has = spec && color; v = d.m_fRa; break;
    case 20: has = spec && color; v = d.m_fP > 0.0f ? d.m_fPhSpec / d.m_fP : 0.0f; break;
    case 21: has = spec && color; v = d.m_fdC; break;
    case 22: has = ph && listType == 6 && color; v = d.m_fPh; break;
    case 23: has = ph && listType == 6 && color; v = d.m_fRad; break;
    default: has = false; break;
    }
    if (!has) return 0;
    value = v;
    return 1;
}

// ---------------------------------------------------------------------------

void CLevelLimit::Serialize(platform::ArchiveWriter& ar) const {
    ar.WriteString(kLimitTag);
    ar.WriteInt32(m_iChannel);
    const int n = m_nCount < 0 ? 0 : (m_nCount > kMaxBins ? kMaxBins : m_nCount);
    ar.WriteInt32(n);
    for (int j = 0; j < n; ++j) {
        ar.WriteFloat(m_fLower[j]);
        ar.WriteFloat(m_fUpper[j]);
    }
}

bool CLevelLimit::Serialize(platform::ArchiveReader& ar) {
    const std::string tag = ar.ReadString();
    if (!ar.Ok() || tag != kLimitTag) return false;
    CLevelLimit tmp;
    tmp.m_iChannel = ar.ReadInt32();
    // A limit holds ten bins; a larger stored count means a damaged file.
    tmp.m_nCount = ar.ReadCount(kMaxBins);
    for (int j = 0; j < tmp.m_nCount && ar.Ok(); ++j) {
        tmp.m_fLower[j] = ar.ReadFloat();
        tmp.m_fUpper[j] = ar.ReadFloat();
    }
    if (!ar.Ok()) return false;
    *this = tmp;
    return true;
}

// ---------------------------------------------------------------------------

std::string CLevelTable::GetLevelCode(const CSpecData& item, int listType) const {
    std::string code;
    for (const CLevelLimit& lim : m_arLimit) {
        float v = 0.0f;
        int bin = -1;
        if (GetChannelValue(lim.m_iChannel, item, listType, v)) {
            const int n = lim.m_nCount > CLevelLimit::kMaxBins ? CLevelLimit::kMaxBins : lim.m_nCount;
            for (int j = 0; j < n; ++j) {
                if (lim.m_fLower[j] <= v && lim.m_fUpper[j] > v) {
                    bin = j;
                    break;
                }
            }
        }
        if (bin < 0)
            code += '*';
        else
            code += std::to_string(bin);
    }
    return code;
}

void CLevelTable::Serialize(platform::ArchiveWriter& ar) const {
    ar.WriteString(kTableTag);
    WriteObjects(ar, m_arLimit);
}

bool CLevelTable::Serialize(platform::ArchiveReader& ar) {
    const std::string tag = ar.ReadString();
    if (!ar.Ok()) return false;
    if (tag != kTableTag) {
        ar.Refuse(kRefusedLevelTag, tag);  // the opening operation tells the user
        return false;
    }
    return ReadObjects(ar, kMinLimitBytes, m_arLimit);
}

int CLevelTable::Load(const std::string& path) {
    platform::ArchiveReader ar;
    if (!ar.LoadFromFile(platform::ResolvePath(path))) {
        g_strLevel = platform::ProgramDir() + kDefaultLevelFile;
        return 0;
    }
    if (Serialize(ar)) return 1;
    TellRefusal(ar);
    return 0;
}

int CLevelTable::Save(const std::string& path) const { return SaveObjectFile(*this, path) ? 1 : 0; }

int CLevelTable::AppendLimit(int channel) {
    CLevelLimit lim;
    lim.m_iChannel = channel;
    m_arLimit.push_back(lim);
    return static_cast<int>(m_arLimit.size()) - 1;
}

int CLevelTable::RemoveLimit(int index) {
    if (index < 0 || index >= static_cast<int>(m_arLimit.size())) return 0;
    m_arLimit.erase(m_arLimit.begin() + index);
    return 1;
}
