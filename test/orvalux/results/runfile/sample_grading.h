#pragma once
// Options and one entry of each grading table, as a run file carries them.
#include "SpecDataList.h"

inline void FillGrading(CSpecDataList& list) {
    list.m_iListType = 6;
    list.m_Option.m_bShowdC = 1;
    list.m_Option.m_fExportStep = 5.0f;
    list.m_LevelTable.AppendLimit(15);
    list.m_LevelTable.m_arLimit[0].m_fUpper[0] = 7000.0f;
    CWhiteZone z;
    z.m_strName = "Z";
    z.m_arX = {0, 1, 0};
    z.m_arY = {0, 0, 1};
    list.m_WhiteZones.m_arZone.push_back(z);
    list.m_NewLEDClass.m_arChannel = {22};
    list.m_NewLEDClass.m_arClass.push_back(list.m_NewLEDClass.MakeNewClass());
}
