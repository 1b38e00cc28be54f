// The main window's commands: every companion program starts from its
// command, a waiting launch keeps the event loop and refuses input to the
// hidden window, a missing program is named in full, the commands' rules with
// an empty run, a run with results and a running series, and the grading
// editors' commands that reload the run's tables.
#include <QAction>
#include <QDockWidget>
#include <QToolBar>
#include <QToolButton>
#include <cstdlib>
#include <memory>
#include <optional>

#include "CommandTable.h"
#include "LevelTable.h"
#include "ShellGlobals.h"
#include "VesmarApp.h"
#include "VesmarDoc.h"
#include "WhiteZoneSet.h"
#include "editors/LevelEditDlg.h"
#include "editors/WhiteClassDlg.h"
#include "frame/ProgramLaunch.h"
#include "platform/events.h"
#include "platform/profile.h"
#include "editors/editor_fixture.h"
#include "ui/ColorLabel.h"

namespace {

// Counts the presses that reach the probe command. It is global because the handler captures
// nothing, so a test sets it to 0 before counting.
int g_clicks = 0;
// Registered during static initialisation, so the command is in the table before a test builds the
// main window. Its toolbar entry gives the tests a real button to press without side effects in
// the program.
const CommandRegistration kClickProbe({
    {.id = 39010,
     .menu = "help",
     .order = 90,
     .zh = "探针",
     .en = "Probe",
     .toolbar = 500,
     .handler = [](CMainFrame&) { ++g_clicks; }},
});

// Starts the whole application on the demo engine for each test, so commands run through the same
// main window, document and globals as in use.
class FrameCommandsTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        CSpecEngine::SeedDemoProfile();
        m_pApp = std::make_unique<CVesmarApp>();
        ASSERT_TRUE(m_pApp->InitInstance({}));
        // Messages from the start are dropped, so each test counts only those its own commands
        // cause.
        ClearMessages();
    }
    void TearDown() override {
        // The application goes first, while the directories and profile set up by the base class
        // still exist.
        m_pApp.reset();
        g_bTesting = 0;
        ShellTest::TearDown();
    }
    CMainFrame& Frame() { return *m_pApp->Frame(); }

    // A stand-in program at `rel` (the program directory's spelling) running `body`.
    void StandIn(const std::string& rel, const std::string& body, const std::string& dir = {}) {
        const std::string path = (dir.empty() ? m_app : dir) + rel;
        WriteFile(path, "#!/bin/sh\n" + body + "\n");
        fs::permissions(path, fs::perms::owner_all);
    }
    std::string Launched() { return ReadFile(m_dir + "launched.txt"); }

    std::unique_ptr<CVesmarApp> m_pApp;
};

TEST_F(FrameCommandsTest, EachLaunchCommandStartsItsMappedProgramWithoutArguments) {
    const std::vector<std::pair<int, std::string>> expected = {
        {32812, "Talvex"},   {32815, "DebugSoft/ORVA-2000"}, {32834, "HLX_Adjust"}, {32835, "GVK_Tune"},
        {32839, "GVK_Term"}, {32842, "SmuPanel"},            {32853, "RVZ_Term"},   {32854, "FormatTool"},
    };
    // A program added to the launch table without an entry here makes this comparison fail.
    ASSERT_EQ(LaunchTable().size(), expected.size());
    g_bFormatToolOption = 1;
    for (const auto& [id, file] : expected) {
        SCOPED_TRACE(file);
        ASSERT_NE(FindLaunch(id), nullptr);
        EXPECT_EQ(LaunchPath(*FindLaunch(id)), m_app + file);
        fs::create_directories(fs::path(m_app + file).parent_path());
        // $# is the number of arguments, so a correct launch of Talvex writes "Talvex 0". Each
        // program adds its own line to the shared file.
        StandIn(file, "echo \"" + file + " $#\" >> " + m_dir + "launched.txt");
        Frame().SendCommand(id);
        // A launch that does not wait returns before the script has written, so the loop is pumped
        // until the line appears.
        ASSERT_TRUE(Pump([&] { return Launched().find(file + " 0\n") != std::string::npos; }, 15000));
    }
    // Programs that do not wait may run several times at once.
    Frame().SendCommand(32834);
    Frame().SendCommand(32834);
    EXPECT_TRUE(Pump([&] {
        const std::string s = Launched();
        size_t n = 0;
        // Counts the lines of HLX_Adjust: one from the loop above and two from the commands just
        // sent, 3 in all.
        for (size_t at = s.find("HLX_Adjust 0"); at != std::string::npos; at = s.find("HLX_Adjust 0", at + 1)) ++n;
        return n == 3;
    }, 15000));
    EXPECT_TRUE(Messages().empty());
    g_bFormatToolOption = 0;
}

