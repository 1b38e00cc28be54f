#pragma once
// Display and report options of Orvalux: list and export columns, report
// diagram, logo and page numbers, the spectrum export step and the
// colour-tolerance standard. Stored alone in "op.dat" and inside every run file.
#include <string>

namespace platform {
class ArchiveReader;
class ArchiveWriter;
}  // namespace platform

// Copy of m_bPrintLogo that the report drawing reads; updated whenever options
// are read from an archive (and by the Options sheet on OK).
extern int g_bPrintLogo;

class COptionData {
public:
    COptionData() { SetDefaults(); }
    virtual ~COptionData() = default;

    int m_iReportDiagram;
    int m_iSdcmStd;
    int m_iSdcm1;
    int m_iSdcm2;
    int m_bShowNumber;
    int m_bShowI;
    int m_bShowP;
    int m_bShowU;
    int m_bShowIp;
    int m_bShowPh;
    int m_bShowXY;
    int m_bShowUpVp;
    int m_bShowTc;
    int m_bShowLd;
    int m_bShowPur;
    int m_bShowLp;
    int m_bShowHW;
    int m_bShowRedRatio;
    int m_bShowRa;
    int m_bShowRi;
    int m_bShowLevel;
    int m_bShowWhite;
    int m_bShowPhosphor;
    int m_bShowUVPara = 0;   // never stored
    int m_bShowTestInfo = 0;
    int m_bShowScotopic;
    float m_fExportStep;
    int m_bPrintLogo;
    int m_iLogoPos;
    int m_iPrintRange;
    int m_bPrintPageNo;
    int m_bShowdC;
    int m_bShowRiList;
    int m_bShowColorCorrect;

    void SetDefaults();

    void Serialize(platform::ArchiveWriter& ar) const;
    // Reads "OP_A" to "OP_G"; fields newer than the tag keep their values.
    // False on another tag or a short read, *this then unchanged.
    bool Serialize(platform::ArchiveReader& ar);

    // 1 when the file was read; 0 when it cannot be opened or is refused (the
    // options then stay as they were).
    int Load(const std::string& path);
    // Written through a temporary file and a rename; 0 when it cannot be written.
    int Save(const std::string& path) const;
};
