#pragma once
// Level tables: a result's level code is one bin digit (or '*') per limit,
// each limit binning one grading channel. Also the 24 grading channels that
// the class sets use as well.
#include <string>
#include <vector>

namespace platform {
class ArchiveReader;
class ArchiveWriter;
}  // namespace platform

class CSpecData;

inline constexpr int kGradingChannelCount = 24;

// Title of a grading channel in the interface language; "" outside 0..23.
std::string GetChannelTitle(int channel);
// The 24 channels in number order with the titles of the level editor's picker
// (channel 8 in mW there).
void GetChannelNameList(std::vector<std::string>& titles, std::vector<int>& channels);
// 1 and the value when the channel has one for this result and list type, else 0
// with the value untouched.
int GetChannelValue(int channel, const CSpecData& item, int listType, float& value);

class CLevelLimit {
public:
    static constexpr int kMaxBins = 10;

    int m_iChannel = 0;
    int m_nCount = 1;
    float m_fLower[kMaxBins] = {};
    float m_fUpper[kMaxBins] = {};

    std::string GetChannelName() const { return GetChannelTitle(m_iChannel); }

    void Serialize(platform::ArchiveWriter& ar) const;
    // False on a wrong tag, a bin count outside 0..10 or a short read; *this is
    // then unchanged.
    bool Serialize(platform::ArchiveReader& ar);
};

class CLevelTable {
public:
    std::vector<CLevelLimit> m_arLimit;  // order = digit order of the code

    std::string GetLevelCode(const CSpecData& item, int listType) const;

    void Serialize(platform::ArchiveWriter& ar) const;
    // All or nothing: on a wrong tag (message shown), a damaged limit or a short
    // read the table keeps its contents and false is returned.
    bool Serialize(platform::ArchiveReader& ar);

    // 0 when the file cannot be opened (g_strLevel then names the default file)
    // or is refused; the table is then unchanged.
    int Load(const std::string& path);
    // Written through a temporary file and a rename; 0 when it cannot be written.
    int Save(const std::string& path) const;

    // Editing operations behind the level editor's dialogs.
    int AppendLimit(int channel);  // new limit with one bin 0..0; returns its index
    int RemoveLimit(int index);    // 0 for an index outside the table
};
