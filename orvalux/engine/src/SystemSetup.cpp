/*
 * Copies the engine's settings into a plain value set, lets a host-supplied sheet edit that copy,
 * and writes it back only when the sheet returns true. ShowSystemSetup drives the whole path: it
 * collects the values, runs the sheet, applies the result, then moves the wheel, saves the
 * settings and reloads the wavelength scale. The callbacks that tie this to a user interface sit
 * in one shared host record behind a mutex, and without a runSheet callback no setting is edited.
 */
#include "SystemSetup.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <utility>

#include "AppGlobals.h"
#include "ColorStandard.h"
#include "EngineGlobals.h"
#include "LedTempCtrl.h"
#include "SpecEngine.h"

namespace {

std::mutex g_hostMutex;

SystemSetupHost& Host() {
    static SystemSetupHost host;
    return host;
}

// Hands out a copy, so the callbacks later run without the lock held and one of them may itself
// call SetSystemSetupHost without a deadlock.
SystemSetupHost CurrentHost() {
    std::lock_guard<std::mutex> lock(g_hostMutex);
    return Host();
}

// The recorded range in ascending order and inside the head's range. A range
// that does not overlap the head's at all (or is not a number) would leave no
// wavelength to record: the head's whole range stands for it.
void OrderRange(float headWL1, float headWL2, float& wl1, float& wl2) {
    // NaN makes the comparisons below false, so it has to be replaced before the ordering and
    // limiting.
    if (!std::isfinite(wl1)) wl1 = headWL1;
    if (!std::isfinite(wl2)) wl2 = headWL2;
    if (wl1 > wl2) std::swap(wl1, wl2);
    if (wl1 < headWL1) wl1 = headWL1;
    if (wl2 > headWL2) wl2 = headWL2;
    // With a head of 380 to 780, a request of 900 to 1000 has become 900 to 780 by now and falls
    // back to 380 to 780. Equal ends, such as 500 and 500, fall back too.
    if (wl1 >= wl2) {
        wl1 = headWL1;
        wl2 = headWL2;
    }
}

const char* const kTimeTestFile = "MutiTime.dat";

}  // namespace

// Returns the host installed before, so a caller can put it back later.
SystemSetupHost SetSystemSetupHost(SystemSetupHost host) {
    std::lock_guard<std::mutex> lock(g_hostMutex);
    return std::exchange(Host(), std::move(host));
}

SystemSetupValues CollectSystemSetup(const CSpecEngine& e, const SetupPowerValues& power) {
    SystemSetupValues v;
    SetupTestValues& t = v.test;
    t.autoLimit = e.m_iAutoLimit;
    t.testType = e.m_iTestType;
    t.bin = e.m_iBin;
    t.mode = e.m_iMode;
    t.par = e.m_iPar;
    t.bAtt = e.m_bBATT;
    t.iAtt = e.m_iIATT;
    t.lamp = e.m_iLamp;
    t.bPE = e.m_bPE;
    t.phProbe = e.m_bPhProbe;
    t.trigMode = e.m_iTrigMode;
    t.bTrig = e.m_bTrig;
    t.distance = e.m_fDistance;
    t.intK = e.m_fIntK;
    t.angleSele = e.m_iSeleL;
    t.pulseNum = e.m_iPulseNum;
    t.pulseTime = e.m_fPulseTime;
    t.wl1 = g_fWL1;
    t.wl2 = g_fWL2;
    t.listCalSele = e.m_iListCalSele;
    t.useListCal = e.m_bUseListCal;

    v.timed.timeTest = e.m_iTimeTest;
    v.timed.times = e.m_arTimeTest;

    v.spec.specName = e.m_strSpecName;
    v.spec.specCom = e.m_strSpecCom;
    v.spec.demo = g_bDemo ? 1 : 0;
    v.spec.dateType = e.m_iDateType;

    v.power = power;

    v.fixture.have = e.m_bHaveLEDTMPCtrl;
    v.fixture.setTemp = e.m_fSetLEDTMP;
    v.fixture.com = e.m_strLEDTMPCom;
    v.fixture.type = g_iLEDTMPType;

    SetupContext& c = v.context;
    c.headWL1 = e.m_fWL1;
    c.headWL2 = e.m_fWL2;
    c.binMode = std::clamp(e.m_iBinMode, 1, 4);
    c.edition = e.m_iEdition;
    c.specType = e.m_strSpecType;
    // The count becomes a pointer offset into the name array on the next line, so it is held
    // between 0 and kMaxAngleView first.
    const int angles = std::clamp(e.m_nAngleView, 0, kMaxAngleView);
    c.angleNames.assign(e.m_strAngleView, e.m_strAngleView + angles);
    for (const CMusterType& s : g_ColorStandard.m_Muster.m_arType) c.typicalNames.push_back(s.m_strName);
    c.fromService = e.m_bSetupFromService;
    c.multiCalOption = g_bOpenMultiCalSpectrum;
    return v;
}

