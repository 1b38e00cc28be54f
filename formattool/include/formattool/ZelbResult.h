#pragma once
// One result of the ZEL-50 spectroradiometer family: a ".ZELB" file, an MFC
// archive whose version tag decides which of its late fields are present.
#include <string>
#include <vector>

#include "formattool/Report.h"

namespace platform {
class ArchiveReader;
}

enum class ZelbStatus {
    Ok,
    CannotOpen,   // missing or unreadable file
    WrongTag,     // not one of the known versions (the reader says so)
    UnknownKind,  // a result kind other than 1 to 3: nothing after it is known
    Damaged,      // short file, or a spectrum grid or count that does not fit
};

class CZelbResult {
public:
    static constexpr int kVersionCount = 8;
    static const char* const kVersionTags[kVersionCount];  // oldest first

    // Reads a whole result; on anything but Ok the record is left as it was.
    // A wrong tag shows "Can not open this type file!" in the interface language.
    ZelbStatus Serialize(platform::ArchiveReader& ar);
    ZelbStatus Load(const std::string& path);

    // The wavelength distance of the stored values: steps of 1 and 5 nm are
    // both stored 1 nm apart.
    float Spacing() const { return m_fStep == 1.0f || m_fStep == 5.0f ? 1.0f : m_fStep; }

    int m_iVersion = 0;  // index into kVersionTags
    int m_iKind = 1;
    float m_fStep = 1.0f, m_fStart = 380.0f, m_fEnd = 780.0f;
    std::vector<float> m_arSpectrum;
    float m_fx = 0, m_fy = 0, m_fu = 0, m_fv = 0;  // u', v' recomputed from x, y
    float m_fTc = 0, m_fDom = 0, m_fPur = 0, m_fPeak = 0, m_fHW = 0, m_fRed = 0, m_fRa = 0;
    float m_fRi[15] = {};
    float m_fPh = 0, m_fEta = 0;  // luminous flux (lm), efficacy (lm/W)
    float m_fU = 0, m_fI = 0, m_fP = 0, m_fPF = 0;
    float m_fSphereTemp = 0;
    std::string m_strLampType, m_strDate;
    float m_fRad = 0;    // radiometric value, W
    float m_fScale = 0;  // stored spectrum value to W/nm
    float m_fduv = 0;    // only the later versions store it
    int m_iLampNumber = 1;
};

// Everything the report prints of the result; the spectrum is placed on
// 380..780 nm by its own wavelengths.
ReportValues ZelbReportValues(const CZelbResult& r);

// The report's file name: the export folder, the file's path relative to the
// source folder without its extension, ".txt". Both folders end in '/'.
std::string ZelbReportName(const std::string& exportFolder, const std::string& sourceFolder, const std::string& path);
