#include "OptionData.h"

#include "ObjectArchive.h"

#include <platform/archive.h>
#include <platform/path.h>

int g_bPrintLogo = 1;

namespace {
const char* const kNewestTag = "OP_G";
}

void COptionData::SetDefaults() {
    m_iReportDiagram = 0;
    m_iSdcmStd = 0;
    m_iSdcm1 = 5;
    m_iSdcm2 = 6;
    m_bShowNumber = 1;
    m_bShowI = 0;
    m_bShowP = 0;
    m_bShowU = 0;
    m_bShowIp = 1;
    m_bShowPh = 1;
    m_bShowXY = 1;
    m_bShowUpVp = 0;
    m_bShowTc = 1;
    m_bShowLd = 1;
    m_bShowPur = 1;
    m_bShowLp = 1;
    m_bShowHW = 1;
    m_bShowRedRatio = 1;
    m_bShowRa = 1;
    m_bShowRi = 0;
    m_bShowLevel = 1;
    m_bShowWhite = 1;
    m_bShowPhosphor = 0;
    m_bShowScotopic = 0;
    m_fExportStep = 1.0f;
    m_bPrintLogo = 1;
    m_iLogoPos = 0;
    m_iPrintRange = 0;
    m_bPrintPageNo = 1;
    m_bShowdC = 0;
    m_bShowRiList = 0;
    m_bShowColorCorrect = 0;
}

void COptionData::Serialize(platform::ArchiveWriter& ar) const {
    ar.WriteString(kNewestTag);
    for (int v : {m_iReportDiagram, m_iSdcmStd, m_iSdcm1, m_iSdcm2, m_bShowNumber, m_bShowI, m_bShowP, m_bShowU,
                  m_bShowIp, m_bShowPh, m_bShowXY, m_bShowUpVp, m_bShowTc, m_bShowLd, m_bShowPur, m_bShowLp, m_bShowHW,
                  m_bShowRedRatio, m_bShowRa, m_bShowLevel, m_bShowWhite})
        ar.WriteInt32(v);
    ar.WriteFloat(m_fExportStep);
    for (int v : {m_bPrintLogo, m_iLogoPos, m_iPrintRange, m_bPrintPageNo, m_bShowTestInfo, m_bShowRi, m_bShowPhosphor,
                  m_bShowScotopic, m_bShowdC, m_bShowRiList, m_bShowColorCorrect})
        ar.WriteInt32(v);
}

bool COptionData::Serialize(platform::ArchiveReader& ar) {
    const std::string tag = ar.ReadString();
    if (!ar.Ok() || tag.size() != 4 || tag.compare(0, 3, "OP_") != 0 || tag[3] < 'A' || tag[3] > 'G') {
        ar.Fail();
        return false;
    }
    const int version = tag[3] - 'A';  // 0 = A
    COptionData t = *this;
    for (int* p : {&t.m_iReportDiagram, &t.m_iSdcmStd, &t.m_iSdcm1, &t.m_iSdcm2, &t.m_bShowNumber, &t.m_bShowI,
                   &t.m_bShowP, &t.m_bShowU, &t.m_bShowIp, &t.m_bShowPh, &t.m_bShowXY, &t.m_bShowUpVp, &t.m_bShowTc,
                   &t.m_bShowLd, &t.m_bShowPur, &t.m_bShowLp, &t.m_bShowHW, &t.m_bShowRedRatio, &t.m_bShowRa,
                   &t.m_bShowLevel, &t.m_bShowWhite})
        *p = ar.ReadInt32();
    t.m_fExportStep = ar.ReadFloat();
    t.m_bPrintLogo = ar.ReadInt32();
    t.m_iLogoPos = ar.ReadInt32();
    t.m_iPrintRange = ar.ReadInt32();
    t.m_bPrintPageNo = ar.ReadInt32();
    if (version >= 1) t.m_bShowTestInfo = ar.ReadInt32();
    if (version >= 2) t.m_bShowRi = ar.ReadInt32();
    if (version >= 3) t.m_bShowPhosphor = ar.ReadInt32();
    t.m_bShowScotopic = version >= 4 ? ar.ReadInt32() : 0;
    if (version >= 5) {
        t.m_bShowdC = ar.ReadInt32();
        t.m_bShowRiList = ar.ReadInt32();
    }
    t.m_bShowColorCorrect = version >= 6 ? ar.ReadInt32() : 0;
    if (!ar.Ok()) return false;
    *this = t;
    g_bPrintLogo = m_bPrintLogo;
    return true;
}

int COptionData::Load(const std::string& path) {
    platform::ArchiveReader ar;
    if (!ar.LoadFromFile(platform::ResolvePath(path))) return 0;
    return Serialize(ar) ? 1 : 0;
}

int COptionData::Save(const std::string& path) const { return results_archive::SaveObjectFile(*this, path) ? 1 : 0; }
