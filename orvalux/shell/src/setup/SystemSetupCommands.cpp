// The System Setup sheet in the program: its five pages in their tab order,
// the sheet and the "PowerSet" values the engine's exchange uses, and the
// command that opens the sheet from the menu. Other dialogs open the same
// sheet with g_SpecEngine.ShowSystemSetup() (setting m_bSetupFromService
// around the call).
#include <QApplication>

#include "AppGlobals.h"
#include "CommandTable.h"
#include "FrameExtensions.h"
#include "MainFrame.h"
#include "ShellGlobals.h"
#include "SpecEngine.h"
#include "Supplies.h"
#include "SystemSetup.h"
#include "VesmarDoc.h"
#include "WaitCursor.h"
#include "platform/events.h"
#include "platform/message.h"
#include "setup/Setup1.h"
#include "setup/Setup2.h"
#include "setup/Setup3.h"
#include "setup/Setup4.h"
#include "setup/Setup5.h"
#include "setup/SystemSetupSheet.h"

namespace {

SetupPowerValues ReadPowerSet() {
    SetupPowerValues v;
    v.havePower = g_bHavePower;
    v.manualPower = g_bManualPower;
    v.powType = g_strPowType;
    v.powCom = g_strPowCom;
    v.souType = g_iSouType;
    v.souComm = g_strSouComm;
    v.autoLamp = g_bAutoLamp;
    v.perTime = g_iPerTime;
    v.setType = g_iSetType;
    v.setVol = g_fSetVol;
    v.setCurr = g_fSetCurr;
    v.setType2 = g_iSetType2;
    v.setVol2 = g_fSetVol2;
    v.setCurr2 = g_fSetCurr2;
    return v;
}

// The Keithley driver takes the value it does not measure from these settings.
void TellKeithley() { K2420SetShellSettings({g_iSetType2, g_fSetVol2, g_fSetCurr2}); }

void WritePowerSet(const SetupPowerValues& v) {
    g_bHavePower = v.havePower;
    g_bManualPower = v.manualPower;
    g_strPowType = v.powType;
    g_strPowCom = v.powCom;
    g_iSouType = v.souType;
    g_strSouComm = v.souComm;
    g_bAutoLamp = v.autoLamp;
    g_iPerTime = v.perTime;
    g_iSetType = v.setType;
    g_fSetVol = v.setVol;
    g_fSetCurr = v.setCurr;
    g_iSetType2 = v.setType2;
    g_fSetVol2 = v.setVol2;
    g_fSetCurr2 = v.setCurr2;
    TellKeithley();
}

bool RunSheet(SystemSetupValues& values) {
    CMainFrame* frame = MainFrame();
    if (!frame) return false;
    QWidget* parent = QApplication::activeModalWidget();
    CSystemSetupSheet sheet(parent ? parent : frame);
    AddRegisteredPages(sheet, "setup", *frame);
    SystemSetupValues working = values;
    sheet.Bind(&working);
    if (sheet.DoModal() != platform::kIdOk) return false;
    values = std::move(working);
    return true;
}

const bool kHostInstalled = [] {
    SetSystemSetupHost({ReadPowerSet, WritePowerSet, RunSheet, [](bool busy) {
                            if (busy)
                                BeginWaitCursor();
                            else
                                EndWaitCursor();
                        }});
    return true;
}();

const SheetPageRegistration kTestPage("setup", 10, [](CMainFrame&) { return new CSetup3; });
const SheetPageRegistration kTimedPage("setup", 20, [](CMainFrame&) { return new CSetup4; });
const SheetPageRegistration kSpecPage("setup", 30, [](CMainFrame&) { return new CSetup2; });
const SheetPageRegistration kPowerPage("setup", 40, [](CMainFrame&) { return new CSetup1; });
const SheetPageRegistration kFixturePage("setup", 50, [](CMainFrame&) { return new CSetup5; });

const FrameHookRegistration kKeithleyAtStart(FrameStage::StartupDone, [](CMainFrame&) { TellKeithley(); });

// The photometric type and the light source kind of a run are those of its
// first result: a run with results keeps them.
void OnSystemSetup(CMainFrame& frame) {
    CSpecEngine& e = g_SpecEngine;
    CVesmarDoc& doc = frame.Document();
    const int testType = e.m_iTestType, lamp = e.m_iLamp;
    e.ShowSystemSetup();
    const bool changed = e.m_iTestType != testType || e.m_iLamp != lamp;
    if (changed && doc.m_List.GetCount() > 0) {
        e.m_iTestType = testType;
        e.m_iLamp = lamp;
        e.WriteSettings();
        platform::ShowMessage2(g_bEnglish,
                               "你只能在空文档时,才能修改光度测量类型及光源类型!\n以确保同个文件中测试参数类型一致!",
                               "can not modify select,pleae new a file and select!", platform::MsgButtons::Ok,
                               platform::MsgIcon::Info);
        return;
    }
    doc.m_List.m_iListType = CVesmarDoc::ListTypeForTestType(e.m_iTestType, doc.m_List.m_iListType);
    if (doc.m_List.GetCount() == 0) platform::PostEvent({kMsgTypeChanged, 0, 0, {}});
}

const CommandRegistration kSetupCommand({
    {.id = 32787, .handler = OnSystemSetup, .update = EnabledWhenIdle},
});

}  // namespace
