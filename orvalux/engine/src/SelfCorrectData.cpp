/*
 * Loads and saves two tables of wavelength and value pairs, test and standard, together with a
 * mode, as a tagged binary archive. Load and Save handle the file and leave the layout to the two
 * Serialize overloads, which must stay in step with each other. Reading goes through local
 * vectors, so the fixed member arrays change only once both tables are complete.
 */
#include "SelfCorrectData.h"

#include <algorithm>
#include <vector>

#include "platform/archive.h"
#include "platform/path.h"

namespace {

// One table: a count (0..4001) and that many (wavelength, value) pairs.
bool ReadTable(platform::ArchiveReader& ar, int& count, std::vector<float>& wl, std::vector<float>& value) {
    // The limit equals the room of the member arrays that Serialize later copies into without a
    // further check.
    count = ar.ReadCount(CSelfCorrectData::kMaxPoints);
    if (!ar.Ok()) return false;
    wl.resize(size_t(count));
    value.resize(size_t(count));
    for (int i = 0; i < count; ++i) {
        wl[size_t(i)] = ar.ReadFloat();
        value[size_t(i)] = ar.ReadFloat();
    }
    return ar.Ok();
}

}  // namespace

bool CSelfCorrectData::Serialize(platform::ArchiveReader& ar) {
    std::string tag = ar.ReadString();
    if (!ar.Ok()) return false;
    // A different tag counts as success with nothing loaded, so a return of true doesn't prove
    // that the members changed.
    if (tag != kTag) return true;
    int mode = ar.ReadInt32();
    int nTest = 0, nStd = 0;
    std::vector<float> testWL, testValue, stdWL, stdValue;
    if (!ar.Ok() || !ReadTable(ar, nTest, testWL, testValue) || !ReadTable(ar, nStd, stdWL, stdValue)) return false;
    m_iMode = mode;
    m_nTestNum = nTest;
    std::copy(testWL.begin(), testWL.end(), m_fTestWL);
    std::copy(testValue.begin(), testValue.end(), m_fTestValue);
    m_nStdNum = nStd;
    std::copy(stdWL.begin(), stdWL.end(), m_fStdWL);
    std::copy(stdValue.begin(), stdValue.end(), m_fStdValue);
    return true;
}

void CSelfCorrectData::Serialize(platform::ArchiveWriter& ar) const {
    ar.WriteString(kTag);
    ar.WriteInt32(m_iMode);
    // The clamped count is both written and used for the loop, so the number of pairs always
    // matches it.
    int nTest = std::clamp(m_nTestNum, 0, kMaxPoints);
    ar.WriteInt32(nTest);
    for (int i = 0; i < nTest; ++i) {
        ar.WriteFloat(m_fTestWL[i]);
        ar.WriteFloat(m_fTestValue[i]);
    }
    int nStd = std::clamp(m_nStdNum, 0, kMaxPoints);
    ar.WriteInt32(nStd);
    for (int i = 0; i < nStd; ++i) {
        ar.WriteFloat(m_fStdWL[i]);
        ar.WriteFloat(m_fStdValue[i]);
    }
}

int CSelfCorrectData::Load(const std::string& path) {
    platform::ArchiveReader ar;
    if (!ar.LoadFromFile(platform::ResolvePath(path))) return 0;
    return Serialize(ar) ? 1 : 0;
}

int CSelfCorrectData::Save(const std::string& path) const {
    platform::ArchiveWriter ar;
    Serialize(ar);
    return ar.SaveToFile(platform::ResolvePath(path)) ? 1 : 0;
}
