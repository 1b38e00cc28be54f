#pragma once
// The GVK source's voltage calibration, DA = volts * K + B, one straight line
// for each frequency group (50, 250, 350, 400 Hz) and voltage range (0 to 150 V,
// 0 to 300 V), and its ".GVK" file: the tag "GVKCal_A", then for each group
// K and B of range 0, K and B of range 1 (little-endian floats) and the
// group's label, strings with the archive's length prefix. The table with
// its initial labels makes a 96-byte file.
#include <array>
#include <string>
#include <vector>

#include "gvk/Gvk.h"

namespace platform {
class ArchiveWriter;
}

class CGVKCalTable {
public:
    static constexpr const char* kTag = "GVKCal_A";

    CGVKCalTable();

    float m_fK[gvk::kGroups][gvk::kRanges];
    float m_fB[gvk::kGroups][gvk::kRanges];
    std::string m_strFreq[gvk::kGroups];

    // 0 (and nothing changes) outside range 0..1 or group 0..3, else 1.
    int SetPair(int range, int group, float k, float b);

    gvk::Coefficients Coefficients() const;
    void SetCoefficients(const gvk::Coefficients& c);

    // Writes the file's layout.
    void Serialize(platform::ArchiveWriter& ar) const;

    // What the list shows: the column titles with their widths, and one row of
    // texts a group ("01", label, k and b of range 0, k and b of range 1).
    static std::vector<std::pair<std::string, int>> ListColumns();
    std::vector<std::array<std::string, 6>> ListRows() const;
};

enum class CalFileStatus {
    Ok,
    CannotOpen,
    WrongTag,   // another file type; its tag is reported
    Truncated,  // the file ends before its last label
};

// Reads the file into a copy of the table and replaces the table only when the
// whole file was read; on any refusal the table keeps its values.
CalFileStatus LoadCalFile(CGVKCalTable& table, const std::string& path, std::string* tagRead = nullptr);
// Writes the file through a temporary file; 1 when written, 0 otherwise.
int SaveCalFile(const CGVKCalTable& table, const std::string& path);
