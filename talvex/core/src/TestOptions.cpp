/*
 * Loads, saves, checks and publishes the options of a test. Load and Save walk the same two key
 * tables, so a key added to a table is both read and written. CheckOnAccept corrects and judges
 * the options before a test may start, while Publish copies them into the globals. Neither calls
 * the other, so the order is up to the caller.
 */
#include "talvex/TestOptions.h"

#include "Supplies.h"
#include "platform/message.h"
#include "platform/profile.h"
#include "platform/profilekeys.h"
#include "talvex/TalvexGlobals.h"

namespace talvex {
namespace {

// Each entry ties a profile key to a member; changing the text of a key loses the values stored
// under the old one.
const platform::ProfileKey<TestOptions> kOptionKeys[] = {
    {"interval", &TestOptions::m_nInterval},       {"TypeInterval", &TestOptions::m_nTypeInterval},
    {"Total", &TestOptions::m_nTotal},             {"TypeTotal", &TestOptions::m_nTypeTotal},
    {"lm type", &TestOptions::m_strLmType},        {"lm com", &TestOptions::m_strLmCom},
    {"Flux CHECK", &TestOptions::m_bFluxCheck},    {"COMM TYPE", &TestOptions::m_nCommType},
    {"COMM Power", &TestOptions::m_bPowerCheck},   {"Power Type", &TestOptions::m_strPowerType},
    {"Power Com", &TestOptions::m_strPowerCom},    {"Power Ad", &TestOptions::m_strPowerAd},
    {"ZJ CHECK", &TestOptions::m_bZjCheck},        {"Power Over", &TestOptions::m_fPowerOver, "%.1f"},
};
const platform::ProfileKey<TestOptions> kZjKeys[] = {
    {"SeleUI", &TestOptions::m_nSeleUI},
    {"SetVol", &TestOptions::m_fSetVol, "%f"},
    {"SetCurr", &TestOptions::m_fSetCurr, "%f"},
};

void Stop(const char* zh, const char* en) {
    platform::ShowMessage2(g_bEnglish, zh, en, platform::MsgButtons::Ok, platform::MsgIcon::Error);
}

}  // namespace

bool IsZjType(const std::string& t) { return t == "ZJ Series" || t == "ZJ(9BITS)"; }

void TestOptions::Load(const platform::Profile& p) {
    const TestOptions defaults;
    platform::LoadKeys<TestOptions>(p, kOptionsSection, kOptionKeys, *this, defaults);
    platform::LoadKeys<TestOptions>(p, kZjSection, kZjKeys, *this, defaults);
}

void TestOptions::Save(platform::Profile& p) const {
    platform::SaveKeys<TestOptions>(p, kOptionsSection, kOptionKeys, *this);
    platform::SaveKeys<TestOptions>(p, kZjSection, kZjKeys, *this);
}

int TestOptions::Points() const {
    const int seconds = IntervalSeconds();
    // Whole division drops a partial interval: 5 minutes at 7 s gives 300 / 7 = 42 points. An
    // interval of zero or less gives 0, which CheckOnAccept refuses as too few.
    return seconds > 0 ? TotalMinutes() * 60 / seconds : 0;
}

void TestOptions::Publish() const {
    g_bPhotometerOn = m_bFluxCheck;
    g_bMeterOn = m_bPowerCheck;
    g_bLumoUsb = m_nCommType;
    g_bSupplyLampCtrl = m_bZjCheck;
    g_nInterval = IntervalSeconds();
    g_nTotalMinutes = TotalMinutes();
    g_nPhRange = m_nPhRange;
    g_bBallastMeter = m_strPowerType == kBallastType ? 1 : 0;
}

void ConfigureSupplyAdjust(const TestOptions& o, CZJPanel& panel) {
    panel.m_strCom = o.m_strPowerCom;
    panel.m_iTypeZJ = o.m_strPowerType == "ZJ(9BITS)" ? 1 : 0;
    panel.m_strAddress = "100";
    panel.m_iSeleUI = o.m_nSeleUI;
    panel.m_fVoltage = o.m_fSetVol;
    panel.m_fCurrent = o.m_fSetCurr;
}

int CheckOnAccept(TestOptions& o, CZJPanel& zj) {
    // A value that is too small is raised silently rather than refused, so 0.05 becomes 0.1 for
    // this type. These corrections stay in the options even if a later check returns 0.
    if (o.m_strLmType == "ORVA-1200" && o.m_fIntTime < 0.1f) o.m_fIntTime = 0.1f;
    if (o.m_strLmType == "ORVA-2000" && o.m_fIntTime < 9.0f) o.m_fIntTime = 9.0f;
    if (!IsZjType(o.m_strPowerType)) o.m_bZjCheck = 0;
    zj.m_fVoltage = o.m_fSetVol;
    zj.m_fCurrent = o.m_fSetCurr;
    // CheckValue judges the panel's own members, hence the copy in before it and the copy back
    // after it, which happens whatever the verdict.
    const int inRange = zj.CheckValue();
    o.m_fSetVol = zj.m_fVoltage;
    o.m_fSetCurr = zj.m_fCurrent;
    if (!inRange) {
        Stop("设定输入范围错误,请修改!", "Set Range Error!");
        return 0;
    }
    const int n = o.Points();
    // Accepted counts run from 11 to MAX_POINTS - 1; both ends of the test are strict about their
    // limit.
    if (n >= MAX_POINTS) {
        Stop("测试时间或点数过多,请重新设置!", "Too large data,please set again!");
        return 0;
    }
    if (n <= 10) {
        Stop("测试时间或点数过少,请重新设置!", "Too less data,please set again!");
        return 0;
    }
    // With neither instrument chosen there would be nothing to measure.
    if (!o.m_bFluxCheck && !o.m_bPowerCheck) {
        platform::ShowMessage2(g_bEnglish, "未选择功率计或光度计！不能开始测试!", "Please select a power or a photo!",
                               platform::MsgButtons::Ok, platform::MsgIcon::Warning);
        return 0;
    }
    return 1;
}

}  // namespace talvex