// SendCommand does not return until the program has ended, so everything about the wait is
// observed by timers that fire inside it. They store what they see in locals, which are checked
// afterwards.
TEST_F(FrameCommandsTest, AWaitingLaunchKeepsTheEventLoopRunningAndTheHiddenWindowTakesNoInput) {
    CMainFrame& f = Frame();
    QToolButton* probe = qobject_cast<QToolButton*>(f.ToolBar()->widgetForAction(f.Action(39010)));
    ASSERT_NE(probe, nullptr);
    // The operator's press on a tool button of the window.
    auto click = [probe] { probe->click(); };
    g_clicks = 0;
    click();
    ASSERT_EQ(g_clicks, 1);  // the probe answers while the window is shown

    // Two seconds leave room for both single shots, at 100 and 800 ms, to fire while the program
    // still runs.
    StandIn("Talvex", "sleep 2; echo done > " + m_dir + "talvex.txt");
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(20);
    bool hiddenDuringWait = false, disabledDuringWait = false;
    QString statusDuringWait;
    QTimer::singleShot(100, [] { PostStatusText("posted while waiting", 0, 0); });
    QTimer::singleShot(800, [&] {
        hiddenDuringWait = !f.isVisible();
        disabledDuringWait = !f.isEnabled();
        statusDuringWait = f.StatusLabel()->text();
        // A click on a disabled button is ignored by Qt, so the count must stay at the 1 from
        // before the launch.
        click();
    });
    EXPECT_TRUE(f.isVisible());
    f.SendCommand(32812);
    // The command returns once the program has ended.
    EXPECT_EQ(ReadFile(m_dir + "talvex.txt"), "done\n");
    EXPECT_TRUE(hiddenDuringWait);
    EXPECT_TRUE(disabledDuringWait);
    EXPECT_EQ(statusDuringWait, "posted while waiting");
    // Two seconds would allow about 100 ticks of 20 ms; asking for more than 10 keeps the check
    // valid on a slow machine.
    EXPECT_GT(ticks, 10);  // timers ran while the program ran
    EXPECT_EQ(g_clicks, 1);
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(f.isEnabled());
    EXPECT_FALSE(WaitingForProgram());
    EXPECT_TRUE(Messages().empty());
}

// The main window's measurement socket in a folder of the test's own.
class FrameLaunchSocketTest : public FrameCommandsTest {
protected:
    // The variable has to point to the new folder before the base class starts the application,
    // because the socket's place is taken from it.
    void SetUp() override {
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        if (old) m_oldRuntime = old;
        // A writable array, since mkdtemp puts the final name in place of the X characters.
        char tmpl[] = "/tmp/orva-launch-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_runtime = tmpl;
        setenv("XDG_RUNTIME_DIR", m_runtime.c_str(), 1);
        FrameCommandsTest::SetUp();
    }
    // The application is shut down before its folder is removed. A variable that was not set
    // before is unset again and not left empty, which is why the old value is optional.
    void TearDown() override {
        FrameCommandsTest::TearDown();
        if (m_oldRuntime) setenv("XDG_RUNTIME_DIR", m_oldRuntime->c_str(), 1);
        else unsetenv("XDG_RUNTIME_DIR");
        fs::remove_all(m_runtime);
    }
    std::optional<std::string> m_oldRuntime;
    std::string m_runtime;
};

