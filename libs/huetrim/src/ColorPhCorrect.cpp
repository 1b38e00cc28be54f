/*
 * Keeps the correction sets in memory and moves them to and from the data file as tagged records.
 * Both readers fill a local object and move it over the target only after everything was read, so
 * a failed load leaves the earlier content in place. HueTrimState adds the refused flag to this:
 * LoadList sets it, and SaveList consults it so that a file whose content never reached the list
 * is not simply overwritten.
 */
#include "ColorPhCorrect.h"

#include <unistd.h>

#include <algorithm>

#include "platform/archive.h"
#include "platform/atomicfile.h"
#include "platform/message.h"

void CColorPhCorrectData::Serialize(platform::ArchiveWriter& ar) const {
    // Writing uses the newest tag only. The field order must match the reader's, and a further
    // field needs a new tag and a place at the end.
    ar.WriteString("ColorPhCorrectData_C");
    ar.WriteString(m_strName);
    ar.WriteFloat(m_fdx);
    ar.WriteFloat(m_fdy);
    ar.WriteFloat(m_fdLp);
    ar.WriteFloat(m_fPhK);
    ar.WriteFloat(m_fPheK);
    ar.WriteFloat(m_fRa);
    ar.WriteString(m_strPower);
    ar.WriteString(m_strTc);
    ar.WriteString(m_strDate);
}

bool CColorPhCorrectData::Serialize(platform::ArchiveReader& ar) {
    std::string tag = ar.ReadString();
    // Tag A ends after m_fPheK, B adds m_fRa, m_strPower and m_strTc, and C adds m_strDate. Fields
    // that an older record lacks keep their defaults, such as 0 for m_fRa.
    int version = tag == "ColorPhCorrectData_A" ? 0 : tag == "ColorPhCorrectData_B" ? 1
                                                  : tag == "ColorPhCorrectData_C" ? 2
                                                                                  : -1;
    if (!ar.Ok() || version < 0) return false;
    CColorPhCorrectData d;
    d.m_strName = ar.ReadString();
    d.m_fdx = ar.ReadFloat();
    d.m_fdy = ar.ReadFloat();
    d.m_fdLp = ar.ReadFloat();
    d.m_fPhK = ar.ReadFloat();
    d.m_fPheK = ar.ReadFloat();
    if (version >= 1) {
        d.m_fRa = ar.ReadFloat();
        d.m_strPower = ar.ReadString();
        d.m_strTc = ar.ReadString();
    }
    if (version >= 2) d.m_strDate = ar.ReadString();
    if (!ar.Ok()) return false;
    *this = std::move(d);
    return true;
}

int CColorPhCorrectListData::Delete(int i) {
    if (i < 0 || i >= GetCount()) return -1;
    // Later sets move down by one, so a caller deleting several must go from the highest index to
    // the lowest.
    m_sets.erase(m_sets.begin() + i);
    return i;
}

int CColorPhCorrectListData::Modify(int i, const CColorPhCorrectData& d) {
    if (i < 0 || i >= GetCount()) return -1;
    m_sets[i] = d;
    return i;
}

const CColorPhCorrectData* CColorPhCorrectListData::Selected() const {
    // The pointer leads into m_sets and is invalid once the list is changed or reloaded.
    return m_iSelect >= 0 && m_iSelect < GetCount() ? &m_sets[m_iSelect] : nullptr;
}

void CColorPhCorrectListData::Serialize(platform::ArchiveWriter& ar) const {
    ar.WriteString("ColorPhCorrectListData_A");
    ar.WriteInt32(GetCount());
    for (auto& s : m_sets) s.Serialize(ar);
    ar.WriteInt32(m_iUse);
    ar.WriteInt32(m_iSelect);
}

bool CColorPhCorrectListData::Serialize(platform::ArchiveReader& ar) {
    std::string tag = ar.ReadString();
    if (!ar.Ok() || tag != "ColorPhCorrectListData_A") return false;
    // The smallest set (an "_A" one with an empty name) takes 42 bytes.
    constexpr size_t kMinSet = 1 + 20 + 1 + 20;
    // The bytes left limit the count: with 420 left, at most 10 sets can follow.
    int32_t n = ar.ReadCount(int32_t(std::min<size_t>(ar.Remaining() / kMinSet, 0x7fffffff)));
    CColorPhCorrectListData l;
    for (int32_t i = 0; i < n && ar.Ok(); i++) {
        CColorPhCorrectData d;
        // A set of an unknown layout leaves the rest of the file unreadable: refuse it whole.
        if (!d.Serialize(ar)) return false;
        l.m_sets.push_back(std::move(d));
    }
    l.m_iUse = ar.ReadInt32();
    l.m_iSelect = ar.ReadInt32();
    if (!ar.Ok()) return false;
    *this = std::move(l);
    return true;
}

int CColorPhCorrectListData::Load(const std::string& path, bool* refused) {
    platform::ArchiveReader ar;
    if (!ar.LoadFromFile(path)) {
        // A file that exists but cannot be loaded counts as refused; a missing one does not.
        if (refused) *refused = ::access(path.c_str(), F_OK) == 0;
        return 0;
    }
    const bool taken = Serialize(ar);
    if (refused) *refused = !taken;
    // This is 1 even when the content was refused, so callers must also look at refused.
    return 1;
}

int CColorPhCorrectListData::Save(const std::string& path) const {
    platform::ArchiveWriter ar;
    Serialize(ar);
    return ar.SaveToFile(path) ? 1 : 0;
}

void HueTrimState::LoadList() { list.Load(path, &refused); }

bool HueTrimState::SaveList(bool edited) {
    if (refused) {
        // Reported as success although nothing is written; the change stays in memory.
        if (!edited) return true;
        const std::string aside = platform::SetAsideRefusedFile(path);
        if (aside.empty()) {
            platform::ShowMessage2(english, "无法读取的文件不能移开, 未保存:\n" + path,
                                   "The file that could not be read cannot be moved aside; nothing was saved:\n" + path,
                                   platform::MsgButtons::Ok, platform::MsgIcon::Error);
            return false;
        }
        platform::ShowMessage2(english, "原文件无法读取, 已保留为:\n" + aside,
                               "The file could not be read; it is kept as:\n" + aside, platform::MsgButtons::Ok,
                               platform::MsgIcon::Warning);
        // The old file is out of the way by now, so the flag can go even if the save below fails.
        refused = false;
    }
    if (list.Save(path)) return true;
    platform::ShowMessage2(english, "保存文件失败:\n" + path, "Can not save the file:\n" + path,
                           platform::MsgButtons::Ok, platform::MsgIcon::Error);
    return false;
}
