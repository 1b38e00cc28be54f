// The start-up sequence as the kernel and the fake head library see it: the
// start-up files opened in their order, the communication mode chosen before
// the spectrometer is opened, in a program directory deeper than 300
// characters; the tables loaded only when they apply; the document named on
// the command line or dropped on the window.
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDropEvent>
#include <QMimeData>
#include <QTabWidget>
#include <QUrl>
#include <algorithm>
#include <cctype>
#include <map>

#include "RunFile.h"
#include "SpecDataList.h"
#include "StartupFiles.h"
#include "VesmarApp.h"
#include "VesmarDoc.h"
#include "shell_fixture.h"

namespace {

// Files opened under a folder and its sub-folders, as relative lower-case
// paths, recorded into the head log in the order the kernel reports them.
class OpenWatch {
public:
    explicit OpenWatch(const std::string& root) {
        m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        Add(root, "");
        for (const auto& e : fs::recursive_directory_iterator(root))
            if (e.is_directory()) Add(e.path().string(), fs::relative(e.path(), root).string() + "/");
    }
    ~OpenWatch() { close(m_fd); }
    void Drain() {
        alignas(inotify_event) char buf[8192];
        for (;;) {
            const ssize_t n = read(m_fd, buf, sizeof buf);
            if (n <= 0) return;
            for (char* p = buf; p < buf + n;) {
                auto* ev = reinterpret_cast<inotify_event*>(p);
                if (!(ev->mask & IN_ISDIR) && ev->len) {
                    std::string name = m_prefix[ev->wd] + ev->name;
                    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
                    HeadLog::Record(name);
                }
                p += sizeof(inotify_event) + ev->len;
            }
        }
    }

private:
    void Add(const std::string& dir, const std::string& prefix) {
        m_prefix[inotify_add_watch(m_fd, dir.c_str(), IN_OPEN)] = prefix;
    }
    int m_fd;
    std::map<int, std::string> m_prefix;
};

// True when `expected` appears in `log` in this order (other entries between).
::testing::AssertionResult InOrder(const std::vector<std::string>& log, const std::vector<std::string>& expected) {
    size_t at = 0;
    for (const std::string& e : expected) {
        auto it = std::find(log.begin() + long(at), log.end(), e);
        if (it == log.end()) {
            std::string all;
            for (const auto& l : log) all += l + " ";
            return ::testing::AssertionFailure() << "\"" << e << "\" missing after position " << at << " in: " << all;
        }
        at = size_t(it - log.begin()) + 1;
    }
    return ::testing::AssertionSuccess();
}

class StartupTest : public ShellTest {
protected:
    void Touch(const std::string& rel, const std::string& text = "") { WriteFile(m_app + rel, text); }
};

TEST_F(StartupTest, StartupFilesAndTheHeadFollowTheirOrderInADeepProgramDirectory) {
    std::string deep = m_dir;
    while (deep.size() < 320) deep += "a-rather-long-folder-name/";
    UseProgramDir(deep + "Orvalux/");
    ASSERT_GT(m_app.size(), 300u);
    // Every start-up file the shipped directory lacks, so that each is opened.
    for (const char* f : {"MutiTime.dat", "cal/CXY.dat", "cal/Crro.pas", "cal/AngleView.dat", "cal/badp.dat",
                          "cal/DetctorK.dat", "cal/ModePhe.dat", "cal/ModePhe_high.dat", "cal/Att_K.dat",
                          "Ref/Trou.dat", "Ref/RrouSta.dat", "Ref/RrouDark.dat", "Orvalux.pas", "cal/Ra.cal",
                          "mod.dat", "cal/TrigTime.dat", "cal/FluxLampSelfCal.dat", "cal/selfCal.dat",
                          "cal/newcolorcorrect.ccd", "cal/Patt.sta"})
        Touch(f);
    OpenWatch watch(m_app);
    HeadLog::BeforeCall() = [&] { watch.Drain(); };
    {
        CVesmarApp app;
        ASSERT_TRUE(app.InitInstance({}));
        watch.Drain();
        app.Frame()->close();
    }
    const std::vector<std::string> log = HeadLog::Take();
    EXPECT_TRUE(InOrder(log, {"cal/set.dat", "v_2.dat", "cal/cxy.dat", "codes.ini", "calc_color.xyz",
                              "mutitime.dat", "cal/crro.pas", "cal/angleview.dat", "wl.dat", "cal/badp.dat",
                              "cal/flux.cal", "cal/fluxk.dat", "cal/detctork.dat", "cal/modephe.dat",
                              "cal/modephe_high.dat", "cal/pho.cal", "cal/tmp.dat", "cal/att_k.dat", "standard.xyz",
                              "sdcm.dat", "ref/trou.dat", "ref/rrousta.dat", "ref/rroudark.dat", "orvalux.pas",
                              "cal/ra.cal", "mod.dat", "cal/li_stad_full2.cal", "cal/wavecor_0.dat", "cal/color.dat",
                              "cal/trigtime.dat", "cal/fluxlampselfcal.dat", "cal/selfcal.dat", "GetCommMode(1,)",
                              "GetType", "SetCool(1)", "cal/newcolorcorrect.ccd", "cal/patt.sta"}));
    // The exit wrote the device file back into the deep directory.
    EXPECT_NE(ReadFile(m_app + "cal/set.dat").find("BAUDRATE       :9600"), std::string::npos);
    EXPECT_EQ(g_strPathW, m_app + "Class\\White_ANSI.WCL");
}

TEST_F(StartupTest, WideBandTablesOnlyForExactly200To1200AndStrayLightOnlyWithAMatrix) {
    struct Case {
        const char* range;
        bool matrix;
        bool wideBand;
        int strayLight;
    };
    const Case cases[] = {
        {"200-1200", false, true, 0},
        {"200-1199.9", true, false, 1},
    };
    HeadLog::Pixels() = 4;  // a stray-light matrix of 4 x 4
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range);
        std::string setDat = ReadFile(m_app + "cal/set.dat");
        const size_t at = setDat.find("WL             :");
        setDat.replace(at, setDat.find('\r', at) - at, std::string("WL             :") + c.range);
        Touch("cal/set.dat", setDat);
        Touch("cal/Crro.pas", "CRROECT:ON\r\n");
        Touch("cal/WideBandTest.dat");
        fs::remove(m_app + "cal/Dmat1.dat");
        if (c.matrix) Touch("cal/Dmat1.dat", "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\r\n");
        OpenWatch watch(m_app);
        CVesmarApp app;
        ASSERT_TRUE(app.InitInstance({}));
        watch.Drain();
        const std::vector<std::string> log = HeadLog::Take();
        EXPECT_EQ(std::count(log.begin(), log.end(), "cal/widebandtest.dat") > 0, c.wideBand);
        EXPECT_EQ(g_SpecEngine.m_bStrayLight, c.strayLight);
        app.Frame()->close();
    }
}

