// The application and its main window: one instance, the language, the
// commands, the file commands with the save prompt, the About box, and
// screenshots of a finished test in both languages.
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <cmath>
#include <fstream>
#include <utility>

#include "CAboutDlg.h"
#include "CChartStatic.h"
#include "CLMView.h"
#include "CMainFrame.h"
#include "ui/SplashWindow.h"
#include "CTalvexApp.h"
#include "platform/appdir.h"
#include "platform/profile.h"
#include "talvex/TalvexGlobals.h"
#include "testsupport/dialog_fixture.h"

using namespace talvex;

namespace {

struct FrameTest : testsupport::DialogTest {
    void SetUp() override {
        DialogTest::SetUp();
        platform::SetProgramDir(m_dir);
        setenv("XDG_RUNTIME_DIR", m_dir.c_str(), 1);
        setenv("LANG", "zh_CN.UTF-8", 1);
        unsetenv("LC_ALL");
        unsetenv("LC_MESSAGES");
        g_bEnglish = 1;
    }
    void Lang(int english) { std::ofstream(m_dir + "set.lang") << "English:" << english << "\n"; }
    // A finished two-hour test at 10 s: a lamp that settles, saved to a file.
    std::string FinishedTest() {
        CLMDoc doc;
        doc.m_nCount = 720;
        doc.m_nInterval = 10;
        doc.m_bTemperature = 1;
        doc.m_strModel = "灯泡 A-60";
        doc.m_strDate = "2024-06-11";
        for (int i = 0; i < 720; ++i) {
            const double t = i * 10.0;
            g_fFlux[i] = float(1200.0 * (1.0 - 0.35 * std::exp(-t / 900.0)) + std::sin(i * 0.7) * 0.5);
            g_fPower[i] = float(60.0 + 4.0 * std::exp(-t / 600.0));
            g_fVoltage[i] = 220.0f;
            g_fCurrent[i] = g_fPower[i] / 220.0f;
            g_fTemperature[i] = float(25.0 + 20.0 * (1.0 - std::exp(-t / 1200.0)));
        }
        const std::string path = m_dir + "lamp.tvx";
        EXPECT_TRUE(doc.OnSaveDocument(path));
        return path;
    }
    static QAction* Cmd(CMainFrame& f, int id) {
        QAction* a = f.Command(id);
        EXPECT_NE(a, nullptr) << id;
        return a;
    }
};

}  // namespace

TEST_F(FrameTest, SecondInstanceIsToldAndEnds) {
    CTalvexApp first;
    ASSERT_TRUE(first.InitInstance({}, false));
    EXPECT_TRUE(m_messages.empty());
    CTalvexApp second;
    EXPECT_FALSE(second.InitInstance({}, false));
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], "App already started!");
    EXPECT_EQ(second.MainFrame(), nullptr);
    first.ExitInstance(0);
    CTalvexApp third;
    EXPECT_TRUE(third.InitInstance({}, false));
}

TEST_F(FrameTest, LanguageAtStartAndLanguageCommands) {
    Lang(0);
    {
        CTalvexApp app;
        ASSERT_TRUE(app.InitInstance({}, false));
        EXPECT_EQ(g_bEnglish, 0);
        EXPECT_TRUE(app.MainFrame()->windowTitle().startsWith("未命名 - 光电变化曲线分析软件 Talvex"));
        EXPECT_EQ(Cmd(*app.MainFrame(), 32773)->text(), "开始测试(&S)");
        // The English command writes the file; the language changes at the next start.
        Cmd(*app.MainFrame(), 32795)->trigger();
        ASSERT_EQ(m_messages.size(), 1u);
        EXPECT_EQ(m_messages[0], "英文版,需要重新启动软件才能使用");
        EXPECT_EQ(g_bEnglish, 0);
        EXPECT_TRUE(Cmd(*app.MainFrame(), 32795)->isChecked());
        EXPECT_FALSE(Cmd(*app.MainFrame(), 32796)->isChecked());
    }
    {
        CTalvexApp app;
        ASSERT_TRUE(app.InitInstance({}, false));
        EXPECT_EQ(g_bEnglish, 1);
        EXPECT_EQ(app.MainFrame()->windowTitle(), "Untitled - Photoelectric change analysis Talvex");
    }
    // Not a Chinese system: English whatever the file says.
    Lang(0);
    setenv("LANG", "en_US.UTF-8", 1);
    CTalvexApp app;
    ASSERT_TRUE(app.InitInstance({}, false));
    EXPECT_EQ(g_bEnglish, 1);
}

