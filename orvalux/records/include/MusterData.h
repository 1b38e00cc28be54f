#pragma once
// Typical samples: named spectral corrections for one kind of light source. Each
// sample keeps the relative spectrum measured in mode 1 (A) and in mode 0 (B); in
// mode 2 the engine multiplies every point by A / B of the selected sample.
//
// File layout ("cal\Patt.sta" and the dialog's *.sta files), archive encoding:
//   string "Muster Dara", int32 n, then n times:
//   string "Muster Type", string name, int32 k, k pairs float32 a, float32 b.
#include <string>
#include <vector>

namespace platform {
class ArchiveReader;
class ArchiveWriter;
}  // namespace platform

class CMusterType {
public:
    std::string m_strName = "NEW";
    std::vector<float> m_arSpecA;  // mode 1
    std::vector<float> m_arSpecB;  // mode 0

    void Serialize(platform::ArchiveWriter& ar) const;
    // Reads one sample; false when its tag is wrong or the data do not fit.
    bool Serialize(platform::ArchiveReader& ar);
};

class CMusterData {
public:
    static constexpr const char* kTag = "Muster Dara";
    static constexpr const char* kTypeTag = "Muster Type";

    std::vector<CMusterType> m_arType;  // index = the engine's sample number

    void Serialize(platform::ArchiveWriter& ar) const;
    // Reads a whole set into this object. A set whose tags, counts or lengths do
    // not fit is refused whole: false, and the samples held before stay.
    bool Serialize(platform::ArchiveReader& ar);

    // 1 when the file was read (and fitted), 0 otherwise; no message either way.
    int Load(const std::string& path);
    // 1 when written (through a temporary file and a rename), 0 otherwise.
    int Save(const std::string& path) const;
};