TEST_F(FrameLaunchSocketTest, AWaitingProgramGetsItsMeasurementFromTheHiddenWindow) {
    // The child asks Orvalux for a measurement while Orvalux waits for it.
    StandIn("Talvex", std::string(ORVA_APPDIR) + "orva_pipe sample 0 250.0 0 0 0 > " + m_dir + "reply.txt");
    // Returns only after the script has ended, so the reply is complete when it is read. A window
    // that stopped serving its socket during the wait could not have answered.
    Frame().SendCommand(32812);
    EXPECT_EQ(ReadFile(m_dir + "reply.txt"), "[OK]\n");
    EXPECT_EQ(Frame().Document().m_List.GetCount(), 1);
    EXPECT_FALSE(WaitingForProgram());
}

TEST_F(FrameCommandsTest, AMissingProgramIsNamedInFullAndLongPathsHaveNoLimit) {
    g_bEnglish = 1;
    Frame().SendCommand(32812);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], "Can not run this file." + m_app + "Talvex");
    // The window is hidden for a waiting launch, so a launch that fails has to bring it back and
    // enable it.
    EXPECT_TRUE(Frame().isVisible());
    EXPECT_TRUE(Frame().isEnabled());

    g_bEnglish = 0;
    ClearMessages();
    Frame().SendCommand(32853);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], "没有找到运行文件." + m_app + "RVZ_Term");
    g_bEnglish = 1;

    // A program directory deeper than the old 255-character command line.
    std::string deep = m_dir;
    while (deep.size() < 300) deep += "a_long_folder_name_of_the_installation/";
    // The length comes from many levels of 38-character names, because a single name above 255
    // bytes is refused by common file systems.
    fs::create_directories(deep);
    StandIn("GVK_Tune", "echo deep >> " + m_dir + "launched.txt", deep);
    const std::string saved = g_strAppPath;
    // Changed while the window is already up, so the launch path must be put together when the
    // command runs.
    g_strAppPath = deep;
    ClearMessages();
    Frame().SendCommand(32835);
    EXPECT_TRUE(Pump([&] { return Launched() == "deep\n"; }, 15000));
    EXPECT_TRUE(Messages().empty());
    g_strAppPath = saved;
}

TEST_F(FrameCommandsTest, RulesWithAnEmptyRunARunWithResultsAndARunningSeries) {
    CMainFrame& f = Frame();
    const int idleOnly[] = {32784, 32798, 32805, 32816, 32817, 32812, 32815, 32834, 32835, 32839, 32842, 32853};
    // The rule is the same for all these commands: only a running series disables them. The name
    // and id in the message tell which one broke it.
    auto expectAll = [&](bool enabled, const char* when) {
        for (int id : idleOnly) EXPECT_EQ(f.QueryCommand(id).enabled, enabled) << when << " " << id;
    };
    expectAll(true, "empty run");
    CSpecData result;
    result.m_bSpecValid = 1;
    f.Document().m_List.Add(result);
    expectAll(true, "run with results");
    g_bTesting = 1;
    expectAll(false, "series running");
    g_bTesting = 0;

    // The switches show their state as check marks.
    for (auto [id, flag] : {std::pair{32850, &g_bNewEveryCorrect}, std::pair{32851, &g_bUseStableLamp}}) {
        g_bOpenColorCorrect = g_bOpenWaitLamp = 1;
        *flag = 0;
        // Sent twice from a known 0, so the command must both set and clear the flag, with the
        // check mark following it.
        f.SendCommand(id);
        EXPECT_EQ(*flag, 1) << id;
        EXPECT_TRUE(f.QueryCommand(id).checked) << id;
        f.SendCommand(id);
        EXPECT_EQ(*flag, 0) << id;
    }
    // This flag means hiding, so the check mark is its opposite: set at 1, cleared at 0.
    g_bHideCommModeDlg = 1;
    EXPECT_FALSE(f.QueryCommand(32820).checked);
    f.SendCommand(32820);
    EXPECT_EQ(g_bHideCommModeDlg, 0);
    EXPECT_TRUE(f.QueryCommand(32820).checked);

    // The right-hand bars; the result-pane bar's state is kept for the next start.
    ASSERT_TRUE(f.CIEBar()->isVisible());
    f.SendCommand(32777);
    EXPECT_FALSE(f.CIEBar()->isVisible());
    // The layout must follow the bar, since it holds the state for the next start.
    EXPECT_EQ(f.Layout().showCIEBar, 0);
    EXPECT_FALSE(f.QueryCommand(32777).checked);
    f.SendCommand(32777);
    EXPECT_TRUE(f.CIEBar()->isVisible());
    EXPECT_EQ(f.Layout().showCIEBar, 1);
    f.SendCommand(32801);
    EXPECT_FALSE(f.ParamBar()->isVisible());
    f.SendCommand(32801);
    EXPECT_TRUE(f.QueryCommand(32801).checked);
}

