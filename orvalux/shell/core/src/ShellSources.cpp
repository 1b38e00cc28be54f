/*
 * Connects the result records to the engine and the shell settings through two callbacks. Each
 * builds its structure from the globals when it is called, so it reports the values of that moment
 * and not those at installation.
 */
#include "ShellSources.h"

#include <algorithm>

#include "ResultList.h"
#include "ShellGlobals.h"
#include "SpecData.h"
#include "SpecEngine.h"

void InstallResultSources() {
    SetSpecDataSettingsSource([] {
        const CSpecEngine& e = g_SpecEngine;
        SpecDataSettings s;
        s.fWL1 = e.m_fWL1;
        s.fWL2 = e.m_fWL2;
        // The count is limited to the array's capacity before the selection is tested against it;
        // a selection outside the list leaves strAngle as constructed.
        const int n = std::clamp(e.m_nAngleView, 0, kMaxAngleView);
        if (e.m_iSeleL >= 0 && e.m_iSeleL < n) s.strAngle = e.m_strAngleView[e.m_iSeleL];
        s.bUseFluxLampSelfCal = g_bUseFluxLampSelfCal;
        s.fFluxLampSelfCalK = e.m_FluxLampSelfCal.m_fSelfCalK;
        s.bPhosphorAuto = g_bPhoBandAuto;
        s.fPhosphorB1 = g_fBlueBand1;
        s.fPhosphorB2 = g_fBlueBand2;
        s.fPhosphorY1 = g_fYellowBand1;
        s.fPhosphorY2 = g_fYellowBand2;
        return s;
    });
    SetResultEngineStateSource([] {
        ResultEngineState s;
        s.iLamp = g_SpecEngine.m_iLamp;
        s.bHaveLEDTMPCtrl = g_SpecEngine.m_bHaveLEDTMPCtrl;
        return s;
    });
}