TEST_F(FrameTest, CommandsIdsShortcutsAndHandlers) {
    platform::Profile profile(m_dir + "Talvex.ini");
    CMainFrame frame(profile);
    for (int id : {57600, 57601, 57603, 57604, 57606, 57665, 57664, 32795, 32796, 32783, 32791, 32771, 32773, 32798,
                   32792, 32793, 57607, 57609, 32784, 32788, 32794})
        EXPECT_TRUE(Cmd(frame, id)->isEnabled()) << id;
    // Stop only during a run; the cursor only with points, its moves only while it is on.
    for (int id : {32774, 32781, 32776, 32777, 32775, 32778})
        EXPECT_FALSE(Cmd(frame, id)->isEnabled()) << id;
    EXPECT_EQ(Cmd(frame, 32773)->shortcut(), QKeySequence(Qt::Key_F3));
    EXPECT_EQ(Cmd(frame, 32774)->shortcut(), QKeySequence(Qt::Key_F5));
    EXPECT_EQ(Cmd(frame, 57601)->shortcut(), QKeySequence("Ctrl+O"));
    EXPECT_EQ(frame.menuBar()->actions().size(), 3);
    EXPECT_EQ(frame.MessagePane()->text(), "Ready");
    EXPECT_GE(frame.minimumSize().width(), 700);
    EXPECT_GE(frame.minimumSize().height(), 500);
    const QStringList about = CAboutDlg::Lines(1);
    EXPECT_EQ(about[0], "Photoelectric change analysis   Talvex");
    EXPECT_TRUE(about[1].startsWith("Ver:   V1.47                  Build:  "));
    EXPECT_EQ(about[4], "");
    EXPECT_EQ(CAboutDlg::Lines(0)[0], "光电变化曲线分析软件   Talvex");
}

