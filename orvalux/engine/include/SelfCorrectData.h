#pragma once
// The self-absorption record: the method and the two spectra of the auxiliary
// lamp (measured with the standard lamp and with the lamp under test mounted).
// File "Cal\selfCal.dat" and the operator's "*.slf" files.
#include <string>

namespace platform {
class ArchiveReader;
class ArchiveWriter;
}  // namespace platform

class CSelfCorrectData {
public:
    static constexpr int kMaxPoints = 4001;  // 380 to 780 nm at 0.1 nm

    CSelfCorrectData() = default;
    virtual ~CSelfCorrectData() = default;

    int m_iMode = 0;  // 0 none, 1 spectral method, 2 photometric method
    int m_nTestNum = 0;
    float m_fTestWL[kMaxPoints] = {};
    float m_fTestValue[kMaxPoints] = {};
    int m_nStdNum = 0;
    float m_fStdWL[kMaxPoints] = {};
    float m_fStdValue[kMaxPoints] = {};

    // Reads the record from an archive. A foreign tag reads nothing and keeps the
    // record (true); a count above 4001 or a short archive refuses the record
    // whole (false), leaving it as it was.
    bool Serialize(platform::ArchiveReader& ar);
    void Serialize(platform::ArchiveWriter& ar) const;

    // 1 when the file was opened and not refused, 0 otherwise.
    int Load(const std::string& path);
    int Save(const std::string& path) const;

    static constexpr const char* kTag = "CSelfCorrectData_A";
};