// The command returns while the scan still runs. The checks directly after it rely on the testing
// flag being set before SendCommand returns, not at some later moment on the worker.
TEST_F(FrameCommandsTest, TheDarkScanRunsOffTheWindowsThreadAndHoldsTheEngineMeanwhile) {
    CMainFrame& f = Frame();
    ASSERT_TRUE(f.QueryCommand(32798).enabled);
    f.SendCommand(32798);
    // While it runs no other engine command starts.
    EXPECT_NE(g_bTesting, 0);
    EXPECT_FALSE(f.QueryCommand(32805).enabled);
    // The window's events have to be processed while waiting, so the loop is pumped and not
    // blocked until the flag falls back to 0.
    EXPECT_TRUE(Pump([] { return g_bTesting == 0; }, 15000));
    EXPECT_TRUE(f.QueryCommand(32798).enabled);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(FrameCommandsTest, TheGradingEditorsCommandsReloadTheRunsTablesFromTheirFiles) {
    CVesmarDoc& doc = Frame().Document();
    // A level table written elsewhere under the path the editor opens.
    CLevelTable table;
    table.AppendLimit(15);
    const std::string level = m_dir + "mine.sta";
    ASSERT_TRUE(table.Save(level));
    platform::Profile(ProfilePath()).WriteString(g_strAppPath, "PathName", level);
    g_iLevelMode = 0;
    // Cleared so that a modified document afterwards can only come from the command.
    doc.SetModifiedFlag(false);
    bool opened = false;
    // Armed before the command, which blocks in the modal dialog. Nothing is edited; closing the
    // editor is enough to make the run reload its table.
    AnswerModal("CLevelEditDlg", [&](QDialog* w) {
        opened = true;
        w->close();
    });
    Frame().SendCommand(32817);
    // Without this check, a command that never showed the editor could go unnoticed.
    EXPECT_TRUE(opened);
    EXPECT_EQ(g_strLevel, level);
    ASSERT_EQ(doc.m_List.m_LevelTable.m_arLimit.size(), 1u);
    EXPECT_EQ(doc.m_List.m_LevelTable.m_arLimit[0].m_iChannel, 15);
    // Reloading the level table marks the document as modified, whereas reloading the zones below
    // leaves it unmodified.
    EXPECT_TRUE(doc.IsModified());

    CWhiteZoneSet zones;
    // Two zones without names or corners are enough, since only their number is compared after the
    // reload.
    zones.m_arZone.resize(2);
    const std::string wcl = m_dir + "mine.WCL";
    ASSERT_TRUE(zones.Save(wcl));
    platform::Profile(ProfilePath()).WriteString(g_strAppPath, "PathName_WCL", wcl);
    doc.SetModifiedFlag(false);
    opened = false;
    AnswerModal("CWhiteClassDlg", [&](QDialog* w) {
        opened = true;
        w->close();
    });
    Frame().SendCommand(32816);
    EXPECT_TRUE(opened);
    EXPECT_EQ(g_strPathW, wcl);
    EXPECT_EQ(doc.m_List.m_WhiteZones.m_arZone.size(), 2u);
    EXPECT_FALSE(doc.IsModified());
}

}  // namespace