// The chart's cursor and window through the view's commands and keys: what
// each command is allowed to do when, its check mark, and moves held within
// the points and the window's bounds.
TEST_F(FrameTest, CursorZoomAndCurveCommandsFollowTheChart) {
    platform::Profile profile(m_dir + "Talvex.ini");
    CMainFrame frame(profile);
    const std::pair<int, QKeySequence> keys[] = {
        {32784, QKeySequence(Qt::Key_F1)},   {32788, QKeySequence(Qt::Key_F2)},
        {32776, QKeySequence(Qt::Key_Left)}, {32777, QKeySequence(Qt::Key_Right)},
        {32775, QKeySequence(Qt::Key_Up)},   {32778, QKeySequence(Qt::Key_Down)},
        {32781, QKeySequence(Qt::Key_Space)},
    };
    for (const auto& [id, key] : keys) EXPECT_EQ(Cmd(frame, id)->shortcut(), key) << id;
    // The voltage/current curves: shown for a test with electrical series.
    EXPECT_TRUE(Cmd(frame, 32794)->isChecked());

    ASSERT_TRUE(frame.OpenDocumentFile(QString::fromStdString(FinishedTest())));
    CChartStatic& chart = *frame.View()->Chart();
    EXPECT_FALSE(Cmd(frame, 32771)->isEnabled());  // a test with points takes no new options
    EXPECT_TRUE(Cmd(frame, 32781)->isEnabled());
    EXPECT_FALSE(Cmd(frame, 32776)->isEnabled());
    Cmd(frame, 32781)->trigger();
    EXPECT_TRUE(Cmd(frame, 32781)->isChecked());
    EXPECT_EQ(chart.m_bCursorMode, 1);

    // Moves of the cursor over 720 points with 401 across the chart (a
    // twentieth is 20): each keeps where it came from.
    struct Move {
        int id;
        int cursor, previous;
    };
    const Move moves[] = {
        {32776, 0, 0},     // left at the first point stays
        {32777, 1, 0},     {32778, 21, 1},  {32775, 1, 21},
        {32775, 0, 1},     // fast left stops at the first point
        {32778, 20, 0},
    };
    for (const Move& m : moves) {
        Cmd(frame, m.id)->trigger();
        EXPECT_EQ(chart.m_nCursor, m.cursor) << m.id;
        EXPECT_EQ(chart.m_nPrevCursor, m.previous) << m.id;
    }
    chart.m_nCursor = 710;
    Cmd(frame, 32778)->trigger();
    EXPECT_EQ(chart.m_nCursor, 719);  // fast right stops at the last point
    Cmd(frame, 32777)->trigger();
    EXPECT_EQ(chart.m_nCursor, 719);

    // Zoom in by 50 down to 51 (the last step from 101), zoom out up to 3251.
    int steps = 0;
    while (Cmd(frame, 32784)->isEnabled() && steps < 100) {
        Cmd(frame, 32784)->trigger();
        ++steps;
    }
    EXPECT_EQ(steps, 7);
    EXPECT_EQ(chart.m_nWindow, 51);
    Cmd(frame, 32784)->trigger();  // disabled: nothing happens
    EXPECT_EQ(chart.m_nWindow, 51);
    for (steps = 0; Cmd(frame, 32788)->isEnabled() && steps < 100; ++steps) Cmd(frame, 32788)->trigger();
    EXPECT_EQ(steps, 64);
    EXPECT_EQ(chart.m_nWindow, 3251);
    EXPECT_TRUE(Cmd(frame, 32784)->isEnabled());
    Cmd(frame, 32775)->trigger();
    EXPECT_EQ(chart.m_nCursor, 719 - 3251 / 20);

    // The voltage/current curves off and on again.
    Cmd(frame, 32794)->trigger();
    EXPECT_FALSE(Cmd(frame, 32794)->isChecked());
    EXPECT_EQ(chart.m_bShowUI, 0);
    Cmd(frame, 32794)->trigger();
    EXPECT_TRUE(Cmd(frame, 32794)->isChecked());

    // Cursor off: its moves go; a test without electrical series offers no
    // voltage/current curves.
    Cmd(frame, 32781)->trigger();
    EXPECT_FALSE(Cmd(frame, 32781)->isChecked());
    EXPECT_FALSE(Cmd(frame, 32777)->isEnabled());
    CLMDoc plain;
    plain.m_nCount = 30;
    plain.m_bElectrical = 0;
    ASSERT_TRUE(plain.OnSaveDocument(m_dir + "plain.tvx"));
    ASSERT_TRUE(frame.OpenDocumentFile(QString::fromStdString(m_dir + "plain.tvx")));
    EXPECT_FALSE(Cmd(frame, 32794)->isEnabled());
    EXPECT_FALSE(Cmd(frame, 32794)->isChecked());
    // A new test: no points, no cursor.
    ASSERT_TRUE(frame.NewDocument());
    EXPECT_FALSE(Cmd(frame, 32781)->isEnabled());
    EXPECT_TRUE(Cmd(frame, 32771)->isEnabled());
}