TEST_F(StartupTest, AValidDocumentArgumentOpensAndAnUnreadableOneEndsBeforeAnyWindow) {
    CSpecDataList run;
    CSpecData d;
    d.Reset();
    run.Add(d);
    run.Add(d);
    const std::string good = m_dir + "run.orva";
    ASSERT_TRUE(SaveRunFile(good, run));
    {
        CVesmarApp app;
        ASSERT_TRUE(app.InitInstance({good}));
        EXPECT_EQ(app.Document()->m_List.GetCount(), 2);
        EXPECT_TRUE(app.Frame()->windowTitle().startsWith("run.orva - ")) << app.Frame()->windowTitle().toStdString();
        EXPECT_EQ(app.RecentFiles().Files().front(), good);

        // A file dropped on the window opens too.
        run.Add(d);
        const std::string dropped = m_dir + "dropped.orva";
        ASSERT_TRUE(SaveRunFile(dropped, run));
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QString::fromStdString(dropped))});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(app.Frame(), &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(app.Frame(), &drop);
        EXPECT_EQ(app.Document()->m_List.GetCount(), 3);
        EXPECT_EQ(app.Document()->GetPathName(), dropped);
        app.Frame()->close();
    }

    const std::string bad = m_dir + "bad.orva";
    WriteFile(bad, "not a run");
    for (const std::string& path : {bad, m_dir + "missing.orva"}) {
        CVesmarApp app;
        EXPECT_FALSE(app.InitInstance({path}));
        EXPECT_EQ(app.ExitCode(), 1);
        EXPECT_EQ(app.Frame(), nullptr);
        for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
    }
}

TEST_F(StartupTest, TheProgramExitsNonZeroOnAnUnreadableDocument) {
    const std::string bad = m_dir + "bad.orva";
    WriteFile(bad, "not a run");
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        const std::string exe = std::string(ORVA_APPDIR) + "Orvalux";
        execl(exe.c_str(), exe.c_str(), bad.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
}

}  // namespace
