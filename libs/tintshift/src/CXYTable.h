#pragma once
// The chromaticity correction table: pairs of measured ("test") and true
// ("standard") chromaticities with an acceptance limit and a use flag.
#include <string>
#include <vector>

#include "TintShift.h"

namespace platform {
class ArchiveReader;
class ArchiveWriter;
}  // namespace platform


void XyToUvPrime(float x, float y, float* u, float* v);
void UvPrimeToXy(float u, float v, float* x, float* y);

class TINTSHIFT_API CXYTable {
public:
    int m_iMode = 1;  // 0 = limits and correction in x, y; 1 = in u', v'
    std::vector<std::string> m_strNames;
    std::vector<float> m_fTestX, m_fTestY, m_fStaX, m_fStaY, m_fLimit;
    std::vector<int> m_iUse;

    int Add(const std::string& name, float tx, float ty, float sx, float sy, float limit, int use);
    int Modify(int i, const std::string& name, float tx, float ty, float sx, float sy, float limit, int use);
    int Delete(int i);
    int GetEntry(int i, std::string* name, float* tx, float* ty, float* sx, float* sy, float* limit,
                 int* use) const;
    int GetCount() const { return int(m_fLimit.size()); }
    void RemoveAll();

    // 1 when the file could be opened. A file with another tag, or one that is
    // damaged (short, absurd count), leaves the table as it was. `refused`,
    // when given, tells whether a file that exists was not taken in
    // (unreadable or refused); a missing file is not refused.
    int Load(const std::string& path, bool* refused = nullptr);
    // 1 when the file was written; a failed save leaves the old file untouched.
    int Save(const std::string& path) const;

    void Serialize(platform::ArchiveWriter& ar) const;
    // Reads into this table; false (and this table unchanged) when the data is refused.
    bool Serialize(platform::ArchiveReader& ar);

    int Correct(float x, float y, float* xOut, float* yOut, int type) const;

    bool operator==(const CXYTable&) const = default;
};

// The library's one table, its file path and correction type.
TINTSHIFT_API CXYTable& TintShift_Table();
TINTSHIFT_API const std::string& TintShift_SavePath();
