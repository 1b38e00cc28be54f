/*
 * Keeps K and B for each group and range and moves them as a whole between the gvk::Coefficients
 * exchanged with the source, the tagged file and the rows of the list. The arrays are indexed
 * group first, range second. Serialize and LoadCalFile each spell out the same field order, so a
 * change to one needs the same change in the other.
 */
#include "GVKCalTable.h"

#include "platform/archive.h"
#include "platform/textfile.h"

CGVKCalTable::CGVKCalTable() : m_strFreq{"50Hz", "250Hz", "350Hz", "400Hz"} {
    // With K = 1 and B = 0 the line gives DA = volts until a pair is set or loaded.
    for (int g = 0; g < gvk::kGroups; ++g)
        for (int r = 0; r < gvk::kRanges; ++r) {
            m_fK[g][r] = 1.0f;
            m_fB[g][r] = 0.0f;
        }
}

// Range comes first here but second in the arrays: SetPair(1, 2, k, b) fills m_fK[2][1], range 1
// of the 350Hz group.
int CGVKCalTable::SetPair(int range, int group, float k, float b) {
    if (range < 0 || range >= gvk::kRanges || group < 0 || group >= gvk::kGroups) return 0;
    m_fK[group][range] = k;
    m_fB[group][range] = b;
    return 1;
}

gvk::Coefficients CGVKCalTable::Coefficients() const {
    gvk::Coefficients c{};
    for (int g = 0; g < gvk::kGroups; ++g)
        for (int r = 0; r < gvk::kRanges; ++r) c.k[g][r] = m_fK[g][r], c.b[g][r] = m_fB[g][r];
    return c;
}

// Replaces all the pairs and leaves the labels in m_strFreq as they are.
void CGVKCalTable::SetCoefficients(const gvk::Coefficients& c) {
    for (int g = 0; g < gvk::kGroups; ++g)
        for (int r = 0; r < gvk::kRanges; ++r) m_fK[g][r] = c.k[g][r], m_fB[g][r] = c.b[g][r];
}

void CGVKCalTable::Serialize(platform::ArchiveWriter& ar) const {
    ar.WriteString(kTag);
    for (int g = 0; g < gvk::kGroups; ++g) {
        for (int r = 0; r < gvk::kRanges; ++r) {
            ar.WriteFloat(m_fK[g][r]);
            ar.WriteFloat(m_fB[g][r]);
        }
        ar.WriteString(m_strFreq[g]);
    }
}

std::vector<std::pair<std::string, int>> CGVKCalTable::ListColumns() {
    return {{"SN", 30},          {"Freq", 60},        {"k(Range=0)", 90},
            {"b(Range=0)", 90}, {"k(Range=1)", 90}, {"b(Range=1)", 90}};
}

std::vector<std::array<std::string, 6>> CGVKCalTable::ListRows() const {
    std::vector<std::array<std::string, 6>> rows;
    for (int g = 0; g < gvk::kGroups; ++g)
        rows.push_back({platform::FormatC("%02d", g + 1), m_strFreq[g], platform::FormatC("%.6f", m_fK[g][0]),
                        platform::FormatC("%.6f", m_fB[g][0]), platform::FormatC("%.6f", m_fK[g][1]),
                        platform::FormatC("%.6f", m_fB[g][1])});
    return rows;
}

CalFileStatus LoadCalFile(CGVKCalTable& table, const std::string& path, std::string* tagRead) {
    platform::ArchiveReader ar;
    if (!ar.LoadFromFile(path)) return CalFileStatus::CannotOpen;
    const std::string tag = ar.ReadString();
    if (tagRead) *tagRead = tag;
    // Tested before the tag is compared, so a file too short to hold a tag is reported as
    // Truncated and not as WrongTag.
    if (!ar.Ok()) return CalFileStatus::Truncated;
    if (tag != CGVKCalTable::kTag) return CalFileStatus::WrongTag;
    // Filled in place of the caller's table, which therefore never holds a mix of old and new
    // pairs.
    CGVKCalTable read = table;
    for (int g = 0; g < gvk::kGroups; ++g) {
        for (int r = 0; r < gvk::kRanges; ++r) {
            read.m_fK[g][r] = ar.ReadFloat();
            read.m_fB[g][r] = ar.ReadFloat();
        }
        read.m_strFreq[g] = ar.ReadString();
    }
    // One test stands for all the reads of the loop, so it counts on the reader staying not Ok
    // once a read has failed.
    if (!ar.Ok()) return CalFileStatus::Truncated;
    table = read;
    return CalFileStatus::Ok;
}

int SaveCalFile(const CGVKCalTable& table, const std::string& path) {
    platform::ArchiveWriter ar;
    table.Serialize(ar);
    return ar.SaveToFile(path) ? 1 : 0;
}