// Leaves v.context and v.power alone: the context only serves the sheet, and the power values go
// back through host.writePower in ShowSystemSetup.
void ApplySystemSetup(CSpecEngine& e, const SystemSetupValues& v) {
    const SetupTestValues& t = v.test;
    e.m_iAutoLimit = t.autoLimit;
    e.m_iTestType = t.testType;
    e.m_iBin = t.bin;
    e.m_iMode = t.mode;
    e.m_iPar = t.par;
    e.m_bBATT = t.bAtt;
    e.m_iIATT = t.iAtt;
    e.m_iLamp = t.lamp;
    e.m_bPE = t.bPE;
    e.m_bPhProbe = t.phProbe;
    e.m_iTrigMode = t.trigMode;
    e.m_bTrig = t.bTrig;
    e.m_fDistance = t.distance;
    e.m_fIntK = t.intK;
    e.m_iSeleL = t.angleSele;
    e.m_iPulseNum = t.pulseNum;
    e.m_fPulseTime = t.pulseTime;
    e.m_bUseListCal = t.useListCal;
    // The selection is dropped to 0 when the list calibration is off, whatever the sheet still
    // holds.
    e.m_iListCalSele = t.useListCal ? t.listCalSele : 0;
    float wl1 = t.wl1, wl2 = t.wl2;
    // The limits are read from the engine, not from v.context, so a sheet that changed its context
    // cannot widen the range.
    OrderRange(e.m_fWL1, e.m_fWL2, wl1, wl2);
    g_fWL1 = wl1;
    g_fWL2 = wl2;

    e.m_iTimeTest = v.timed.timeTest;
    e.m_arTimeTest = v.timed.times;

    e.m_strSpecName = v.spec.specName;
    e.m_strSpecCom = v.spec.specCom;
    g_bDemo = v.spec.demo != 0;
    e.m_iDateType = v.spec.dateType;

    e.m_bHaveLEDTMPCtrl = v.fixture.have;
    e.m_fSetLEDTMP = v.fixture.setTemp;
    e.m_strLEDTMPCom = v.fixture.com;
    g_iLEDTMPType = v.fixture.type;
}

void CSpecEngine::ShowSystemSetup() {
    const SystemSetupHost host = CurrentHost();
    // Every opening starts from the file and with usable pulse settings,
    // whether or not the sheet ends with OK.
    ReadTimeTest(g_strAppPath + kTimeTestFile);
    // Written as a negation so that NaN is replaced as well. For the pulse number only negative
    // values become 1; zero is kept.
    if (!(m_fPulseTime > 0)) m_fPulseTime = 1.0f;
    if (m_iPulseNum < 0) m_iPulseNum = 1;
    if (!host.runSheet) return;

    SystemSetupValues values = CollectSystemSetup(*this, host.readPower ? host.readPower() : SetupPowerValues{});
    // Lets the sheet move the wheel while it is still open. The callback holds a bare this, so it
    // must not be used after the engine is gone.
    values.context.moveWheel = [this](int position) { return Head().SeleColor(position, 0); };
    if (!host.runSheet(values)) return;

    if (host.busy) host.busy(true);
    ApplySystemSetup(*this, values);
    if (host.writePower) host.writePower(values.power);
    // The sheet may have left the wheel anywhere, so it is set again from the values just applied.
    Head().SeleColor(LightFilter(), 0);
    if (CMX100LEDTMP* ctrl = CMX100LEDTMP_Factory::GetInstance(g_iLEDTMPType))
        ctrl->m_iPort = LEDTMPPortNumber(m_strLEDTMPCom);
    WriteSettings();
    LoadWavecor();
    WriteTimeTest(g_strAppPath + kTimeTestFile);
    if (host.busy) host.busy(false);
}