TEST_F(FrameTest, OpenSaveAndThePromptKeepTheTest) {
    const std::string lamp = FinishedTest();
    platform::Profile profile(m_dir + "Talvex.ini");
    {
        CMainFrame frame(profile);
        ASSERT_TRUE(frame.OpenDocumentFile(QString::fromStdString(lamp)));
        EXPECT_EQ(frame.Doc().m_nCount, 720);
        EXPECT_EQ(frame.windowTitle(), "lamp.tvx - Photoelectric change analysis Talvex");
        EXPECT_FALSE(frame.View()->Chart()->m_strSteadyTime.empty());

        // A damaged file is refused; the test and its title stay.
        std::ofstream(m_dir + "bad.tvx") << "xx";
        EXPECT_FALSE(frame.OpenDocumentFile(QString::fromStdString(m_dir + "bad.tvx")));
        EXPECT_EQ(frame.Doc().m_nCount, 720);
        EXPECT_EQ(frame.Doc().GetPathName(), lamp);
        EXPECT_EQ(frame.windowTitle(), "lamp.tvx - Photoelectric change analysis Talvex");

        // A modified test asks first: Cancel keeps it, No lets it go.
        frame.Doc().SetModifiedFlag();
        m_messages.clear();
        m_answer = platform::kIdCancel;
        EXPECT_FALSE(frame.NewDocument());
        ASSERT_EQ(m_messages.size(), 1u);
        EXPECT_EQ(m_messages[0], "Save changes to lamp.tvx?");
        EXPECT_EQ(frame.Doc().m_nCount, 720);
        // Yes saves to its file first.
        m_answer = platform::kIdYes;
        std::remove(lamp.c_str());
        EXPECT_TRUE(frame.NewDocument());
        EXPECT_TRUE(std::ifstream(lamp).good());
        EXPECT_EQ(frame.Doc().m_nCount, 0);
        EXPECT_EQ(frame.windowTitle(), "Untitled - Photoelectric change analysis Talvex");
        // Save As adds the extension and remembers the file.
        frame.Doc().m_strModel = "Kept-1";
        ASSERT_TRUE(frame.SaveDocumentAs(QString::fromStdString(m_dir + "second")));
        EXPECT_EQ(frame.Doc().GetPathName(), m_dir + "second.tvx");
    }
    // The recent files and the test texts outlive the frame.
    platform::Profile stored(m_dir + "Talvex.ini");
    EXPECT_EQ(stored.GetString("Recent File List", "File1", ""), m_dir + "second.tvx");
    EXPECT_EQ(stored.GetString("Recent File List", "File2", ""), lamp);
    EXPECT_EQ(stored.GetString("Test Info", "Model", ""), "Kept-1");
}

TEST_F(FrameTest, CloseAsksForAModifiedTest) {
    platform::Profile profile(m_dir + "Talvex.ini");
    CMainFrame frame(profile);
    frame.show();
    frame.Doc().SetModifiedFlag();
    m_answer = platform::kIdCancel;
    EXPECT_FALSE(frame.close());
    EXPECT_TRUE(frame.isVisible());
    m_answer = platform::kIdNo;
    EXPECT_TRUE(frame.close());
}

TEST_F(FrameTest, CommandLineFileAndSplash) {
    const std::string lamp = FinishedTest();
    {
        CTalvexApp app;
        ASSERT_TRUE(app.InitInstance({QString::fromStdString(lamp)}, true));
        EXPECT_EQ(app.MainFrame()->Doc().m_nCount, 720);
        // The splash is up; the first key press anywhere takes it away and goes no further.
        ASSERT_NE(CSplashWindow::Current(), nullptr);
        QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
        EXPECT_TRUE(QApplication::sendEvent(app.MainFrame(), &key) || CSplashWindow::Current() == nullptr);
        QApplication::processEvents();
        EXPECT_EQ(CSplashWindow::Current(), nullptr);
    }
    std::ofstream(m_dir + "bad.tvx") << "xx";
    CTalvexApp app;
    EXPECT_FALSE(app.InitInstance({QString::fromStdString(m_dir + "bad.tvx")}, false));
}

TEST_F(FrameTest, ScreenshotsOfAFinishedTest) {
    const std::string lamp = FinishedTest();
    for (int english : {0, 1}) {
        g_bEnglish = english;
        platform::Profile profile(m_dir + "Talvex.ini");
        CMainFrame frame(profile);
        frame.resize(1280, 860);
        frame.show();
        ASSERT_TRUE(frame.OpenDocumentFile(QString::fromStdString(lamp)));
        QApplication::processEvents();
        // The lock-key panes speak the window's language too.
        const std::pair<const char*, const char*> panes[] = {{"CAP", "大写"}, {"NUM", "数字"}, {"SCRL", "滚动"}};
        for (const auto& [pane, zh] : panes)
            EXPECT_EQ(Child<QLabel>(frame, pane)->text(), english ? pane : zh) << pane;
        ExpectNothingCut(frame, english ? "frame en" : "frame zh");
        Shot(frame, english ? "talvex_frame_en.png" : "talvex_frame_zh.png");
        CAboutDlg about(&frame);
        about.adjustSize();
        ExpectNothingCut(about, english ? "about en" : "about zh");
        Shot(about, english ? "talvex_about_en.png" : "talvex_about_zh.png");
    }
}
