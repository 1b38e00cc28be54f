// The option files in the running program: the "mod.dat" switches that force or
// clear settings, a malformed line read in fixed order, and the menu entries
// the files remove (with their keys) or close while the program runs.
#include <QAction>
#include <QMenu>

#include "CommandTable.h"
#include "ShellGlobals.h"
#include "view_fixture.h"

namespace {

class OptionFilesTest : public RunViewTest {
protected:
    // The switches as a fresh program has them, before any option file is read.
    void SetUp() override {
        RunViewTest::SetUp();
        ResetSwitches();
    }
    static void ResetSwitches() {
        for (int* flag : {&g_bDebug, &g_bRaShowNeg, &g_bPowerModific, &g_bFluxModific, &g_bFluxGroup, &g_bSelfModeK,
                          &g_bHLKOption, &g_bFluxPLModific, &g_iLevelMode, &g_bFluxDetector, &g_bTmpDetector, &g_iCRI,
                          &g_bShowCRI, &g_iKV80or90, &g_bUseFluxLampSelfCal, &g_bOpenColorCorrectXY,
                          &g_bOpenMultiCalSpectrum, &g_bExTestBoxOption, &g_bOpenWaitLamp, &g_bOpenColorCorrect,
                          &g_bFormatToolOption})
            *flag = 0;
    }
    // Every action of the frame that a key reaches.
    bool KeyReaches(const char* key) {
        for (QAction* a : Frame().findChildren<QAction*>())
            if (a->shortcut() == QKeySequence(QString::fromLatin1(key))) return true;
        return false;
    }
    bool Present(int id) {
        CommandEntry e;
        EXPECT_TRUE(CommandTable::Instance().Find(id, &e));
        return !e.present || e.present(Frame());
    }
};

constexpr const char* kAllOn =
    "POWER MODIFIC:ON\r\nFLUX  MODIFIC:ON\r\nFLUX GROUP:ON\r\nSELF MODEK:ON\r\nUseHLK:ON\r\nFLUX_PL_MODIFIC:ON\r\n"
    "Level:0\r\nFluxDec:0\r\nTMPDec:1\r\nCRI:1\r\nKV80_or_90:1\r\nUse_FluxLamp_SelfCal:1\r\nOpenColorCorrectXY:1\r\n"
    "OpenMultiCalSpectrum:1\r\nUseExTestBox:1\r\nOpenWaitLamp:1\r\nOpenColorCorrect:1\r\nFormatTool:1\r\n";

TEST_F(OptionFilesTest, ModDatSwitchesForceOrClearTheirSettingsInTheFixedOrder) {
    // Stored choices that the switches may overwrite.
    const std::string stored =
        "[PHO_EFF]\r\nUseColorCorrect=0\r\nUseListCal=1\r\nListCalSele=2\r\nUseStableLamp=1\r\nNewEveryCorrect=1\r\n";
    struct Case {
        const char* name;
        std::string modDat;  // "" = no file
        int powerModific, selfModeK, fluxSelfCal, useColorCorrect, useListCal, stableLamp, newEvery, formatTool;
    };
    std::string selfCalOff = kAllOn;
    selfCalOff.replace(selfCalOff.find("FluxDec:0"), 9, "FluxDec:1");
    std::string closed = kAllOn;
    for (const char* sw : {"OpenColorCorrectXY:1", "OpenMultiCalSpectrum:1", "OpenWaitLamp:1", "OpenColorCorrect:1"})
        closed.replace(closed.find(sw), std::string(sw).size(), std::string(sw, std::string(sw).size() - 1) + "0");
    std::string malformed = kAllOn;
    malformed.replace(malformed.find("FLUX GROUP"), 10, "FLUX GRUOP");
    const Case cases[] = {
        // Without the file its switches are off; the stored choices stay.
        {"no file", "", 0, 0, 0, 0, 1, 0, 0, 0},
        {"all on", kAllOn, 1, 1, 1, 0, 1, 1, 1, 1},
        // A fitted photometer detector excludes the flux-lamp self calibration.
        {"detector", selfCalOff, 1, 1, 0, 0, 1, 1, 1, 1},
        // Closed choices: correction always on, no list calibration, no lamp wait, no set prompt.
        {"closed", closed, 1, 1, 1, 1, 0, 0, 0, 1},
        // A line that does not match leaves the reads after it out of step.
        {"malformed", malformed, 1, 0, 0, 1, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_pApp.reset();
        std::remove((m_app + "mod.dat").c_str());
        if (!c.modDat.empty()) WriteFile(m_app + "mod.dat", c.modDat);
        WriteFile(ProfilePath(), stored);
        ResetSwitches();
        Start();
        EXPECT_EQ(g_bPowerModific, c.powerModific);
        EXPECT_EQ(g_bSelfModeK, c.selfModeK);
        EXPECT_EQ(g_bUseFluxLampSelfCal, c.fluxSelfCal);
        EXPECT_EQ(g_SpecEngine.m_bUseColorCorrect, c.useColorCorrect);
        EXPECT_EQ(g_SpecEngine.m_bUseListCal, c.useListCal);
        EXPECT_EQ(g_bUseStableLamp, c.stableLamp);
        EXPECT_EQ(g_bNewEveryCorrect, c.newEvery);
        EXPECT_EQ(g_bFormatToolOption, c.formatTool);
        EXPECT_EQ(Frame().Action(32814) != nullptr, c.powerModific == 1);
        EXPECT_EQ(Frame().Action(32836) != nullptr, c.selfModeK == 1);
    }
}

TEST_F(OptionFilesTest, RemovedEntriesHaveNoMenuEntryNoButtonAndNoKey) {
    Start();
    for (int id : {32833, 32784, 32815, 32809, 32814, 32825, 32836, 32837, 32840}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(Frame().Action(id), nullptr);
        for (QMenu* m : Frame().findChildren<QMenu*>())
            for (QAction* a : m->actions()) EXPECT_NE(a->objectName(), QString::number(id));
    }
    EXPECT_FALSE(KeyReaches("F12"));
    EXPECT_TRUE(KeyReaches("F10"));
    // Entries the files close show " --- " and stay disabled.
    for (int id : {32845, 32848, 32849, 32850, 32851, 32852, 32854}) {
        const CommandUi ui = Frame().QueryCommand(id);
        EXPECT_FALSE(ui.enabled) << id;
        EXPECT_EQ(ui.text, " --- ") << id;
    }
    m_pApp.reset();

    // DEBUG on, a half-width check file: the service entries are there.
    WriteFile(m_app + "Orvalux.pas", "DEBUG:ON\r\n");
    WriteFile(m_app + "Cal/BWCheck.dat", "");
    WriteFile(m_app + "mod.dat", kAllOn);
    Start();
    for (int id : {32784, 32815, 32809, 32814, 32825, 32836, 32837, 32840}) EXPECT_NE(Frame().Action(id), nullptr) << id;
    EXPECT_TRUE(Frame().QueryCommand(32845).enabled);
    EXPECT_TRUE(Frame().QueryCommand(32854).text.empty());
    // The UV calibration needs a head starting at 300 nm or below.
    const float wl1 = g_SpecEngine.m_fWL1;
    for (float start : {300.0f, 300.1f}) {
        g_SpecEngine.m_fWL1 = start;
        EXPECT_EQ(Present(32833), start == 300.0f) << start;
    }
    g_SpecEngine.m_fWL1 = wl1;
    // A lower-case DEBUG counts as off.
    WriteFile(m_app + "Orvalux.pas", "DEBUG:on\r\n");
    m_pApp.reset();
    Start();
    EXPECT_EQ(Frame().Action(32784), nullptr);
}

TEST_F(OptionFilesTest, EntriesFollowTheHeadAndTheTestTypeWhileTheProgramRuns) {
    WriteFile(m_app + "mod.dat", kAllOn);
    Start();
    CSpecEngine& e = g_SpecEngine;
    const float wl1 = e.m_fWL1, wl2 = e.m_fWL2;
    const int type = e.m_iTestType;
    e.m_fWL1 = 380.0f;
    e.m_fWL2 = 780.0f;
    EXPECT_TRUE(Frame().QueryCommand(32832).enabled);
    e.m_fWL2 = 1000.0f;
    EXPECT_FALSE(Frame().QueryCommand(32832).enabled);
    EXPECT_EQ(Frame().QueryCommand(32832).text, "----");
    e.m_iTestType = 4;
    EXPECT_TRUE(Frame().QueryCommand(32819).enabled);
    e.m_iTestType = 1;
    EXPECT_FALSE(Frame().QueryCommand(32819).enabled);
    // F11: a flux test with the lamp's self calibration, no detector.
    EXPECT_TRUE(Frame().QueryCommand(32804).enabled);
    g_bTesting = 1;
    EXPECT_FALSE(Frame().QueryCommand(32804).enabled);
    EXPECT_FALSE(Frame().QueryCommand(32785).enabled);
    g_bTesting = 0;
    e.m_iLamp = 1;
    EXPECT_TRUE(Frame().QueryCommand(32813).enabled);
    e.m_iLamp = 0;
    EXPECT_FALSE(Frame().QueryCommand(32813).enabled);
    e.m_fWL1 = wl1;
    e.m_fWL2 = wl2;
    e.m_iTestType = type;
}

}  // namespace
