#pragma once
// The flux-lamp self-calibration record kept in "Cal\FluxLampSelfCal.dat".
#include <string>

namespace platform {
class ArchiveReader;
class ArchiveWriter;
}  // namespace platform

class CFluxLampSelfCalData {
public:
    CFluxLampSelfCalData() = default;
    virtual ~CFluxLampSelfCalData() = default;

    std::string m_strName;        // description of the flux standard lamp
    float m_fStaValue = 100.0f;   // certified value
    float m_fTestValue = 100.0f;  // value measured at calibration time
    float m_fSelfCalK = 1.0f;     // m_fStaValue / m_fTestValue
    std::string m_strTime;        // "%Y-%m-%d %H:%M"

    // Reads the record; a first text other than the tag leaves it unchanged.
    // Returns false when the archive ended early (then nothing is taken).
    bool Load(platform::ArchiveReader& ar);
    void Store(platform::ArchiveWriter& ar) const;

    // 1 when the file could be opened (and, when it carries the tag, was whole).
    int Load(const std::string& path);
    // 1 when written (through a temporary file and a rename), 0 otherwise.
    int Save(const std::string& path) const;

    static constexpr const char* kTag = "FluxLampSelfCalData_A";
};
